// Small checks of fixed-width fields, shared by the rules of every line.
// Columns are 0-based positions in the line; fields are views of its bytes.
//
// These are the plain forms the rules use, a byte at a time: the reference
// the fast path (rules/fast/) is held to.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/CharTables.h"
#include "base/Clock.h"

namespace lorvik {

// A column that is not there: no fault found.
inline constexpr int kNoColumn = -1;

namespace detail {

inline constexpr std::array<std::uint8_t, 13> kDaysPerMonth = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

template <std::size_t N>
inline int WeightedSum(std::string_view field, const std::array<int, N>& weights) {
    int sum = 0;
    for (std::size_t i = 0; i < N; ++i) sum += (field[i] - '0') * weights[i];
    return sum;
}

inline constexpr std::array<int, 10> kAccountWeights = {6, 3, 7, 9, 10, 5, 8, 4, 2, 1};
inline constexpr std::array<int, 6> kPrefixWeights = {10, 5, 8, 4, 2, 1};
inline constexpr std::array<int, 10> kSymbolWeights = {1, 3, 7, 1, 3, 7, 1, 3, 7, 1};
// Accounts and prefixes pass when their weighted sum divides by 11, specific
// symbols when theirs divides by 10.
inline constexpr int kAccountModulus = 11;
inline constexpr int kSymbolModulus = 10;

}  // namespace detail

// The weights of the check-digit tests below, from the first digit of the
// field on: the weighted sum of an account number and of a prefix must leave
// no remainder modulo 11, that of a specific symbol none modulo 10.
inline constexpr const std::array<int, 10>& kAccountCheckWeights = detail::kAccountWeights;
inline constexpr const std::array<int, 6>& kPrefixCheckWeights = detail::kPrefixWeights;
inline constexpr const std::array<int, 10>& kSymbolCheckWeights = detail::kSymbolWeights;
inline constexpr int kAccountCheckModulus = 11;
inline constexpr int kSymbolCheckModulus = 10;

// Column of the first non-digit among count bytes from start; kNoColumn
// when all are digits.
inline int FindNonDigit(std::string_view line, int start, int count) {
    for (int col = start; col < start + count; ++col) {
        if (!IsDigitByte(static_cast<unsigned char>(line[static_cast<std::size_t>(col)]))) return col;
    }
    return kNoColumn;
}

// Column of the first byte from start that is neither a digit nor an
// allowed character; the last byte of the line (its CR) is never judged.
inline int FindDisallowed(std::string_view line, int start) {
    const int last = static_cast<int>(line.size()) - 1;
    for (int col = start; col < last; ++col) {
        if (!IsTextByte(static_cast<unsigned char>(line[static_cast<std::size_t>(col)]))) return col;
    }
    return kNoColumn;
}

// Value of a field of digits.
inline std::int64_t DigitsValue(std::string_view field) {
    std::int64_t value = 0;
    for (char c : field) value = value * 10 + (c - '0');
    return value;
}

bool IsLeapYear(int year);

enum class DateKind { YYMMDD, YYMM };

// A date RRMMDD or a month RRMM of the years 2000 to 2099; digits only.
inline bool IsValidDate(std::string_view field, DateKind kind) {
    const int month = (field[2] - '0') * 10 + (field[3] - '0');
    if (month == 0 || month > 12) return false;
    if (kind == DateKind::YYMM) return true;
    // Years 2000 to 2099: every fourth is a leap year, 2000 included.
    const bool leapDay = (month == 2) & (((field[0] - '0') * 10 + (field[1] - '0')) % 4 == 0);
    const int days = detail::kDaysPerMonth[static_cast<std::size_t>(month)] + leapDay;
    const int day = (field[4] - '0') * 10 + (field[5] - '0');
    return day >= 1 && day <= days;
}

// The accounting period RRMM is admissible when it is this, last or next
// month of today's local date. Last month is admitted with a notice to the
// user, which the caller shows.
enum class PeriodVerdict { Refused, Admitted, AdmittedLastMonth };
// The admitted months around today's: one back, one ahead.
inline constexpr int kPeriodMonthsBack = 1;
inline constexpr int kPeriodMonthsAhead = 1;
// A month as a count of months, so that months compare across year ends.
constexpr int MonthCount(int year, int month) { return 12 * year + month; }
PeriodVerdict CheckPeriod(std::string_view field, const Clock& clock);

// False when the valid date RRMMDD lies more than dayCount days before today.
bool IsWithinDays(std::string_view field, int dayCount, const Clock& clock);

// Check-digit tests: 6 digits of an account prefix and 10 of an account
// number with weighted sums modulo 11, 10 of a specific symbol modulo 10.
inline bool IsPrefixMod11(std::string_view field) {
    return detail::WeightedSum(field, detail::kPrefixWeights) % kAccountCheckModulus == 0;
}
inline bool IsAccountMod11(std::string_view field) {
    return detail::WeightedSum(field, detail::kAccountWeights) % kAccountCheckModulus == 0;
}
inline bool IsSymbolMod10(std::string_view field) {
    return detail::WeightedSum(field, detail::kSymbolWeights) % kSymbolCheckModulus == 0;
}

}  // namespace lorvik
