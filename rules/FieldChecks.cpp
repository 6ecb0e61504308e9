/*
 * Places a date or month field, its year taken as 20xx, against the clock's local today, comparing
 * months as running month counts and days as local midnights; the fields must hold digits, as
 * nothing here tests them.
 */
#include "rules/FieldChecks.h"

#include <array>
#include <cstddef>

namespace lorvik {

namespace {

int TwoDigits(std::string_view field, std::size_t pos) { return (field[pos] - '0') * 10 + (field[pos + 1] - '0'); }

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

PeriodVerdict CheckPeriod(std::string_view field, const Clock& clock) {
    const int month = TwoDigits(field, 2);
    // Without this test 2413 would pass for January 2025, since 12 * 2024 + 13 = 12 * 2025 + 1.
    if (month == 0 || month > 12) return PeriodVerdict::Refused;
    const int period = MonthCount(2000 + TwoDigits(field, 0), month);
    const LocalDate today = clock.Today();
    const int current = MonthCount(today.year, today.month);
    // In January 2025 current is 24301 and the field 2412 gives 24300, one back across the year
    // end.
    if (period == current - kPeriodMonthsBack) return PeriodVerdict::AdmittedLastMonth;
    return (period >= current && period <= current + kPeriodMonthsAhead) ? PeriodVerdict::Admitted
                                                                         : PeriodVerdict::Refused;
}

bool IsWithinDays(std::string_view field, int dayCount, const Clock& clock) {
    const LocalDate date{2000 + TwoDigits(field, 0), TwoDigits(field, 2), TwoDigits(field, 4)};
    const std::int64_t dateMidnight = clock.LocalMidnight(date);
    const std::int64_t todayMidnight = clock.LocalMidnight(clock.Today());
    // There is no upper bound, so a date after today passes.
    return dateMidnight >= todayMidnight - static_cast<std::int64_t>(dayCount) * 86400;
}

}  // namespace lorvik
