/*
 * Answers a request for the dialog with a message and kExitNoDisplay.
 */
#include "ui/DialogMode.h"

namespace lorvik {

int RunDialogMode(int, char**) {
    ReportNoDisplay("this build of lorvik has no dialog");
    return kExitNoDisplay;
}

}  // namespace lorvik
