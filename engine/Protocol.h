#pragma once

#include <string>
#include <string_view>

namespace lorvik {

// RRMMDD as DD.MM.20RR; a shorter string gives what of those pieces exists.
std::string FormatDate(std::string_view date);
// The period RRMM as MM.20RR, the same way.
std::string FormatPeriod(std::string_view period);

}  // namespace lorvik
