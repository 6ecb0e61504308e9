// What the rules of the header, the company name, the text and symbol lines,
// the trailer and the record sequence expect.
#include "rules/ExplainParts.h"

namespace lorvik::rules::explain {

Explanation LineFault(Rule rule, std::string_view line, int column, int count, const ExplainContext& context) {
    (void)rule;
    return Begin(ExplainKind::Form, line, column, count, context);
}

}  // namespace lorvik::rules::explain
