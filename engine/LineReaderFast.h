// The line reader's usual case, inline where the record loop reads: kept
// out of LineReader.h so that the vector scans reach only the units that
// read lines.
#pragma once

#include "base/ByteScans.h"
#include "engine/LineReader.h"

namespace lorvik {

[[gnu::always_inline]] inline void LineReader::ReadLine(std::size_t limit) {
    if (!TakeShortLine(limit)) ReadLongLine(limit);
}

// The usual case: a limit of at most 64 bytes, the CR within it, and the
// line with a whole padded view after its start in the chunk at hand.
// False when the line is another case, for ReadLongLine.
[[gnu::always_inline]] inline bool LineReader::TakeShortLine(std::size_t limit) {
    const std::size_t nAvail = m_chunk.size() - m_nChunkPos;
    if (limit - 1 >= PaddedView::kReadable || nAvail <= PaddedView::kReadable) return false;
    const char* pStart = m_chunk.data() + m_nChunkPos;
    const int nVectors = static_cast<int>((limit + 15) / 16);
    const std::uint64_t mask = scan::CrBits(pStart, nVectors) & (~0ull >> (PaddedView::kReadable - limit));
    if (mask == 0) return false;
    std::size_t nTaken = static_cast<std::size_t>(__builtin_ctzll(mask)) + 1;
    m_line.View(PaddedView::Assume(pStart, nTaken));
    m_nLineAt = m_nChunkPos;
    ++m_nLine;
    if (pStart[nTaken] == '\n') ++nTaken;  // an LF right after the CR ends the line too
    m_nChunkPos += nTaken;
    m_nReadPos += static_cast<std::int64_t>(nTaken);
    return true;
}

}  // namespace lorvik
