// How the text of the result box is laid out on printed pages: one text line
// per row, rows h apart, no wrapping. Pure functions without a toolkit, so
// that the Qt and the Win32 dialog print alike and the layout can be checked
// without a printer. The text is UTF-16, as both toolkits hold it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lorvik {

// Row height in device units: 110 % of the measured text height, truncated.
int PrintLineHeight(int measuredHeight);

// Index of the last row of a page: printable height / h - 4, so that a page
// holds printable height / h - 3 rows between a top margin of 2 h and the
// bottom. Never below 0: a device too small for four rows gets one row a page.
int PrintLastRow(int printableHeight, int lineHeight);

// The rows of every page; lastRow is the index of the last row of a page
// (PrintLastRow). The text is cut at CR characters: several CRs in a row
// count as one break, the LF of a CR LF pair (and every other LF) is
// removed, and the piece after the last CR is a line of its own. An empty
// text gives no page.
std::vector<std::vector<std::u16string>> PaginatePrintText(std::u16string_view text, int lastRow);

}  // namespace lorvik
