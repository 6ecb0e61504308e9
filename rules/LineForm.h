// What the rules of every kind of line have in common: the form of a line
// (its length with the CR at its end, then its tag) and the fields of
// digits, each reported with the first non-digit marked.
#pragma once

#include <string_view>

#include "rules/LineRules.h"
#include "rules/RecordLayout.h"
#include "rules/RuleCode.h"

namespace lorvik::rules {

// A line of a fixed length that ends with its CR, and its tag.
struct FixedForm {
    int lengthInBytes;  // with the CR
    std::string_view tag;
    Rule lengthRule;
    std::string_view lengthMessage;  // the whole line is marked
    Rule tagRule;
    std::string_view tagMessage;  // the tag is marked
};

// False, with the fault reported, when the line's length or end is wrong:
// nothing more of it can be judged. A wrong tag is reported and the line
// judged on.
bool HasFixedForm(std::string_view line, const FixedForm& form, FaultSink& sink);

// A line read with its limit must have at least its tag, one character and
// its CR: false, with the whole line reported, for a shorter one.
bool HasRoomForText(std::string_view line, Rule rule, std::string_view message, FaultSink& sink);

// True when the field holds digits only; otherwise its first non-digit is
// reported with the message and marked.
bool HasOnlyDigits(std::string_view line, Field field, Rule rule, std::string_view message, FaultSink& sink);

// The bytes of a field of the line.
inline std::string_view FieldOf(std::string_view line, Field field) {
    return line.substr(static_cast<std::size_t>(field.column), static_cast<std::size_t>(field.width));
}

}  // namespace lorvik::rules
