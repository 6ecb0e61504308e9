#include "ui/LorvikDlg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "base/Cp1250.h"
#include "engine/DataChecker.h"
#include "ui/AboutDlg.h"
#include "ui/PrintJob.h"
#include "ui/QtText.h"
#include "ui_MainDlg.h"

namespace lorvik {

namespace {

// The code under which the system reports a C++ exception that nobody
// caught; it stands for every exception of a check that is not one of the
// framework's own.
constexpr std::uint32_t kUncaughtExceptionCode = 0xE06D7363;

// The framework's exception texts are given room for 499 characters with the
// terminator, so at most 498 of them are shown.
constexpr qsizetype kMaxExceptionText = 498;

QString ApplicationName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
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

// The notice of a failure that the check could not handle itself (Windows-1250).
std::string FaultMessage(std::uint32_t nCode) {
    char szCode[16];
    std::snprintf(szCode, sizeof szCode, "%08X", nCode);
    return std::string("\r\nNastala chyba při zpracování vstupního souboru!\n(0x"_w1250) + szCode + ")";
}

QString ExceptionText(const std::exception& e) {
    QString text = QString::fromLocal8Bit(e.what());
    if (text.size() > kMaxExceptionText) {
        text.truncate(kMaxExceptionText);
        if (text.back().isHighSurrogate()) text.chop(1);
    }
    return text;
}

}  // namespace

// The time of a check: the dialog takes the input addressed to it out of the
// way (counting the left presses on "&Storno") until the check ends, also
// when it ends with an exception.
class CLorvikDlg::CRunScope {
public:
    explicit CRunScope(CLorvikDlg& dlg) : m_dlg(dlg) {
        m_dlg.m_bRunning = true;
        m_dlg.m_nCancelPresses = 0;
        QCoreApplication::instance()->installEventFilter(&m_dlg);
    }
    ~CRunScope() {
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
    : QDialog(pParent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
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
    const QString strDataFiles = FromCp1250("Soubory SBU (????????.?1A)"_w1250);
    const QString strFilters = strDataFiles + QStringLiteral(";;") + FromCp1250("Vše (*.*)"_w1250);
    QString strSelected = strDataFiles;
    const QString strFile = QFileDialog::getOpenFileName(this, QString(), QString(), strFilters, &strSelected,
                                                         QFileDialog::ReadOnly);
    if (!strFile.isEmpty()) m_editFileName->setText(QFileInfo(strFile).absoluteFilePath());
}

void CLorvikDlg::OnFileNameChange() { m_btnCheck->setEnabled(!m_editFileName->text().isEmpty()); }

void CLorvikDlg::OnCheck() {
    if (m_bRunning) return;
    BeginWaitCursor();
    m_btnCheck->setEnabled(false);
    m_btnPrint->setEnabled(false);
    m_btnBrowse->setEnabled(false);

    std::optional<std::uint32_t> nFault;
    {
        CRunScope run(*this);
        try {
            RunCheck();
        } catch (...) {
            nFault = kUncaughtExceptionCode;
        }
    }
    if (nFault) {
        EndWaitCursor();
        SetResult(QString());
        m_btnPrint->setEnabled(false);
        MessageBox(FaultMessage(*nFault), MsgButtons::Ok, MsgIcon::None);
    }

    m_btnCheck->setEnabled(true);
    m_btnPrint->setEnabled(!m_strResultText.isEmpty());
    m_btnBrowse->setEnabled(true);
    EndWaitCursor();

    if (m_bCloseDeferred) {
        m_bCloseDeferred = false;
        close();
    }
}

void CLorvikDlg::RunCheck() {
    const QByteArray path = m_editFileName->text().toUtf8();
    const std::string strPath(path.constData(), static_cast<std::size_t>(path.size()));
    SetResultText("Kontroluji data, čekejte prosím..."_w1250);
    CDataChecker checker;
    try {
        checker.Run(strPath, *this);
        SetResultText(checker.GetProtocol());
    } catch (const std::exception& e) {
        SetResult(ExceptionText(e));
    }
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
        // The check owns the dialog until it ends; the request is carried
        // out then.
        m_bCloseDeferred = true;
        pEvent->ignore();
        return;
    }
    RememberFileName();
    QDialog::closeEvent(pEvent);  // issues the cancel command: OnStorno
}

void CLorvikDlg::reject() { OnStorno(); }

void CLorvikDlg::OnStorno() {
    if (m_bRunning) {
        m_bCloseDeferred = true;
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

MsgAnswer CLorvikDlg::MessageBox(std::string_view text, MsgButtons buttons, MsgIcon icon) {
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
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return MsgAnswer::Ok;
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    default: break;
    }
    // Closed without a button: the answer that starts nothing.
    return (buttons == MsgButtons::YesNo) ? MsgAnswer::No : (buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel);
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
        if (type == QEvent::MouseButtonPress) ++m_nCancelPresses;
        else if (m_nCancelPresses > 0) --m_nCancelPresses;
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
