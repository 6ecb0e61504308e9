/*
 * Tells the user on standard error why no dialog can appear and points to the check without one.
 */
#include <cstdio>

#include "ui/DialogMode.h"

namespace lorvik {

void ReportNoDisplay(const char* reason) {
    std::fprintf(stderr,
                 "lorvik: the dialog cannot be shown: %s.\n"
                 "The unattended check needs no display: lorvik INPUT OUTPUT\n"
                 "See 'lorvik --help'.\n",
                 reason);
}

}  // namespace lorvik
