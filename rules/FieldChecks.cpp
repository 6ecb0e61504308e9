#include "rules/FieldChecks.h"

#include <array>
#include <cstddef>

#include "engine/CharTables.h"
#include "engine/Cp1250.h"

namespace lorvik {

namespace {

constexpr std::array<int, 12> kDaysPerMonth = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::array<int, 10> kAccountWeights = {6, 3, 7, 9, 10, 5, 8, 4, 2, 1};
constexpr std::array<int, 6> kPrefixWeights = {10, 5, 8, 4, 2, 1};
constexpr std::array<int, 10> kSymbolWeights = {1, 3, 7, 1, 3, 7, 1, 3, 7, 1};

int TwoDigits(std::string_view field, std::size_t pos) {
    return (field[pos] - '0') * 10 + (field[pos + 1] - '0');
}

template <std::size_t N>
int WeightedSum(std::string_view field, const std::array<int, N>& weights) {
    int sum = 0;
    for (std::size_t i = 0; i < N; ++i) sum += (field[i] - '0') * weights[i];
    return sum;
}

}  // namespace

int FindNonDigit(std::string_view line, int nStart, int nCount) {
    for (int col = nStart; col < nStart + nCount; ++col) {
        if (!IsDigitByte(static_cast<unsigned char>(line[col]))) return col;
    }
    return kNoColumn;
}

int FindDisallowed(std::string_view line, int nStart) {
    const int nLast = static_cast<int>(line.size()) - 1;
    for (int col = nStart; col < nLast; ++col) {
        if (!IsTextByte(static_cast<unsigned char>(line[col]))) return col;
    }
    return kNoColumn;
}

std::int64_t DigitsValue(std::string_view field) {
    std::int64_t value = 0;
    for (char c : field) value = value * 10 + (c - '0');
    return value;
}

bool IsLeapYear(int nYear) {
    return (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
}

bool IsValidDate(std::string_view field, DateKind kind) {
    const int month = TwoDigits(field, 2);
    if (month == 0 || month > 12) return false;
    if (kind == DateKind::YYMM) return true;
    int days = kDaysPerMonth[month - 1];
    if (month == 2 && IsLeapYear(2000 + TwoDigits(field, 0))) ++days;
    const int day = TwoDigits(field, 4);
    return day >= 1 && day <= days;
}

bool CheckPeriod(std::string_view field, const CClock& clock, CUiServices& ui) {
    const int month = TwoDigits(field, 2);
    if (month == 0 || month > 12) return false;
    const int period = 12 * (2000 + TwoDigits(field, 0)) + month;
    const LocalDate today = clock.Today();
    const int current = 12 * today.nYear + today.nMonth;
    if (period == current - 1) {
        ui.MessageBox("Soubor je z minulého měsíce. Přesto bude zpracován."_w1250, MsgButtons::Ok,
                      MsgIcon::Information);
        return true;
    }
    return period == current || period == current + 1;
}

bool IsWithinDays(std::string_view field, int nDays, const CClock& clock) {
    const LocalDate date{2000 + TwoDigits(field, 0), TwoDigits(field, 2), TwoDigits(field, 4)};
    const std::int64_t dateMidnight = clock.LocalMidnight(date);
    const std::int64_t todayMidnight = clock.LocalMidnight(clock.Today());
    return dateMidnight >= todayMidnight - static_cast<std::int64_t>(nDays) * 86400;
}

bool IsPrefixMod11(std::string_view field) { return WeightedSum(field, kPrefixWeights) % 11 == 0; }
bool IsAccountMod11(std::string_view field) { return WeightedSum(field, kAccountWeights) % 11 == 0; }
bool IsSymbolMod10(std::string_view field) { return WeightedSum(field, kSymbolWeights) % 10 == 0; }

}  // namespace lorvik
