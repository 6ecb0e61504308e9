// The line reader of a check: takes the data's lines one by one from a
// source, in chunks, strictly forward. A line ends with its CR, and one LF
// right after the CR belongs to the line end; a line longer than the read
// limit is cut there and its rest up to the line end skipped. Lines are
// counted from 1; at the end of the data the line is empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "engine/DataSource.h"
#include "engine/PaddedLine.h"
#include "rules/Explanation.h"

namespace lorvik {

// What the reader saw of a line it cut at its read limit: how long the line
// really was (without its line end), how it ended, and what the skipped rest
// held. Kept only on request (a check that explains its faults), and only
// the skip of a cut line's rest does the work.
struct CutLineFacts {
    std::int64_t length = 0;
    LineEnd lineEnd = LineEnd::None;
    bool restBlanksOnly = true;  // every skipped byte a blank
    bool restFillerOnly = true;  // every skipped byte a blank, LF or end-of-file byte (1A)
    std::int64_t lineFeeds = 0;  // LF bytes among the skipped ones
};

// What follows the current line to the end of the data.
struct RestOfData {
    std::int64_t bytes = 0;
    bool fillerOnly = true;  // blanks, CR, LF and end-of-file bytes (1A) alone
};

class LineReader {
public:
    // Where the current line began in the chunk at hand; kNotInChunk when
    // it was put together from two chunks, or there is none.
    static constexpr std::size_t kNotInChunk = static_cast<std::size_t>(-1);

    // The data of a check, from its start; none reads as no data.
    void Attach(std::unique_ptr<DataSource> source);
    DataSource* Source() const { return m_source.get(); }

    // The next line, at most limit bytes of it: the usual line (a limit of
    // at most 64, the CR within it, a whole padded view in the chunk) found
    // with one vector scan and viewed in place; any other read plainly.
    // Inline in the record loop, from engine/LineReaderFast.h.
    inline void ReadLine(std::size_t limit);
    // The same without the vector scan: the reference reader.
    void ReadLinePlain(std::size_t limit) { ReadLongLine(limit); }

    const PaddedLine& Line() const { return m_line; }
    std::int64_t LineNumber() const { return m_lineNumber; }
    std::int64_t ReadPos() const { return m_readPos; }

    // Where the current line begins in the data. A line viewed in place lies
    // in the chunk, so its place follows from the read position; any other
    // was read plainly, which notes where it began.
    std::int64_t LineOffset() const {
        return m_lineAt != kNotInChunk ? m_readPos - static_cast<std::int64_t>(m_chunkPos - m_lineAt) : m_lineStart;
    }
    // Whether the reader keeps the facts of a cut line (off by default).
    void KeepCutLineFacts(bool keep) { m_keepCutFacts = keep; }
    // The facts of the current line when it was cut at its read limit and
    // they were kept; nullptr otherwise. Only the plain reader cuts a line.
    const CutLineFacts* CutLine() const {
        return (m_lineAt == kNotInChunk && m_lineCut && m_keepCutFacts) ? &m_cutFacts : nullptr;
    }
    // Whether nothing follows the current line. May take the next chunk from
    // the source: the current line then is the reader's own copy (a line
    // viewed in place never ends its chunk), so the rules' view of it stays.
    bool AtDataEnd();
    // Reads on from after the current line to the end of the data, and says
    // what was there. Nothing is read after this.
    RestOfData ReadOnToEnd();

    // The current line as a test sets it.
    void SetLine(std::string_view text, std::int64_t lineNumber) {
        m_line = text;
        m_lineNumber = lineNumber;
        m_lineAt = kNotInChunk;
        m_lineStart = 0;
        m_lineCut = false;
    }

    // For taking stretches of sound records in one step. The chunk at hand and
    // where the current line began in it.
    std::string_view Chunk() const { return m_chunk; }
    std::size_t LineAt() const { return m_lineAt; }
    // The stretch the source found that begins where the current line does, or
    // nullptr; stretches before it are passed by.
    const SoundStretch* SourceStretchAtLine() {
        while (m_stretch != m_stretchEnd && m_stretch->at < m_lineAt) ++m_stretch;
        return (m_stretch != m_stretchEnd && m_stretch->at == m_lineAt) ? m_stretch : nullptr;
    }
    void PassSourceStretch() { ++m_stretch; }
    // The place in the data of a byte of the chunk at hand.
    std::int64_t OffsetInChunk(std::size_t index) const {
        return m_readPos - static_cast<std::int64_t>(m_chunkPos - index);
    }
    // Goes on at endIndex of the chunk at hand, lines lines after the current
    // one; the line there is read next.
    void SkipTo(std::size_t endIndex, std::int64_t lines) {
        m_lineNumber += lines;
        m_readPos += static_cast<std::int64_t>(endIndex - m_chunkPos);
        m_chunkPos = endIndex;
    }

private:
    inline bool TakeShortLine(std::size_t limit);
    void ReadLongLine(std::size_t limit);
    bool EnsureData();
    void SkipLineFeed();
    void NoteSkipped(const char* first, const char* last);

    std::unique_ptr<DataSource> m_source;
    std::string_view m_chunk;    // bytes of the source not yet fully taken
    std::size_t m_chunkPos = 0;  // first byte of m_chunk not yet taken
    bool m_sourceEnded = true;
    std::int64_t m_readPos = 0;
    std::int64_t m_lineNumber = 0;
    PaddedLine m_line;
    std::size_t m_lineAt = kNotInChunk;
    // The plain reader's notes of its line: where it began, whether it was
    // cut, and what the cut skipped (only when asked to keep that).
    std::int64_t m_lineStart = 0;
    bool m_lineCut = false;
    bool m_keepCutFacts = false;
    CutLineFacts m_cutFacts;
    // Stretches of sound records the source found in the current chunk, in order.
    const SoundStretch* m_stretch = nullptr;
    const SoundStretch* m_stretchEnd = nullptr;
};

}  // namespace lorvik
