// The line reader: line ends (CR, CR LF, a lone LF as content), read limits
// that cut a line and skip its rest, the line number and the end of data.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/CheckerAccess.h"

namespace lorvik {
namespace {

struct Read {
    int limit;
    std::string line;      // expected line
    std::int64_t lineNo;  // expected line number afterwards
};

void ExpectReads(const std::string& data, const std::vector<Read>& reads) {
    CDataChecker checker;
    DataCheckerTestAccess::SetData(checker, data);
    for (std::size_t i = 0; i < reads.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "read " << i + 1 << " with limit " << reads[i].limit);
        checker.ReadLine(reads[i].limit);
        EXPECT_EQ(DataCheckerTestAccess::Line(checker), reads[i].line);
        EXPECT_EQ(DataCheckerTestAccess::LineNumber(checker), reads[i].lineNo);
    }
}

TEST(ReadLine, LineEnds) {
    struct Case {
        const char* name;
        std::string data;
        std::vector<Read> reads;
    };
    const std::vector<Case> cases = {
        {"CR LF", "AB\r\nCD\r\n", {{64, "AB\r", 1}, {64, "CD\r", 2}, {64, "", 2}, {64, "", 2}}},
        {"CR alone", "AB\rCD\r", {{64, "AB\r", 1}, {64, "CD\r", 2}, {64, "", 2}}},
        {"LF alone is content", "AB\nCD\nEF\r\nG", {{64, "AB\nCD\nEF\r", 1}, {64, "G", 2}, {64, "", 2}}},
        {"only one LF belongs to the line end", "AB\r\n\nCD\r", {{64, "AB\r", 1}, {64, "\nCD\r", 2}}},
        {"LF before CR is content", "AB\n\rCD", {{64, "AB\n\r", 1}, {64, "CD", 2}}},
        {"empty lines", "\r\n\r\rX", {{64, "\r", 1}, {64, "\r", 2}, {64, "\r", 3}, {64, "X", 4}, {64, "", 4}}},
        {"last line without line end", "AB\r\nCD", {{64, "AB\r", 1}, {64, "CD", 2}, {64, "", 2}}},
        {"end-of-file mark is content", "A\x1A\r\n\x1A", {{64, "A\x1A\r", 1}, {64, "\x1A", 2}, {64, "", 2}}},
        {"no data", "", {{64, "", 0}, {44, "", 0}}},
        {"data ends in CR LF", "\r\n", {{64, "\r", 1}, {64, "", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectReads(c.data, c.reads);
    }
}

TEST(ReadLine, LimitCutsTheLineAndSkipsItsRest) {
    // A line that fits arrives with its CR; one byte longer than the limit
    // arrives without it; the rest up to the line end is skipped.
    ExpectReads("ABC\r\nDEFGH\r\nIJ\r\nK\r",
                {{4, "ABC\r", 1}, {4, "DEFG", 2}, {4, "IJ\r", 3}, {0, "", 3}, {1, "K", 4}, {1, "", 4}});
    // Without any CR the first read takes the limit and the rest is gone.
    ExpectReads("UZ:A\nNP:B\nBZ:\n", {{6, "UZ:A\nN", 1}, {24, "", 1}});
    // A cut line followed by CR LF: the LF goes with the skipped line end.
    ExpectReads("ABCDE\r\nF\r\n", {{3, "ABC", 1}, {64, "F\r", 2}});
}

TEST(ReadLine, ZeroLimitTakesNothing) {
    CDataChecker checker;
    DataCheckerTestAccess::SetData(checker, "AB\r\nCD\r\n");
    checker.ReadLine(0);
    EXPECT_EQ(DataCheckerTestAccess::Line(checker), "");
    EXPECT_EQ(DataCheckerTestAccess::LineNumber(checker), 0);
    EXPECT_EQ(DataCheckerTestAccess::ReadPos(checker), 0);
    checker.ReadLine(64);
    EXPECT_EQ(DataCheckerTestAccess::Line(checker), "AB\r");
}

TEST(ReadLine, ReadPositionPassesTheLineEnd) {
    CDataChecker checker;
    DataCheckerTestAccess::SetData(checker, "ABCDEF\r\nG\rH");
    checker.ReadLine(2);
    EXPECT_EQ(DataCheckerTestAccess::ReadPos(checker), 8);
    checker.ReadLine(64);
    EXPECT_EQ(DataCheckerTestAccess::ReadPos(checker), 10);
    checker.ReadLine(64);
    EXPECT_EQ(DataCheckerTestAccess::ReadPos(checker), 11);
}

TEST(ReadLine, NegativeLimitIsAnInvalidArgument) {
    CDataChecker checker;
    DataCheckerTestAccess::SetData(checker, "AB\r\n");
    EXPECT_THROW(checker.ReadLine(-1), std::invalid_argument);
    EXPECT_EQ(DataCheckerTestAccess::LineNumber(checker), 0);
}

}  // namespace
}  // namespace lorvik
