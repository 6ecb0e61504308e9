/*
 * Carries the text through the shared UTF-16 layout and back into Qt strings.
 */
#include "ui/qt/Pagination.h"

namespace lorvik::qt {

std::vector<QStringList> PaginatePrintText(const QString& text, int lastRow) {
    std::vector<QStringList> pages;
    // Unqualified, the name would find this function, which hides the shared one.
    for (const std::vector<std::u16string>& rows : lorvik::PaginatePrintText(text.toStdU16String(), lastRow)) {
        QStringList& page = pages.emplace_back();
        for (const std::u16string& row : rows) page.append(QString::fromStdU16String(row));
    }
    return pages;
}

}  // namespace lorvik::qt
