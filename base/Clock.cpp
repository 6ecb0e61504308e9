#include "base/Clock.h"

#include <ctime>

namespace lorvik {

std::int64_t Clock::LocalMidnight(const LocalDate& date) const {
    std::tm tm{};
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
