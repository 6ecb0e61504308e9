// The main dialog of lorvik.exe, drawn with the Windows dialog manager from
// the template in Dialogs.rc. Its state, enable rules and texts come from
// ui/DialogState.h, as the Qt dialog's do; this class only draws them and
// forwards the user's input. It lends itself to the check as its
// user-interface services: the check writes its progress into the result
// box (at the pace of a ProgressPacer), watches "&Storno" for a request to
// cancel at every step and shows its message boxes over the dialog,
// captioned with the program's name.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// The services' MessageBox is the program's own, not the system's macro.
#undef MessageBox

#include <string>
#include <string_view>

#include "engine/UiServices.h"
#include "ui/DialogState.h"
#include "ui/ProgressPacer.h"

namespace lorvik {

class CLorvikDlg : public UiServices {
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
    bool HasDialog() const override { return true; }
    void SetResultText(std::string_view text) override;
    void Repaint() override;
    int PollCancelPresses() override;

protected:
    void ShowWaitCursor(bool show) override;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void OnInitDialog();
    void OnBrowse();
    void OnFileNameChange();
    void OnCheck();
    void RunCheck();
    void SetResult(std::string_view text);
    void ShowLastProgress();
    void OnPrint();
    void OnStorno();
    void OnAbout();
    void OnPaintMinimized();
    void RememberFileName();
    void ApplyState();
    void AddToolTips();
    HWND Control(DialogControl control) const;

    HWND m_hwnd = nullptr;
    HFONT m_font = nullptr;
    HICON m_hIcon = nullptr;
    HICON m_hSmallIcon = nullptr;
    HWND m_toolTips = nullptr;
    DialogState m_state;
    std::string m_strPresetFile;
    std::string m_resultText;  // as the result box shows it, Windows-1250
    ProgressPacer m_pacer;
    bool m_progressShown = false;  // a progress text of this check has been painted
    bool m_cursorShown = false;
};

// Opens the main dialog of lorvik.exe: one argument presets that file, any
// other number shows the remembered name. Returns the exit code, 0.
int RunWin32Dialog(int argc, char** argv);

}  // namespace lorvik
