// What the rules of a transaction record "BZ:" expect.
#include "rules/ExplainParts.h"

namespace lorvik::rules::explain {

Explanation TransactionFault(Rule rule, std::string_view line, int column, int count, const ExplainContext& context) {
    (void)rule;
    return Begin(ExplainKind::Form, line, column, count, context);
}

}  // namespace lorvik::rules::explain
