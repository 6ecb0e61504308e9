#include "ui/qt/PrintJob.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include "engine/ProgramTexts.h"
#include "ui/qt/Pagination.h"
#include "ui/qt/QtText.h"

namespace lorvik::qt {

QString PrintJobName() { return FromCp1250(kRecapitulationTitle); }

QFont RecapFont() {
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(9);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

bool PrintRecapitulation(const QString& text, QPrinter& printer) {
    if (text.isEmpty()) return false;

    const QFont font(RecapFont(), &printer);
    const QFontMetrics metrics(font, &printer);
    // The height of a text run in this font is the font's line height.
    const int h = PrintLineHeight(metrics.height());
    if (h <= 0) return false;
    const std::vector<QStringList> pages = PaginatePrintText(text, PrintLastRow(printer.height(), h));

    printer.setDocName(PrintJobName());
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    painter.setFont(font);
    // Rows are placed by their top edge; the painter draws from the baseline.
    const int ascent = metrics.ascent();
    bool first = true;
    for (const QStringList& page : pages) {
        if (!first && !printer.newPage()) break;  // the document ends at that page
        first = false;
        int row = 0;
        for (const QString& line : page) {
            painter.drawText(QPoint(2 * h, (row + 2) * h + ascent), line);
            ++row;
        }
    }
    painter.end();
    return true;
}

}  // namespace lorvik::qt
