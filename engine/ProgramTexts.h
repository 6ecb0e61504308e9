// The texts the program shows around a check, outside the protocol: the
// dialog shows them, and the page shows the same words; both take them from
// here. Windows-1250.
#pragma once

#include <string>
#include <string_view>

#include "base/Cp1250.h"
#include "engine/UiServices.h"

namespace lorvik {

// The dialog's buttons; the character after '&' is the access key.
inline constexpr std::string_view kCheckButtonText = "&Kontrola";
inline constexpr std::string_view kCancelButtonText = "&Storno";
inline constexpr std::string_view kPrintButtonText = "&Tisk";
// The answers to the question whether the data goes on in the next volume:
// join it, or check the data as it stands.
inline constexpr std::string_view kYesButtonText = "&Ano";
inline constexpr std::string_view kNoButtonText = "&Ne";
// The button that takes note of a notice or goes on after a question.
inline constexpr std::string_view kOkButtonText = "OK";

// The answers of the program's boxes as their buttons say them. The dialog
// boxes show them; the console offers them with their keys (the character
// after '&', or the first letter where there is no mark); the page gives
// them to its buttons.
constexpr std::string_view AnswerText(MsgAnswer answer) {
    switch (answer) {
    case MsgAnswer::Ok: break;
    case MsgAnswer::Cancel: return kCancelButtonText;
    case MsgAnswer::Yes: return kYesButtonText;
    case MsgAnswer::No: return kNoButtonText;
    }
    return kOkButtonText;
}

// A box's title where no box can be shown (the console, the page): what
// its icon says.
constexpr std::string_view NoticeTitle(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information: return "Informace";
    case MsgIcon::Warning: return "Upozornění"_w1250;
    case MsgIcon::Question: return "Dotaz";
    case MsgIcon::None: break;
    }
    return {};
}

// A button's text without the mark of its access key.
inline std::string WithoutAccessKey(std::string_view text) {
    std::string plain;
    for (const char c : text) {
        if (c != '&') plain += c;
    }
    return plain;
}

// The access key of a button's text in lower case (the keys are ASCII
// letters): the character after its '&'; '\0' where it has none.
constexpr char AccessKeyOf(std::string_view text) {
    const std::size_t mark = text.find('&');
    if (mark == std::string_view::npos || mark + 1 >= text.size()) return '\0';
    const char key = text[mark + 1];
    return key >= 'A' && key <= 'Z' ? static_cast<char>(key - 'A' + 'a') : key;
}

// What the result box says while a check runs.
inline constexpr std::string_view kCheckingText = "Kontroluji data, čekejte prosím..."_w1250;

// The protocol of a check the user stopped.
inline constexpr std::string_view kCancelledText = "Kontrola byla přerušena uživatelem."_w1250;

// The recapitulation's name: the print job's, and the caption of its table
// where it is shown apart from the protocol.
inline constexpr std::string_view kRecapitulationTitle = "Rekapitulace";

}  // namespace lorvik
