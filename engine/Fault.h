// One fault of the data as the rules report it, for whoever watches a check
// (lorvik-check, the tests): what rule found it, where, and the bytes of
// the line it marks. The protocol prints the column counted from 1; here it
// is counted from 0, as the rules and the error list count it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "rules/Explanation.h"
#include "rules/RuleCode.h"

namespace lorvik {

struct Fault {
    Rule rule{};
    std::string message;    // Windows-1250, with CR LF between its lines
    std::int64_t line = 0;  // 1-based; 0 where no line was read
    int column = 0;         // 0-based
    int count = 0;          // bytes marked from the column on; 0: no data excerpt
    std::string lineBytes;  // the line as read, with its CR; empty when nothing is marked
    // What the rule expects, built when the fault is found, only for a
    // checker asked to explain (CDataChecker::SetExplaining).
    std::optional<Explanation> explanation;

    bool operator==(const Fault&) const = default;
};

}  // namespace lorvik
