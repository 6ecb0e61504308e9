// The texts the program shows around a check, outside the protocol: the
// dialog shows them, and the page shows the same words; both take them from
// here. Windows-1250.
#pragma once

#include <string_view>

#include "base/Cp1250.h"

namespace lorvik {

// The dialog's buttons; the character after '&' is the access key.
inline constexpr std::string_view kCheckButtonText = "&Kontrola";
inline constexpr std::string_view kCancelButtonText = "&Storno";
inline constexpr std::string_view kPrintButtonText = "&Tisk";
// The answers to the question whether the data goes on in the next volume:
// join it, or check the data as it stands.
inline constexpr std::string_view kYesButtonText = "&Ano";
inline constexpr std::string_view kNoButtonText = "&Ne";

// What the result box says while a check runs.
inline constexpr std::string_view kCheckingText = "Kontroluji data, čekejte prosím..."_w1250;

// The protocol of a check the user stopped.
inline constexpr std::string_view kCancelledText = "Kontrola byla přerušena uživatelem."_w1250;

// The recapitulation's name: the print job's, and the caption of its table
// where it is shown apart from the protocol.
inline constexpr std::string_view kRecapitulationTitle = "Rekapitulace";

}  // namespace lorvik
