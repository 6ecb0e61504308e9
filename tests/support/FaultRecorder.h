// Collects every fault a checker reports, with its rule code, and checks
// that the error list holds the same faults as the protocol will show them.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/DataChecker.h"
#include "base/TextCodec.h"

namespace lorvik::test {

// One reported fault; the column is 1-based, as the protocol prints it.
struct Fault {
    Rule rule;
    std::string message;  // Windows-1250
    std::int64_t line;
    int column;
    int marks;

    bool operator==(const Fault&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Fault& fault) {
    return os << InfoOf(fault.rule).code << " line " << fault.line << " column " << fault.column << " marks "
              << fault.marks << " \"" << Cp1250ToUtf8(fault.message) << "\"";
}

class CFaultRecorder : public CFaultObserver {
public:
    void OnFault(Rule rule, std::string_view message, std::int64_t line, int column, int count,
                 std::string_view) override {
        faults.push_back({rule, std::string(message), line, column + 1, count});
    }
    std::vector<Fault> faults;
};

// The first line of a data excerpt: the marks under a stretch of the line.
inline std::string MarkerLine(int column1, int marks) {
    return std::string(static_cast<std::size_t>(column1 - 1), ' ') + std::string(static_cast<std::size_t>(marks), '!');
}

// The error list must hold the first faults (up to its limit) with their
// message, line, column and marked stretch, an entry without excerpt for a
// fault that marks nothing.
inline void ExpectErrorListMatches(const CDataChecker& checker, const std::vector<Fault>& faults) {
    const auto& errors = checker.Errors();
    ASSERT_EQ(errors.size(), std::min<std::size_t>(faults.size(), CDataChecker::kMaxErrors));
    for (std::size_t i = 0; i < errors.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "entry " << i + 1 << ": " << faults[i]);
        EXPECT_EQ(errors[i].strDescription, faults[i].message);
        EXPECT_EQ(errors[i].nLine, faults[i].line);
        EXPECT_EQ(errors[i].nColumn + 1, faults[i].column);
        if (faults[i].marks == 0) {
            EXPECT_EQ(errors[i].strExcerpt, "");
        } else {
            EXPECT_EQ(errors[i].strExcerpt.substr(0, errors[i].strExcerpt.find("\r\n")),
                      MarkerLine(faults[i].column, faults[i].marks));
        }
    }
}

}  // namespace lorvik::test
