#include "ui/dialog/PrintLayout.h"

#include <algorithm>

namespace lorvik {

namespace {

// The line splitter: the line that starts at pos, up to the next CR; pos
// moves past that CR. False, with pos npos, once the text is used up.
bool NextPrintLine(std::u16string_view text, std::size_t& pos, std::u16string& line) {
    line.clear();
    if (pos == std::u16string_view::npos) return false;
    while (pos < text.size() && text[pos] == u'\r') ++pos;
    if (pos >= text.size()) {
        pos = std::u16string_view::npos;
        return false;
    }
    std::size_t end = text.find(u'\r', pos);
    if (end == std::u16string_view::npos) end = text.size();
    line.assign(text.substr(pos, end - pos));
    pos = end + 1;  // may lie one past the end; the next call reports the end
    return true;
}

}  // namespace

int PrintLineHeight(int measuredHeight) {
    return static_cast<int>(static_cast<double>(measuredHeight) * 110.0 / 100.0);
}

int PrintLastRow(int printableHeight, int lineHeight) {
    if (printableHeight <= 0 || lineHeight <= 0) return 0;
    const int rows = static_cast<int>(static_cast<unsigned>(printableHeight) / static_cast<unsigned>(lineHeight));
    return rows > 4 ? rows - 4 : 0;
}

std::vector<std::vector<std::u16string>> PaginatePrintText(std::u16string_view text, int lastRow) {
    std::vector<std::vector<std::u16string>> pages;
    std::size_t pos = 0;
    std::u16string line;
    int row = 0;
    // A page is started only for a line that exists, so a text whose lines
    // exactly fill the last page brings no empty page after it.
    while (NextPrintLine(text, pos, line)) {
        if (row == 0) pages.emplace_back();
        line.erase(std::remove(line.begin(), line.end(), u'\n'), line.end());
        pages.back().push_back(line);
        row = (row >= lastRow) ? 0 : row + 1;
    }
    return pages;
}

}  // namespace lorvik
