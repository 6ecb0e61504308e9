// What the main dialog is, whichever toolkit draws it: which of its buttons
// are enabled at each moment, where the remembered file name is kept, the
// notice of a failure that a check could not handle and the program's name
// that message boxes carry. Its words are in ui/dialog/DialogTexts.h, its
// check in ui/dialog/MainDialog.h. The Qt dialog (ui/qt/) and the Win32
// dialog (ui/win32/) take all of it from here and only draw it and forward
// the user's input. No toolkit here.
#pragma once

#include <string>
#include <string_view>

#include "base/SystemError.h"

namespace lorvik {

// The controls of the main dialog, numbered as its template numbers them.
enum class DialogControl : int {
    Cancel = 2,        // "&Storno", Esc
    Browse = 1000,     // "S&oubor...", the default button
    Result = 1001,     // the result box
    FileLabel = 1002,  // "Soubor:"
    FileName = 1003,   // the file-name box
    Check = 1004,      // "&Kontrola"
    Print = 1005,      // "&Tisk"
};

// The enabled state of the three buttons that change; the file-name box and
// "&Storno" stay enabled throughout, the result box stays read-only.
class DialogState {
public:
    // The file-name box was filled when the dialog opened or has been edited:
    // "&Kontrola" follows whether it holds a name, nothing else changes.
    void FileNameChanged(bool hasName) { m_checkEnabled = hasName; }

    // A check begins: the three buttons go off until it ends.
    void BeginCheck() {
        m_running = true;
        m_browseEnabled = m_checkEnabled = m_printEnabled = false;
    }

    // A check ended; resultHasText tells whether the result box holds text
    // (a protocol, a run's message), which is what "&Tisk" would print.
    void EndCheck(bool resultHasText) {
        m_running = false;
        m_browseEnabled = m_checkEnabled = true;
        m_printEnabled = resultHasText;
    }

    bool IsRunning() const { return m_running; }
    bool IsEnabled(DialogControl control) const;

private:
    bool m_running = false;
    bool m_browseEnabled = true;
    bool m_checkEnabled = false;
    bool m_printEnabled = false;
};

// Where the name in the file-name box is remembered between runs: this
// section and entry of the per-user settings of the company "ZQBK" and the
// program (HKCU\Software\ZQBK\lorvik on Windows).
inline constexpr std::string_view kSettingsCompany = "ZQBK";
inline constexpr std::string_view kRememberedFileSection = "MRU";
inline constexpr std::string_view kRememberedFileEntry = "FileName";

// The notice of a failure that the check could not handle itself, with the
// description of its number where the program knows one (Windows-1250).
std::string FaultMessage(ErrorNumber code);

// The program's name as message boxes are captioned with it: the file name
// of the program started, without its folder and extension.
std::string ApplicationNameOf(std::string_view programPath);

}  // namespace lorvik
