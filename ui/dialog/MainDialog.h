// The main dialog as both toolkits draw it: the state of its buttons, its
// check from the press of "&Kontrola" to the end, and the result box that
// the check writes into, at the pace of a ProgressPacer. The Qt dialog
// (ui/qt/LorvikDlg.h) and the Win32 dialog (ui/win32/LorvikDlg.h) derive from
// it: they draw what it decides and take the input it asks them to hold. It
// lends itself to the check as its user-interface services; each toolkit
// supplies the message boxes, the busy cursor and the polls of "&Storno".
// No toolkit here.
#pragma once

#include <string>
#include <string_view>

#include "engine/UiServices.h"
#include "ui/dialog/DialogState.h"
#include "ui/dialog/ProgressPacer.h"

namespace lorvik {

class MainDialog : public UiServices {
public:
    // The text of the result box as it was set (Windows-1250, CR LF line
    // ends): what "&Tisk" prints.
    const std::string& ResultText() const { return m_resultText; }

    // A check is under way: the dialog's own commands wait, and a request to
    // close or cancel goes to the check as a press of "&Storno".
    bool IsChecking() const { return m_state.IsRunning(); }

    // The services of a check run: while the run is on, its status and
    // progress texts wait for the pacer and are shown when Repaint finds one
    // due; the dialog's own texts (the first of a check, the protocol) are
    // shown at once.
    bool HasDialog() const override { return true; }
    void SetResultText(std::string_view text) override;
    void Repaint() override;

protected:
    MainDialog() = default;

    // "&Kontrola": the busy cursor, the buttons off, the check of the file
    // named in the box with the dialog's input held, a failure the check
    // could not handle told in a notice, the buttons back.
    void CheckNamedFile();

    // The file-name box was filled or edited.
    void FileNameChanged(bool hasName);

    // Draws the enabled state of every button that changes.
    void ApplyState();

    // What each toolkit does for the check:
    // the name in the file-name box, as the check opens it;
    virtual std::string FileToCheck() const = 0;
    // shows a text (Windows-1250, CR LF line ends) in the result box without
    // painting it;
    virtual void ShowResult(std::string_view text) = 0;
    // paints at once: the whole dialog (the buttons have just gone off), or
    // the result box alone;
    virtual void PaintNow(bool wholeDialog) = 0;
    // enables or disables a button;
    virtual void EnableControl(DialogControl control, bool enabled) = 0;
    // from the start of the check to its end, also when it fails, input
    // addressed to the dialog is held away from it (the polls of "&Storno"
    // take what asks to cancel); at the end, input that came after the
    // check's last look is dropped: a request to cancel a check that is over
    // is void;
    virtual void HoldInput() = 0;
    virtual void ReleaseInput() = 0;
    // where the focus goes when the buttons go off, and when they come back.
    virtual void BeforeButtonsOff() {}
    virtual void AfterButtonsBack() {}

private:
    void RunCheck();
    void SetResult(std::string_view text);
    void ShowLastProgress();

    DialogState m_state;
    ProgressPacer m_pacer;
    std::string m_resultText;
    bool m_pacing = false;  // the run is on: its texts go through m_pacer
};

}  // namespace lorvik
