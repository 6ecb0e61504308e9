// The Czech texts of the generated files, as CP852 bytes, the code page the
// bank's files are written in.
#pragma once

#include <string>
#include <vector>

namespace lorvik::gen {

// Company names, at most 20 characters.
extern const std::vector<std::string> kCompanyNames;

// Words of the text lines; a text line holds at most 17 characters after
// its tag.
extern const std::vector<std::string> kTextWords;

}  // namespace lorvik::gen
