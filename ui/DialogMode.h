#pragma once

#include <string_view>

namespace lorvik {

// The exit status of lorvik when the dialog cannot be shown: no graphical
// display, or a build without the dialog. Numbered like the program's other
// results after the system error "the device is not ready".
inline constexpr int kExitNoDisplay = 21;

// Opens the main dialog modally: no argument or three and more show the
// remembered file name, one argument presets that file. Returns the process
// exit code: 0, or kExitNoDisplay after telling on standard error that there
// is no display and how to check without one.
int RunDialogMode(int argc, char** argv);

// The message of kExitNoDisplay, naming the unattended check; reason
// (Windows-1250, from ui/LauncherTexts.h) says what is missing.
void ReportNoDisplay(std::string_view reason);

}  // namespace lorvik
