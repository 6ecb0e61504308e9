// Number and date texts of the protocol and one row of the recapitulation.
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "base/Cp1250.h"
#include "engine/Protocol.h"
#include "rules/Totals.h"

namespace lorvik {
namespace {

TEST(FormatCount, GroupedInThreesRightAlignedInNine) {
    struct Case {
        std::int64_t value;
        const char* text;
    };
    const Case cases[] = {
        {0, "        0"},        {1, "        1"},        {999, "      999"},      {1000, "    1 000"},
        {1234, "    1 234"},     {100000, "  100 000"},  {1234567, "1 234 567"},  {9999999, "9 999 999"},
        {10000000, "0 000 000"},  // 10 000 000 has ten characters: the rightmost nine stay
        {12345678, "2 345 678"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatCount(c.value), c.text) << c.value;
}

// The value counts hundredths, so 5 gives 0,05 and 123456 gives 1 234,56. Fifteen nines fill the
// 23 characters exactly; one more digit pushes the first one out.
TEST(FormatAmount, KorunasWithDecimalsRightAlignedInTwentyThree) {
    struct Case {
        std::int64_t value;
        std::string_view text;
    };
    const Case cases[] = {
        {0, "                0,00 Kč"_w1250},
        {5, "                0,05 Kč"_w1250},
        {10, "                0,10 Kč"_w1250},
        {100, "                1,00 Kč"_w1250},
        {12345, "              123,45 Kč"_w1250},
        {123456, "            1 234,56 Kč"_w1250},
        {100000000, "        1 000 000,00 Kč"_w1250},
        {999999999999999LL, "9 999 999 999 999,99 Kč"_w1250},
        // A sum of 16 digits is cut to its rightmost 23 characters.
        {1999999999999998LL, "9 999 999 999 999,98 Kč"_w1250},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatAmount(c.value), c.text) << c.value;
}

// A sum beyond the 64-bit range is held at its end (9 224 records of the
// largest amount get there); its figure would be wrong, cut to 23
// characters it would even look plausible, so it shows as "???". Counts
// likewise.
TEST(RecapTotals, BeyondTheRangeShowsQuestionMarks) {
    RecapTotals totals;
    // 9223 of these amounts still fit below 9 223 372 036 854 775 807; the 9224th passes it, so
    // the loop ends on the very record that makes the sum stick at the end of the range.
    for (int i = 0; i < 9224; ++i) totals.Add(11, 999999999999999LL);
    totals.Add(32, 100);
    RecapTotals all;
    all += totals;
    // The two sums come first in the braces, then the two counts. A sum already held at the end
    // must stay there when more is added, and the count of 9224 is pushed past the end here for
    // the first time.
    all += {std::numeric_limits<std::int64_t>::max(), 0, std::numeric_limits<std::int64_t>::max(), 0};
    for (const RecapTotals& t : {totals, all}) EXPECT_EQ(FormatAmount(t.llSum11), std::string(20, ' ') + "???");
    EXPECT_EQ(FormatCount(all.nCount11), "      ???");
    EXPECT_EQ(FormatAmount(std::numeric_limits<std::int64_t>::max() - 1), "3 720 368 547 758,06 Kč"_w1250)
        << "only the value held at the end stands for one beyond it";

    std::string text;
    AppendRecapRow(text, "Celkem", totals);
    EXPECT_EQ(text, "Celkem                 9 224                      ???          1                  1,00 Kč\r\n"_w1250);
}

// Year, month and day are taken by position and 20 is put before the year. Short input does not
// fail but leaves gaps: 04040 has one digit left for the day and gives 0.04.2004.
TEST(FormatDate, DayMonthAndCentury) {
    EXPECT_EQ(FormatDate("040407"), "07.04.2004");
    EXPECT_EQ(FormatDate("250115"), "15.01.2025");
    EXPECT_EQ(FormatDate(""), "..20");
    EXPECT_EQ(FormatDate("0404"), ".04.2004");
    EXPECT_EQ(FormatDate("04"), "..2004");
    EXPECT_EQ(FormatDate("04040"), "0.04.2004");
}

// The first argument of Add, 11 or 32, picks the count and sum that grow. += works field by field,
// so adding the same totals twice doubles all four.
TEST(RecapTotals, PaymentsAndCollections) {
    RecapTotals totals;
    EXPECT_FALSE(totals.HasRecords());
    totals.Add(11, 100);
    totals.Add(32, 5);
    totals.Add(11, 20);
    EXPECT_EQ(totals.nCount11, 2);
    EXPECT_EQ(totals.llSum11, 120);
    EXPECT_EQ(totals.nCount32, 1);
    EXPECT_EQ(totals.llSum32, 5);
    EXPECT_TRUE(totals.HasRecords());
    RecapTotals sum;
    sum += totals;
    sum += totals;
    EXPECT_EQ(sum.nCount11, 4);
    EXPECT_EQ(sum.llSum11, 240);
    EXPECT_EQ(sum.nCount32, 2);
    EXPECT_EQ(sum.llSum32, 10);
}

TEST(RecapRow, LabelAndFourColumns) {
    std::string text;
    AppendRecapRow(text, "Vklady", {123456, 0, 1, 0});
    EXPECT_EQ(text, "Vklady                     1              1 234,56 Kč          0                  0,00 Kč\r\n"_w1250);
    // That is 89 characters and CR LF: 19 for the label, 9 for the first count, then columns of
    // 23, 9 and 23 with two spaces before each. Windows-1250 has one byte per letter, so bytes and
    // columns agree.
    EXPECT_EQ(text.size(), 91u);

    text.clear();
    AppendRecapRow(text, "Kartové účty"_w1250, {5, 999999999999999LL, 1234567, 12});
    EXPECT_EQ(text, "Kartové účty       1 234 567                  0,05 Kč         12  9 999 999 999 999,99 Kč\r\n"_w1250);
    EXPECT_EQ(text.size(), 91u);
}

}  // namespace
}  // namespace lorvik
