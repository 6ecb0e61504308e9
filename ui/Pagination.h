// How the text of the result box is laid out on printed pages: one text line
// per row, rows h apart, no wrapping. Pure functions, so that the layout can
// be checked without a printer.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace lorvik {

// Row height in device units: 110 % of the measured text height, truncated.
int PrintLineHeight(int measuredHeight);

// Index of the last row of a page: printable height / h - 4, so that a page
// holds printable height / h - 3 rows between a top margin of 2 h and the
// bottom. Never below 0: a device too small for four rows gets one row a page.
int PrintLastRow(int printableHeight, int lineHeight);

// The line splitter. The text is cut at CR characters; pos is where the next
// line starts. Returns false, with an empty line, once the text is used up
// (pos is then -1). Several CRs in a row count as one break; the LF of a
// CR LF pair stays at the start of the next line, and the piece after the
// last CR is a line of its own.
bool NextPrintLine(const QString& text, qsizetype& pos, QString& line);

// The rows of every page, LF characters removed; lastRow is the index of
// the last row of a page (PrintLastRow). An empty text gives no page.
std::vector<QStringList> PaginatePrintText(const QString& text, int lastRow);

}  // namespace lorvik
