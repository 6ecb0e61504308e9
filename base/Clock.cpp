/*
 * Turns a ten-character text into a checked calendar date, a date into its local midnight, and the
 * system time into today's local date.
 */
#include "base/Clock.h"

#include <ctime>

namespace lorvik {

std::optional<LocalDate> ParseIsoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    // Takes digits only, so a sign or a space gives nothing; the size check above keeps each index
    // inside the text.
    auto number = [text](std::size_t from, std::size_t length) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = from; i < from + length; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const std::optional<int> year = number(0, 4);
    const std::optional<int> month = number(5, 2);
    const std::optional<int> day = number(8, 2);
    if (!year || !month || !day || *year < 1900 || *month < 1 || *month > 12 || *day < 1) return std::nullopt;
    static constexpr int kDaysPerMonth[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    // The table gives February 29 days, so only that day needs the leap test: 1900-02-29 fails, as
    // 1900 divides by 100 but not by 400.
    if (*day > kDaysPerMonth[*month - 1] || (*month == 2 && *day == 29 && !leap)) return std::nullopt;
    return LocalDate{*year, *month, *day};
}

std::int64_t Clock::LocalMidnight(const LocalDate& date) const {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0: 2024-03-01 goes in as 124, 2, 1.
    tm.tm_year = date.year - 1900;
    tm.tm_mon = date.month - 1;
    tm.tm_mday = date.day;
    tm.tm_isdst = -1;  // let the time zone rules decide for that date
    return static_cast<std::int64_t>(std::mktime(&tm));
}

LocalDate SystemClock::Today() const {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &now);
#else
    localtime_r(&now, &tm);
#endif
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

}  // namespace lorvik
