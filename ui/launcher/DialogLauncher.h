// On Linux the dialog runs in a program of its own, lorvik-dialog, which
// alone loads Qt: the unattended check and the options start without it, as
// fast as a small tool starts. On Windows lorvik.exe draws the dialog itself
// with the Windows controls (ui/win32/).
#pragma once

namespace lorvik {

// Replaces the process with the dialog program, with the same arguments.
// Returns only when that cannot be done: kExitNoDisplay, after saying why
// on standard error. On Windows: shows the dialog and returns its exit code.
int LaunchDialog(int argc, char** argv);

}  // namespace lorvik
