// The printed pages of the result box's text as Qt's painter takes them;
// the layout itself is ui/PrintLayout.h, which the Win32 dialog shares.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "ui/dialog/PrintLayout.h"

namespace lorvik::qt {

// The rows of every page (PaginatePrintText of ui/PrintLayout.h).
std::vector<QStringList> PaginatePrintText(const QString& text, int lastRow);

}  // namespace lorvik::qt
