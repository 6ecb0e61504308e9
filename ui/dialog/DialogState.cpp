/*
 * Reads button states from the flags that the inline setters keep, and builds the failure notice
 * and caption name.
 */
#include "ui/dialog/DialogState.h"

#include <cstdio>

#include "base/Cp1250.h"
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
    // The four controls without a flag, the read-only result box included, count as enabled.
    return true;
}

std::string FaultMessage(ErrorNumber code) { return DialogFailureNotice(code); }

std::string ApplicationNameOf(std::string_view programPath) {
    const std::size_t slash = programPath.find_last_of("/\\:");
    std::string_view name = slash == std::string_view::npos ? programPath : programPath.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // Only the last extension goes, and a leading dot stays: "C:a.b.exe" gives "a.b", ".lorvik" is
    // kept whole.
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return std::string(name);
}

}  // namespace lorvik
