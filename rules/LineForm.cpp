/*
 * Tests the form of a line or field and sends a failure to the sink as one error, the returned
 * bool telling the caller whether to go on with it.
 */
#include "rules/LineForm.h"

#include "rules/FieldChecks.h"

namespace lorvik::rules {

bool HasFixedForm(std::string_view line, const FixedForm& form, FaultSink& sink) {
    const int lengthInBytes = static_cast<int>(line.size());
    // The length is compared first, so the last byte is read only when it exists; an empty line
    // stops there.
    if (lengthInBytes != form.lengthInBytes || line[static_cast<std::size_t>(form.lengthInBytes - 1)] != '\r') {
        sink.AddError(form.lengthRule, form.lengthMessage, 0, lengthInBytes);
        return false;
    }
    if (line.substr(0, form.tag.size()) != form.tag) {
        sink.AddError(form.tagRule, form.tagMessage, 0, static_cast<int>(form.tag.size()));
    }
    return true;
}

bool HasRoomForText(std::string_view line, Rule rule, std::string_view message, FaultSink& sink) {
    constexpr std::size_t kShortest = 5;  // tag, one character, CR
    if (line.size() >= kShortest) return true;
    sink.AddError(rule, message, 0, static_cast<int>(line.size()));
    return false;
}

bool HasOnlyDigits(std::string_view line, Field field, Rule rule, std::string_view message, FaultSink& sink) {
    // The column found counts from the start of the line, not of the field, so it goes to the sink
    // unchanged.
    const int bad = FindNonDigit(line, field.column, field.width);
    if (bad == kNoColumn) return true;
    sink.AddError(rule, message, bad, 1);
    return false;
}

}  // namespace lorvik::rules
