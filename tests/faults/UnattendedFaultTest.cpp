// Faults around lorvik INPUT OUTPUT, run as a process the way batch jobs run
// it: inputs that cannot be read, volumes that go away, a temporary folder
// that is missing or full, an output folder closed for writing, an output
// file that somebody else makes meanwhile, and SIGTERM during a large file.
// In each case: the result number, what the output file holds, no temporary
// file left behind, and no crash.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "base/Clock.h"
#include "base/Cp1250.h"
#include "engine/DataChecker.h"
#include "cli/UnattendedCheck.h"
#include "support/Process.h"
#include "support/SampleFiles.h"
#include "support/ScriptedServices.h"
#include "support/TempDir.h"
#include "tools/generator/DataGenerator.h"

namespace lorvik {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

const std::string kLorvik = std::string(LORVIK_BINARY_DIR) + "/ui/lorvik";
constexpr int kNobody = 65534;

// lorvik run as an unprivileged user, so that file modes are obeyed also
// when the tests run as root (as in CI): the command that drops root's
// rights, and the program to give it.
struct UnprivilegedRun {
    std::vector<std::string> wrapper;  // empty when the tests run unprivileged already
    std::string program;
};

// Unset when root cannot drop its rights here (no setpriv).
const std::optional<UnprivilegedRun>& Unprivileged() {
    static const std::optional<UnprivilegedRun> run = []() -> std::optional<UnprivilegedRun> {
        if (::geteuid() != 0) return UnprivilegedRun{{}, kLorvik};
        const std::vector<std::string> setpriv = {"/usr/bin/setpriv", "--reuid=" + std::to_string(kNobody),
                                                  "--regid=" + std::to_string(kNobody), "--clear-groups"};
        if (::access(setpriv[0].c_str(), X_OK) != 0) return std::nullopt;
        auto reachable = [&](const std::string& program) {
            return test::RunProgram(setpriv[0], {setpriv[1], setpriv[2], setpriv[3], "/bin/test", "-x", program})
                       .exit == 0;
        };
        if (reachable(kLorvik)) return UnprivilegedRun{setpriv, kLorvik};
        // The build lies where that user cannot go (a clone in root's home):
        // the program is copied to a folder that everybody may read, which
        // lives as long as the test program.
        static const test::TempDir s_programDir;
        fs::permissions(s_programDir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                 fs::perms::others_read | fs::perms::others_exec);
        const fs::path copy = s_programDir.Path() / "lorvik";
        fs::copy_file(kLorvik, copy, fs::copy_options::overwrite_existing);
        fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        if (!reachable(copy.string())) return std::nullopt;
        return UnprivilegedRun{setpriv, copy.string()};
    }();
    return run;
}

// RLIMIT_FSIZE for the program: every file it writes stops at that size.
std::vector<std::string> FileSizeLimit(int bytes) {
    return {"/usr/bin/prlimit", "--fsize=" + std::to_string(bytes), "--"};
}

class UnattendedFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Open to the unprivileged user of the tests that drop root's rights.
        fs::permissions(m_tmp.Path(), fs::perms::all);
        fs::permissions(m_dir.Path(), fs::perms::all);
    }

    void TearDown() override { EXPECT_EQ(TemporaryFilesLeft(), 0); }

    // lorvik IN OUT, started by the given command (a wrapper such as
    // setpriv or prlimit), with the test's own temporary folder; lorvik is
    // the program's path (a copy, for another user).
    test::ProcessResult Lorvik(const std::string& input, const std::string& output,
                               std::vector<std::string> wrapper = {}, const std::string& tmpdir = {},
                               const std::string& lorvik = kLorvik) {
        wrapper.push_back(lorvik);
        const std::string program = wrapper.front();
        std::vector<std::string> args(wrapper.begin() + 1, wrapper.end());
        args.push_back(input);
        args.push_back(output);
        return test::RunProgram(program, args, {{"TMPDIR", tmpdir.empty() ? m_tmp.Path().string() : tmpdir}});
    }

    test::Environment Environment() const { return {{"TMPDIR", m_tmp.Path().string()}}; }

    int TemporaryFilesLeft() const { return test::CheckTempFilesIn(m_tmp.Path()); }

    // The output of a failed input: the failure text of its number.
    static void ExpectFailureText(const std::string& output, int result) {
        char head[64];
        std::snprintf(head, sizeof head, "0x0%08X\r\n", static_cast<unsigned>(result));
        EXPECT_EQ(output.rfind("Při zpracování souboru se vyskytla chyba "_w1250, 0), 0u) << output;
        EXPECT_NE(output.find(head), std::string::npos) << output;
        EXPECT_EQ(output, UnattendedFailureText(ErrorNumberOf(result)));
    }

    // The data in two volumes, the first one without the trailer's last
    // bytes: on a terminal they are joined in the temporary folder, the
    // question for the second coming after the whole first one is copied;
    // without one they are read where they are.
    void WriteVolumes(const std::string& bytes) const {
        WriteFile(m_dir / "12345678.01A", bytes.substr(0, bytes.size() - 10));
        WriteFile(m_dir / "12345678.01B", bytes.substr(bytes.size() - 10));
    }

    // The exit status of a command that runs lorvik on a terminal, where
    // somebody may be asked, so that volumes are copied into the temporary
    // folder; output, what the terminal showed.
    int OnTerminal(const std::string& program, const std::vector<std::string>& args, const test::Environment& env,
                   std::string* output = nullptr) const {
        test::TerminalProcess run(program, args, env);
        const int exit = run.Wait();
        if (output) *output = run.Output();
        return exit;
    }

    static std::string ExpectedProtocol(const std::string& bytes) {
        test::ScriptedServices ui;
        CDataChecker checker;
        checker.RunOnData(bytes, "12345678.01A", test::ByteSum(bytes), ui);
        return checker.GetProtocol();
    }

    const LocalDate m_today = SystemClock().Today();
    test::TempDir m_tmp;  // TMPDIR of the program
    test::TempDir m_dir;  // inputs and outputs
};

TEST_F(UnattendedFaultTest, UnreadableInputGivesAccessDenied) {
    const auto unprivileged = Unprivileged();
    if (!unprivileged) GTEST_SKIP() << "running as root and setpriv cannot run lorvik as another user";
    const std::string input = m_dir / "12345678.01A";
    WriteFile(input, test::ValidSample(m_today));
    fs::permissions(input, fs::perms::none);

    const auto run = Lorvik(input, m_dir / "out.txt", unprivileged->wrapper, {}, unprivileged->program);
    EXPECT_EQ(run.exit, 5) << run.err;
    ExpectFailureText(ReadFile(m_dir / "out.txt"), 5);
    EXPECT_NE(run.err.find("Nastala chyba při zpracování vstupního souboru!"), std::string::npos);
}

TEST_F(UnattendedFaultTest, FolderAsInputGivesAccessDenied) {
    fs::create_directory(m_dir / "12345678.01A");
    const auto run = Lorvik(m_dir / "12345678.01A", m_dir / "out.txt");
    EXPECT_EQ(run.exit, 5) << run.err;
    ExpectFailureText(ReadFile(m_dir / "out.txt"), 5);
    // The last line a batch job's log shows: the result and what it means.
    EXPECT_NE(run.err.find("lorvik: kontrola skončila s výsledkem 5: Přístup byl odepřen.\n"), std::string::npos)
        << run.err;
}

// Without a terminal nobody says whether the data goes on: a batch job's log
// tells what was taken instead, and a missing next volume is not a failure.
TEST_F(UnattendedFaultTest, BatchJobIsToldWhatWasTakenForTheNextVolume) {
    const std::string bytes = test::ValidSample(m_today);
    WriteVolumes(bytes);
    const auto joined = Lorvik(m_dir / "12345678.01A", m_dir / "joined.txt");
    EXPECT_EQ(joined.exit, 0) << joined.err;
    EXPECT_EQ(ReadFile(m_dir / "joined.txt"), ExpectedProtocol(bytes));
    EXPECT_NE(joined.err.find("lorvik: Data nekončí koncovou větou: připojuji pokračovací soubor 12345678.01B\n"),
              std::string::npos)
        << joined.err;

    fs::remove(m_dir / "12345678.01B");
    const auto alone = Lorvik(m_dir / "12345678.01A", m_dir / "alone.txt");
    EXPECT_EQ(alone.exit, 0) << alone.err;
    EXPECT_NE(alone.err.find("lorvik: Data nekončí koncovou větou a pokračovací soubor nebyl nalezen, kontroluji "
                             "data tak, jak jsou: 12345678.01B\n"),
              std::string::npos)
        << alone.err;
}

// The second volume goes away while the program asks for it; the user then
// either gives up at the medium prompt or puts the volume back.
// Only a regular file is a data file. A named pipe that nobody writes to
// must not hold the program forever, and a device is not read as data.
TEST_F(UnattendedFaultTest, PipeOrDeviceAsInputGivesAccessDenied) {
    const std::string fifo = m_dir / "pipe/12345678.01A";
    const std::string device = m_dir / "device/12345678.01A";
    fs::create_directory(m_dir / "pipe");
    fs::create_directory(m_dir / "device");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/null", device);
    for (const std::string& input : {fifo, device}) {
        const std::string output = input + ".out";
        test::ChildProcess lorvik(kLorvik, {input, output}, Environment());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (lorvik.Running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(lorvik.Running()) << input << ": still waiting after 20 s";
        const test::ProcessResult run = lorvik.Wait();
        EXPECT_EQ(run.exit, 5) << input << " " << run.err;
        ExpectFailureText(ReadFile(output), 5);
    }
}

TEST_F(UnattendedFaultTest, VolumeThatDisappearsBetweenVolumes) {
    const std::string bytes = test::ValidSample(m_today, "\r\n", 4);
    const std::size_t half = bytes.size() / 2;
    const struct {
        const char* answer;  // at the medium prompt
        bool putBack;
        int exit;
    } cases[] = {
        {"s\n", false, 199},  // Storno: 1223, which exits as 199
        {"o\n", true, 0},     // OK after the volume is back
    };
    for (const auto& c : cases) {
        const std::string first = m_dir / "12345678.01A";
        const std::string second = m_dir / "12345678.01B";
        const std::string output = m_dir / (std::string("out-") + c.answer[0]);
        WriteFile(first, bytes.substr(0, half));
        WriteFile(second, bytes.substr(half));

        test::TerminalProcess lorvik(kLorvik, {first, output}, Environment());
        ASSERT_TRUE(lorvik.WaitFor("Ano [a] / Ne [n] / Storno [s]? ")) << lorvik.Output();
        EXPECT_EQ(TemporaryFilesLeft(), 1);  // the first volume is in it
        fs::remove(second);
        lorvik.Type("a\n");
        ASSERT_TRUE(lorvik.WaitFor("Vložte médium se souborem " + second + "!")) << lorvik.Output();
        ASSERT_TRUE(lorvik.WaitFor("OK [o] / Storno [s]? ")) << lorvik.Output();
        if (c.putBack) WriteFile(second, bytes.substr(half));
        lorvik.Type(c.answer);
        EXPECT_EQ(lorvik.Wait(), c.exit) << lorvik.Output();

        if (c.exit == 0) {
            EXPECT_EQ(ReadFile(output), ExpectedProtocol(bytes));
        } else {
            ExpectFailureText(ReadFile(output), 1223);
        }
        EXPECT_EQ(TemporaryFilesLeft(), 0) << c.answer;
    }
}

// Volumes are joined in the temporary folder only where somebody may be
// asked whether more follows (a terminal); without one, volumes and a single
// volume are checked where they are and need none.
TEST_F(UnattendedFaultTest, MissingTemporaryFolderGivesPathNotFound) {
    const std::string bytes = test::ValidSample(m_today);
    WriteVolumes(bytes);
    std::string shown;
    EXPECT_EQ(OnTerminal(kLorvik, {m_dir / "12345678.01A", m_dir / "out.txt"}, {{"TMPDIR", m_tmp / "missing"}}, &shown),
              3)
        << shown;
    ExpectFailureText(ReadFile(m_dir / "out.txt"), 3);
    EXPECT_FALSE(fs::exists(m_tmp / "missing"));

    const auto volumes = Lorvik(m_dir / "12345678.01A", m_dir / "volumes.txt", {}, m_tmp / "missing");
    EXPECT_EQ(volumes.exit, 0) << volumes.err;
    EXPECT_EQ(ReadFile(m_dir / "volumes.txt"), ExpectedProtocol(bytes));

    fs::remove(m_dir / "12345678.01B");
    WriteFile(m_dir / "12345678.01A", bytes);
    const auto single = Lorvik(m_dir / "12345678.01A", m_dir / "single.txt", {}, m_tmp / "missing");
    EXPECT_EQ(single.exit, 0) << single.err;
    EXPECT_EQ(ReadFile(m_dir / "single.txt"), ExpectedProtocol(bytes));
}

// A file-size limit stops the temporary file at 64 KiB: the write fails with
// EFBIG, which is "file too large" (223), and not with a killed process.
// The failure text itself is short enough to be written.
TEST_F(UnattendedFaultTest, TemporaryFileBeyondTheFileSizeLimit) {
    if (::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "prlimit is not installed";
    const std::string bytes = test::ValidSample(m_today, "\r\n", 5000);
    ASSERT_GT(bytes.size(), 3u * 65536);
    WriteVolumes(bytes);

    std::vector<std::string> command = FileSizeLimit(65536);
    command.insert(command.end(), {kLorvik, m_dir / "12345678.01A", m_dir / "out.txt"});
    std::string shown;
    EXPECT_EQ(OnTerminal(command.front(), {command.begin() + 1, command.end()}, Environment(), &shown), 223) << shown;
    ExpectFailureText(ReadFile(m_dir / "out.txt"), 223);
}

// The same limit hit by the output file: the protocol is written in part,
// and the part is removed again, so no output file is left.
TEST_F(UnattendedFaultTest, OutputFileBeyondTheFileSizeLimitIsRemoved) {
    if (::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "prlimit is not installed";
    const std::string bytes = test::ValidSample(m_today);
    const std::size_t limit = ExpectedProtocol(bytes).size() / 2;
    ASSERT_LT(bytes.size(), limit);  // the temporary file still fits
    WriteFile(m_dir / "12345678.01A", bytes);

    const auto run = Lorvik(m_dir / "12345678.01A", m_dir / "out.txt", FileSizeLimit(static_cast<int>(limit)));
    EXPECT_EQ(run.exit, 223) << run.err;
    EXPECT_FALSE(fs::exists(m_dir / "out.txt"));
}

// A full disk: the temporary folder is a tmpfs of 64 KiB, and the volumes
// are copied into it, on a terminal. Where a mount
// namespace can be made, it is mounted in one of the program's own, and what
// is left in it is listed before the namespace goes away. Where not (inside
// a chroot no namespace can be made), root mounts it on the test's folder
// directly and takes it away again afterwards.
TEST_F(UnattendedFaultTest, FullTemporaryFolderGivesDiskFull) {
    const std::string bytes = test::ValidSample(m_today, "\r\n", 5000);
    WriteVolumes(bytes);
    const std::string listing = m_dir / "left-in-tmpfs";
    const std::string mount = "mount -t tmpfs -o size=64k,mode=1777 lorvik-tmp \"$TMPDIR\" || exit 99; ";
    const std::string run = "\"$0\" \"$1\" \"$2\"; rc=$?; ls -A \"$TMPDIR\" > \"$3\"; ";
    const std::vector<std::string> args = {kLorvik, m_dir / "12345678.01A", m_dir / "out.txt", listing};

    const auto probe = test::RunProgram("/usr/bin/unshare", {"-m", "--propagation", "private", "/bin/sh", "-c",
                                                             "mount -t tmpfs -o size=64k lorvik-tmp \"$0\"",
                                                             m_tmp.Path().string()});
    int exit = -1;
    std::string shown;
    if (probe.exit == 0) {
        std::vector<std::string> command = {"-m", "--propagation", "private", "/bin/sh", "-c", mount + run + "exit $rc"};
        command.insert(command.end(), args.begin(), args.end());
        exit = OnTerminal("/usr/bin/unshare", command, Environment(), &shown);
    } else {
        const auto direct = test::RunProgram("/bin/sh", {"-c", mount + "umount \"$TMPDIR\""}, Environment());
        if (direct.exit != 0) {
            GTEST_SKIP() << "a full file system cannot be made here: no mount namespace (" << probe.err
                         << ") and no right to mount a tmpfs (" << direct.err << ")";
        }
        std::vector<std::string> command = {"-c", mount + run + "umount \"$TMPDIR\" || rc=98; exit $rc"};
        command.insert(command.end(), args.begin(), args.end());
        exit = OnTerminal("/bin/sh", command, Environment(), &shown);
    }
    EXPECT_EQ(exit, 112) << shown;
    ExpectFailureText(ReadFile(m_dir / "out.txt"), 112);
    ASSERT_TRUE(fs::exists(listing));
    EXPECT_EQ(ReadFile(listing), "");
}

TEST_F(UnattendedFaultTest, OutputFolderWithoutWritePermission) {
    const auto unprivileged = Unprivileged();
    if (!unprivileged) GTEST_SKIP() << "running as root and setpriv cannot run lorvik as another user";
    WriteFile(m_dir / "12345678.01A", test::ValidSample(m_today));
    fs::create_directory(m_dir / "closed");
    fs::permissions(m_dir / "closed", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

    const auto run =
        Lorvik(m_dir / "12345678.01A", m_dir / "closed/out.txt", unprivileged->wrapper, {}, unprivileged->program);
    EXPECT_EQ(run.exit, 5) << run.err;
    EXPECT_TRUE(fs::is_empty(m_dir / "closed"));
}

// Somebody makes the output file while the program waits at the
// continuation question, after the name was given and before the protocol
// is written: the file is not touched, and the result is 80.
TEST_F(UnattendedFaultTest, OutputFileThatAppearsBeforeTheWrite) {
    const std::string bytes = test::ValidSample(m_today);
    const struct {
        const char* name;
        const char* content;
    } cases[] = {{"out-full", "somebody else's data"}, {"out-empty", ""}};
    for (const auto& c : cases) {
        WriteFile(m_dir / "12345678.01A", bytes.substr(0, bytes.size() - 10));  // no trailer yet
        const std::string output = m_dir / c.name;
        test::TerminalProcess lorvik(kLorvik, {m_dir / "12345678.01A", output}, Environment());
        ASSERT_TRUE(lorvik.WaitFor("Ano [a] / Ne [n] / Storno [s]? ")) << lorvik.Output();
        WriteFile(output, c.content);
        lorvik.Type("n\n");
        EXPECT_EQ(lorvik.Wait(), 80) << lorvik.Output();
        EXPECT_EQ(ReadFile(output), c.content);
    }
}

// Standard error is a pipe whose reader has gone (a batch job's logger that
// died): the notices written there are lost, but the check is not ended by
// SIGPIPE midway. It still writes its output file, with the protocol after a
// notice of the header rules or with the failure text of a missing input,
// and removes its temporary file.
TEST_F(UnattendedFaultTest, StandardErrorWithoutReader) {
    gen::GenOptions options;
    options.today = m_today;
    options.periodOffset = -1;  // last month's file: accepted with a notice
    const std::string lastMonth = gen::GenerateDataFile(options);
    WriteFile(m_dir / "12345678.01A", lastMonth);
    const struct {
        const char* input;
        int result;
    } cases[] = {{"12345678.01A", 0}, {"87654321.01A", 2}};
    for (const auto& c : cases) {
        int errPipe[2];
        ASSERT_EQ(::pipe(errPipe), 0);
        ::close(errPipe[0]);
        const std::string output = m_dir / (std::string("out-") + c.input);
        test::ChildProcess lorvik(kLorvik, {m_dir / c.input, output}, Environment(), errPipe[1]);
        ::close(errPipe[1]);
        const test::ProcessResult run = lorvik.Wait();
        ASSERT_EQ(run.signal, 0) << c.input << " ended by a signal";
        EXPECT_EQ(run.exit, c.result) << c.input;
        if (c.result == 0) {
            EXPECT_EQ(ReadFile(output), ExpectedProtocol(lastMonth));
        } else {
            ExpectFailureText(ReadFile(output), c.result);
        }
        EXPECT_EQ(TemporaryFilesLeft(), 0) << c.input;
    }
}

// SIGTERM while a file of about 200 MB in two volumes is joined on a
// terminal, while the same volumes are read where they are without one, and
// while a single volume of it is checked where it is: the process ends by
// that signal, removes its temporary file and leaves no output file.
class LargeFileSignalTest : public UnattendedFaultTest {
protected:
    static void SetUpTestSuite() {
        s_pDir = new test::TempDir;
        fs::permissions(s_pDir->Path(), fs::perms::all);
        gen::GenOptions options;
        options.today = SystemClock().Today();
        options.records = 2'000'000;
        s_strInput = *s_pDir / "12345678.01A";
        const int fd = ::open(s_strInput.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        s_nSize = gen::WriteDataFile(options, fd).bytes;
        ::close(fd);
        // The same data in two volumes, the first without the trailer's
        // last bytes: on a terminal they are joined in a temporary file.
        const std::string bytes = ReadFile(s_strInput);
        fs::create_directory(*s_pDir / "volumes");
        s_strFirstVolume = *s_pDir / "volumes/12345678.01A";
        WriteFile(s_strFirstVolume, std::string_view(bytes).substr(0, bytes.size() - 10));
        WriteFile(*s_pDir / "volumes/12345678.01B", std::string_view(bytes).substr(bytes.size() - 10));
        fs::permissions(*s_pDir / "volumes", fs::perms::all);
    }
    static void TearDownTestSuite() {
        delete s_pDir;
        s_pDir = nullptr;
    }

    // Size of the temporary file; -1 while there is none.
    std::int64_t TemporarySize() const {
        for (const auto& entry : fs::directory_iterator(m_tmp.Path())) {
            std::error_code ec;
            const auto size = fs::file_size(entry.path(), ec);
            if (!ec && entry.path().filename().string().rfind("SBU", 0) == 0) return static_cast<std::int64_t>(size);
        }
        return -1;
    }

    // Bytes the process has read so far; -1 once it is gone.
    static std::int64_t BytesRead(pid_t pid) {
        std::ifstream io("/proc/" + std::to_string(pid) + "/io");
        std::string key;
        std::int64_t value = 0;
        while (io >> key >> value) {
            if (key == "rchar:") return value;
        }
        return -1;
    }

    static test::TempDir* s_pDir;
    static std::string s_strInput;
    static std::string s_strFirstVolume;
    static std::uint64_t s_nSize;
};

test::TempDir* LargeFileSignalTest::s_pDir = nullptr;
std::string LargeFileSignalTest::s_strInput;
std::string LargeFileSignalTest::s_strFirstVolume;
std::uint64_t LargeFileSignalTest::s_nSize = 0;

TEST_F(LargeFileSignalTest, SigtermWhileJoiningAndWhileChecking) {
    ASSERT_GT(s_nSize, 150'000'000u);
    const struct {
        const char* phase;
        const std::string& input;
        bool terminal;  // signal once the temporary file has 1 MiB, else once 16 MiB are read
    } cases[] = {
        {"joining two volumes on a terminal", s_strFirstVolume, true},
        {"reading two volumes where they are", s_strFirstVolume, false},
        {"checking a single volume where it is", s_strInput, false},
    };
    for (const auto& c : cases) {
        const std::string output = m_dir / (std::string("out-") + (c.terminal ? "terminal" : "in-place"));
        std::optional<test::ChildProcess> child;
        std::optional<test::TerminalProcess> onTerminal;
        if (c.terminal) {
            onTerminal.emplace(kLorvik, std::vector<std::string>{c.input, output}, Environment());
        } else {
            child.emplace(kLorvik, std::vector<std::string>{c.input, output}, Environment());
        }
        const pid_t pid = c.terminal ? onTerminal->Pid() : child->Pid();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        auto farEnough = [&] { return c.terminal ? TemporarySize() >= (1 << 20) : BytesRead(pid) >= (16 << 20); };
        while (BytesRead(pid) >= 0 && !farEnough() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(farEnough()) << "lorvik ended before the signal, or never got that far, while " << c.phase;
        ASSERT_EQ(::kill(pid, SIGTERM), 0);
        if (c.terminal) {
            EXPECT_EQ(onTerminal->Wait(), -1) << c.phase << ": not ended by a signal";
        } else {
            const test::ProcessResult run = child->Wait();
            ASSERT_NE(run.signal, 0) << c.phase << ": exit status " << run.exit;
            EXPECT_EQ(run.signal, SIGTERM) << c.phase;
        }
        EXPECT_FALSE(fs::exists(output)) << c.phase;
        EXPECT_EQ(TemporaryFilesLeft(), 0) << c.phase;
    }
}

}  // namespace
}  // namespace lorvik
