#include "ui/LorvikDlg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>
#include <QShortcutEvent>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <system_error>

#include "base/Cp1250.h"
#include "engine/DataChecker.h"
#include "engine/ProgramTexts.h"
#include "base/InputFailure.h"
#include "base/SystemError.h"
#include "input/CheckRun.h"
#include "ui/AboutDlg.h"
#include "ui/DialogState.h"
#include "ui/FileNames.h"
#include "ui/PrintJob.h"
#include "ui/QtText.h"
#include "ui_MainDlg.h"

namespace lorvik {

namespace {

// The name of the program the user started, as the system gave it to the
// program (lorvik starts the dialog program under its own name).
QString ApplicationName() {
    const QStringList arguments = QCoreApplication::arguments();
    const QString started = arguments.isEmpty() ? QCoreApplication::applicationFilePath() : arguments.first();
    return QFileInfo(started).completeBaseName();
}

QMessageBox::Icon ToQtIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Input that would make the dialog act. While a check runs, none of it may
// reach the dialog: the check alone decides when the dialog is serviced.
bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: return true;
    default: return false;
    }
}

}  // namespace

// The time of a check: the dialog takes the input addressed to it out of the
// way (counting the requests to cancel) until the check ends, also when it
// ends with an exception.
class CLorvikDlg::RunScope {
public:
    explicit RunScope(CLorvikDlg& dlg) : m_dlg(dlg) {
        m_dlg.m_running = true;
        m_dlg.m_cancelPresses = 0;
        QCoreApplication::instance()->installEventFilter(&m_dlg);
    }
    ~RunScope() {
        // Input that came after the check's last look at "&Storno" is still
        // waiting. A request to cancel a check that is over is void: it is
        // taken off the queue here, and never ends the program afterwards.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::instance()->removeEventFilter(&m_dlg);
        m_dlg.m_running = false;
        m_dlg.m_cancelPresses = 0;
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    CLorvikDlg& m_dlg;
};

CLorvikDlg::CLorvikDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_hIcon(ApplicationIcon()),
      m_ui(std::make_unique<Ui_MainDlgForm>()) {
    m_ui->setupUi(this);
    m_btnPrint = m_ui->IDC_PRINT;
    m_btnCheck = m_ui->IDC_CHECK;
    m_editFileName = m_ui->IDC_FILENAME;
    m_editResult = m_ui->IDC_RESULT;
    m_btnBrowse = m_ui->IDC_BROWSE;
    m_btnStorno = m_ui->IDCANCEL;
    m_btnCheck->setText(FromCp1250(kCheckButtonText));
    m_btnStorno->setText(FromCp1250(kCancelButtonText));
    m_btnPrint->setText(FromCp1250(kPrintButtonText));

    // An access key presses its button at once, as a dialog's access keys
    // do on Windows; Qt would first show the button pressed for a tenth of
    // a second, which delays every check started with Alt+K.
    for (QPushButton* button : {m_btnBrowse, m_btnCheck, m_btnPrint, m_btnStorno})
        button->installEventFilter(&m_accessKeys);

    connect(m_btnBrowse, &QPushButton::clicked, this, &CLorvikDlg::OnBrowse);
    connect(m_editFileName, &QLineEdit::textChanged, this, &CLorvikDlg::OnFileNameChange);
    connect(m_btnCheck, &QPushButton::clicked, this, &CLorvikDlg::OnCheck);
    connect(m_btnPrint, &QPushButton::clicked, this, &CLorvikDlg::OnPrint);
    connect(m_btnStorno, &QPushButton::clicked, this, &CLorvikDlg::reject);

    // The window manager's own window menu cannot take commands of the
    // program, so the About command lives in the dialog's context menu and
    // on F1.
    m_aboutAction = new QAction(FromCp1250(kAboutCommandText), this);
    m_aboutAction->setShortcut(QKeySequence(Qt::Key_F1));
    m_aboutAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_aboutAction);
    // Queued: from the context menu, the About box opens once the menu is gone.
    connect(m_aboutAction, &QAction::triggered, this, &CLorvikDlg::OnAbout, Qt::QueuedConnection);
}

CLorvikDlg::~CLorvikDlg() {
    if (m_cursorShown) QApplication::restoreOverrideCursor();
}

void CLorvikDlg::SetPresetFile(const QString& file) { m_strPresetFile = file; }

int CLorvikDlg::DoModal() { return exec(); }

QString CLorvikDlg::RememberedFileKey() {
    return FromCp1250(kRememberedFileSection) + QLatin1Char('/') + FromCp1250(kRememberedFileEntry);
}

void CLorvikDlg::setVisible(bool visible) {
    if (visible && !m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::setVisible(visible);
}

void CLorvikDlg::OnInitDialog() {
    setWindowIcon(m_hIcon);
    setWindowTitle(windowTitle() + ProgramVersionText());

    m_font = RecapFont();
    m_editResult->setFont(m_font);

    QString file = m_strPresetFile;
    if (file.isEmpty()) file = QSettings().value(RememberedFileKey()).toString();
    m_editFileName->setText(file);
    OnFileNameChange();
}

void CLorvikDlg::OnBrowse() {
    // A filter is its label followed by its patterns in parentheses; the
    // patterns are not shown. "*.*" would take only names with a point, and
    // "Vše (*.*)" is to show every file, a README as well, so its pattern is "*".
    const QString dataFiles =
        FromCp1250(kDataFilesLabel) + QStringLiteral(" (") + FromCp1250(kDataFilesPattern) + QStringLiteral(")");
    const QString allFiles = FromCp1250(kAllFilesLabel) + QStringLiteral(" (*)");
    QString selected = dataFiles;
    const QString file =
        QFileDialog::getOpenFileName(this, QString(), QString(), dataFiles + QStringLiteral(";;") + allFiles, &selected,
                                     QFileDialog::ReadOnly | QFileDialog::HideNameFilterDetails);
    if (file.isEmpty()) return;
    const QString found = FindPickedFile(QFileInfo(file).absoluteFilePath());
    if (found.isEmpty()) {
        // Two names in the folder look alike once their odd bytes are
        // replaced: which one was picked cannot be told.
        MessageBox(MsgKind::Notice,
                   "Vybraný soubor nelze použít: jméno souboru nebo složky obsahuje znaky, které nelze rozlišit. "
                   "Přejmenujte jej, nebo zadejte jméno souboru do pole."_w1250,
                   MsgIcon::Warning);
        return;
    }
    m_editFileName->setText(found);
}

void CLorvikDlg::OnFileNameChange() {
    m_state.FileNameChanged(!m_editFileName->text().isEmpty());
    m_btnCheck->setEnabled(m_state.IsEnabled(DialogControl::Check));
}

void CLorvikDlg::ApplyState() {
    m_btnCheck->setEnabled(m_state.IsEnabled(DialogControl::Check));
    m_btnPrint->setEnabled(m_state.IsEnabled(DialogControl::Print));
    m_btnBrowse->setEnabled(m_state.IsEnabled(DialogControl::Browse));
}

void CLorvikDlg::OnCheck() {
    if (m_running) return;
    BeginWaitCursor();
    // A button that loses the focus by being disabled would hand it on to
    // the next one in the tab order, "&Storno", which would then take the
    // default role: the next Enter would end the program and the protocol
    // with it. A disabled button leaves no button focused instead, so that
    // Enter keeps activating the default button "S&oubor...".
    QWidget* focus = focusWidget();
    if (focus == m_btnCheck || focus == m_btnPrint || focus == m_btnBrowse) focus->clearFocus();
    m_state.BeginCheck();
    ApplyState();

    std::optional<ErrorNumber> fault;
    {
        RunScope run(*this);
        try {
            RunCheck();
        } catch (...) {
            fault = ErrorNumberOfCurrentException();
        }
    }
    if (fault) {
        EndWaitCursor();
        SetResult(QString());
        m_btnPrint->setEnabled(false);
        MessageBox(MsgKind::Notice, FaultMessage(*fault), MsgIcon::None);
    }

    m_state.EndCheck(!m_resultText.isEmpty());
    ApplyState();
    EndWaitCursor();
}

void CLorvikDlg::RunCheck() {
    const QByteArray encoded = EncodeFileName(m_editFileName->text());
    const std::string path(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    SetResultText(kCheckingText);
    CDataChecker checker;
    {
        // The run's texts go through the pacer until it returns, also when
        // it throws.
        m_pacer.Begin();
        m_progressShown = false;
        m_pacing = true;
        const std::unique_ptr<bool, void (*)(bool*)> pacing(&m_pacing, [](bool* flag) { *flag = false; });
        Run(checker, path, *this);
    }
    ShowLastProgress();
    SetResultText(checker.GetProtocol());
}

void CLorvikDlg::OnPrint() {
    const QString text = m_resultText;
    if (text.isEmpty()) return;
    try {
        QPrinter printer(QPrinter::HighResolution);
        if (!ChoosePrinter(printer)) return;
        PrintRecapitulation(text, printer);
    } catch (const std::exception&) {
        // A failed print job leaves the dialog as it was; nothing is reported.
    }
}

bool CLorvikDlg::ChoosePrinter(QPrinter& printer) {
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    return dialog.exec() == QDialog::Accepted;
}

void CLorvikDlg::RememberFileName() {
    QSettings settings;
    settings.setValue(RememberedFileKey(), m_editFileName->text());
    settings.sync();
}

void CLorvikDlg::closeEvent(QCloseEvent* event) {
    if (m_running) {
        // The check owns the dialog until it ends: the close box asks, as
        // "&Storno" does, whether to stop the check.
        ++m_cancelPresses;
        event->ignore();
        return;
    }
    RememberFileName();
    QDialog::closeEvent(event);  // issues the cancel command: OnStorno
}

void CLorvikDlg::reject() { OnStorno(); }

void CLorvikDlg::OnStorno() {
    if (m_running) {
        ++m_cancelPresses;
        return;
    }
    RememberFileName();
    QDialog::reject();
}

void CLorvikDlg::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(m_aboutAction);
    menu.exec(event->globalPos());
}

void CLorvikDlg::OnAbout() {
    if (m_running) return;  // a request that was still on its way when the check began
    CAboutDlg about(this);
    about.exec();
}

MsgAnswer CLorvikDlg::MessageBox(MsgKind kind, std::string_view text, MsgIcon icon) {
    const MsgButtons buttons = ButtonsOf(kind);
    QMessageBox box(this);
    box.setWindowTitle(ApplicationName());
    box.setTextFormat(Qt::PlainText);
    box.setText(ForDisplay(FromCp1250(text)));
    box.setIcon(ToQtIcon(EffectiveIcon(buttons, icon)));

    // The first button added is the default one, as in the classic boxes:
    // Enter answers Ano or OK. (box.buttons() lists them by role, Storno
    // before Ano, so it cannot tell which came first.)
    QPushButton* first = nullptr;
    auto add = [&box, &first](QMessageBox::StandardButton button, const QString& content) {
        QPushButton* added = box.addButton(button);
        added->setText(content);
        if (!first) first = added;
    };
    switch (buttons) {
    case MsgButtons::Ok: add(QMessageBox::Ok, QStringLiteral("OK")); break;
    case MsgButtons::OkCancel:
        add(QMessageBox::Ok, QStringLiteral("OK"));
        add(QMessageBox::Cancel, QStringLiteral("Storno"));
        break;
    case MsgButtons::YesNo:
        add(QMessageBox::Yes, FromCp1250(kYesButtonText));
        add(QMessageBox::No, FromCp1250(kNoButtonText));
        break;
    case MsgButtons::YesNoCancel:
        add(QMessageBox::Yes, FromCp1250(kYesButtonText));
        add(QMessageBox::No, FromCp1250(kNoButtonText));
        add(QMessageBox::Cancel, QStringLiteral("Storno"));
        break;
    }
    box.setDefaultButton(first);

    // A box shows the ordinary cursor; the run renews the busy cursor after it.
    if (m_cursorShown) {
        QApplication::restoreOverrideCursor();
        m_cursorShown = false;
    }
    box.exec();
    // Boxes that the run shows without ending the busy cursor (a question,
    // a notice) must not leave the arrow for the rest of the run.
    if (WaitCursorCount() > 0) ShowWaitCursor(true);
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return MsgAnswer::Ok;
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    default: break;
    }
    // Closed without a button: the answer that starts nothing (Cancel where
    // there is one).
    return buttons == MsgButtons::OkCancel || buttons == MsgButtons::YesNoCancel ? MsgAnswer::Cancel
                                                                                 : UnansweredAnswer(kind);
}

// While the check runs, its status and progress texts wait for the pacer;
// the dialog's own texts (the first one of a check, the protocol) are set at
// once.
void CLorvikDlg::SetResultText(std::string_view text) {
    if (m_pacing) {
        m_pacer.Offer(text);
    } else {
        SetResult(FromCp1250(text));
    }
}

void CLorvikDlg::SetResult(const QString& text) {
    m_resultText = text;
    m_editResult->setPlainText(ForDisplay(text));
}

void CLorvikDlg::Repaint() {
    // The first text of a check is painted with the whole dialog, whose
    // buttons have just gone off; after it only the result box changes.
    const bool first = !m_progressShown;
    const std::optional<std::string> due = m_pacer.TakeDue();
    if (!due) return;
    SetResult(FromCp1250(*due));
    m_progressShown = true;
    if (first) {
        repaint();
    } else {
        m_editResult->viewport()->repaint();
    }
}

void CLorvikDlg::ShowLastProgress() {
    if (const std::optional<std::string> last = m_pacer.TakeLast()) {
        SetResult(FromCp1250(*last));
        m_editResult->viewport()->repaint();
    }
    m_progressShown = false;
}

int CLorvikDlg::PollCancelPresses() {
    // Delivering the pending events runs them through eventFilter, which
    // keeps them from the dialog and counts the left presses on "&Storno".
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    const int presses = m_cancelPresses;
    m_cancelPresses = 0;
    return presses;
}

bool CLorvikDlg::AccessKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Shortcut || static_cast<QShortcutEvent*>(event)->isAmbiguous()) return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !button->isEnabled()) return false;
    button->click();
    return true;
}

bool CLorvikDlg::eventFilter(QObject* watched, QEvent* event) {
    if (!m_running || !watched->isWidgetType() || !IsUserInput(event->type())) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this) return false;  // the check's own message boxes
    const QEvent::Type type = event->type();
    if (widget == m_btnStorno && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The second press of a double click arrives as a press followed by
        // the double click; it is the double click, not a press of its own.
        if (type == QEvent::MouseButtonPress)
            ++m_cancelPresses;
        else if (m_cancelPresses > 0)
            --m_cancelPresses;
    }
    // Esc and Alt+S are "&Storno" on the keyboard: like a press on it, they
    // ask whether to stop the check.
    if (type == QEvent::KeyPress) {
        const auto* keyPtr = static_cast<QKeyEvent*>(event);
        const bool altOnly = (keyPtr->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
        if (!keyPtr->isAutoRepeat() && ((keyPtr->key() == Qt::Key_Escape && keyPtr->modifiers() == Qt::NoModifier) ||
                                        (keyPtr->key() == Qt::Key_S && altOnly))) {
            ++m_cancelPresses;
        }
    }
    // A key that the dialog claims is not taken as a shortcut either.
    if (type == QEvent::ShortcutOverride) event->accept();
    return true;
}

void CLorvikDlg::ShowWaitCursor(bool show) {
    if (show) {
        if (m_cursorShown) return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorShown = true;
    } else if (m_cursorShown) {
        QApplication::restoreOverrideCursor();
        m_cursorShown = false;
    }
}

}  // namespace lorvik
