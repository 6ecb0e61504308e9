// The joined data handed from the thread that joins the volumes to the
// thread that checks it, while the joining goes on, so that a large file is
// read and checked at the same time on two cores.
//
// The data file is either the temporary file the volumes are copied into, or
// the volumes read where they are, one after the other, each opened once and
// kept open (the checking side finds the volume of an offset through a
// VolumeMap). The joining side reads the volume into a free block of the
// stream when there is one and reports it, with its copy written to the
// temporary file first when there is one. Over a temporary
// file the joining side never waits for the checking side: with no free
// block it reads into a buffer of its own. Over the volume itself it waits
// for a free block, so that every byte is read once, unless the checking
// side reads no more for now (it waits for the data to be whole, or its
// check is over). The checking side takes the reported blocks in order, and
// reads from the data file whatever it was not handed. Either way it sees
// exactly the bytes of the file. The joining side that waits over the volume
// is woken once a quarter of the blocks is free, not for every block. The
// checking side over the volume, the slower of the two, is woken as soon as
// a block is there: waking it later for several blocks measured slower, as
// the two sides then overlap less. Over a temporary file (where writing the
// copy makes the joining the slower side) it is woken for an eighth of them.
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

#include "base/ByteRoom.h"
#include "base/FileDescriptor.h"
#include "engine/DataSource.h"
#include "input/TempFile.h"
#include "input/VolumeMap.h"
#include "rules/fast/SoundStretch.h"

namespace lorvik {

class JoinedStream final : public DataSource {
public:
    // Few blocks: each page of a block is a page fault the first time it is
    // read into, and eight blocks keep the two sides as busy as more did.
    static constexpr int kBlocks = 8;
    // The joining side looks for stretches of sound records in a block it hands
    // over while the checking side has at least this many blocks to take:
    // then the check is the slower of the two, and the joining takes work
    // off it, until the joining is the slower one and the check catches up.
    static constexpr int kJudgeWhenBehind = 2;

    enum class DataFile {
        Copy,     // the temporary file the volumes are copied into
        InPlace,  // the volumes themselves
    };

    // data: the data file opened for reading; blockSize: the size of the
    // joining side's reads.
    JoinedStream(FileDescriptor data, DataFile kind, std::size_t blockSize);
    JoinedStream(const JoinedStream&) = delete;
    JoinedStream& operator=(const JoinedStream&) = delete;

    // Joining side. A free block to read the next bytes into, or nullptr
    // when the checking side holds them all (over the volume itself: when it
    // reads no more for now).
    char* TakeFreeBlock();
    // The data file, for reading the (first) volume where it is.
    const FileDescriptor& Data() const { return m_volumes.First(); }
    // Over the volumes themselves: the next volume, whose bytes follow those
    // written so far. The reference stays valid as long as the stream.
    const FileDescriptor& AddVolume(FileDescriptor volume);
    // A block taken and not used.
    void GiveBack(char* block);
    // bytes more are in the temporary file; block, from TakeFreeBlock or
    // nullptr, holds them.
    void Written(char* block, std::size_t bytes);
    // The joining is over: everything is written.
    void Finish();
    // The joining failed or was cancelled.
    void Abandon();
    std::int64_t WrittenSize() const;
    // The temporary file goes with the stream once the joining is done.
    void KeepTempFile(std::unique_ptr<TempFile> temp) { m_temp = std::move(temp); }
    std::size_t BlockSize() const { return m_blockSize; }

    // Checking side: the next bytes in order, an empty view after the last
    // one. Once the joining is abandoned, these throw an InputFailure with
    // 1223: the check in progress is of no use any more.
    std::string_view NextChunk() override;
    bool IsWhole() const override;
    // Returns once the joining is over. Anything the check shows or reports
    // comes after this, so that it follows the joining's own questions and
    // never counts for data that turned out unusable.
    void AwaitWhole() override;
    // The check reads nothing more.
    void CheckEnded();
    // From now on the joining side may judge records.
    void PublishHeader(const SoundRecordContext& header) override;
    // The stretches the joining side found in the block handed out last; none
    // for bytes read from the file.
    std::span<const SoundStretch> SoundStretches() override;

private:
    struct Block {
        char* p;
        std::int64_t offset;
        std::size_t byteCount;
    };
    enum class State { Joining, Joined, Abandoned };

    std::string_view ReadFromFile(std::unique_lock<std::mutex>& lock, std::int64_t endIndex);
    std::vector<SoundStretch>& StretchesOf(const char* block);
    // Enough bytes for the waiting checking side (guarded).
    bool EnoughToTake() const;

    // Blocks free or still to be made.
    int FreeBlocks() const;
    static constexpr int kWakeWhenFree = kBlocks / 4;
    // And the checking side over a temporary file, when it has taken
    // everything, once this many blocks, or their bytes, are there to take,
    // or the joining is over (over the volume: one).
    static constexpr int kWakeCheckWhenBlocks = kBlocks / 8;

    const std::size_t m_blockSize;
    const DataFile m_kind;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state = State::Joining;
    bool m_joiningWaits = false;      // for a free block, over the volume itself
    bool m_checkWaits = false;        // for bytes to take
    bool m_checkReadsNoMore = false;  // for now: it awaits the data whole, or its check is over
    std::int64_t m_written = 0;
    std::vector<char*> m_freeBlocks;
    std::array<Block, kBlocks> m_handed{};  // reported blocks in file order, a ring
    int m_firstHanded = 0;
    int m_handedNumber = 0;

    bool m_hasHeader = false;
    SoundRecordContext m_header;

    // The blocks, made as they are first needed (a small file needs one),
    // and the stretches found in each: filled by the joining side before the
    // block is handed over, read by the checking side while it holds it.
    struct BlockRoom {
        ByteRoom bytes;
        std::vector<SoundStretch> stretches;
    };
    std::vector<BlockRoom> m_blocks;  // guarded while it grows

    // The checking side's own.
    char* m_currentBlock = nullptr;
    std::int64_t m_readPos = 0;
    bool m_cutShort = false;  // the file ended before the bytes reported
    ByteRoom m_window;        // made on the first read from the file
    VolumeMap m_volumes;      // the data file, or the volumes; guarded while it grows
    std::unique_ptr<TempFile> m_temp;
};

}  // namespace lorvik
