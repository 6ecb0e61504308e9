#include "base/ProgramVersion.h"

#include <cstring>

#include "base/BuildVersion.h"

namespace lorvik {

namespace {
constexpr std::size_t kMaxVersionLength = 18;  // the version buffer holds 19 bytes with its NUL
}

std::string ProgramVersionFrom(const char* value) {
    if (value == nullptr || std::strlen(value) > kMaxVersionLength) return "No Version";
    return value;
}

std::string GetProgramVersion() { return ProgramVersionFrom(kBuildFileVersion); }

}  // namespace lorvik
