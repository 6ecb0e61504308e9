// Entry point of lorvik-dialog, which lorvik starts for every command line
// that opens the dialog.
#include "ui/DialogMode.h"

int main(int argc, char** argv) { return lorvik::RunDialogMode(argc, argv); }
