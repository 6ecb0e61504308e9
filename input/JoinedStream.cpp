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

CJoinedStream::CJoinedStream(FileDescriptor data, DataFile kind, std::size_t nBlockSize)
    : m_nBlockSize(nBlockSize), m_kind(kind), m_data(std::move(data)) {
    m_blocks.reserve(kBlocks);  // never moves, so that both sides may look blocks up
}

std::vector<SoundStretch>& CJoinedStream::StretchesOf(const char* pBlock) {
    for (BlockRoom& room : m_blocks) {
        if (room.bytes.data() == pBlock) return room.stretches;
    }
    throw std::logic_error("CJoinedStream: a block of another stream");
}

void CJoinedStream::PublishHeader(const SoundRecordContext& header) {
    const std::lock_guard lock(m_mutex);
    m_header = header;
    m_bHeader = true;
}

std::span<const SoundStretch> CJoinedStream::SoundStretches() {
    if (m_pCurrentBlock == nullptr) return {};
    const std::lock_guard lock(m_mutex);
    return StretchesOf(m_pCurrentBlock);
}

int CJoinedStream::FreeBlocks() const {
    return static_cast<int>(m_freeBlocks.size()) + kBlocks - static_cast<int>(m_blocks.size());
}

char* CJoinedStream::TakeFreeBlock() {
    std::unique_lock lock(m_mutex);
    if (m_kind == DataFile::InPlace && FreeBlocks() == 0) {
        // Woken only once a quarter of the blocks is free again, so that the
        // two sides do not wake each other for every block.
        m_bJoiningWaits = true;
        m_changed.wait(lock, [this] {
            return FreeBlocks() >= kWakeWhenFree || m_bCheckReadsNoMore || m_state == State::Abandoned;
        });
        m_bJoiningWaits = false;
    }
    if (m_freeBlocks.empty() && m_blocks.size() < static_cast<std::size_t>(kBlocks)) {
        m_blocks.push_back({ByteRoom(m_nBlockSize), {}});
        return m_blocks.back().bytes.data();
    }
    if (m_freeBlocks.empty()) return nullptr;
    char* p = m_freeBlocks.back();
    m_freeBlocks.pop_back();
    return p;
}

void CJoinedStream::GiveBack(char* pBlock) {
    const std::lock_guard lock(m_mutex);
    m_freeBlocks.push_back(pBlock);
}

void CJoinedStream::Written(char* pBlock, std::size_t nBytes) {
    if (pBlock != nullptr) {
        bool bJudge = false;
        SoundRecordContext header;
        std::vector<SoundStretch>* pStretches = nullptr;
        {
            const std::lock_guard lock(m_mutex);
            // A check waiting for a few blocks at once is not behind.
            bJudge = m_bHeader && m_nHanded >= kJudgeWhenBehind && !m_bCheckWaits;
            header = m_header;
            pStretches = &StretchesOf(pBlock);
        }
        pStretches->clear();
        if (bJudge) FindSoundStretches(pBlock, nBytes, header, *pStretches);
    }
    {
        const std::lock_guard lock(m_mutex);
        if (pBlock != nullptr) {
            // At most kBlocks blocks exist, so the ring never overflows.
            m_handed[static_cast<std::size_t>((m_nFirstHanded + m_nHanded) % kBlocks)] = {pBlock, m_nWritten, nBytes};
            ++m_nHanded;
        }
        m_nWritten += static_cast<std::int64_t>(nBytes);
        // Only the checking side can be waiting now; it is woken for a few
        // blocks at once, so that the two sides do not wake each other for
        // every block when the check is the faster one.
        if (!m_bCheckWaits || !EnoughToTake()) return;
    }
    m_changed.notify_one();
}

bool CJoinedStream::EnoughToTake() const {
    // Over the volume itself the joining side only reads, and the check is
    // the slower side: it is woken for every block, which measured faster.
    const std::size_t nBlocks = m_kind == DataFile::Copy ? kWakeCheckWhenBlocks : 1;
    return m_nWritten - m_nReadPos >= static_cast<std::int64_t>(nBlocks * m_nBlockSize);
}

void CJoinedStream::Finish() {
    {
        const std::lock_guard lock(m_mutex);
        m_state = State::Joined;
    }
    m_changed.notify_all();
}

void CJoinedStream::Abandon() {
    {
        const std::lock_guard lock(m_mutex);
        m_state = State::Abandoned;
    }
    m_changed.notify_all();
}

std::int64_t CJoinedStream::WrittenSize() const {
    const std::lock_guard lock(m_mutex);
    return m_nWritten;
}

bool CJoinedStream::IsWhole() const {
    const std::lock_guard lock(m_mutex);
    return m_state == State::Joined;
}

void CJoinedStream::CheckEnded() {
    {
        const std::lock_guard lock(m_mutex);
        m_bCheckReadsNoMore = true;
    }
    m_changed.notify_all();
}

void CJoinedStream::AwaitWhole() {
    std::unique_lock lock(m_mutex);
    if (m_state == State::Joining && !m_bCheckReadsNoMore) {
        // The joining side must not wait for blocks the check no longer frees.
        m_bCheckReadsNoMore = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_state != State::Joining; });
        m_bCheckReadsNoMore = false;
    }
    m_changed.wait(lock, [this] { return m_state != State::Joining; });
    if (m_state == State::Abandoned) ThrowAbandoned();
}

std::string_view CJoinedStream::NextChunk() {
    std::unique_lock lock(m_mutex);
    // The view handed out last is done with: its block is free again.
    if (m_pCurrentBlock != nullptr) {
        m_freeBlocks.push_back(m_pCurrentBlock);
        m_pCurrentBlock = nullptr;
        if (m_bJoiningWaits && FreeBlocks() == kWakeWhenFree) m_changed.notify_all();
    }
    for (;;) {
        if (m_state == State::Abandoned) ThrowAbandoned();
        if (m_bCutShort) return {};
        if (m_nHanded > 0) {
            const Block& first = m_handed[static_cast<std::size_t>(m_nFirstHanded)];
            if (first.nOffset == m_nReadPos) {
                m_pCurrentBlock = first.p;
                m_nReadPos += static_cast<std::int64_t>(first.nSize);
                m_nFirstHanded = (m_nFirstHanded + 1) % kBlocks;
                --m_nHanded;
                return {m_pCurrentBlock, first.nSize};
            }
            // Bytes before it were not handed over: from the file.
            return ReadFromFile(lock, first.nOffset);
        }
        if (m_nReadPos < m_nWritten) return ReadFromFile(lock, m_nWritten);
        if (m_state == State::Joined) return {};
        m_bCheckWaits = true;
        m_changed.wait(lock, [this] { return m_state != State::Joining || EnoughToTake(); });
        m_bCheckWaits = false;
    }
}

// The bytes from the reading position up to nEnd (at most a window), which
// are in the data file already.
std::string_view CJoinedStream::ReadFromFile(std::unique_lock<std::mutex>& lock, std::int64_t nEnd) {
    const auto nWanted = static_cast<std::size_t>(std::min<std::int64_t>(nEnd - m_nReadPos, kWindowSize));
    if (m_window.data() == nullptr) m_window = ByteRoom(kWindowSize);
    const std::int64_t nFrom = m_nReadPos;
    lock.unlock();
    // Fewer bytes when the file was cut short meanwhile: the data ends there.
    const std::size_t nHave = m_data.ReadAt(m_window.data(), nWanted, nFrom);
    lock.lock();
    m_nReadPos = nFrom + static_cast<std::int64_t>(nHave);
    m_bCutShort = nHave < nWanted;
    return {m_window.data(), nHave};
}

}  // namespace lorvik
