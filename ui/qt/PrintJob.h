// Printing the text of the result box: the print job "Rekapitulace".
#pragma once

#include <QFont>
#include <QString>

class QPrinter;

namespace lorvik::qt {

// The name under which the job reaches the printer queue (and the title of
// a PDF file).
QString PrintJobName();

// 9-point "Courier New", normal weight; fontconfig stands a metric-compatible
// face in for it where Courier New itself is not installed.
QFont RecapFont();

// Prints text on printer, one text line per row in RecapFont, rows 110 % of
// the font's height apart, with a left and top margin of two rows; lines
// wider than the page are cut off at its edge. Returns false when no document
// was produced (empty text, or the printer could not start it). Nothing is
// reported to the user.
bool PrintRecapitulation(const QString& text, QPrinter& printer);

}  // namespace lorvik::qt
