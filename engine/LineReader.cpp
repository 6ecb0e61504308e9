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
    m_lineStart = m_readPos;
    m_lineCut = false;
    if (limit == 0 || !EnsureData()) return;

    ++m_lineNumber;
    bool crFound = false;
    if (m_keepCutFacts) m_cutFacts = CutLineFacts{};
    do {
        const char* start = m_chunk.data() + m_chunkPos;
        const std::size_t avail = m_chunk.size() - m_chunkPos;
        const void* cr = std::memchr(start, '\r', avail);
        const std::size_t taken = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - start) + 1 : avail;
        std::size_t kept = 0;
        if (m_line.size() < limit) {
            kept = std::min(taken, limit - m_line.size());
            m_line.append(start, kept);
        }
        if (m_keepCutFacts) NoteSkipped(start + kept, start + taken - (cr ? 1 : 0));
        m_chunkPos += taken;
        m_readPos += static_cast<std::int64_t>(taken);
        crFound = cr != nullptr;
    } while (!crFound && EnsureData());

    // The line with its CR was longer than the limit: the rest was skipped.
    const std::int64_t length = m_readPos - m_lineStart - (crFound ? 1 : 0);
    m_lineCut = length + (crFound ? 1 : 0) > static_cast<std::int64_t>(limit);
    const std::int64_t lineEndAt = m_readPos;
    if (crFound) SkipLineFeed();
    if (m_keepCutFacts) {
        m_cutFacts.length = length;
        m_cutFacts.lineEnd = !crFound ? LineEnd::None : (m_readPos > lineEndAt ? LineEnd::CrLf : LineEnd::Cr);
    }
}

// The bytes a cut line skips, between first and last (without the CR).
void LineReader::NoteSkipped(const char* first, const char* last) {
    for (const char* p = first; p < last; ++p) {
        const char c = *p;
        if (c == '\n') ++m_cutFacts.lineFeeds;
        if (c != ' ') {
            m_cutFacts.restBlanksOnly = false;
            if (c != '\n' && c != '\x1A') m_cutFacts.restFillerOnly = false;
        }
    }
}

bool LineReader::AtDataEnd() {
    if (m_chunkPos < m_chunk.size()) return false;
    // Never for a line viewed in place (it does not end its chunk); a guard
    // all the same, as taking the next chunk would take the line's bytes away.
    if (m_lineAt != kNotInChunk) return false;
    return !EnsureData();
}

RestOfData LineReader::ReadOnToEnd() {
    RestOfData rest;
    // The current line stays readable (the error list's excerpt shows it):
    // one viewed in place becomes the reader's own before its chunk goes.
    if (m_lineAt != kNotInChunk) {
        m_lineStart = LineOffset();
        m_lineCut = false;
        m_line.assign(m_line.data(), m_line.size());
        m_lineAt = kNotInChunk;
    }
    while (EnsureData()) {
        const std::string_view bytes = m_chunk.substr(m_chunkPos);
        rest.bytes += static_cast<std::int64_t>(bytes.size());
        if (rest.fillerOnly) {
            rest.fillerOnly = bytes.find_first_not_of(std::string_view(" \r\n\x1A", 4)) == std::string_view::npos;
        }
        m_chunkPos = m_chunk.size();
        m_readPos += static_cast<std::int64_t>(bytes.size());
    }
    return rest;
}

// One LF directly after the CR belongs to the line end.
void LineReader::SkipLineFeed() {
    if ((m_chunkPos < m_chunk.size() || EnsureData()) && m_chunk[m_chunkPos] == '\n') {
        ++m_chunkPos;
        ++m_readPos;
    }
}

}  // namespace lorvik
