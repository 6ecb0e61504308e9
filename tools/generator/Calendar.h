// The generator's own calendar (leap years, days of a month, a valid today),
// kept apart from the check's so that a mistake there is not repeated here.
#pragma once

#include "base/Clock.h"

namespace lorvik::gen {

bool IsLeap(int year);
int DaysInMonth(int year, int month);
// Throws std::invalid_argument unless today is a real date of the years 2000 to 2099.
void CheckToday(const LocalDate& today);

}  // namespace lorvik::gen
