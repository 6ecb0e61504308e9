// A data file that another program cuts short or lengthens while it is
// checked: the run ends with a protocol of the bytes it read (or a numbered
// failure), never hangs or crashes, and leaves no temporary file. The change
// is made through the system-call seam at a fixed point of the reading, so
// every way of reading meets it at the same place: the copy with a dialog,
// two volumes read in place without one (large, alongside the check, or
// small, by the check itself), a small volume read by the check itself, and
// a large one read alongside the check.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

#include "base/SystemCalls.h"
#include "engine/DataChecker.h"
#include "input/CheckRun.h"
#include "support/SampleFiles.h"
#include "support/ScriptedServices.h"
#include "support/TempDir.h"

namespace lorvik {
namespace {

using test::ScriptedServices;
using test::WriteFile;

const LocalDate kToday{2025, 1, 15};

// Real calls, except that once changeAfter bytes of the first volume have
// been read, the file is cut to cutTo bytes or has bytes added to its end,
// once, before the next read.
class ChangingVolume : public SystemCalls {
public:
    ChangingVolume(std::string path, std::size_t changeAfter, std::size_t cutTo, std::string added)
        : m_path(std::move(path)), m_changeAfter(changeAfter), m_cutTo(cutTo), m_added(std::move(added)) {}

    int Open(const char* path, int flags, mode_t mode) override {
        const int fd = SystemCalls::Open(path, flags, mode);
        if (fd >= 0 && m_path == path) {
            const std::lock_guard lock(m_mutex);
            m_volumeFds.insert(fd);
        }
        return fd;
    }
    int Close(int fd) override {
        {
            const std::lock_guard lock(m_mutex);
            m_volumeFds.erase(fd);
        }
        return SystemCalls::Close(fd);
    }
    ssize_t Read(int fd, void* buffer, std::size_t byteCount) override {
        BeforeRead(fd);
        return Count(fd, SystemCalls::Read(fd, buffer, byteCount));
    }
    ssize_t ReadAt(int fd, void* buffer, std::size_t byteCount, std::int64_t offset) override {
        BeforeRead(fd);
        return Count(fd, SystemCalls::ReadAt(fd, buffer, byteCount, offset));
    }

    bool Changed() const { return m_changed; }

private:
    bool IsVolume(int fd) {
        const std::lock_guard lock(m_mutex);
        return m_volumeFds.contains(fd);
    }
    void BeforeRead(int fd) {
        if (!IsVolume(fd) || m_read < m_changeAfter || m_changed.exchange(true)) return;
        if (m_added.empty()) {
            ASSERT_EQ(::truncate(m_path.c_str(), static_cast<off_t>(m_cutTo)), 0);
        } else {
            const int out = ::open(m_path.c_str(), O_WRONLY | O_APPEND);
            ASSERT_GE(out, 0);
            ASSERT_EQ(::write(out, m_added.data(), m_added.size()), static_cast<ssize_t>(m_added.size()));
            ::close(out);
        }
    }
    ssize_t Count(int fd, ssize_t read) {
        if (read > 0 && IsVolume(fd)) m_read += static_cast<std::size_t>(read);
        return read;
    }

    const std::string m_path;
    const std::size_t m_changeAfter;
    const std::size_t m_cutTo;
    const std::string m_added;
    std::mutex m_mutex;
    std::set<int> m_volumeFds;
    std::atomic<std::size_t> m_read{0};
    std::atomic<bool> m_changed{false};
};

class ChangingInputTest : public ::testing::Test {
protected:
    std::string ProtocolOf(const std::string& bytes) {
        ScriptedServices ui;
        CDataChecker checker(m_clock);
        checker.RunOnData(bytes, "12345678.01A", test::ByteSum(bytes), ui);
        return checker.GetProtocol();
    }

    test::CheckTempDir m_tmp;
    test::TempDir m_data;
    FixedDateClock m_clock{kToday};
};

TEST_F(ChangingInputTest, FileCutShortOrGrownWhileCheckedEndsWithTheProtocolOfWhatWasRead) {
    const std::string small = test::ValidSample(kToday, "\r\n", 30000);  // about 2 MB
    const std::string large = test::ValidSample(kToday, "\r\n", 80000);  // about 6 MB
    const std::string added = std::string(700000, 'Z') + "\r\n";
    constexpr std::size_t kAfter = 1 << 20;  // a change after the first MiB read
    constexpr std::size_t kCutTo = 1500000;
    const std::string volume = m_data / "12345678.01A";
    const struct {
        const char* name;
        const std::string& bytes;
        bool dialog;
        bool twoVolumes;
        bool cut;
        // Volumes are read to their end, as a copy takes them; a single volume
        // read in place stops at its size when opened.
        bool grownPartRead;
    } cases[] = {
        {"copy with a dialog, cut", large, true, false, true, false},
        {"copy with a dialog, grown", large, true, false, false, true},
        {"two volumes in place alongside, cut", large, false, true, true, false},
        {"two volumes in place alongside, grown", large, false, true, false, true},
        {"two small volumes in place, cut", small, false, true, true, false},
        {"two small volumes in place, grown", small, false, true, false, true},
        {"small volume in place, cut", small, false, false, true, false},
        {"small volume in place, grown", small, false, false, false, false},
        {"large volume in place, cut", large, false, false, true, false},
        {"large volume in place, grown", large, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two volumes: the first one holds all but the trailer's last bytes.
        const std::size_t first = c.twoVolumes ? c.bytes.size() - 10 : c.bytes.size();
        WriteFile(volume, c.bytes.substr(0, first));
        if (c.twoVolumes) WriteFile(m_data / "12345678.01B", c.bytes.substr(first));
        std::string expected = c.bytes;
        if (c.cut) {
            // The volume after it is joined all the same.
            expected = c.bytes.substr(0, kCutTo) + c.bytes.substr(first);
        } else if (c.grownPartRead) {
            expected = c.bytes.substr(0, first) + added + c.bytes.substr(first);
        }

        ChangingVolume calls(volume, kAfter, kCutTo, c.cut ? std::string() : added);
        ScriptedServices ui(c.dialog);
        ui.SetInteractive(false);
        int result = -1;
        std::string protocol;
        {
            const ScopedSystemCalls scope(calls);
            CDataChecker checker(m_clock);
            result = CodeOf(lorvik::Run(checker, volume, ui));
            protocol = checker.GetProtocol();
        }
        EXPECT_TRUE(calls.Changed());
        EXPECT_EQ(result, 0);
        EXPECT_EQ(protocol, ProtocolOf(expected));
        EXPECT_EQ(m_tmp.FilesLeft(), 0);
        std::filesystem::remove(m_data / "12345678.01B");
    }
}

}  // namespace
}  // namespace lorvik
