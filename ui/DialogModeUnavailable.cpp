#include "ui/DialogMode.h"

#include <iostream>

namespace lorvik {

int RunDialogMode(int, char**) {
    std::cerr << "lorvik: this build has no dialog; use: lorvik INPUT OUTPUT\n";
    return 0;
}

}  // namespace lorvik
