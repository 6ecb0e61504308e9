// The program's file version, fixed when the program is built.
#pragma once

#include <string>

namespace lorvik {

// The version text, "No Version" when none is known.
std::string GetProgramVersion();

// The rule behind it: a missing value, or one of more than 18 characters,
// gives "No Version".
std::string ProgramVersionFrom(const char* value);

}  // namespace lorvik
