#include "input/JoinedStream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "base/InputFailure.h"
#include "base/SystemError.h"
#include "rules/fast/SoundStretches.h"

namespace lorvik {

namespace {
constexpr std::size_t kWindowSize = 1 << 20;
}

namespace {
[[noreturn]] void ThrowAbandoned() { throw InputFailure(kErrorCancelled); }
}  // namespace

JoinedStream::JoinedStream(FileDescriptor data, DataFile kind, std::size_t blockSize)
    : m_blockSize(blockSize), m_kind(kind) {
    m_blocks.reserve(kBlocks);  // never moves, so that both sides may look blocks up
    m_volumes.Add(std::move(data), 0);
}

const FileDescriptor& JoinedStream::AddVolume(FileDescriptor volume) {
    const std::lock_guard lock(m_mutex);
    return m_volumes.Add(std::move(volume), m_written);
}

std::vector<SoundStretch>& JoinedStream::StretchesOf(const char* block) {
    for (BlockRoom& room : m_blocks) {
        if (room.bytes.data() == block) return room.stretches;
    }
    throw std::logic_error("CJoinedStream: a block of another stream");
}

void JoinedStream::PublishHeader(const SoundRecordContext& header) {
    const std::lock_guard lock(m_mutex);
    m_header = header;
    m_hasHeader = true;
}

std::span<const SoundStretch> JoinedStream::SoundStretches() {
    if (m_currentBlock == nullptr) return {};
    const std::lock_guard lock(m_mutex);
    return StretchesOf(m_currentBlock);
}

int JoinedStream::FreeBlocks() const {
    return static_cast<int>(m_freeBlocks.size()) + kBlocks - static_cast<int>(m_blocks.size());
}

char* JoinedStream::TakeFreeBlock() {
    std::unique_lock lock(m_mutex);
    if (m_kind == DataFile::InPlace && FreeBlocks() == 0) {
        // Woken only once a quarter of the blocks is free again, so that the
        // two sides do not wake each other for every block.
        m_joiningWaits = true;
        m_changed.wait(lock, [this] {
            return FreeBlocks() >= kWakeWhenFree || m_checkReadsNoMore || m_state == State::Abandoned;
        });
        m_joiningWaits = false;
    }
    if (m_freeBlocks.empty() && m_blocks.size() < static_cast<std::size_t>(kBlocks)) {
        m_blocks.push_back({ByteRoom(m_blockSize), {}});
        return m_blocks.back().bytes.data();
    }
    if (m_freeBlocks.empty()) return nullptr;
    char* p = m_freeBlocks.back();
    m_freeBlocks.pop_back();
    return p;
}

void JoinedStream::GiveBack(char* block) {
    const std::lock_guard lock(m_mutex);
    m_freeBlocks.push_back(block);
}

void JoinedStream::Written(char* block, std::size_t bytes) {
    if (block != nullptr) {
        bool judge = false;
        SoundRecordContext header;
        std::vector<SoundStretch>* stretchesPtr = nullptr;
        {
            const std::lock_guard lock(m_mutex);
            // A check waiting for a few blocks at once is not behind.
            judge = m_hasHeader && m_handedNumber >= kJudgeWhenBehind && !m_checkWaits;
            header = m_header;
            stretchesPtr = &StretchesOf(block);
        }
        stretchesPtr->clear();
        if (judge) FindSoundStretches(block, bytes, header, *stretchesPtr);
    }
    {
        const std::lock_guard lock(m_mutex);
        if (block != nullptr) {
            // At most kBlocks blocks exist, so the ring never overflows.
            m_handed[static_cast<std::size_t>((m_firstHanded + m_handedNumber) % kBlocks)] = {block, m_written, bytes};
            ++m_handedNumber;
        }
        m_written += static_cast<std::int64_t>(bytes);
        // Only the checking side can be waiting now; it is woken for a few
        // blocks at once, so that the two sides do not wake each other for
        // every block when the check is the faster one.
        if (!m_checkWaits || !EnoughToTake()) return;
    }
    m_changed.notify_one();
}

bool JoinedStream::EnoughToTake() const {
    // Blocks are counted as well as bytes: small blocks (the ends of small
    // volumes) may never add up to the bytes, and once every block is the
    // check's the joining side waits for it.
    const std::size_t blocks = m_kind == DataFile::Copy ? kWakeCheckWhenBlocks : 1;
    return m_handedNumber >= static_cast<int>(blocks) ||
           m_written - m_readPos >= static_cast<std::int64_t>(blocks * m_blockSize);
}

void JoinedStream::Finish() {
    {
        const std::lock_guard lock(m_mutex);
        m_state = State::Joined;
    }
    m_changed.notify_all();
}

void JoinedStream::Abandon() {
    {
        const std::lock_guard lock(m_mutex);
        m_state = State::Abandoned;
    }
    m_changed.notify_all();
}

std::int64_t JoinedStream::WrittenSize() const {
    const std::lock_guard lock(m_mutex);
    return m_written;
}

bool JoinedStream::IsWhole() const {
    const std::lock_guard lock(m_mutex);
    return m_state == State::Joined;
}

void JoinedStream::CheckEnded() {
    {
        const std::lock_guard lock(m_mutex);
        m_checkReadsNoMore = true;
    }
    m_changed.notify_all();
}

void JoinedStream::AwaitWhole() {
    std::unique_lock lock(m_mutex);
    if (m_state == State::Joining && !m_checkReadsNoMore) {
        // The joining side must not wait for blocks the check no longer frees.
        m_checkReadsNoMore = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_state != State::Joining; });
        m_checkReadsNoMore = false;
    }
    m_changed.wait(lock, [this] { return m_state != State::Joining; });
    if (m_state == State::Abandoned) ThrowAbandoned();
}

std::string_view JoinedStream::NextChunk() {
    std::unique_lock lock(m_mutex);
    // The view handed out last is done with: its block is free again.
    if (m_currentBlock != nullptr) {
        m_freeBlocks.push_back(m_currentBlock);
        m_currentBlock = nullptr;
        if (m_joiningWaits && FreeBlocks() == kWakeWhenFree) m_changed.notify_all();
    }
    for (;;) {
        if (m_state == State::Abandoned) ThrowAbandoned();
        if (m_cutShort) return {};
        if (m_handedNumber > 0) {
            const Block& first = m_handed[static_cast<std::size_t>(m_firstHanded)];
            if (first.offset == m_readPos) {
                m_currentBlock = first.p;
                m_readPos += static_cast<std::int64_t>(first.byteCount);
                m_firstHanded = (m_firstHanded + 1) % kBlocks;
                --m_handedNumber;
                return {m_currentBlock, first.byteCount};
            }
            // Bytes before it were not handed over: from the file.
            return ReadFromFile(lock, first.offset);
        }
        if (m_readPos < m_written) return ReadFromFile(lock, m_written);
        if (m_state == State::Joined) return {};
        m_checkWaits = true;
        m_changed.wait(lock, [this] { return m_state != State::Joining || EnoughToTake(); });
        m_checkWaits = false;
    }
}

// The bytes from the reading position up to endIndex (at most a window), which
// are in the data file already.
std::string_view JoinedStream::ReadFromFile(std::unique_lock<std::mutex>& lock, std::int64_t endIndex) {
    // Within one volume: the one that holds the reading position.
    const VolumeMap::Place place = m_volumes.Locate(m_readPos);
    const auto wanted =
        static_cast<std::size_t>(std::min({endIndex - m_readPos, static_cast<std::int64_t>(kWindowSize), place.left}));
    if (m_window.data() == nullptr) m_window = ByteRoom(kWindowSize);
    const std::int64_t from = m_readPos;
    lock.unlock();
    // Fewer bytes when the file was cut short meanwhile: the data ends there.
    const std::size_t have = place.file->ReadAt(m_window.data(), wanted, place.offset);
    lock.lock();
    m_readPos = from + static_cast<std::int64_t>(have);
    m_cutShort = have < wanted;
    return {m_window.data(), have};
}

}  // namespace lorvik
