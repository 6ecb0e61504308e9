// The calendar of Calendar.h: the Gregorian rules written out here, not
// taken from the core.
#include "tools/generator/Calendar.h"

#include <stdexcept>

namespace lorvik::gen {

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
}

void CheckToday(const LocalDate& today) {
    if (today.year < 2000 || today.year > 2099 || today.month < 1 || today.month > 12 || today.day < 1 ||
        today.day > DaysInMonth(today.year, today.month)) {
        throw std::invalid_argument("today must be a real date of the years 2000 to 2099");
    }
}

}  // namespace lorvik::gen
