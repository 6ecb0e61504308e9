// The joined data handed from the thread that joins the volumes to the
// thread that checks it, while the joining goes on, so that a large file is
// copied and checked at the same time on two cores.
//
// The joining side never waits for the checking side: it reads a volume
// into a free block of the stream when there is one, otherwise into a buffer
// of its own, writes the block to the temporary file and reports it. The
// checking side takes the reported blocks in order, and reads from the
// temporary file whatever it was not handed (the bytes joined while it was
// behind or held back). Either way it sees exactly the bytes of the file.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "base/FileDescriptor.h"
#include "engine/DataSource.h"
#include "input/TempFile.h"
#include "rules/fast/SoundStretch.h"

namespace lorvik {

class CJoinedStream final : public CDataSource {
public:
    static constexpr int kBlocks = 32;
    // The joining side looks for stretches of sound records in a block it hands
    // over while the checking side has at least this many blocks to take:
    // then the check is the slower of the two, and the joining takes work
    // off it, until the joining is the slower one and the check catches up.
    static constexpr int kJudgeWhenBehind = 2;

    // temp: the temporary file opened for reading; nBlockSize: the size of
    // the joining side's reads.
    CJoinedStream(FileDescriptor temp, std::size_t nBlockSize);
    CJoinedStream(const CJoinedStream&) = delete;
    CJoinedStream& operator=(const CJoinedStream&) = delete;

    // Joining side. A free block to read the next bytes into, or nullptr
    // when the checking side holds them all.
    char* TakeFreeBlock();
    // A block taken and not used.
    void GiveBack(char* pBlock);
    // nBytes more are in the temporary file; pBlock, from TakeFreeBlock or
    // nullptr, holds them.
    void Written(char* pBlock, std::size_t nBytes);
    // The joining is over: everything is written.
    void Finish();
    // The joining failed or was cancelled.
    void Abandon();
    std::int64_t WrittenSize() const;
    // The temporary file goes with the stream once the joining is done.
    void KeepTempFile(std::unique_ptr<TempFile> pTemp) { m_pTemp = std::move(pTemp); }
    std::size_t BlockSize() const { return m_nBlockSize; }

    // Checking side: the next bytes in order, an empty view after the last
    // one. Once the joining is abandoned, these throw an InputFailure with
    // 1223: the check in progress is of no use any more.
    std::string_view NextChunk() override;
    // Returns once the joining is over. Anything the check shows or reports
    // waits for this, so that it comes after the joining's own questions and
    // never for data that turned out unusable.
    void AwaitWhole() override;
    // From now on the joining side may judge records.
    void PublishHeader(const SoundRecordContext& header) override;
    // The stretches the joining side found in the block handed out last; none
    // for bytes read from the file.
    std::span<const SoundStretch> SoundStretches() override;

private:
    struct Block {
        char* p;
        std::int64_t nOffset;
        std::size_t nSize;
    };
    enum class State { Joining, Joined, Abandoned };

    std::string_view ReadFromFile(std::unique_lock<std::mutex>& lock, std::int64_t nEnd);
    std::vector<SoundStretch>& StretchesOf(const char* pBlock);

    const std::size_t m_nBlockSize;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state = State::Joining;
    std::int64_t m_nWritten = 0;
    std::vector<char*> m_freeBlocks;
    std::array<Block, kBlocks> m_handed{};  // reported blocks in file order, a ring
    int m_nFirstHanded = 0;
    int m_nHanded = 0;

    bool m_bHeader = false;
    SoundRecordContext m_header;

    // The blocks, made as they are first needed (a small file needs one),
    // and the stretches found in each: filled by the joining side before the
    // block is handed over, read by the checking side while it holds it.
    struct BlockRoom {
        std::unique_ptr<char[]> bytes;
        std::vector<SoundStretch> stretches;
    };
    std::vector<BlockRoom> m_blocks;  // guarded while it grows

    // The checking side's own.
    char* m_pCurrentBlock = nullptr;
    std::int64_t m_nReadPos = 0;
    bool m_bCutShort = false;          // the file ended before the bytes reported
    std::unique_ptr<char[]> m_window;  // made on the first read from the file
    FileDescriptor m_temp;
    std::unique_ptr<TempFile> m_pTemp;
};

}  // namespace lorvik
