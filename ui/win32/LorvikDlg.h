// The main dialog of lorvik.exe, drawn with the Windows dialog manager from
// the template in Dialogs.rc. What the dialog is and how it checks is
// ui/dialog/MainDialog.h, as for the Qt dialog; this class draws it, sets the
// template's words from ui/dialog/DialogTexts.h, and forwards the user's
// input. As the check's user-interface services it shows the message boxes
// over the dialog, captioned with the program's name, and takes the requests
// to cancel off the input queue at every step of the check.
#pragma once

#include <string>
#include <string_view>

#include "ui/dialog/MainDialog.h"
#include "ui/win32/Win32.h"

namespace lorvik::win32 {

class CLorvikDlg : public MainDialog {
public:
    CLorvikDlg();
    ~CLorvikDlg() override;
    CLorvikDlg(const CLorvikDlg&) = delete;
    CLorvikDlg& operator=(const CLorvikDlg&) = delete;

    // The file name given on the command line (UTF-8); shown instead of the
    // remembered one when the dialog opens.
    void SetPresetFile(std::string file) { m_strPresetFile = std::move(file); }

    // Shows the dialog modally and returns when it is closed.
    INT_PTR DoModal();

    MsgAnswer MessageBox(MsgKind kind, std::string_view text, MsgIcon icon) override;
    int PollCancelPresses() override;

protected:
    void ShowWaitCursor(bool show) override;

    // The drawing of the main dialog's check (ui/dialog/MainDialog.h).
    std::string FileToCheck() const override;
    void ShowResult(std::string_view text) override;
    void PaintNow(bool wholeDialog) override;
    void EnableControl(DialogControl control, bool enabled) override;
    void HoldInput() override {}
    void ReleaseInput() override;
    void AfterButtonsBack() override;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void OnInitDialog();
    void SetTexts();
    void OnBrowse();
    void OnFileNameChange();
    void OnPrint();
    void OnStorno();
    void OnAbout();
    void OnPaintMinimized();
    void RememberFileName();
    void AddToolTips();
    void DeliverPostedCommands();
    HWND Control(DialogControl control) const;

    HWND m_hwnd = nullptr;
    GdiFont m_font;
    OwnedIcon m_icon;
    OwnedIcon m_smallIcon;
    HWND m_toolTips = nullptr;
    std::string m_strPresetFile;
    bool m_cursorShown = false;
    int m_closeRequests = 0;  // WM_CLOSE during a check, not yet polled
};

// Opens the main dialog of lorvik.exe: one argument presets that file, any
// other number shows the remembered name. Returns the exit code, 0.
int RunDialog(int argc, char** argv);

}  // namespace lorvik::win32
