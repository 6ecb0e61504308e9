// The explanation of a fault, by the kind of line its rule judges.
#include "rules/Explanation.h"
#include "rules/ExplainParts.h"

namespace lorvik::rules {

namespace explain {
// Each in the file of its kind of line.
Explanation TransactionFault(Rule rule, std::string_view line, int column, int count, const ExplainContext& context);
Explanation LineFault(Rule rule, std::string_view line, int column, int count, const ExplainContext& context);
}  // namespace explain

Explanation ExplainFault(Rule rule, std::string_view line, int column, int count, const ExplainContext& context) {
    if (rule >= Rule::B1 && rule <= Rule::B26) return explain::TransactionFault(rule, line, column, count, context);
    return explain::LineFault(rule, line, column, count, context);
}

}  // namespace lorvik::rules
