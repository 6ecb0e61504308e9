// Collects every fault a checker reports, with its rule code, and checks
// that the error list holds the same faults as the protocol will show them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/DataChecker.h"
#include "engine/Fault.h"
#include "base/TextCodec.h"

namespace lorvik {

// How a fault reads in a failed expectation: its column as the protocol
// prints it, counted from 1.
inline void PrintTo(const Fault& fault, std::ostream* os) {
    *os << InfoOf(fault.rule).code << " line " << fault.line << " column " << fault.column + 1 << " marks "
        << fault.count << " \"" << Cp1250ToUtf8(fault.message) << "\"";
    if (!fault.lineBytes.empty()) *os << " in a line of " << fault.lineBytes.size() << " bytes";
}

}  // namespace lorvik

namespace lorvik::test {

// A fault as the cases state it: the column as the protocol prints it
// ("ve sloupci N", counted from 1), and without the bytes of its line.
inline Fault ExpectedFault(Rule rule, std::string_view message, std::int64_t line, int printedColumn, int marks) {
    return Fault{rule, std::string(message), line, printedColumn - 1, marks, {}, {}};
}

// The column of a fault as the protocol prints it.
inline int PrintedColumn(const Fault& fault) { return fault.column + 1; }

// The faults without the bytes of their lines, to compare with the faults a
// case states.
inline std::vector<Fault> WithoutLineBytes(std::vector<Fault> faults) {
    for (Fault& fault : faults) fault.lineBytes.clear();
    return faults;
}

class FaultRecorder : public FaultObserver {
public:
    void OnFault(Fault&& fault) override { faults.push_back(std::move(fault)); }
    std::vector<Fault> faults;
};

// The first line of a data excerpt: the marks under a stretch of the line
// from the 0-based column on.
inline std::string MarkerLine(int column, int marks) {
    return std::string(static_cast<std::size_t>(column), ' ') + std::string(static_cast<std::size_t>(marks), '!');
}

// The last two lines of a data excerpt: the high and the low hex digit of
// every byte of the line.
inline std::string HexLines(std::string_view line) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string high, low;
    for (char c : line) {
        high += kDigits[static_cast<unsigned char>(c) >> 4];
        low += kDigits[static_cast<unsigned char>(c) & 0x0F];
    }
    return high + "\r\n" + low + "\r\n";
}

// The error list must hold the first faults (up to its limit) with their
// message, line, column and marked stretch, an entry without excerpt for a
// fault that marks nothing; the excerpt shows the bytes the observer was
// given as the fault's line.
inline void ExpectErrorListMatches(const CDataChecker& checker, const std::vector<Fault>& faults) {
    const auto& errors = checker.Errors();
    ASSERT_EQ(errors.size(), std::min<std::size_t>(faults.size(), CDataChecker::kMaxErrors));
    for (std::size_t i = 0; i < errors.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "entry " << i + 1 << ": " << ::testing::PrintToString(faults[i]));
        EXPECT_EQ(errors[i].strDescription, faults[i].message);
        EXPECT_EQ(errors[i].nLine, faults[i].line);
        EXPECT_EQ(errors[i].nColumn, faults[i].column);
        if (faults[i].count == 0) {
            EXPECT_EQ(errors[i].strExcerpt, "");
            EXPECT_EQ(faults[i].lineBytes, "");
        } else {
            const std::string& excerpt = errors[i].strExcerpt;
            EXPECT_EQ(excerpt.substr(0, excerpt.find("\r\n")), MarkerLine(faults[i].column, faults[i].count));
            const std::string hex = HexLines(faults[i].lineBytes);
            EXPECT_TRUE(excerpt.size() >= hex.size() && excerpt.compare(excerpt.size() - hex.size(), hex.size(), hex) == 0)
                << "the excerpt does not end with the hex digits of the fault's line";
        }
    }
}

}  // namespace lorvik::test
