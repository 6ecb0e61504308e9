// Conversions between the program's Windows-1250 texts and UTF-8, for the
// places where a text meets the terminal, the screen or a file-system path,
// and between UTF-8 and the UTF-16 of the Windows API.
#pragma once

#include <string>
#include <string_view>

namespace lorvik {

// Bytes the code page leaves unassigned become "?".
std::string Cp1250ToUtf8(std::string_view text);

// The same with the CRs of the program's CR LF line ends left out, for a
// terminal and for JSON, whose readers end lines with LF.
std::string Cp1250ToUtf8Lines(std::string_view text);

// Characters without a Windows-1250 byte (and invalid UTF-8) become "?": a
// broken or unmappable sequence gives one "?" for its first byte and the
// continuation bytes after it.
std::string Utf8ToCp1250(std::string_view text);

// UTF-8 to UTF-16 and back; an invalid sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace lorvik
