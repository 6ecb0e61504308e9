#include "ui/DialogMode.h"

#include <iostream>

namespace lorvik {

int RunDialogMode(int, char**) {
    std::cerr << "lorvik: the dialog is not built yet; use: lorvik INPUT OUTPUT\n";
    return 0;
}

}  // namespace lorvik
