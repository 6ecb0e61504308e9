// The error list with its limit of seven entries, and the data excerpt of an
// entry: marks, the line as text in Windows-1250, and its bytes in hex.
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "base/Cp1250.h"
#include "support/CheckerAccess.h"
#include "support/FaultRecorder.h"

namespace lorvik {
namespace {

std::string ExcerptOf(std::string line, int column, int count) {
    CDataChecker checker;
    DataCheckerTestAccess::SetLine(checker, std::move(line), 1);
    return checker.MakeExcerpt(column, count);
}

TEST(MakeExcerpt, MarkTextRuleAndHexDigits) {
    // Column 4 puts four blanks before the mark. The hex digits stand one above the other: T is
    // 0x54, so 5 over 4. The literal is split after \x01 because the A would otherwise be read as
    // a further hex digit.
    EXPECT_EQ(ExcerptOf("TE:M\x01" "A\r", 4, 1),
              "    !\r\n"
              "TE:M.A.\r\n"
              "-------\r\n"
              "5434040\r\n"
              "45AD11D\r\n");
    // Five marks cover the four characters and the CR, which is shown as a full stop and as 0 over
    // D.
    EXPECT_EQ(ExcerptOf("BZ:1\r", 0, 5),
              "!!!!!\r\n"
              "BZ:1.\r\n"
              "-----\r\n"
              "45330\r\n"
              "2AA1D\r\n");
}

TEST(MakeExcerpt, WholeLineOf63BytesAndItsCr) {
    // 3 + 60 characters and the CR make 64 bytes, all of them marked.
    const std::string line = "XX:" + std::string(60, '9') + "\r";
    const std::string excerpt = ExcerptOf(line, 0, 64);
    const std::string expected = std::string(64, '!') + "\r\n" + "XX:" + std::string(60, '9') + ".\r\n" +
                                 std::string(64, '-') + "\r\n" + "553" + std::string(60, '3') + "0\r\n" + "88A" +
                                 std::string(60, '9') + "D\r\n";
    EXPECT_EQ(excerpt, expected);
}

TEST(MakeExcerpt, CzechLettersConvertedOtherBytesShownAsFullStops) {
    // CP852: 0xA7 z with caron, 0xD8 e with caron, 0xE6 S with caron; 0xC4
    // box drawing, 0x87 c with cedilla, 0x1A, LF and 0x7F are not text.
    const std::string excerpt = ExcerptOf("NP:\xA7\xD8\xE6\xC4\x87\x1A\n\x7F\r", 3, 1);
    // The last six bytes, CR included, become full stops. The hex rows keep the bytes as they were
    // fed, so the first letter still reads A over 7 although the text row shows it converted.
    EXPECT_EQ(excerpt, "   !\r\n" + std::string("NP:žěŠ......"_w1250) +
                           "\r\n"
                           "------------\r\n"
                           "453ADEC81070\r\n"
                           "E0A78647AAFD\r\n");
}

TEST(MakeExcerpt, StretchMustLieInsideTheLine) {
    EXPECT_EQ(ExcerptOf("ABC\r", 3, 1), "   !\r\nABC.\r\n----\r\n4440\r\n123D\r\n");
    // A stretch of no bytes may begin right at the end of the line, here column 4 of 4 bytes, and
    // gives an empty excerpt.
    EXPECT_EQ(ExcerptOf("ABC\r", 4, 0), "");
    EXPECT_EQ(ExcerptOf("", 0, 0), "");
    // Column plus count may not pass the line's length: 4 + 1 and 0 + 5 both exceed 4. Negative
    // values are refused as well.
    EXPECT_THROW(ExcerptOf("ABC\r", 4, 1), std::invalid_argument);
    EXPECT_THROW(ExcerptOf("ABC\r", 0, 5), std::invalid_argument);
    EXPECT_THROW(ExcerptOf("ABC\r", -1, 1), std::invalid_argument);
    EXPECT_THROW(ExcerptOf("ABC\r", 1, -1), std::invalid_argument);
    EXPECT_THROW(ExcerptOf("", 0, 1), std::invalid_argument);
}

TEST(AddError, KeepsTheFirstSevenInOrder) {
    CDataChecker checker;
    test::FaultRecorder recorder;
    checker.SetFaultObserver(&recorder);
    for (int i = 1; i <= 10; ++i) {
        // An entry takes its line number and excerpt from the checker's current line, so the line
        // is set before each fault is added.
        DataCheckerTestAccess::SetLine(checker, "LINE " + std::to_string(i) + "\r", i);
        checker.AddError(Rule::R1, "fault " + std::to_string(i), i % 3, 1);
    }
    ASSERT_EQ(checker.Errors().size(), 7u);
    for (int i = 1; i <= 7; ++i) {
        const ErrorEntry& entry = checker.Errors()[static_cast<std::size_t>(i - 1)];
        EXPECT_EQ(entry.strDescription, "fault " + std::to_string(i));
        EXPECT_EQ(entry.nLine, i);
        EXPECT_EQ(entry.nColumn, i % 3);
        // The marker line is the excerpt up to its first CR LF; i % 3 moves the mark through
        // columns 1, 2 and 0.
        EXPECT_EQ(entry.strExcerpt.substr(0, entry.strExcerpt.find("\r\n")), test::MarkerLine(i % 3, 1));
        EXPECT_NE(entry.strExcerpt.find("LINE " + std::to_string(i) + "."), std::string::npos);
    }
    // The observer still hears of the faults beyond the limit, with their lines.
    ASSERT_EQ(recorder.faults.size(), 10u);
    // The observer gets the raw bytes, with the CR itself and not a full stop.
    EXPECT_EQ(recorder.faults[9].lineBytes, "LINE 10\r");
}

TEST(AddError, NoMarksNoExcerpt) {
    CDataChecker checker;
    test::FaultRecorder recorder;
    checker.SetFaultObserver(&recorder);
    DataCheckerTestAccess::SetLine(checker, "", 2);
    checker.AddError(Rule::R2, "none", 0, 0);
    DataCheckerTestAccess::SetLine(checker, "ABC\r", 3);
    // Column 2 lies inside the line, so it is the count of 0 alone that leaves the excerpt empty.
    checker.AddError(Rule::R2, "none either", 2, 0);
    ASSERT_EQ(checker.Errors().size(), 2u);
    EXPECT_EQ(checker.Errors()[0].strExcerpt, "");
    EXPECT_EQ(checker.Errors()[0].nLine, 2);
    EXPECT_EQ(checker.Errors()[1].strExcerpt, "");
    // Nor are the line's bytes handed on.
    ASSERT_EQ(recorder.faults.size(), 2u);
    EXPECT_EQ(recorder.faults[1].lineBytes, "");
}

TEST(AddError, BadStretchFailsOnlyWhileTheListHasRoom) {
    CDataChecker checker;
    DataCheckerTestAccess::SetLine(checker, "AB\r", 1);
    // 3 + 1 passes the 3 bytes of the line. The exception comes before an entry is stored, so the
    // list stays empty.
    EXPECT_THROW(checker.AddError(Rule::R1, "outside", 3, 1), std::invalid_argument);
    EXPECT_TRUE(checker.Errors().empty());
    for (int i = 0; i < 7; ++i) checker.AddError(Rule::R1, "inside", 0, 3);
    // The same stretch that threw above now passes: with seven entries held, the call stores
    // nothing and the stretch is not refused.
    EXPECT_NO_THROW(checker.AddError(Rule::R1, "outside", 3, 1));
    EXPECT_EQ(checker.Errors().size(), 7u);
}

}  // namespace
}  // namespace lorvik
