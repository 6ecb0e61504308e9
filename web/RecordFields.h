// The fields of a line of a data file, by the kind of the line, for the
// page's table of the record in which a fault lies. The columns come from
// the record layouts the rules use (rules/RecordLayout.h); the names are
// the Czech names of the fields (Windows-1250), the protocol's labels where
// it has one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rules/RuleCode.h"

namespace lorvik::web {

struct LineField {
    std::string_view name;  // Windows-1250
    int column = 0;         // 0-based
    int width = 0;          // bytes; the last field of a line of free length runs to the line's end
};

// The fields of line, a line of the kind the rule judges; a fault of the
// record sequence (a line out of place, data after the trailer) takes the
// kind of whatever the line's tag names. A line of no known kind is one
// field. Fields beyond the line's length are left out, the last one cut to
// it; the line end (CR, LF) is no field.
std::vector<LineField> FieldsOfLine(std::string_view line, Rule rule);

// Each byte of a CP852 line as the character it shows, in UTF-8: control
// bytes as the pictures of control characters (CR as U+240D, ...), so that a
// stray byte can be seen and marked.
std::vector<std::string> CharactersOfLine(std::string_view line);

}  // namespace lorvik::web
