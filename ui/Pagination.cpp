#include "ui/Pagination.h"

namespace lorvik {

int PrintLineHeight(int nMeasuredHeight) {
    return static_cast<int>(static_cast<double>(nMeasuredHeight) * 110.0 / 100.0);
}

int PrintLastRow(int nPrintableHeight, int nLineHeight) {
    if (nPrintableHeight <= 0 || nLineHeight <= 0) return 0;
    const int nRows = static_cast<int>(static_cast<unsigned>(nPrintableHeight) / static_cast<unsigned>(nLineHeight));
    return nRows > 4 ? nRows - 4 : 0;
}

bool NextPrintLine(const QString& text, qsizetype& pos, QString& line) {
    line.clear();
    if (pos < 0) return false;
    const qsizetype nLength = text.size();
    while (pos < nLength && text[pos] == u'\r') ++pos;
    if (pos >= nLength) {
        pos = -1;
        return false;
    }
    qsizetype nEnd = text.indexOf(u'\r', pos);
    if (nEnd < 0) nEnd = nLength;
    line = text.mid(pos, nEnd - pos);
    pos = nEnd + 1;  // may lie one past the end; the next call reports the end
    return true;
}

std::vector<QStringList> PaginatePrintText(const QString& text, int nLastRow) {
    std::vector<QStringList> pages;
    qsizetype pos = 0;
    QString line;
    int nRow = 0;
    // A page is started only for a line that exists, so a text whose lines
    // exactly fill the last page brings no empty page after it.
    while (NextPrintLine(text, pos, line)) {
        if (nRow == 0) pages.emplace_back();
        line.remove(u'\n');
        pages.back().append(line);
        nRow = (nRow >= nLastRow) ? 0 : nRow + 1;
    }
    return pages;
}

}  // namespace lorvik
