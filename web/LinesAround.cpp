/*
 * Reads the joined volumes again from their start and keeps the lines of a range. VolumesSource
 * feeds LineReader one stream of chunks, so line numbers run on from one volume to the next.
 * LinesOfVolumes picks lines by those numbers, and LinesJson turns them into the page's JSON.
 */
#include "web/LinesAround.h"

#include <fcntl.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "base/FileDescriptor.h"
#include "base/InputFailure.h"
#include "engine/DataSource.h"
#include "engine/LineReader.h"
#include "input/FileSource.h"
#include "web/RecordFields.h"

namespace lorvik::web {

namespace {

// The volumes one after the other, each read through its own window.
class VolumesSource : public DataSource {
public:
    explicit VolumesSource(const std::vector<std::string>& volumes) {
        for (const std::string& path : volumes) {
            FileDescriptor file = FileDescriptor::Open(path, O_RDONLY | O_CLOEXEC);
            // Taken before the move below, as the order in which arguments are evaluated is not
            // fixed.
            const std::int64_t byteCount = file.Size();
            m_parts.push_back(std::make_unique<FileSource>(std::move(file), byteCount));
        }
    }

    std::string_view NextChunk() override {
        // An empty chunk ends a part, so the loop moves on, past empty volumes too; only after the
        // last part does the caller get an empty chunk.
        for (; m_part < m_parts.size(); ++m_part) {
            const std::string_view chunk = m_parts[m_part]->NextChunk();
            if (!chunk.empty()) return chunk;
        }
        return {};
    }

private:
    std::vector<std::unique_ptr<FileSource>> m_parts;
    std::size_t m_part = 0;
};

}  // namespace

std::vector<NumberedLine> LinesOfVolumes(const std::vector<std::string>& volumes, std::int64_t from, std::int64_t to,
                                         std::size_t limit) {
    LineReader reader;
    reader.Attach(std::make_unique<VolumesSource>(volumes));
    std::vector<NumberedLine> lines;
    for (;;) {
        reader.ReadLinePlain(limit);
        const std::string_view line = reader.Line();
        if (line.empty() || reader.LineNumber() > to) break;
        if (reader.LineNumber() >= from) lines.push_back({reader.LineNumber(), std::string(line)});
    }
    return lines;
}

std::string LinesJson(const std::vector<std::string>& volumes, std::int64_t from, std::int64_t to) {
    constexpr std::size_t kShownBytes = 256;
    nlohmann::json json = nlohmann::json::array();
    try {
        // The whole range is read before the first push_back, so a failed read leaves the array
        // empty, not partly filled.
        for (const NumberedLine& line : LinesOfVolumes(volumes, from, to, kShownBytes)) {
            json.push_back({{"line", line.lineNumber}, {"chars", CharactersOfLine(line.bytes)}});
        }
    } catch (const InputFailure&) {
        // The files are gone (the user closed them meanwhile): no lines.
    }
    // With the replace handler, invalid UTF-8 becomes U+FFFD; the default handler would throw.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace lorvik::web
