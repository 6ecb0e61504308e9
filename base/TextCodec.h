// Conversions between the program's Windows-1250 texts and UTF-8, for the
// places where a text meets the terminal, the screen or a file-system path.
#pragma once

#include <string>
#include <string_view>

namespace lorvik {

std::string Cp1250ToUtf8(std::string_view text);

// The same with the CRs of the program's CR LF line ends left out, for a
// terminal and for JSON, whose readers end lines with LF.
std::string Cp1250ToUtf8Lines(std::string_view text);

// Characters without a Windows-1250 byte (and invalid UTF-8) become "?".
std::string Utf8ToCp1250(std::string_view text);

}  // namespace lorvik
