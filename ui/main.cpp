// Entry point of lorvik. Exactly two arguments (input path, output path) run
// the unattended check without any window and end with its result; every
// other command line opens the main dialog and ends with 0.
#include "cli/UnattendedCheck.h"
#include "ui/DialogMode.h"

int main(int argc, char** argv) {
    if (argc == 3) return lorvik::ExitStatusOf(lorvik::RunUnattendedCheckOnConsole(argv[1], argv[2]));
    return lorvik::RunDialogMode(argc, argv);
}
