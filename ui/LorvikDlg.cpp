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
#include "base/InputFailure.h"
#include "base/SystemError.h"
#include "input/CheckRun.h"
#include "ui/AboutDlg.h"
#include "ui/FileNames.h"
#include "ui/PrintJob.h"
#include "ui/QtText.h"
#include "ui_MainDlg.h"

namespace lorvik {

namespace {

QString ApplicationName() { return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(); }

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

// The error number of a failure of the library during a check. Its own
// text is English and written for developers; the user is told the number
// and the program's Czech description of it instead.
// The notice of a failure that the check could not handle itself, with the
// description of its number where the program knows one (Windows-1250).
std::string FaultMessage(ErrorNumber nCode) {
    char szCode[16];
    std::snprintf(szCode, sizeof szCode, "%08X", static_cast<unsigned>(nCode));
    std::string text = std::string("\r\nNastala chyba při zpracování vstupního souboru!\n(0x"_w1250) + szCode + ")";
    std::string description = GetSystemErrorText(nCode);
    while (!description.empty() && (description.back() == '\n' || description.back() == '\r')) description.pop_back();
    if (!description.empty()) text += "\r\n" + description;
    return text;
}

}  // namespace

// The time of a check: the dialog takes the input addressed to it out of the
// way (counting the requests to cancel) until the check ends, also when it
// ends with an exception.
class CLorvikDlg::CRunScope {
public:
    explicit CRunScope(CLorvikDlg& dlg) : m_dlg(dlg) {
        m_dlg.m_bRunning = true;
        m_dlg.m_nCancelPresses = 0;
        QCoreApplication::instance()->installEventFilter(&m_dlg);
    }
    ~CRunScope() {
        // Input that came after the check's last look at "&Storno" is still
        // waiting. A request to cancel a check that is over is void: it is
        // taken off the queue here, and never ends the program afterwards.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::instance()->removeEventFilter(&m_dlg);
        m_dlg.m_bRunning = false;
        m_dlg.m_nCancelPresses = 0;
    }
    CRunScope(const CRunScope&) = delete;
    CRunScope& operator=(const CRunScope&) = delete;

private:
    CLorvikDlg& m_dlg;
};

CLorvikDlg::CLorvikDlg(QWidget* pParent)
    : QDialog(pParent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      m_hIcon(ApplicationIcon()),
      m_pUi(std::make_unique<Ui_MainDlgForm>()) {
    m_pUi->setupUi(this);
    m_btnPrint = m_pUi->IDC_PRINT;
    m_btnCheck = m_pUi->IDC_CHECK;
    m_editFileName = m_pUi->IDC_FILENAME;
    m_editResult = m_pUi->IDC_RESULT;
    m_btnBrowse = m_pUi->IDC_BROWSE;
    m_btnStorno = m_pUi->IDCANCEL;

    connect(m_btnBrowse, &QPushButton::clicked, this, &CLorvikDlg::OnBrowse);
    connect(m_editFileName, &QLineEdit::textChanged, this, &CLorvikDlg::OnFileNameChange);
    connect(m_btnCheck, &QPushButton::clicked, this, &CLorvikDlg::OnCheck);
    connect(m_btnPrint, &QPushButton::clicked, this, &CLorvikDlg::OnPrint);
    connect(m_btnStorno, &QPushButton::clicked, this, &CLorvikDlg::reject);

    // The window manager's own window menu cannot take commands of the
    // program, so the About command lives in the dialog's context menu and
    // on F1.
    m_pAboutAction = new QAction(FromCp1250("&O aplikaci Lorvik..."_w1250), this);
    m_pAboutAction->setShortcut(QKeySequence(Qt::Key_F1));
    m_pAboutAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_pAboutAction);
    // Queued: from the context menu, the About box opens once the menu is gone.
    connect(m_pAboutAction, &QAction::triggered, this, &CLorvikDlg::OnAbout, Qt::QueuedConnection);
}

CLorvikDlg::~CLorvikDlg() {
    if (m_bCursorShown) QApplication::restoreOverrideCursor();
}

void CLorvikDlg::SetPresetFile(const QString& strFile) { m_strPresetFile = strFile; }

int CLorvikDlg::DoModal() { return exec(); }

QString CLorvikDlg::RememberedFileKey() { return QStringLiteral("MRU/FileName"); }

void CLorvikDlg::setVisible(bool bVisible) {
    if (bVisible && !m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::setVisible(bVisible);
}

void CLorvikDlg::OnInitDialog() {
    setWindowIcon(m_hIcon);
    setWindowTitle(windowTitle() + ProgramVersionText());

    m_font = RecapFont();
    m_editResult->setFont(m_font);

    QString strFile = m_strPresetFile;
    if (strFile.isEmpty()) strFile = QSettings().value(RememberedFileKey()).toString();
    m_editFileName->setText(strFile);
    OnFileNameChange();
}

void CLorvikDlg::OnBrowse() {
    // A filter is its label followed by its patterns in parentheses; the
    // patterns are not shown. "*.*" would take only names with a point, and
    // "Vše (*.*)" is to show every file, a README as well, so its pattern is "*".
    const QString strDataFiles = FromCp1250("Soubory SBU (????????.?1A)"_w1250) + QStringLiteral(" (????????.?1A)");
    const QString strAllFiles = FromCp1250("Vše (*.*)"_w1250) + QStringLiteral(" (*)");
    QString strSelected = strDataFiles;
    const QString strFile =
        QFileDialog::getOpenFileName(this, QString(), QString(), strDataFiles + QStringLiteral(";;") + strAllFiles,
                                     &strSelected, QFileDialog::ReadOnly | QFileDialog::HideNameFilterDetails);
    if (!strFile.isEmpty()) m_editFileName->setText(QFileInfo(strFile).absoluteFilePath());
}

void CLorvikDlg::OnFileNameChange() { m_btnCheck->setEnabled(!m_editFileName->text().isEmpty()); }

void CLorvikDlg::OnCheck() {
    if (m_bRunning) return;
    BeginWaitCursor();
    // A button that loses the focus by being disabled would hand it on to
    // the next one in the tab order, "&Storno", which would then take the
    // default role: the next Enter would end the program and the protocol
    // with it. A disabled button leaves no button focused instead, so that
    // Enter keeps activating the default button "S&oubor...".
    QWidget* pFocus = focusWidget();
    if (pFocus == m_btnCheck || pFocus == m_btnPrint || pFocus == m_btnBrowse) pFocus->clearFocus();
    m_btnCheck->setEnabled(false);
    m_btnPrint->setEnabled(false);
    m_btnBrowse->setEnabled(false);

    std::optional<ErrorNumber> nFault;
    {
        CRunScope run(*this);
        try {
            RunCheck();
        } catch (...) {
            nFault = ErrorNumberOfCurrentException();
        }
    }
    if (nFault) {
        EndWaitCursor();
        SetResult(QString());
        m_btnPrint->setEnabled(false);
        MessageBox(MsgKind::Notice, FaultMessage(*nFault), MsgIcon::None);
    }

    m_btnCheck->setEnabled(true);
    m_btnPrint->setEnabled(!m_strResultText.isEmpty());
    m_btnBrowse->setEnabled(true);
    EndWaitCursor();
}

void CLorvikDlg::RunCheck() {
    const QByteArray path = EncodeFileName(m_editFileName->text());
    const std::string strPath(path.constData(), static_cast<std::size_t>(path.size()));
    SetResultText("Kontroluji data, čekejte prosím..."_w1250);
    CDataChecker checker;
    Run(checker, strPath, *this);
    SetResultText(checker.GetProtocol());
}

void CLorvikDlg::OnPrint() {
    const QString text = m_strResultText;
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

void CLorvikDlg::closeEvent(QCloseEvent* pEvent) {
    if (m_bRunning) {
        // The check owns the dialog until it ends: the close box asks, as
        // "&Storno" does, whether to stop the check.
        ++m_nCancelPresses;
        pEvent->ignore();
        return;
    }
    RememberFileName();
    QDialog::closeEvent(pEvent);  // issues the cancel command: OnStorno
}

void CLorvikDlg::reject() { OnStorno(); }

void CLorvikDlg::OnStorno() {
    if (m_bRunning) {
        ++m_nCancelPresses;
        return;
    }
    RememberFileName();
    QDialog::reject();
}

void CLorvikDlg::contextMenuEvent(QContextMenuEvent* pEvent) {
    QMenu menu(this);
    menu.addAction(m_pAboutAction);
    menu.exec(pEvent->globalPos());
}

void CLorvikDlg::OnAbout() {
    if (m_bRunning) return;  // a request that was still on its way when the check began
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

    auto add = [&box](QMessageBox::StandardButton button, const QString& strText) {
        box.addButton(button)->setText(strText);
    };
    switch (buttons) {
    case MsgButtons::Ok: add(QMessageBox::Ok, QStringLiteral("OK")); break;
    case MsgButtons::OkCancel:
        add(QMessageBox::Ok, QStringLiteral("OK"));
        add(QMessageBox::Cancel, QStringLiteral("Storno"));
        break;
    case MsgButtons::YesNo:
        add(QMessageBox::Yes, QStringLiteral("&Ano"));
        add(QMessageBox::No, QStringLiteral("&Ne"));
        break;
    case MsgButtons::YesNoCancel:
        add(QMessageBox::Yes, QStringLiteral("&Ano"));
        add(QMessageBox::No, QStringLiteral("&Ne"));
        add(QMessageBox::Cancel, QStringLiteral("Storno"));
        break;
    }
    // The first button is the default one.
    box.setDefaultButton(qobject_cast<QPushButton*>(box.buttons().constFirst()));

    // A box shows the ordinary cursor; the run renews the busy cursor after it.
    if (m_bCursorShown) {
        QApplication::restoreOverrideCursor();
        m_bCursorShown = false;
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

void CLorvikDlg::SetResultText(std::string_view text) { SetResult(FromCp1250(text)); }

void CLorvikDlg::SetResult(const QString& text) {
    m_strResultText = text;
    m_editResult->setPlainText(ForDisplay(text));
}

void CLorvikDlg::Repaint() { repaint(); }

int CLorvikDlg::PollCancelPresses() {
    // Delivering the pending events runs them through eventFilter, which
    // keeps them from the dialog and counts the left presses on "&Storno".
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    const int nPresses = m_nCancelPresses;
    m_nCancelPresses = 0;
    return nPresses;
}

bool CLorvikDlg::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (!m_bRunning || !pWatched->isWidgetType() || !IsUserInput(pEvent->type())) return false;
    auto* pWidget = static_cast<QWidget*>(pWatched);
    if (pWidget->window() != this) return false;  // the check's own message boxes
    const QEvent::Type type = pEvent->type();
    if (pWidget == m_btnStorno && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
        static_cast<QMouseEvent*>(pEvent)->button() == Qt::LeftButton) {
        // The second press of a double click arrives as a press followed by
        // the double click; it is the double click, not a press of its own.
        if (type == QEvent::MouseButtonPress)
            ++m_nCancelPresses;
        else if (m_nCancelPresses > 0)
            --m_nCancelPresses;
    }
    // Esc and Alt+S are "&Storno" on the keyboard: like a press on it, they
    // ask whether to stop the check.
    if (type == QEvent::KeyPress) {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        const bool bAltOnly = (pKey->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
        if (!pKey->isAutoRepeat() && ((pKey->key() == Qt::Key_Escape && pKey->modifiers() == Qt::NoModifier) ||
                                      (pKey->key() == Qt::Key_S && bAltOnly))) {
            ++m_nCancelPresses;
        }
    }
    // A key that the dialog claims is not taken as a shortcut either.
    if (type == QEvent::ShortcutOverride) pEvent->accept();
    return true;
}

void CLorvikDlg::ShowWaitCursor(bool bShow) {
    if (bShow) {
        if (m_bCursorShown) return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_bCursorShown = true;
    } else if (m_bCursorShown) {
        QApplication::restoreOverrideCursor();
        m_bCursorShown = false;
    }
}

}  // namespace lorvik
