/*
 * Converts launcher messages to UTF-8 for standard error and frames each reason.
 */
#include <cstdio>
#include <string>

#include "base/SystemCalls.h"
#include "base/TextCodec.h"
#include "ui/launcher/NoDisplay.h"
#include "ui/launcher/LauncherTexts.h"

namespace lorvik {

void WriteLauncherText(std::string_view cp1250) {
    PutText(stderr, Cp1250ToUtf8(cp1250));
    std::fflush(stderr);
}

void ReportNoDisplay(std::string_view reason) {
    // The closing hint begins with the full stop, so reason comes without one.
    WriteLauncherText(std::string(kNoDialogText) + std::string(reason) + std::string(kNoDialogHint));
}

}  // namespace lorvik
