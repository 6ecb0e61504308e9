#include "engine/LineReaderFast.h"

#include <algorithm>
#include <cstring>

namespace lorvik {

namespace {
// Room kept for the current line: every usual line fits without a new
// allocation during the check.
constexpr std::size_t kLineReserve = 150;
}  // namespace

void LineReader::Attach(std::unique_ptr<CDataSource> pSource) {
    m_pSource = std::move(pSource);
    m_chunk = {};
    m_nChunkPos = 0;
    m_bSourceEnded = (m_pSource == nullptr);
    m_nReadPos = 0;
    m_nLine = 0;
    m_line.clear();
    m_line.reserve(kLineReserve);
    m_pStretch = m_pStretchEnd = nullptr;
    m_nLineAt = kNotInChunk;
}

bool LineReader::EnsureData() {
    while (m_nChunkPos == m_chunk.size()) {
        if (m_bSourceEnded) return false;
        m_chunk = m_pSource->NextChunk();
        m_nChunkPos = 0;
        const std::span<const SoundStretch> stretches = m_pSource->SoundStretches();
        m_pStretch = stretches.data();
        m_pStretchEnd = stretches.data() + stretches.size();
        if (m_chunk.empty()) {
            m_bSourceEnded = true;
            return false;
        }
    }
    return true;
}

// Every other line: one cut by the limit, one near the end of the chunk or
// running on into the next, the last line of the data without a CR, and
// lines read with a limit above 64.
[[gnu::noinline]] void LineReader::ReadLongLine(std::size_t limit) {
    m_line.clear();
    m_nLineAt = kNotInChunk;
    if (limit == 0 || !EnsureData()) return;

    ++m_nLine;
    bool bCrFound = false;
    do {
        const char* pStart = m_chunk.data() + m_nChunkPos;
        const std::size_t nAvail = m_chunk.size() - m_nChunkPos;
        const void* pCr = std::memchr(pStart, '\r', nAvail);
        const std::size_t nTaken = pCr ? static_cast<std::size_t>(static_cast<const char*>(pCr) - pStart) + 1 : nAvail;
        if (m_line.size() < limit) {
            m_line.append(pStart, std::min(nTaken, limit - m_line.size()));
        }
        m_nChunkPos += nTaken;
        m_nReadPos += static_cast<std::int64_t>(nTaken);
        bCrFound = pCr != nullptr;
    } while (!bCrFound && EnsureData());

    if (bCrFound) SkipLineFeed();
}

// One LF directly after the CR belongs to the line end.
void LineReader::SkipLineFeed() {
    if ((m_nChunkPos < m_chunk.size() || EnsureData()) && m_chunk[m_nChunkPos] == '\n') {
        ++m_nChunkPos;
        ++m_nReadPos;
    }
}

}  // namespace lorvik
