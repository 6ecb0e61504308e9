#include "engine/LineReaderFast.h"

#include <algorithm>
#include <cstring>

namespace lorvik {

namespace {
// Room kept for the current line: every usual line fits without a new
// allocation during the check.
constexpr std::size_t kLineReserve = 150;
}  // namespace

void LineReader::Attach(std::unique_ptr<DataSource> source) {
    m_source = std::move(source);
    m_chunk = {};
    m_chunkPos = 0;
    m_sourceEnded = (m_source == nullptr);
    m_readPos = 0;
    m_lineNumber = 0;
    m_line.clear();
    m_line.reserve(kLineReserve);
    m_stretch = m_stretchEnd = nullptr;
    m_lineAt = kNotInChunk;
}

bool LineReader::EnsureData() {
    while (m_chunkPos == m_chunk.size()) {
        if (m_sourceEnded) return false;
        m_chunk = m_source->NextChunk();
        m_chunkPos = 0;
        const std::span<const SoundStretch> stretches = m_source->SoundStretches();
        m_stretch = stretches.data();
        m_stretchEnd = stretches.data() + stretches.size();
        if (m_chunk.empty()) {
            m_sourceEnded = true;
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
    m_lineAt = kNotInChunk;
    if (limit == 0 || !EnsureData()) return;

    ++m_lineNumber;
    bool crFound = false;
    do {
        const char* start = m_chunk.data() + m_chunkPos;
        const std::size_t avail = m_chunk.size() - m_chunkPos;
        const void* cr = std::memchr(start, '\r', avail);
        const std::size_t taken = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - start) + 1 : avail;
        if (m_line.size() < limit) {
            m_line.append(start, std::min(taken, limit - m_line.size()));
        }
        m_chunkPos += taken;
        m_readPos += static_cast<std::int64_t>(taken);
        crFound = cr != nullptr;
    } while (!crFound && EnsureData());

    if (crFound) SkipLineFeed();
}

// One LF directly after the CR belongs to the line end.
void LineReader::SkipLineFeed() {
    if ((m_chunkPos < m_chunk.size() || EnsureData()) && m_chunk[m_chunkPos] == '\n') {
        ++m_chunkPos;
        ++m_readPos;
    }
}

}  // namespace lorvik
