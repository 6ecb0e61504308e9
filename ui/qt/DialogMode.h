#pragma once

namespace lorvik::qt {

// Opens the main dialog modally: no argument or three and more show the
// remembered file name, one argument presets that file. Returns the process
// exit code: 0, or kExitNoDisplay (ui/launcher/NoDisplay.h) after telling on
// standard error that there is no display and how to check without one.
int RunDialogMode(int argc, char** argv);

}  // namespace lorvik::qt
