// The file descriptor under failing system calls: an interrupted call is
// made again, a transfer is carried on until it is complete, a failure
// throws the program's error number with the file's path, and a descriptor
// is closed exactly once whoever owns it last.
#include "base/FileDescriptor.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "base/InputFailure.h"
#include "support/FailingCalls.h"
#include "support/TempDir.h"

namespace lorvik {
namespace {

using test::Call;
using test::FailingCalls;

class FileDescriptorTest : public ::testing::Test {
protected:
    void SetUp() override { test::WriteFile(m_path, "0123456789"); }

    // What the call threw, or nothing.
    static std::optional<InputFailure> FailureOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const InputFailure& failure) {
            return failure;
        }
        return std::nullopt;
    }

    test::TempDir m_dir;
    const std::string m_path = m_dir / "12345678.01A";
    FailingCalls m_calls;
    const ScopedSystemCalls m_scope{m_calls};
};

TEST_F(FileDescriptorTest, InterruptedCallIsMadeAgain) {
    const struct {
        Call call;
        std::function<std::string(const std::string& path)> use;  // what the call brought
    } cases[] = {
        {Call::Open, [](const std::string& path) { return FileDescriptor::Open(path, O_RDONLY).Path(); }},
        {Call::Read,
         [](const std::string& path) {
             char buffer[4];
             const std::size_t n = FileDescriptor::Open(path, O_RDONLY).ReadSome(buffer, sizeof buffer);
             return std::string(buffer, n);
         }},
        {Call::ReadAt,
         [](const std::string& path) {
             char buffer[3];
             const std::size_t n = FileDescriptor::Open(path, O_RDONLY).ReadAt(buffer, sizeof buffer, 5);
             return std::string(buffer, n);
         }},
        {Call::Write,
         [](const std::string& path) {
             FileDescriptor::Open(path, O_WRONLY | O_TRUNC).WriteAll("abc", 3);
             return test::ReadFile(path);
         }},
    };
    const std::string expected[] = {m_path, "0123", "567", "abc"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(test::NameOf(cases[i].call));
        FailingCalls calls;
        calls.Add({cases[i].call, "", EINTR, 0, 2});  // interrupted twice, then through
        const ScopedSystemCalls scope(calls);
        EXPECT_EQ(cases[i].use(m_path), expected[i]);
        EXPECT_EQ(calls.Failed(), 2);
        EXPECT_EQ(calls.Count(cases[i].call), 3);
    }
}

TEST_F(FileDescriptorTest, TransfersGoOnUntilCompleteOrTheEndOfTheFile) {
    m_calls.Add({.call = Call::Write, .pathPart = "", .errnoCode = 0, .shortWrite = 3});
    const std::string text = "UZ:A0000001111111111\r\nKZ:0000001\r\n";
    FileDescriptor::Open(m_path, O_WRONLY | O_TRUNC).WriteAll(text.data(), text.size());
    EXPECT_EQ(test::ReadFile(m_path), text);
    EXPECT_EQ(m_calls.Count(Call::Write), static_cast<int>((text.size() + 2) / 3));

    // Fewer bytes only where the file ends; nothing past its end.
    const FileDescriptor file = FileDescriptor::Open(m_path, O_RDONLY);
    char buffer[64];
    EXPECT_EQ(file.ReadAt(buffer, sizeof buffer, 22), text.size() - 22);
    EXPECT_EQ(std::string(buffer, text.size() - 22), "KZ:0000001\r\n");
    EXPECT_EQ(file.ReadAt(buffer, sizeof buffer, static_cast<std::int64_t>(text.size())), 0u);
    EXPECT_EQ(file.Size(), static_cast<std::int64_t>(text.size()));
}

TEST_F(FileDescriptorTest, FailureThrowsTheNumberAndThePath) {
    const std::string missingFolder = m_dir / "gone/12345678.01A";
    const struct {
        Call call;
        int errnoCode;  // 0: a write that takes nothing
        std::string path;
        std::uint32_t expected;
    } cases[] = {
        {Call::Open, ENOENT, m_path, 2},
        {Call::Open, ENOENT, missingFolder, 3},
        {Call::Open, EACCES, m_path, 5},
        {Call::Open, EMFILE, m_path, 4},
        {Call::Read, EIO, m_path, 1117},
        {Call::Read, EISDIR, m_path, 5},
        {Call::ReadAt, EIO, m_path, 1117},
        {Call::Write, ENOSPC, m_path, 112},
        {Call::Write, 0, m_path, 112},  // a full disk that says nothing
        {Call::Write, EFBIG, m_path, 223},
        {Call::Stat, EOVERFLOW, m_path, 223},
        {Call::Close, EIO, m_path, 1117},  // written data may be lost
#ifdef EDQUOT  // no disk quotas on Windows
        {Call::Close, EDQUOT, m_path, 112},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << test::NameOf(c.call) << " " << std::strerror(c.errnoCode) << " " << c.path);
        FailingCalls calls;
        calls.Add({c.call, "12345678.01A", c.errnoCode});
        const ScopedSystemCalls scope(calls);
        const auto failure = FailureOf([&] {
            FileDescriptor file = FileDescriptor::Open(c.path, O_RDWR);
            char buffer[8];
            switch (c.call) {
            case Call::Read: file.ReadSome(buffer, sizeof buffer); break;
            case Call::ReadAt: file.ReadAt(buffer, sizeof buffer, 2); break;
            case Call::Write: file.WriteAll("x", 1); break;
            case Call::Stat: file.Size(); break;
            case Call::Close: file.Close(); break;
            default: break;
            }
        });
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(CodeOf(failure->osError), c.expected);
        EXPECT_EQ(failure->path, c.path);
        EXPECT_EQ(calls.Failed(), 1);
        // Whatever failed, the descriptor opened is closed, and only once.
        EXPECT_EQ(calls.Count(Call::Close), c.call == Call::Open ? 0 : 1);
    }
    EXPECT_EQ(test::ReadFile(m_path), "0123456789");  // no write went through
}

TEST_F(FileDescriptorTest, MovedDescriptorIsClosedOnceByItsLastOwner) {
    FileDescriptor first = FileDescriptor::Open(m_path, O_RDONLY);
    FileDescriptor second = FileDescriptor::Open(m_path, O_RDONLY);
    const int fdFirst = first.Get();
    const int fdSecond = second.Get();
    {
        FileDescriptor owner(std::move(first));
        EXPECT_FALSE(first.IsOpen());
        EXPECT_EQ(owner.Get(), fdFirst);
        EXPECT_EQ(owner.Path(), m_path);
        EXPECT_EQ(m_calls.Count(Call::Close), 0);

        owner = std::move(second);  // the descriptor held before goes now
        EXPECT_EQ(m_calls.ClosesOf(fdFirst), 1);
        EXPECT_EQ(owner.Get(), fdSecond);
        EXPECT_FALSE(second.IsOpen());

        FileDescriptor& same = owner;
        owner = std::move(same);  // onto itself: nothing changes
        EXPECT_EQ(owner.Get(), fdSecond);
        EXPECT_EQ(m_calls.ClosesOf(fdSecond), 0);
    }
    EXPECT_EQ(m_calls.ClosesOf(fdSecond), 1);
    first = FileDescriptor();  // empty onto empty closes nothing
    EXPECT_EQ(m_calls.Count(Call::Close), 2);
}

TEST_F(FileDescriptorTest, CloseReportsItsFailureAndIsNotMadeAgain) {
    m_calls.Add({Call::Close, "", EIO, 0, 1});
    FileDescriptor file = FileDescriptor::Open(m_path, O_WRONLY);
    const int fd = file.Get();
    const auto failure = FailureOf([&] { file.Close(); });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->osError, kErrorDevice);
    EXPECT_EQ(failure->path, m_path);
    EXPECT_FALSE(file.IsOpen());
    file.Close();  // closed already: no second call
    file = FileDescriptor();
    EXPECT_EQ(m_calls.ClosesOf(fd), 1);

    // An interrupted close has released the descriptor all the same: it is
    // neither made again nor a failure.
    m_calls.Add({Call::Close, "", EINTR, 0, 1});
    FileDescriptor interrupted = FileDescriptor::Open(m_path, O_RDONLY);
    const int closesBefore = m_calls.Count(Call::Close);
    EXPECT_FALSE(FailureOf([&] { interrupted.Close(); }).has_value());
    EXPECT_FALSE(interrupted.IsOpen());
    interrupted = FileDescriptor();
    EXPECT_EQ(m_calls.Count(Call::Close), closesBefore + 1);
    EXPECT_EQ(m_calls.Failed(), 2);
}

}  // namespace
}  // namespace lorvik
