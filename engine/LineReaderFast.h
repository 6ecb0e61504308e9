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
// line with a whole padded view after its start in the chunk at hand and at
// least one byte after its line end (so a line viewed in place never ends
// its chunk: whether the data goes on can then be asked without giving up
// the chunk the line lies in). False when the line is another case, for
// ReadLongLine.
[[gnu::always_inline]] inline bool LineReader::TakeShortLine(std::size_t limit) {
    const std::size_t avail = m_chunk.size() - m_chunkPos;
    if (limit - 1 >= PaddedView::kReadable || avail <= PaddedView::kReadable + 1) return false;
    const char* start = m_chunk.data() + m_chunkPos;
    const int vectors = static_cast<int>((limit + 15) / 16);
    const std::uint64_t mask = scan::CrBits(start, vectors) & (~0ull >> (PaddedView::kReadable - limit));
    if (mask == 0) return false;
    std::size_t taken = static_cast<std::size_t>(__builtin_ctzll(mask)) + 1;
    m_line.View(PaddedView::Assume(start, taken));
    m_lineAt = m_chunkPos;
    ++m_lineNumber;
    if (start[taken] == '\n') ++taken;  // an LF right after the CR ends the line too
    m_chunkPos += taken;
    m_readPos += static_cast<std::int64_t>(taken);
    return true;
}

}  // namespace lorvik
