// The places where Windows differs from POSIX systems and the program must
// still give the same bytes and numbers: files in binary mode, a read at an
// offset that leaves the file position alone, paths split at "\" too, sizes
// beyond 2 GiB, NUL that is no terminal, the temporary file in the user's
// folder and gone afterwards, names outside the system's code page, the
// exit status with all its bits and the files removed on Ctrl+C.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <string>

#include "base/FileDescriptor.h"
#include "base/SystemCalls.h"
#include "base/SystemError.h"
#include "base/TempFileGuard.h"
#include "base/TextCodec.h"
#include "cli/UnattendedCheck.h"
#include "engine/DataChecker.h"
#include "input/CheckRun.h"
#include "input/VolumeNames.h"
#include "support/ByteSum.h"
#include "support/SampleFiles.h"
#include "support/ScriptedServices.h"
#include "support/TempDir.h"
#include "support/WholeCheck.h"

namespace lorvik {
namespace {

using test::ScriptedServices;

constexpr LocalDate kToday = test::kWholeCheckDay;

std::wstring Wide(const std::string& utf8) {
    const std::u16string wide = Utf8ToUtf16(utf8);
    return std::wstring(wide.begin(), wide.end());
}

// The bytes of a file as the system holds them, read past the C library.
std::string RawBytes(const std::string& path) {
    const HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<cannot open>";
    std::string bytes(1 << 16, '\0');
    DWORD read = 0;
    ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    ::CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

class WindowsSeamsTest : public test::WholeCheckTest {};

// In text mode the C library turns CR LF into LF when reading, stops at
// 0x1A, and writes LF as CR LF: a sound file would be judged faulty and the
// protocol would get CR CR LF.
TEST_F(WindowsSeamsTest, FilesAreReadAndWrittenByteForByte) {
    const std::string bytes = "UZ:\r\nX\n\x1A\r\nrest\r";
    const std::string path = m_data / "bytes.bin";
    FileDescriptor written = FileDescriptor::Open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    written.WriteAll(bytes.data(), bytes.size());
    written.Close();
    EXPECT_EQ(RawBytes(path), bytes);

    const FileDescriptor read = FileDescriptor::Open(path, O_RDONLY | O_CLOEXEC);
    std::string back(64, '\0');
    back.resize(read.ReadSome(back.data(), back.size()));
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(read.Size(), static_cast<std::int64_t>(bytes.size()));
}

TEST_F(WindowsSeamsTest, ProtocolOfTheUnattendedCheckKeepsItsLineEnds) {
    const std::string bytes = test::ValidSample(kToday, "\r\n", 20);
    test::WriteFile(m_data / "12345678.01A", bytes);
    ScriptedServices ui;
    ASSERT_EQ(RunUnattendedCheck(m_data / "12345678.01A", m_data / "out.txt", ui, m_clock), kErrorSuccess);
    const std::string written = RawBytes(m_data / "out.txt");
    EXPECT_EQ(written, ProtocolOf(bytes, "12345678.01A"));
    EXPECT_EQ(written.find("\r\r"), std::string::npos);
}

// A read at an offset that moved the position made the next sequential read
// start behind the data read at the offset.
TEST_F(WindowsSeamsTest, ReadAtLeavesTheFilePositionWhereItWas) {
    test::WriteFile(m_data / "digits", "0123456789");
    const FileDescriptor file = FileDescriptor::Open(m_data / "digits", O_RDONLY | O_CLOEXEC);
    char buffer[4] = {};
    ASSERT_EQ(file.ReadSome(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "01");
    ASSERT_EQ(file.ReadAt(buffer, 3, 6), 3u);
    EXPECT_EQ(std::string(buffer, 3), "678");
    EXPECT_EQ(file.ReadAt(buffer, 4, 8), 2u);  // the file ends
    ASSERT_EQ(file.ReadSome(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "23");
}

TEST_F(WindowsSeamsTest, PathsAreSplitAtEitherSeparatorAndTheDrive) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\data\\12345678.01A", "12345678.01A"},
        {"C:/data/12345678.01A", "12345678.01A"},
        {"C:\\data/sub\\12345678.01A", "12345678.01A"},
        {"\\\\server\\share\\12345678.01A", "12345678.01A"},
        {"C:12345678.01A", "12345678.01A"},
        {"12345678.01A", "12345678.01A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(BaseName(c.path), c.name);
        EXPECT_TRUE(MatchesNameConvention(BaseName(c.path)));
    }
    // A missing file in a folder that exists is 2, in one that does not 3.
    const std::string folder = m_data.Path().string();
    ASSERT_NE(folder.find('\\'), std::string::npos);
    EXPECT_EQ(ErrorFromErrno(ENOENT, folder + "\\12345678.01A"), kErrorFileNotFound);
    EXPECT_EQ(ErrorFromErrno(ENOENT, folder + "\\none\\12345678.01A"), kErrorPathNotFound);
}

TEST_F(WindowsSeamsTest, WholeCheckThroughABackslashPath) {
    const std::string bytes = test::ValidSample(kToday, "\r\n", 5);
    const std::string path = m_data.Path().string() + "\\12345678.01A";
    test::WriteFile(path, bytes);
    ScriptedServices ui;
    EXPECT_EQ(Check(path, ui), 0);
    EXPECT_EQ(m_protocol, ProtocolOf(bytes, "12345678.01A"));
}

// Sizes and offsets beyond 2 GiB and 4 GiB, in a sparse file that takes no
// room on the disk.
TEST_F(WindowsSeamsTest, SizesAndOffsetsBeyondFourGibibytes) {
    const std::string path = m_data / "large";
    const std::int64_t marker = (std::int64_t{4} << 30) + 7;
    const std::int64_t size = std::int64_t{5} << 30;
    {
        const HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD returned = 0;
        ::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
        LARGE_INTEGER at{};
        at.QuadPart = marker;
        ASSERT_TRUE(::SetFilePointerEx(file, at, nullptr, FILE_BEGIN));
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(file, "KZ:", 3, &written, nullptr));
        at.QuadPart = size;
        ASSERT_TRUE(::SetFilePointerEx(file, at, nullptr, FILE_BEGIN));
        ASSERT_TRUE(::SetEndOfFile(file));
        ::CloseHandle(file);
    }
    const FileDescriptor file = FileDescriptor::Open(path, O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(file.Size(), size);
    char buffer[3] = {};
    ASSERT_EQ(file.ReadAt(buffer, 3, marker), 3u);
    EXPECT_EQ(std::string(buffer, 3), "KZ:");
}

// A batch job's "<NUL": the C library takes the device for a terminal, and
// the check would ask for the next volume and end cancelled.
TEST_F(WindowsSeamsTest, NulIsNoTerminal) {
    const int nul = ::_open("NUL", _O_RDONLY | _O_BINARY);
    ASSERT_GE(nul, 0);
    EXPECT_FALSE(IsTerminal(nul));
    ::_close(nul);
}

// Records how many check temporary files the folder holds whenever a
// question is asked.
class WatchingServices : public ScriptedServices {
public:
    explicit WatchingServices(const test::CheckTempDir& tmp) : m_tmp(tmp) {}
    MsgAnswer MessageBox(MsgKind kind, std::string_view text, MsgIcon icon) override {
        tempFilesSeen.push_back(m_tmp.FilesLeft());
        return ScriptedServices::MessageBox(kind, text, icon);
    }
    std::vector<int> tempFilesSeen;

private:
    const test::CheckTempDir& m_tmp;
};

// The joined volumes lie in a file "SBU..." in the user's temporary folder
// (TMP) while the check runs, and the file is gone when it is over: Windows
// refuses to remove a file that is still open.
TEST_F(WindowsSeamsTest, TemporaryFileLiesInTheUsersFolderAndIsRemoved) {
    const std::string bytes = test::ValidSample(kToday, "\r\n", 30);
    const std::size_t cut = bytes.size() / 2;
    test::WriteFile(m_data / "12345678.01A", bytes.substr(0, cut));
    test::WriteFile(m_data / "12345678.01B", bytes.substr(cut));
    for (const bool interactive : {true, false}) {
        SCOPED_TRACE(interactive ? "asked" : "nobody to ask");
        WatchingServices ui(m_tmp);
        ui.SetInteractive(interactive);
        ui.QueueAnswer(MsgAnswer::Yes);  // the next volume follows
        EXPECT_EQ(Check(m_data / "12345678.01A", ui), 0);
        EXPECT_EQ(m_protocol, ProtocolOf(bytes, "12345678.01A"));
        if (interactive) {
            EXPECT_EQ(ui.tempFilesSeen, std::vector<int>{1});
        }
        EXPECT_EQ(m_tmp.FilesLeft(), 0);
    }
}

// A folder whose name the system's code page cannot say: a narrow name would
// turn "Ωmega" into "Omega", a folder that does not exist (3).
TEST_F(WindowsSeamsTest, NamesOutsideTheCodePage) {
    const std::string folder = m_data.Path().string() + "\\\xCE\xA9mega \xE6\x97\xA5";  // Ωmega 日
    ASSERT_TRUE(::CreateDirectoryW(Wide(folder).c_str(), nullptr));
    const std::string bytes = test::ValidSample(kToday, "\r\n", 5);
    const std::string path = folder + "\\12345678.01A";
    test::WriteFile(std::filesystem::path(Utf8ToUtf16(path)), bytes);
    ScriptedServices ui;
    EXPECT_EQ(Check(path, ui), 0);
    EXPECT_EQ(m_protocol, ProtocolOf(bytes, "12345678.01A"));
    EXPECT_EQ(RunUnattendedCheck(path, folder + "\\out.txt", ui, m_clock), kErrorSuccess);
    EXPECT_EQ(RawBytes(folder + "\\out.txt"), m_protocol);
}

TEST(WindowsExitStatus, CarriesTheWholeErrorNumber) {
    for (const ErrorNumber result : {kErrorSuccess, kErrorFileNotFound, kErrorFileExists, kErrorInvalidParameter,
                                     ErrorNumberOf(256), kErrorCancelled, kErrorUncaughtException}) {
        EXPECT_EQ(static_cast<unsigned>(ExitStatusOf(result)), UnsignedCodeOf(result));
    }
}

// Ctrl+C: the console's handler removes the temporary file and the output
// being written although this program still holds them open; they are gone
// once the process has closed them (at its end). A file opened without
// leave to remove it would stay.
TEST_F(WindowsSeamsTest, StopRemovesFilesStillOpen) {
    const std::string temp = m_data / "SBU-open";
    const std::string output = m_data / "out.txt";
    {
        const FileDescriptor tempFile =
            FileDescriptor::Open(temp, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | kOpenTemporary, 0600);
        const FileDescriptor outputFile = FileDescriptor::Open(output, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        const int tempSlot = RemoveOnSignal(temp);
        const int outputSlot = RemoveOnSignal(output);
        RemoveRegisteredFiles();
        ForgetOnSignal(tempSlot);
        ForgetOnSignal(outputSlot);
    }
    EXPECT_EQ(::GetFileAttributesW(Wide(temp).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(::GetFileAttributesW(Wide(output).c_str()), INVALID_FILE_ATTRIBUTES);
}

// The input is not shared for writing while it is read: another program
// cannot change it under the check.
TEST_F(WindowsSeamsTest, InputIsNotSharedForWriting) {
    test::WriteFile(m_data / "12345678.01A", "UZ:");
    const FileDescriptor input = FileDescriptor::Open(m_data / "12345678.01A", O_RDONLY | O_CLOEXEC);
    const HANDLE writer = ::CreateFileW(Wide(m_data / "12345678.01A").c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    if (writer != INVALID_HANDLE_VALUE) ::CloseHandle(writer);
}

}  // namespace
}  // namespace lorvik
