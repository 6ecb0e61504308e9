// Small checks of fixed-width fields, shared by the rules of every line.
// Columns are 0-based positions in the line; fields are views of its bytes.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/Clock.h"
#include "engine/UiServices.h"

namespace lorvik {

inline constexpr int kNoColumn = -1;

// Column of the first non-digit among nCount bytes from nStart; kNoColumn
// when all are digits.
int FindNonDigit(std::string_view line, int nStart, int nCount);

// Column of the first byte from nStart that is neither a digit nor an
// allowed character; the last byte of the line (its CR) is never judged.
int FindDisallowed(std::string_view line, int nStart);

// Value of a field of 1 to 15 digits.
std::int64_t DigitsValue(std::string_view field);

bool IsLeapYear(int nYear);

enum class DateKind { YYMMDD, YYMM };

// A date RRMMDD or a month RRMM of the years 2000 to 2099; digits only.
bool IsValidDate(std::string_view field, DateKind kind);

// The accounting period RRMM is admissible when it is this, last or next
// month of today's local date. Last month is accepted with a notice to the
// user.
bool CheckPeriod(std::string_view field, const CClock& clock, CUiServices& ui);

// False when the valid date RRMMDD lies more than nDays days before today.
bool IsWithinDays(std::string_view field, int nDays, const CClock& clock);

// Check-digit tests: 6 digits of an account prefix and 10 of an account
// number with weighted sums modulo 11, 10 of a specific symbol modulo 10.
bool IsPrefixMod11(std::string_view field);
bool IsAccountMod11(std::string_view field);
bool IsSymbolMod10(std::string_view field);

}  // namespace lorvik
