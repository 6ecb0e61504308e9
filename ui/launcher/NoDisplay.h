// When the dialog cannot be shown: lorvik (no display, no dialog program)
// and lorvik-dialog (Qt cannot reach the display) say so alike. No toolkit
// here.
#pragma once

#include <string_view>

namespace lorvik {

// The exit status of lorvik when the dialog cannot be shown: no graphical
// display, or a build without the dialog. Numbered like the program's other
// results after the system error "the device is not ready".
inline constexpr int kExitNoDisplay = 21;

// The message of kExitNoDisplay, naming the unattended check; reason
// (Windows-1250, from ui/launcher/LauncherTexts.h) says what is missing.
void ReportNoDisplay(std::string_view reason);

}  // namespace lorvik
