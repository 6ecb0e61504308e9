// Entry point of lorvik-dialog, which lorvik starts for every command line
// that opens the dialog.
#include "ui/qt/DialogMode.h"

int main(int argc, char** argv) { return lorvik::qt::RunDialogMode(argc, argv); }
