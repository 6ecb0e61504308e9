/*
 * Works on names and bytes alone, without opening a file: it tests a first volume's name, derives
 * the name of the next volume, and decides from the end of the joined data whether another one is
 * needed.
 */
#include "input/VolumeNames.h"

#include <cctype>

#include "base/SystemCalls.h"

namespace lorvik {

namespace {

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Index of the first line end of kind eol followed by "KZ:", or npos.
std::size_t FindTrailerStart(std::string_view bytes, char eol) {
    // Written as i + 3 because size() - 3 would wrap around when a NUL has cut the searched text
    // to under three bytes.
    for (std::size_t i = 0; i + 3 < bytes.size(); ++i) {
        if (bytes[i] == eol && bytes.substr(i + 1, 3) == "KZ:") return i;
    }
    return std::string_view::npos;
}

}  // namespace

bool MatchesNameConvention(std::string_view name) {
    if (name.size() != 12) return false;
    for (std::size_t i : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10}) {
        if (!IsAsciiDigit(name[i])) return false;
    }
    return true;
}

std::string NextVolumePath(const std::string& path) {
    std::string next = path;
    if (next.empty()) return next;
    // The cast wraps 0xFF to 0 and keeps the value in the range toupper accepts.
    const auto advanced = static_cast<unsigned char>(static_cast<unsigned char>(next.back()) + 1);
    next.back() = static_cast<char>(advanced < 0x80 ? std::toupper(advanced) : advanced);
    return next;
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = LastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EndsWithTrailer(std::string_view last50) {
    if (last50.size() < kEndTestBytes) return false;
    // The search for the line end before the trailer stops at a NUL byte.
    std::string_view searched = last50.substr(0, kEndTestBytes);
    searched = searched.substr(0, searched.find('\0'));
    std::size_t i = FindTrailerStart(searched, '\r');
    if (i == std::string_view::npos) i = FindTrailerStart(searched, '\n');
    if (i == std::string_view::npos) return false;
    // Only a line end at index 0 or 1 can pass: from 0, CR is at 48 and LF must fill 49; from 1,
    // CR at 49 is the last byte.
    if (i + 48 >= kEndTestBytes || last50[i + 48] != '\r') return false;
    std::size_t j = i + 49;
    if (j < kEndTestBytes && last50[j] == '\n') ++j;
    return j == kEndTestBytes;
}

}  // namespace lorvik
