// The program's texts are Windows-1250 byte strings with CR LF line ends;
// Qt's widgets want Unicode and LF alone.
#pragma once

#include <QString>

#include <string_view>

namespace lorvik::qt {

// Decodes a Windows-1250 text.
QString FromCp1250(std::string_view text);

// A text as a widget shows it: every CR LF becomes one line break.
QString ForDisplay(const QString& text);

// The version text of the program ("No Version" when none is known).
QString ProgramVersionText();

}  // namespace lorvik::qt
