// A fault sink for calling a rule function alone: it keeps the rule, the
// 0-based column and the count of marked bytes of every fault reported.
#pragma once

#include <string_view>
#include <vector>

#include "rules/LineRules.h"
#include "rules/RuleCode.h"

namespace lorvik::test {

struct Reported {
    Rule rule;
    int column;  // 0-based, as reported
    int count;
};

class RecordingSink : public FaultSink {
public:
    void AddError(Rule rule, std::string_view, int column, int count) override {
        faults.push_back({rule, column, count});
    }
    void Notice(std::string_view) override {}
    std::vector<Reported> faults;
};

}  // namespace lorvik::test
