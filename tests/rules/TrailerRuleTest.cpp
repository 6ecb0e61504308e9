// The trailer record "KZ:": its form, the four control fields with their
// non-digit errors, and the comparison with the run's own totals.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Cp1250.h"
#include "support/RuleHarness.h"

namespace lorvik::test {
namespace {

// Feeds single trailer lines to CDataChecker::CheckTrailer and compares the whole ordered list of
// faults with the expected one. JudgeTrailer first plants the run's totals and their validity flag
// in the checker, since no transactions are read here, and then judges the line. The lines come
// from kExample, from TrailerFor or are spelled out, and K builds the expected faults. Message
// texts pass through _w1250 because they are compared as Windows-1250 bytes.
constexpr std::string_view kK1 = "Pravděpodobně chybí odřádkování za koncovou větou souboru."_w1250;
constexpr std::string_view kK2 =
    "Kontrolní program očekává koncovou větu!\r\nPoslední řádek souboru musí mít přesně 48 znaků\r\n"
    "a musí být ukončen jedním odřádkováním. Např.\r\nKZ:00000010000000000001000000000000000000000000"_w1250;
constexpr std::string_view kK3 = "Koncová věta nezačíná znaky KZ:"_w1250;

constexpr std::string_view kCreditCountNonDigit =
    "V koncové větě je v počtu kreditních položek nenumerický znak.\r\n"
    "První nečíselný znak je v opisu dat označen vykřičníkem."_w1250;
constexpr std::string_view kCreditSumNonDigit =
    "V koncové větě je v součtu kreditních položek nenumerický znak.\r\n"
    "První nečíselný znak je v opisu dat označen vykřičníkem."_w1250;
constexpr std::string_view kDebitCountNonDigit =
    "V koncové větě je v počtu debetních položek nenumerický znak.\r\n"
    "První nečíselný znak je v opisu dat označen vykřičníkem."_w1250;
constexpr std::string_view kDebitSumNonDigit =
    "V koncové větě je v součtu debetních položek nenumerický znak.\r\n"
    "První nečíselný znak je v opisu dat označen vykřičníkem."_w1250;

// The number in brackets is the run's own total, not the value read from the trailer. It must
// arrive already formatted, with spaces between thousands.
std::string CreditCountMismatch(std::string_view shown) {
    return std::string("Počet kreditních položek v souboru ("_w1250) + std::string(shown) +
           std::string(") neodpovídá počtu,\r\nkterý je uveden v koncové větě."_w1250);
}
// A sum arrives with decimals and currency, itself passed through _w1250 because of the letter č.
std::string CreditSumMismatch(std::string_view shown) {
    return std::string("Součet kreditních položek v souboru ("_w1250) + std::string(shown) +
           std::string(") neodpovídá součtu,\r\nkterý je uveden v koncové větě."_w1250);
}
std::string DebitCountMismatch(std::string_view shown) {
    return std::string("Počet debetních položek v souboru ("_w1250) + std::string(shown) +
           std::string(") neodpovídá počtu,\r\nkterý je uveden v koncové větě."_w1250);
}
std::string DebitSumMismatch(std::string_view shown) {
    return std::string("Součet debetních položek v souboru ("_w1250) + std::string(shown) +
           std::string(") neodpovídá součtu,\r\nkterý je uveden v koncové větě."_w1250);
}

// The 6 must stay equal to the one JudgeTrailer hands to the harness, otherwise no expected fault
// would match. The column is 1-based and marks is the length of the marked stretch.
Fault K(Rule rule, std::string_view message, int column, int marks) {
    return ExpectedFault(rule, message, 6, column, marks);
}

// The example of the K2 message: one credit item of 100 hundredths.
constexpr std::string_view kExample = "KZ:00000010000000000001000000000000000000000000";
// The order is credit sum, debit sum, credit count, debit count, so this is a sum of 100 and a
// count of 1. The trailer itself puts each count before its sum.
const RecapTotals kOneCreditOf100{100, 0, 1, 0};

std::vector<Fault> JudgeTrailer(RuleHarness& harness, std::string line, const RecapTotals& totals,
                                bool totalsValid = true) {
    // The callback captures by reference, so it has to run before this call returns.
    return harness.Judge(std::move(line), &CDataChecker::CheckTrailer, 6, [&](CDataChecker& checker) {
        DataCheckerTestAccess::SetAllTotals(checker, totals);
        DataCheckerTestAccess::SetTotalsValid(checker, totalsValid);
    });
}

// A fresh harness for each call keeps totals and the validity flag from leaking between cases.
std::vector<Fault> JudgeTrailer(std::string line, const RecapTotals& totals, bool totalsValid = true) {
    RuleHarness harness;
    return JudgeTrailer(harness, std::move(line), totals, totalsValid);
}

// Columns are 1-based and the CR is added after the 47 characters, so column 47 is still the last
// digit of the debit sum.
std::string ExampleWith(int column, std::string_view text) { return Put(kExample, column, text) + "\r"; }

TEST(Trailer, ExampleMatchesItsTotals) {
    EXPECT_EQ(JudgeTrailer(std::string(kExample) + "\r", kOneCreditOf100), std::vector<Fault>{});
}

TEST(Trailer, FormOfTheLine) {
    struct Case {
        const char* name;
        std::string line;
        std::vector<Fault> faults;
    };
    // A received length of 47 gives K1, whether the CR is missing or one digit is. Other wrong
    // lengths give K2, and so do 48 characters not ending in CR. The marks cover all that was
    // received, CR included: 45 characters and CR mark 46. Only the wrong tag, K3, lets the field
    // checks go on.
    const Case cases[] = {
        {"no line end at the end of the data", std::string(kExample), {K(Rule::K1, kK1, 1, 47)}},
        {"46 characters and CR", std::string(kExample.substr(0, 46)) + "\r", {K(Rule::K1, kK1, 1, 47)}},
        {"45 characters and CR", std::string(kExample.substr(0, 45)) + "\r", {K(Rule::K2, kK2, 1, 46)}},
        {"48 characters and CR", std::string(kExample) + "0\r", {K(Rule::K2, kK2, 1, 49)}},
        {"48 characters without CR", std::string(kExample) + "0", {K(Rule::K2, kK2, 1, 48)}},
        {"no trailer at all", "", {K(Rule::K2, kK2, 1, 0)}},
        {"a lone CR", "\r", {K(Rule::K2, kK2, 1, 1)}},
        {"other tag, values still compared", ExampleWith(1, "KX:"), {K(Rule::K3, kK3, 1, 3)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JudgeTrailer(c.line, kOneCreditOf100), c.faults) << c.name;
    }
}

// A field with a non-digit drops out of the comparison with the totals, while the remaining fields
// are still compared.
TEST(Trailer, NonDigitInEachFieldAndTheOthersStillCompared) {
    // The letter O in column 15 of the credit sum; the debit count differs too.
    EXPECT_EQ(JudgeTrailer(ExampleWith(15, "O"), {100, 0, 1, 1}),
              (std::vector<Fault>{K(Rule::KN2, kCreditSumNonDigit, 15, 1),
                                  K(Rule::KM3, DebitCountMismatch("1"), 26, 7)}));
    // Only the first non-digit of a field is reported: X stands in column 6, and Y in column 10
    // brings no second fault.
    EXPECT_EQ(JudgeTrailer(ExampleWith(4, "00X000Y"), kOneCreditOf100),
              std::vector<Fault>{K(Rule::KN1, kCreditCountNonDigit, 6, 1)});
    // A blank counts as a non-digit too, so counts must be padded with zeros.
    EXPECT_EQ(JudgeTrailer(ExampleWith(32, " "), kOneCreditOf100),
              std::vector<Fault>{K(Rule::KN3, kDebitCountNonDigit, 32, 1)});
    EXPECT_EQ(JudgeTrailer(ExampleWith(47, "-"), kOneCreditOf100),
              std::vector<Fault>{K(Rule::KN4, kDebitSumNonDigit, 47, 1)});
    // One bad character in each field, at its first or last column, pins the field limits 4 to 10,
    // 11 to 25, 26 to 32 and 33 to 47.
    EXPECT_EQ(JudgeTrailer("KX:" "000000X" "00000000000010Y" "A000000" "00000000000000\x01" "\r", kOneCreditOf100),
              (std::vector<Fault>{K(Rule::K3, kK3, 1, 3), K(Rule::KN1, kCreditCountNonDigit, 10, 1),
                                  K(Rule::KN2, kCreditSumNonDigit, 25, 1), K(Rule::KN3, kDebitCountNonDigit, 26, 1),
                                  K(Rule::KN4, kDebitSumNonDigit, 47, 1)}));
}

TEST(Trailer, MismatchesShowTheRunsOwnTotals) {
    // The credit count 0000002 against the run's single credit item.
    EXPECT_EQ(JudgeTrailer(ExampleWith(4, "0000002"), kOneCreditOf100),
              std::vector<Fault>{K(Rule::KM1, CreditCountMismatch("1"), 4, 7)});
    // Every field wrong: counts grouped in threes, sums with decimals and currency.
    const RecapTotals totals{123456, 500000000000LL, 1234, 1234567};
    // The 44 zeros fill all four fields, 7 + 15 + 7 + 15. The sum 123456 is in hundredths and is
    // therefore shown as 1 234,56.
    EXPECT_EQ(JudgeTrailer("KZ:" + std::string(44, '0') + "\r", totals),
              (std::vector<Fault>{K(Rule::KM1, CreditCountMismatch("1 234"), 4, 7),
                                  K(Rule::KM2, CreditSumMismatch("1 234,56 Kč"_w1250), 11, 15),
                                  K(Rule::KM3, DebitCountMismatch("1 234 567"), 26, 7),
                                  K(Rule::KM4, DebitSumMismatch("5 000 000 000,00 Kč"_w1250), 33, 15)}));
    // Nothing in the run: zeros as the run shows them.
    EXPECT_EQ(JudgeTrailer(std::string(TrailerFor(0, 5, 0, 1)) + "\r", {}),
              (std::vector<Fault>{K(Rule::KM2, CreditSumMismatch("0,00 Kč"_w1250), 11, 15),
                                  K(Rule::KM4, DebitSumMismatch("0,00 Kč"_w1250), 33, 15)}));
}

TEST(Trailer, SumsBeyond32BitsAreComparedExactly) {
    // This is 4294967297, whose lower 32 bits are just 1. A comparison cut to 32 bits would accept
    // the credit sum 1 in the second trailer below.
    const std::int64_t big = (std::int64_t{1} << 32) + 1;
    // Fifteen nines are the largest sum the field can hold. The second trailer differs from it by
    // one hundredth, which must still be found.
    const RecapTotals totals{big, 999999999999999LL, 1, 1};
    EXPECT_EQ(JudgeTrailer(TrailerFor(1, big, 1, 999999999999999LL) + "\r", totals), std::vector<Fault>{});
    const auto faults = JudgeTrailer(TrailerFor(1, 1, 1, 999999999999998LL) + "\r", totals);
    EXPECT_EQ(faults, (std::vector<Fault>{K(Rule::KM2, CreditSumMismatch("42 949 672,97 Kč"_w1250), 11, 15),
                                          K(Rule::KM4, DebitSumMismatch("9 999 999 999 999,99 Kč"_w1250), 33, 15)}));
}

TEST(Trailer, NoComparisonOnceTheTotalsAreInvalid) {
    // All four nines differ from the totals, yet no mismatch is expected, because totals marked
    // invalid are no basis for comparison.
    EXPECT_EQ(JudgeTrailer(TrailerFor(9, 9, 9, 9) + "\r", kOneCreditOf100, false), std::vector<Fault>{});
    // The digits are still tested.
    EXPECT_EQ(JudgeTrailer(ExampleWith(11, "X"), kOneCreditOf100, false),
              std::vector<Fault>{K(Rule::KN2, kCreditSumNonDigit, 11, 1)});
}

}  // namespace
}  // namespace lorvik::test
