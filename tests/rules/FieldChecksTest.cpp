// The shared field checks: scans for bad bytes, digit values, calendar
// checks, the admissible period with its notice, the age of a file and the
// check-digit tests.
#include <cstdlib>
#include <ctime>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/Cp1250.h"
#include "rules/FieldChecks.h"
#include "support/ScriptedServices.h"
#include "support/TempDir.h"

namespace lorvik {
namespace {

using test::ScriptedServices;

// Tests the field checks with literal inputs placed on both sides of each limit, so that a bound
// moved by one makes a line fail. The scans take a whole line with a start and return a zero-based
// index into that line, or kNoColumn when nothing is found. Checks that depend on today get a
// FixedDateClock, and the age tests also set the time zone of the process, because their limit is
// measured between local midnights. The check-digit tests vary one digit at a time, which pins
// down the weight of each place.
TEST(FindNonDigit, ReportsTheFirstNonDigitOfTheStretchOnly) {
    const std::string line = "AB0123X5Y\r";
    EXPECT_EQ(FindNonDigit(line, 2, 4), kNoColumn);  // 0123
    EXPECT_EQ(FindNonDigit(line, 2, 5), 6);          // the X
    EXPECT_EQ(FindNonDigit(line, 0, 9), 0);
    EXPECT_EQ(FindNonDigit(line, 7, 2), 8);  // the Y, not the digit before it
}

// Bytes from 128 on become negative where char is signed, and they must still count as non-digits.
TEST(FindNonDigit, OnlyTheTenDigitsAreDigits) {
    for (int b = 0; b < 256; ++b) {
        const std::string field(1, static_cast<char>(b));
        const bool digit = b >= '0' && b <= '9';
        EXPECT_EQ(FindNonDigit(field, 0, 1), digit ? kNoColumn : 0) << "byte " << b;
    }
}

TEST(FindDisallowed, TextBytesAreDigitsAndAllowedCharacters) {
    struct Case {
        const char* name;
        std::string line;
        int expected;
    };
    // Expected columns are counted from 0 over the whole line, so the first byte judged is column
    // 3. Literals such as "\x87" "B" are split because B is a hex digit and would otherwise become
    // part of the escape.
    const Case cases[] = {
        {"plain text", "TE:MZDA 1/2\r", kNoColumn},
        {"space is allowed", "NP:A B\r", kNoColumn},
        {"s with cedilla 0xAD is allowed", "NP:A\xAD" "B\r", kNoColumn},
        {"c with cedilla 0x87 is not", "NP:A\x87" "B\r", 4},
        {"TAB is not", "NP:AB\tC\r", 5},
        {"end-of-file mark is not", "NP:AB\x1A\r", 5},
        {"LF inside is not", "NP:\nAB\r", 3},
        {"only the first is reported", "NP:A\x01\x02\r", 4},
        {"the last byte is never judged", "NP:ABC\x01", kNoColumn},
        {"nor a bad last byte after a bad one", "NP:\x01" "BC\x02", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindDisallowed(c.line, 3), c.expected) << c.name;
    }
}

// A four-byte line has nothing to judge from index 3 on, as its last byte is left out. The empty
// line guards the bound itself: size minus 1 in unsigned arithmetic would wrap to a huge value.
TEST(FindDisallowed, StartAtOrAfterTheLastByteFindsNothing) {
    EXPECT_EQ(FindDisallowed("TE:\x01", 3), kNoColumn);
    EXPECT_EQ(FindDisallowed("TE:", 3), kNoColumn);
    EXPECT_EQ(FindDisallowed("", 3), kNoColumn);
}

TEST(DigitsValue, ReadsUpToFifteenDigitsWithLeadingZeros) {
    EXPECT_EQ(DigitsValue("0"), 0);
    EXPECT_EQ(DigitsValue("7"), 7);
    EXPECT_EQ(DigitsValue("000000000000100"), 100);
    // The leading zero must not switch to octal, where 8 is no digit.
    EXPECT_EQ(DigitsValue("0308"), 308);
    // Needs a 64-bit result, as a 32-bit signed one ends at 2147483647.
    EXPECT_EQ(DigitsValue("999999999999999"), 999999999999999LL);
    EXPECT_EQ(DigitsValue("123456789012345"), 123456789012345LL);
}

TEST(IsLeapYear, GregorianRule) {
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(2023));
    // Divisible by 100 but not by 400, so the century exception applies; 2000 and 2400 are
    // divisible by 400.
    EXPECT_FALSE(IsLeapYear(2100));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2400));
}

TEST(IsValidDate, DaysAndMonthsOfTheYears2000To2099) {
    struct Case {
        const char* field;
        DateKind kind;
        bool valid;
    };
    // Many cases come in pairs around a limit: 240229 and 240230, 250430 and 250431, 250131 and
    // 250132. A YYMM field has no day, so its month alone decides.
    const Case cases[] = {
        {"000229", DateKind::YYMMDD, true},   // 2000 is a leap year
        {"010229", DateKind::YYMMDD, false},
        {"230229", DateKind::YYMMDD, false},
        {"240229", DateKind::YYMMDD, true},
        {"240230", DateKind::YYMMDD, false},
        {"990228", DateKind::YYMMDD, true},
        {"250431", DateKind::YYMMDD, false},
        {"250430", DateKind::YYMMDD, true},
        {"251231", DateKind::YYMMDD, true},
        {"250131", DateKind::YYMMDD, true},
        {"250132", DateKind::YYMMDD, false},
        {"250100", DateKind::YYMMDD, false},
        {"251301", DateKind::YYMMDD, false},
        {"250001", DateKind::YYMMDD, false},
        {"2500", DateKind::YYMM, false},
        {"2513", DateKind::YYMM, false},
        {"2512", DateKind::YYMM, true},
        {"2501", DateKind::YYMM, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidDate(c.field, c.kind), c.valid) << c.field;
    }
}

struct PeriodCase {
    const char* period;
    bool admissible;
    bool notice;
};

void ExpectPeriods(LocalDate today, std::initializer_list<PeriodCase> cases) {
    const FixedDateClock clock(today);
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.period);
        const PeriodVerdict verdict = CheckPeriod(c.period, clock);
        // Both flags are read from one verdict, so a case that expects a notice must also expect
        // admission.
        EXPECT_EQ(verdict != PeriodVerdict::Refused, c.admissible);
        EXPECT_EQ(verdict == PeriodVerdict::AdmittedLastMonth, c.notice);
    }
}

TEST(CheckPeriod, ThisLastOrNextMonthWithANoticeForLastMonth) {
    // 2412 has the right month in the wrong year, so a check that compared months alone would let
    // it through.
    ExpectPeriods({2025, 12, 15}, {
                                      {"2511", true, true},
                                      {"2512", true, false},
                                      {"2601", true, false},
                                      {"2510", false, false},
                                      {"2602", false, false},
                                      {"2412", false, false},
                                  });
}

// Counted as year times 12 plus month, 2412 gives 300 and 2501 gives 301, one month apart,
// although the month number falls from 12 to 1.
TEST(CheckPeriod, MonthsAreCountedAcrossTheYearEnd) {
    ExpectPeriods({2025, 1, 1}, {
                                    {"2412", true, true},
                                    {"2501", true, false},
                                    {"2502", true, false},
                                    {"2411", false, false},
                                    {"2503", false, false},
                                    {"2401", false, false},
                                });
}

// In the same count 2500 gives 300, like 2412, and 2413 gives 301, like 2501. The month therefore
// has to be tested for its range as well as for its distance from today.
TEST(CheckPeriod, MonthOutsideOneToTwelveIsRefusedWithoutNotice) {
    // 2500 would otherwise be the month before 2501, and 2413 the month after 2412.
    ExpectPeriods({2025, 1, 10}, {{"2500", false, false}, {"2413", false, false}, {"2499", false, false}});
}

// Sets the local time zone for the life of the object.
class TimeZone {
public:
    explicit TimeZone(const char* tz) {
        // The old value is copied before the variable is set, because a later change of the
        // environment may invalidate the pointer from getenv.
        if (const char* old = std::getenv("TZ")) m_old = old, m_hadOld = true;
        test::SetVariable("TZ", tz);
        ::tzset();
    }
    // Runs also when a test ends early, so the next test starts in the zone it expects. The second
    // tzset makes the C library read the restored value.
    ~TimeZone() {
        if (m_hadOld) test::SetVariable("TZ", m_old);
        else test::UnsetVariable("TZ");
        ::tzset();
    }

private:
    std::string m_old;
    // Tells a variable that was not set from one that was set to nothing.
    bool m_hadOld = false;
};

TEST(IsWithinDays, FourteenDaysBackPassesFifteenFail) {
    // A zone without daylight saving, so each day here has 24 hours.
    const TimeZone zone("UTC0");
    const FixedDateClock clock({2025, 1, 20});
    EXPECT_TRUE(IsWithinDays("250106", 14, clock));   // exactly 14 days before
    EXPECT_FALSE(IsWithinDays("250105", 14, clock));  // 15 days before
    EXPECT_TRUE(IsWithinDays("250120", 14, clock));   // today
    EXPECT_TRUE(IsWithinDays("251231", 14, clock));   // the future
    // With a limit of 0 yesterday already fails and today still passes.
    EXPECT_FALSE(IsWithinDays("250119", 0, clock));
    EXPECT_TRUE(IsWithinDays("250120", 0, clock));
    // Across the year end and a leap day.
    EXPECT_TRUE(IsWithinDays("231222", 14, FixedDateClock({2024, 1, 5})));
    // 21 to 31 December is 10 days and 5 more reach 5 January: 15 days, one too many.
    EXPECT_FALSE(IsWithinDays("231221", 14, FixedDateClock({2024, 1, 5})));
    EXPECT_TRUE(IsWithinDays("240221", 14, FixedDateClock({2024, 3, 6})));
    // 9 days to 29 February and 6 more make 15. Without the leap day it would be 14 and pass.
    EXPECT_FALSE(IsWithinDays("240220", 14, FixedDateClock({2024, 3, 6})));
}

TEST(IsWithinDays, MidnightsFollowTheDaylightSavingRuleOfEachDate) {
    // Central European time: summer time from the last Sunday of March to
    // the last Sunday of October.
    const TimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // Spring: the 14 days up to 8 April 2025 are one hour short, so the date
    // 14 days back still passes.
    EXPECT_TRUE(IsWithinDays("250325", 14, FixedDateClock({2025, 4, 8})));
    // 15 days less the lost hour are 359 hours, still above the 336 hours of 14 days; from 25
    // March it is 335.
    EXPECT_FALSE(IsWithinDays("250324", 14, FixedDateClock({2025, 4, 8})));
    // Autumn: the 14 days up to 3 November 2025 are one hour long, so the
    // date exactly 14 calendar days back lies beyond the limit.
    EXPECT_FALSE(IsWithinDays("251020", 14, FixedDateClock({2025, 11, 3})));
    // 13 days and the extra hour are 313 hours, within 336; from 20 October it is 337.
    EXPECT_TRUE(IsWithinDays("251021", 14, FixedDateClock({2025, 11, 3})));
}

// One digit 1 in each place and the last digit that completes the sum: a
// wrong weight in any place makes its line fail; a neighbouring last digit must
// fail again.
TEST(CheckDigits, AccountNumbersModulo11) {
    // With the last place weighted 1, the lines of the loop below fix the weights at 6, 3, 7, 9,
    // 10, 5, 8, 4, 2, 1. Here 1 times 2 plus 9 gives 11; ten ones give 55.
    EXPECT_TRUE(IsAccountMod11("0000000019"));
    EXPECT_TRUE(IsAccountMod11("1111111111"));
    EXPECT_FALSE(IsAccountMod11("1111111118"));
    EXPECT_TRUE(IsAccountMod11("0000000000"));
    EXPECT_TRUE(IsAccountMod11("0001624018"));
    for (const char* account : {"1000000005", "0100000008", "0010000004", "0001000002", "0000100001",
                                "0000010006", "0000001003", "0000000107", "0000000019"}) {
        std::string next(account);
        // A 9 has no next digit, so it steps down to 8 and the string stays numeric.
        next.back() = next.back() == '9' ? '8' : static_cast<char>(next.back() + 1);
        EXPECT_TRUE(IsAccountMod11(account)) << account;
        EXPECT_FALSE(IsAccountMod11(next)) << next;
    }
}

TEST(CheckDigits, PrefixesModulo11) {
    EXPECT_TRUE(IsPrefixMod11("000019"));
    // The prefix weights are the last six of the account: 90 + 45 + 32 + 16 + 0 + 4 = 187, which
    // is 17 times 11.
    EXPECT_TRUE(IsPrefixMod11("994404"));
    EXPECT_FALSE(IsPrefixMod11("000001"));
    EXPECT_TRUE(IsPrefixMod11("000000"));
    for (const char* prefix : {"100001", "010006", "001003", "000107", "000019"}) {
        std::string next(prefix);
        next.back() = next.back() == '9' ? '8' : static_cast<char>(next.back() + 1);
        EXPECT_TRUE(IsPrefixMod11(prefix)) << prefix;
        EXPECT_FALSE(IsPrefixMod11(next)) << next;
    }
}

TEST(CheckDigits, SpecificSymbolsModulo10) {
    EXPECT_TRUE(IsSymbolMod10("0000000013"));
    // The weights are 1, 3, 7 repeated from the left: 6 + 7 + 0 + 3 + 63 + 1 = 80, a multiple of
    // 10.
    EXPECT_TRUE(IsSymbolMod10("0000210191"));
    EXPECT_FALSE(IsSymbolMod10("0000000019"));
    EXPECT_TRUE(IsSymbolMod10("0000000000"));
    for (const char* symbol : {"1000000009", "0100000007", "0010000003", "0001000009", "0000100007",
                               "0000010003", "0000001009", "0000000107", "0000000013"}) {
        std::string previous(symbol);
        // Stays a digit, since no symbol in the list ends in 0.
        --previous.back();
        EXPECT_TRUE(IsSymbolMod10(symbol)) << symbol;
        EXPECT_FALSE(IsSymbolMod10(previous)) << previous;
    }
}

}  // namespace
}  // namespace lorvik
