#include "ui/dialog/DialogState.h"

#include <cstdio>

#include "base/Cp1250.h"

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
    return true;
}

std::string FaultMessage(ErrorNumber code) {
    char codeCStr[16];
    std::snprintf(codeCStr, sizeof codeCStr, "%08X", static_cast<unsigned>(code));
    std::string text = std::string("\r\nNastala chyba při zpracování vstupního souboru!\n(0x"_w1250) + codeCStr + ")";
    std::string description = GetSystemErrorText(code);
    while (!description.empty() && (description.back() == '\n' || description.back() == '\r')) description.pop_back();
    if (!description.empty()) text += "\r\n" + description;
    return text;
}

std::string ApplicationNameOf(std::string_view programPath) {
    const std::size_t slash = programPath.find_last_of("/\\:");
    std::string_view name = slash == std::string_view::npos ? programPath : programPath.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return std::string(name);
}

}  // namespace lorvik
