// The stream between the joining side and the check alongside, driven side
// by side in one test: bytes not handed over are read from the data file,
// a failed read there ends the check with the failure, and over a volume
// read in place the joining side waits for a free block until the check
// reads no more, and wakes the waiting check however few bytes it holds.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "base/InputFailure.h"
#include "base/SystemCalls.h"
#include "input/JoinedStream.h"
#include "support/FailingCalls.h"
#include "support/TempDir.h"

namespace lorvik {
namespace {

constexpr std::size_t kBlockSize = 4096;

class JoinedStreamTest : public ::testing::Test {
protected:
    FileDescriptor OpenData(const std::string& bytes) {
        test::WriteFile(m_path, bytes);
        return FileDescriptor::Open(m_path, O_RDONLY | O_CLOEXEC);
    }

    // What the checking side reads, to the end.
    static std::string ReadAll(JoinedStream& stream) {
        std::string all;
        for (std::string_view chunk = stream.NextChunk(); !chunk.empty(); chunk = stream.NextChunk()) all += chunk;
        return all;
    }

    test::TempDir m_dir;
    const std::string m_path = m_dir / "data";
};

TEST_F(JoinedStreamTest, BytesNotHandedOverAreReadFromTheDataFile) {
    const std::string bytes(3 * kBlockSize + 100, 'x');
    JoinedStream stream(OpenData(bytes), JoinedStream::DataFile::Copy, kBlockSize);
    // One block handed over, the rest written while no block was free.
    char* block = stream.TakeFreeBlock();
    ASSERT_NE(block, nullptr);
    std::memcpy(block, bytes.data(), kBlockSize);
    stream.Written(block, kBlockSize);
    stream.Written(nullptr, bytes.size() - kBlockSize);
    EXPECT_FALSE(stream.IsWhole());
    stream.Finish();
    EXPECT_TRUE(stream.IsWhole());
    EXPECT_TRUE(ReadAll(stream) == bytes);
}

TEST_F(JoinedStreamTest, FailedReadOfTheDataFileEndsTheCheckWithTheFailure) {
    test::FailingCalls calls;
    calls.Add({test::Call::ReadAt, "data", EIO});
    const ScopedSystemCalls scope(calls);
    JoinedStream stream(OpenData(std::string(kBlockSize, 'x')), JoinedStream::DataFile::Copy, kBlockSize);
    stream.Written(nullptr, kBlockSize);
    stream.Finish();
    try {
        stream.NextChunk();
        ADD_FAILURE() << "the failed read went unnoticed";
    } catch (const InputFailure& failure) {
        EXPECT_EQ(failure.osError, kErrorDevice);
        EXPECT_EQ(failure.path, m_path);
    }
}

TEST_F(JoinedStreamTest, DataFileCutShortEndsTheData) {
    JoinedStream stream(OpenData(std::string(100, 'x')), JoinedStream::DataFile::Copy, kBlockSize);
    stream.Written(nullptr, 2 * kBlockSize);  // reported, but the file holds less by now
    stream.Finish();
    EXPECT_EQ(ReadAll(stream), std::string(100, 'x'));
}

TEST_F(JoinedStreamTest, InPlaceTheJoiningWaitsForAFreeBlockUntilTheCheckReadsNoMore) {
    for (const bool checkEnds : {true, false}) {
        SCOPED_TRACE(checkEnds ? "the check ends" : "the check awaits the data whole");
        std::string bytes;
        for (int i = 0; i <= JoinedStream::kBlocks; ++i) bytes += std::string(kBlockSize, static_cast<char>('A' + i));
        JoinedStream stream(OpenData(bytes), JoinedStream::DataFile::InPlace, kBlockSize);
        for (int i = 0; i < JoinedStream::kBlocks; ++i) {
            char* block = stream.TakeFreeBlock();
            ASSERT_NE(block, nullptr);
            std::memcpy(block, bytes.data() + i * kBlockSize, kBlockSize);
            stream.Written(block, kBlockSize);
        }
        // Every block is the check's: the joining side waits.
        std::atomic<bool> taken{false};
        char* last = nullptr;
        std::thread joining([&] {
            last = stream.TakeFreeBlock();
            taken = true;
            stream.Written(last, kBlockSize);
            stream.Finish();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(taken) << "the joining side went on without a free block";
        if (checkEnds) {
            stream.CheckEnded();
        } else {
            stream.AwaitWhole();  // returns only because the joining side goes on
        }
        joining.join();
        EXPECT_EQ(last, nullptr);  // read into the joining side's own buffer
        EXPECT_TRUE(ReadAll(stream) == bytes);  // the last block from the file
    }
}

// Blocks of a few bytes (the ends of small volumes) never add up to the bytes
// the waiting check is woken for; once every block is the check's, the
// joining side wakes it, or each side would wait for the other for ever.
TEST_F(JoinedStreamTest, InPlaceSmallBlocksStillReachTheWaitingCheck) {
    std::string bytes;
    for (int i = 0; i < 3 * JoinedStream::kBlocks; ++i) bytes += static_cast<char>('a' + i % 26);
    JoinedStream stream(OpenData(bytes), JoinedStream::DataFile::InPlace, kBlockSize);
    std::string checked;
    bool abandoned = false;
    std::thread check([&] {
        try {
            checked = ReadAll(stream);
        } catch (const InputFailure&) {
            abandoned = true;
        }
    });
    auto joining = std::async(std::launch::async, [&] {
        for (const char byte : bytes) {
            char* block = stream.TakeFreeBlock();
            if (block == nullptr) return;
            *block = byte;
            stream.Written(block, 1);
        }
        stream.Finish();
    });
    if (joining.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the joining side and the check wait for each other";
        stream.Abandon();
    }
    joining.get();
    check.join();
    EXPECT_FALSE(abandoned);
    EXPECT_EQ(checked, bytes);
}

}  // namespace
}  // namespace lorvik
