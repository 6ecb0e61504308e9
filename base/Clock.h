// Today's local date, as the date rules of the header see it. Behind an
// interface so that a check can be run against another day (tests, and
// re-checking archived files).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lorvik {

struct LocalDate {
    int year = 0;   // four digits
    int month = 0;  // 1..12
    int day = 0;    // 1..31
};

// A day given on a command line (--today) as YYYY-MM-DD: exactly ten
// characters, a year from 1900 and a day that the month has (29 February
// only in a leap year); nothing otherwise.
std::optional<LocalDate> ParseIsoDate(std::string_view text);

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDate Today() const = 0;
    // 00:00 local time of the given date as seconds since the epoch, with the
    // daylight-saving rule in force on that date.
    virtual std::int64_t LocalMidnight(const LocalDate& date) const;
};

// The machine's local date and time zone.
class SystemClock : public Clock {
public:
    LocalDate Today() const override;
};

// A fixed "today"; midnights still follow the local time zone.
class FixedDateClock : public Clock {
public:
    explicit FixedDateClock(LocalDate today) : m_today(today) {}
    LocalDate Today() const override { return m_today; }

private:
    LocalDate m_today;
};

}  // namespace lorvik
