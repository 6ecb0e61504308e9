// Printing the text of the result box on a Windows printer: the print job
// "Rekapitulace", laid out as the Qt dialog lays it out (ui/PrintLayout.h).
#pragma once

#include <string_view>

#include "ui/win32/Win32.h"

namespace lorvik::win32 {

// Asks for a printer with the system's print dialog, owned by owner, and
// prints text (Windows-1250, CR LF line ends) on it: 9-point "Courier New",
// one text line per row, rows 110 % of the font's height apart, a left and
// top margin of two rows, no wrapping. An empty text shows no dialog. A
// cancelled dialog or a printer that cannot take the job ends it without a
// word to the user: the dialog goes on as it was.
void PrintRecapitulation(HWND owner, std::string_view text);

}  // namespace lorvik::win32
