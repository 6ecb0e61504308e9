/*
 * Keeps the main dialog's rules that need no window: which controls are enabled, their tooltips,
 * the notice for a fault and the program's name without folder and extension.
 */
#include "ui/DialogState.h"

#include <cstdio>

#include "engine/FailureTexts.h"

namespace lorvik {

bool DialogState::IsEnabled(DialogControl control) const {
    switch (control) {
    case DialogControl::Browse: return m_browseEnabled;
    case DialogControl::Check: return m_checkEnabled;
    case DialogControl::Print: return m_printEnabled;
    case DialogControl::Cancel:
    case DialogControl::Result:
    case DialogControl::FileLabel:
    case DialogControl::FileName: break;
    }
    // Controls without a flag of their own stay enabled, Cancel among them, so a running check can
    // be stopped.
    return true;
}

std::string_view ToolTipText(DialogControl control) {
    switch (control) {
    case DialogControl::Cancel: return "Ukončení aplikace."_w1250;
    case DialogControl::Browse: return "Volba datového souboru."_w1250;
    case DialogControl::FileName: return "Jméno datového souboru."_w1250;
    case DialogControl::Check: return "Otestování datového souboru."_w1250;
    case DialogControl::Print: return "Tisk rekapitulace."_w1250;
    case DialogControl::Result:
    case DialogControl::FileLabel: break;
    }
    // An empty text stands for a control without a tooltip.
    return {};
}

std::string FaultMessage(ErrorNumber code) { return DialogFailureNotice(code); }

std::string ApplicationNameOf(std::string_view programPath) {
    const std::size_t slash = programPath.find_last_of("/\\:");
    std::string_view name = slash == std::string_view::npos ? programPath : programPath.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // Only the last extension goes, and a leading point is kept: "C:\bin\lorvik.test.exe" gives
    // "lorvik.test", while ".lorvik" stays whole.
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return std::string(name);
}

}  // namespace lorvik
