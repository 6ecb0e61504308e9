// The services through which a check run speaks to the user: message boxes,
// the dialog's result box, repainting, the cancel button and the busy cursor.
//
// The engine knows only this interface. The desktop dialog, the unattended
// check on a terminal or in a batch job, and the tests each supply their own.
#pragma once

#include <string_view>

namespace lorvik {

// What a box asks. A front end that shows no boxes (the page, a console,
// lorvik-check) answers each as what it is; the buttons follow from it.
enum class MsgKind {
    Notice,        // tells without asking (OK): a notice of the data, an empty input, a failure
    InsertMedium,  // the volume is not there: insert the medium (OK) or give up (Cancel)
    Continuation,  // the data goes on in the next volume: join it (Yes), check as it stands (No), Cancel
    StopCheck,     // the user pressed Storno: stop the check (Yes) or go on (No)
};
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Information, Warning, Question };
enum class MsgAnswer { Ok, Cancel, Yes, No };

constexpr MsgButtons ButtonsOf(MsgKind kind) {
    switch (kind) {
    case MsgKind::Notice: break;
    case MsgKind::InsertMedium: return MsgButtons::OkCancel;
    case MsgKind::Continuation: return MsgButtons::YesNoCancel;
    case MsgKind::StopCheck: return MsgButtons::YesNo;
    }
    return MsgButtons::Ok;
}

// The answer of nobody, where no one can be asked: a notice is taken note
// of, a missing medium given up, a continuation not joined (the data is
// checked as it stands), a check not stopped.
constexpr MsgAnswer UnansweredAnswer(MsgKind kind) {
    switch (kind) {
    case MsgKind::Notice: break;
    case MsgKind::InsertMedium: return MsgAnswer::Cancel;
    case MsgKind::Continuation:
    case MsgKind::StopCheck: return MsgAnswer::No;
    }
    return MsgAnswer::Ok;
}

// The icon a box really shows: a box given none shows the warning icon with
// OK or OK and Cancel, and the question icon with Yes and No (and Cancel).
constexpr MsgIcon EffectiveIcon(MsgButtons buttons, MsgIcon icon) {
    if (icon != MsgIcon::None) return icon;
    return (buttons == MsgButtons::Ok || buttons == MsgButtons::OkCancel) ? MsgIcon::Warning : MsgIcon::Question;
}

class UiServices {
public:
    virtual ~UiServices() = default;

    // A modal box of the kind with a Windows-1250 text, and the buttons of
    // its kind (ButtonsOf); waits for and returns the answer. It needs no
    // dialog, so it is offered in every kind of run.
    virtual MsgAnswer MessageBox(MsgKind kind, std::string_view text, MsgIcon icon) = 0;

    // True when a dialog with a result box and a cancel button takes part in
    // the run. Without one, status texts, repaints and cancel polls are not
    // made at all.
    virtual bool HasDialog() const = 0;

    // False when nobody can answer a question (a batch job without a
    // terminal). The input assembly then decides itself instead of asking:
    // a missing volume fails with its error number, and a continuation
    // volume is taken when it exists.
    virtual bool IsInteractive() const { return true; }

    // Where nobody can answer (IsInteractive is false), the input assembly
    // decides a question itself; it tells here what it took instead, one
    // line in Windows-1250, so that a batch job's log shows it. Runs that
    // can ask never get it.
    virtual void TellDecision(std::string_view text) { (void)text; }

    // Replaces the text of the dialog's result box (Windows-1250).
    virtual void SetResultText(std::string_view text) = 0;

    // Paints the dialog before returning.
    virtual void Repaint() = 0;

    // Takes every pending input event of the cancel button off the queue and
    // returns how many of them were presses of the left mouse button.
    virtual int PollCancelPresses() = 0;

    // The busy cursor has one application-wide count: Begin raises it, End
    // lowers it but never below zero, Renew shows the cursor again without
    // touching the count. The cursor shows while the count is above zero.
    void BeginWaitCursor();
    void RenewWaitCursor();
    void EndWaitCursor();
    int WaitCursorCount() const { return m_waitCount; }

protected:
    // Shows (true) or restores (false) the busy cursor on the screen.
    virtual void ShowWaitCursor(bool show) = 0;

private:
    int m_waitCount = 0;
};

// A run without a dialog: no result box and no cancel button. What a message
// box does there (terminal prompt, stderr notice) is left to the subclass.
class NoDialogServices : public UiServices {
public:
    bool HasDialog() const override { return false; }
    void SetResultText(std::string_view) override {}
    void Repaint() override {}
    int PollCancelPresses() override { return 0; }

protected:
    void ShowWaitCursor(bool) override {}
};

}  // namespace lorvik
