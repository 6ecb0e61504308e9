#include "base/ProgramVersion.h"

#include <cstring>

#include "base/BuildVersion.h"

namespace lorvik {

namespace {
constexpr std::size_t kMaxVersionLength = 18;  // the version buffer holds 19 bytes with its NUL
}

std::string ProgramVersionFrom(const char* pszValue) {
    if (pszValue == nullptr || std::strlen(pszValue) > kMaxVersionLength) return "No Version";
    return pszValue;
}

std::string GetProgramVersion() { return ProgramVersionFrom(kBuildFileVersion); }

}  // namespace lorvik
