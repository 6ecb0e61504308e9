// The lines around a faulty one, for the page: read again from the volumes
// that were joined, with the check's own line reader, so that the lines and
// their numbers are those the check saw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lorvik::web {

struct NumberedLine {
    std::int64_t lineNumber = 0;  // 1-based
    std::string bytes;            // CP852, at most the limit's bytes, with the line end when it is within them
};

// Lines from to to of the volumes joined in order; fewer at the end of the
// data. Each line at most limit bytes, the rest of a longer line skipped.
// Throws an InputFailure when a volume cannot be read.
std::vector<NumberedLine> LinesOfVolumes(const std::vector<std::string>& volumes, std::int64_t from, std::int64_t to,
                                         std::size_t limit);

// The same lines for the page, as UTF-8 JSON: [{"line":n,"chars":["U","Z",...]},...],
// each line at most 256 bytes, each byte the character it shows
// (CharactersOfLine); [] when a volume cannot be read.
std::string LinesJson(const std::vector<std::string>& volumes, std::int64_t from, std::int64_t to);

}  // namespace lorvik::web
