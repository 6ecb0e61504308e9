// Every word the main dialog and its About box show, whichever toolkit draws
// them: both dialogs set each of their texts from here when they open, so
// that their layouts (res/*.ui, ui/win32/Dialogs.rc) hold positions and no
// words. The buttons "&Kontrola", "&Storno", "&Tisk" and the answers
// "&Ano", "&Ne" are the program's, shared with the page, in
// engine/ProgramTexts.h. Windows-1250; the character after '&' is the access
// key.
#pragma once

#include <string_view>

#include "base/Cp1250.h"
#include "engine/ProgramTexts.h"
#include "ui/dialog/DialogState.h"

namespace lorvik {

// The main dialog's caption; the program's version follows it.
inline constexpr std::string_view kMainCaption = "Zquarna, a.s. Lorvik ";

// The default button, which opens the file-open dialog, and the label of the
// file-name box.
inline constexpr std::string_view kBrowseButtonText = "S&oubor...";
inline constexpr std::string_view kFileLabelText = "Soubor:";

// The tooltip of a control; empty for the result box and the label, which
// have none.
constexpr std::string_view ToolTipText(DialogControl control) {
    switch (control) {
    case DialogControl::Cancel: return "Ukončení aplikace."_w1250;
    case DialogControl::Browse: return "Volba datového souboru."_w1250;
    case DialogControl::FileName: return "Jméno datového souboru."_w1250;
    case DialogControl::Check: return "Otestování datového souboru."_w1250;
    case DialogControl::Print: return "Tisk rekapitulace."_w1250;
    case DialogControl::Result:
    case DialogControl::FileLabel: break;
    }
    return {};
}

// The answers of the message boxes: a notice is taken with OK, a question
// that can be given up has "Storno", the dialog's button without its access
// key (Esc is a box's cancel key); Yes and No are kYesButtonText and
// kNoButtonText.
static_assert(kCancelButtonText.front() == '&');
inline constexpr std::string_view kCancelAnswerText = kCancelButtonText.substr(1);

// The command of the window menu that opens the About box, and its number.
inline constexpr std::string_view kAboutCommandText = "&O aplikaci Lorvik..."_w1250;
inline constexpr int kAboutCommandId = 0x0010;

// The About box: its caption, the line the version follows, the maker's
// line; its one button is kOkButtonText (engine/ProgramTexts.h).
inline constexpr std::string_view kAboutCaption = "O aplikaci Lorvik";
inline constexpr std::string_view kVersionLineText = "Lorvik Verze ";
inline constexpr std::string_view kCopyrightText = "Copyright © 2026 Zquarna, a.s."_w1250;

// The file-open dialog's two choices, the first preselected: the data files
// as the volumes are named, and every file.
inline constexpr std::string_view kDataFilesLabel = "Soubory SBU (????????.?1A)";
inline constexpr std::string_view kDataFilesPattern = "????????.?1A";
inline constexpr std::string_view kAllFilesLabel = "Vše (*.*)"_w1250;

// Qt's file-open dialog gave back a name that matches two entries of its
// folder once their odd bytes are replaced: which one was picked cannot be
// told (ui/qt/FileNames.h).
inline constexpr std::string_view kPickedFileUnclearText =
    "Vybraný soubor nelze použít: jméno souboru nebo složky obsahuje znaky, které nelze rozlišit. "
    "Přejmenujte jej, nebo zadejte jméno souboru do pole."_w1250;

}  // namespace lorvik
