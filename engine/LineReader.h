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

namespace lorvik {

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

    // The current line as a test sets it.
    void SetLine(std::string_view text, std::int64_t lineNumber) {
        m_line = text;
        m_lineNumber = lineNumber;
        m_lineAt = kNotInChunk;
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

    std::unique_ptr<DataSource> m_source;
    std::string_view m_chunk;    // bytes of the source not yet fully taken
    std::size_t m_chunkPos = 0;  // first byte of m_chunk not yet taken
    bool m_sourceEnded = true;
    std::int64_t m_readPos = 0;
    std::int64_t m_lineNumber = 0;
    PaddedLine m_line;
    std::size_t m_lineAt = kNotInChunk;
    // Stretches of sound records the source found in the current chunk, in order.
    const SoundStretch* m_stretch = nullptr;
    const SoundStretch* m_stretchEnd = nullptr;
};

}  // namespace lorvik
