#pragma once

namespace lorvik {

// Opens the main dialog modally: no argument or three and more show the
// remembered file name, one argument presets that file. Returns the process
// exit code, always 0.
int RunDialogMode(int argc, char** argv);

}  // namespace lorvik
