// The naming of data files and their volumes, and the test whether joined
// data is complete.
#pragma once

#include <string>
#include <string_view>

namespace lorvik {

// The first volume's name, without folder, follows nnnnnnnn.nnA: 12
// characters, characters 1-8 and 10-11 decimal digits. Characters 9 and 12
// (the point and the volume letter) are not tested.
bool MatchesNameConvention(std::string_view name);

// The next volume's path: the last character advanced by one (modulo 256)
// and upper-cased, so A and a both lead to B.
std::string NextVolumePath(const std::string& path);

// The last component of a path.
std::string BaseName(const std::string& path);

// Number of bytes at the end of the joined data that the end test reads.
inline constexpr std::size_t kEndTestBytes = 50;

// True when the last 50 bytes of the joined data end with a complete trailer
// record: a line end, "KZ:" and 44 further characters, CR and an optional
// LF, and nothing after them.
bool EndsWithTrailer(std::string_view last50);

}  // namespace lorvik
