#include "ui/Pagination.h"

namespace lorvik {

int PrintLineHeight(int measuredHeight) {
    return static_cast<int>(static_cast<double>(measuredHeight) * 110.0 / 100.0);
}

int PrintLastRow(int printableHeight, int lineHeight) {
    if (printableHeight <= 0 || lineHeight <= 0) return 0;
    const int rows = static_cast<int>(static_cast<unsigned>(printableHeight) / static_cast<unsigned>(lineHeight));
    return rows > 4 ? rows - 4 : 0;
}

bool NextPrintLine(const QString& text, qsizetype& pos, QString& line) {
    line.clear();
    if (pos < 0) return false;
    const qsizetype lengthInBytes = text.size();
    while (pos < lengthInBytes && text[pos] == u'\r') ++pos;
    if (pos >= lengthInBytes) {
        pos = -1;
        return false;
    }
    qsizetype endIndex = text.indexOf(u'\r', pos);
    if (endIndex < 0) endIndex = lengthInBytes;
    line = text.mid(pos, endIndex - pos);
    pos = endIndex + 1;  // may lie one past the end; the next call reports the end
    return true;
}

std::vector<QStringList> PaginatePrintText(const QString& text, int lastRow) {
    std::vector<QStringList> pages;
    qsizetype pos = 0;
    QString line;
    int row = 0;
    // A page is started only for a line that exists, so a text whose lines
    // exactly fill the last page brings no empty page after it.
    while (NextPrintLine(text, pos, line)) {
        if (row == 0) pages.emplace_back();
        line.remove(u'\n');
        pages.back().append(line);
        row = (row >= lastRow) ? 0 : row + 1;
    }
    return pages;
}

}  // namespace lorvik
