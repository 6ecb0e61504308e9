#include "ui/dialog/MainDialog.h"

#include <memory>
#include <optional>

#include "base/SystemError.h"
#include "engine/DataChecker.h"
#include "engine/ProgramTexts.h"
#include "input/CheckRun.h"

namespace lorvik {

void MainDialog::CheckNamedFile() {
    if (m_state.IsRunning()) return;
    BeginWaitCursor();
    BeforeButtonsOff();
    m_state.BeginCheck();
    ApplyState();

    std::optional<ErrorNumber> fault;
    HoldInput();
    try {
        RunCheck();
    } catch (...) {
        fault = ErrorNumberOfCurrentException();
    }
    ReleaseInput();
    if (fault) {
        EndWaitCursor();
        SetResult({});
        MessageBox(MsgKind::Notice, FaultMessage(*fault), MsgIcon::None);
    }

    m_state.EndCheck(!m_resultText.empty());
    ApplyState();
    EndWaitCursor();
    AfterButtonsBack();
}

void MainDialog::RunCheck() {
    const std::string path = FileToCheck();
    SetResultText(kCheckingText);
    CDataChecker checker;
    {
        // The run's texts go through the pacer until it returns, also when
        // it throws.
        m_pacer.Begin();
        m_pacing = true;
        const std::unique_ptr<bool, void (*)(bool*)> pacing(&m_pacing, [](bool* flag) { *flag = false; });
        Run(checker, path, *this);
    }
    ShowLastProgress();
    SetResultText(checker.GetProtocol());
}

void MainDialog::FileNameChanged(bool hasName) {
    m_state.FileNameChanged(hasName);
    EnableControl(DialogControl::Check, m_state.IsEnabled(DialogControl::Check));
}

void MainDialog::ApplyState() {
    for (DialogControl control : {DialogControl::Check, DialogControl::Print, DialogControl::Browse})
        EnableControl(control, m_state.IsEnabled(control));
}

void MainDialog::SetResultText(std::string_view text) {
    if (m_pacing) {
        m_pacer.Offer(text);
    } else {
        SetResult(text);
    }
}

void MainDialog::SetResult(std::string_view text) {
    m_resultText.assign(text);
    ShowResult(text);
}

// A whole repaint takes some 13 ms under X and some 150 ms under Wine, far
// longer than a step of the check: the check's texts are shown at the
// pacer's pace only, while "&Storno" is still polled at every step. The
// first one of a check is painted with the whole dialog, whose buttons have
// just gone off; after it only the result box changes, and only it is
// painted.
void MainDialog::Repaint() {
    const bool first = !m_pacer.HasShown();
    const std::optional<std::string> due = m_pacer.TakeDue();
    if (!due) return;
    SetResult(*due);
    PaintNow(first);
}

// The check is over: its last step is seen before the protocol replaces it.
void MainDialog::ShowLastProgress() {
    if (const std::optional<std::string> last = m_pacer.TakeLast()) {
        SetResult(*last);
        PaintNow(false);
    }
}

}  // namespace lorvik
