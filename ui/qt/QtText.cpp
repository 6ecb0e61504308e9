/*
 * Turns the program's byte strings into Qt strings; Windows-1250 text goes by way of UTF-8.
 */
#include "ui/qt/QtText.h"

#include "base/TextCodec.h"
#include "base/ProgramVersion.h"

namespace lorvik::qt {

QString FromCp1250(std::string_view text) {
    const std::string utf8 = Cp1250ToUtf8(text);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString ForDisplay(const QString& text) {
    QString out = text;
    // Only the pair is replaced: "a\r\nb" becomes "a\nb", while a lone CR stays in the text.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}

QString ProgramVersionText() {
    const std::string version = GetProgramVersion();
    return QString::fromLatin1(version.data(), static_cast<qsizetype>(version.size()));
}

}  // namespace lorvik::qt
