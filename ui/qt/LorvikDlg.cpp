#include "ui/qt/LorvikDlg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>
#include <QShortcutEvent>

#include <exception>
#include <string>

#include "engine/ProgramTexts.h"
#include "ui/dialog/DialogState.h"
#include "ui/dialog/DialogTexts.h"
#include "ui/qt/AboutDlg.h"
#include "ui/qt/FileNames.h"
#include "ui/qt/PrintJob.h"
#include "ui/qt/QtText.h"
#include "ui_MainDlg.h"

namespace lorvik::qt {

namespace {

// The name of the program the user started, as the system gave it to the
// program (lorvik starts the dialog program under its own name).
QString ApplicationName() {
    const QStringList arguments = QCoreApplication::arguments();
    const QString started = arguments.isEmpty() ? QCoreApplication::applicationFilePath() : arguments.first();
    return QString::fromStdString(ApplicationNameOf(started.toStdString()));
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

CLorvikDlg::CLorvikDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_icon(ApplicationIcon()),
      m_ui(std::make_unique<Ui_MainDlgForm>()) {
    m_ui->setupUi(this);
    m_btnPrint = m_ui->IDC_PRINT;
    m_btnCheck = m_ui->IDC_CHECK;
    m_editFileName = m_ui->IDC_FILENAME;
    m_editResult = m_ui->IDC_RESULT;
    m_btnBrowse = m_ui->IDC_BROWSE;
    m_btnStorno = m_ui->IDCANCEL;
    // Every word from the tables; the layout (res/MainDlg.ui) holds none.
    m_btnBrowse->setText(FromCp1250(kBrowseButtonText));
    m_btnCheck->setText(FromCp1250(kCheckButtonText));
    m_btnStorno->setText(FromCp1250(kCancelButtonText));
    m_btnPrint->setText(FromCp1250(kPrintButtonText));
    m_ui->IDC_FILE_LABEL->setText(FromCp1250(kFileLabelText));
    for (DialogControl control : {DialogControl::Cancel, DialogControl::Browse, DialogControl::FileName,
                                  DialogControl::Check, DialogControl::Print}) {
        QWidget* widget = control == DialogControl::FileName ? static_cast<QWidget*>(m_editFileName) : Button(control);
        widget->setToolTip(FromCp1250(ToolTipText(control)));
    }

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
    setWindowIcon(m_icon);
    setWindowTitle(FromCp1250(kMainCaption) + ProgramVersionText());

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
        MessageBox(MsgKind::Notice, kPickedFileUnclearText, MsgIcon::Warning);
        return;
    }
    m_editFileName->setText(found);
}

void CLorvikDlg::OnFileNameChange() { FileNameChanged(!m_editFileName->text().isEmpty()); }

QPushButton* CLorvikDlg::Button(DialogControl control) const {
    switch (control) {
    case DialogControl::Cancel: return m_btnStorno;
    case DialogControl::Browse: return m_btnBrowse;
    case DialogControl::Check: return m_btnCheck;
    case DialogControl::Print: return m_btnPrint;
    case DialogControl::Result:
    case DialogControl::FileLabel:
    case DialogControl::FileName: break;
    }
    return nullptr;
}

void CLorvikDlg::EnableControl(DialogControl control, bool enabled) {
    if (QPushButton* button = Button(control)) button->setEnabled(enabled);
}

void CLorvikDlg::OnCheck() { CheckNamedFile(); }

void CLorvikDlg::BeforeButtonsOff() {
    // A button that loses the focus by being disabled would hand it on to
    // the next one in the tab order, "&Storno", which would then take the
    // default role: the next Enter would end the program and the protocol
    // with it. A disabled button leaves no button focused instead, so that
    // Enter keeps activating the default button "S&oubor...".
    QWidget* focus = focusWidget();
    if (focus == m_btnCheck || focus == m_btnPrint || focus == m_btnBrowse) focus->clearFocus();
}

// The time of a check: the dialog takes the input addressed to it out of the
// way (counting the requests to cancel) until the check ends.
void CLorvikDlg::HoldInput() {
    m_cancelPresses = 0;
    QCoreApplication::instance()->installEventFilter(this);
}

void CLorvikDlg::ReleaseInput() {
    // Input that came after the check's last look at "&Storno" is still
    // waiting. A request to cancel a check that is over is void: it is
    // taken off the queue here, and never ends the program afterwards.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::instance()->removeEventFilter(this);
    m_cancelPresses = 0;
}

std::string CLorvikDlg::FileToCheck() const {
    const QByteArray encoded = EncodeFileName(m_editFileName->text());
    return std::string(encoded.constData(), static_cast<std::size_t>(encoded.size()));
}

void CLorvikDlg::OnPrint() {
    const QString text = FromCp1250(ResultText());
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
    if (IsChecking()) {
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
    if (IsChecking()) {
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
    if (IsChecking()) return;  // a request that was still on its way when the check began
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
    case MsgButtons::Ok: add(QMessageBox::Ok, FromCp1250(kOkButtonText)); break;
    case MsgButtons::OkCancel:
        add(QMessageBox::Ok, FromCp1250(kOkButtonText));
        add(QMessageBox::Cancel, FromCp1250(kCancelAnswerText));
        break;
    case MsgButtons::YesNo:
        add(QMessageBox::Yes, FromCp1250(kYesButtonText));
        add(QMessageBox::No, FromCp1250(kNoButtonText));
        break;
    case MsgButtons::YesNoCancel:
        add(QMessageBox::Yes, FromCp1250(kYesButtonText));
        add(QMessageBox::No, FromCp1250(kNoButtonText));
        add(QMessageBox::Cancel, FromCp1250(kCancelAnswerText));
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

void CLorvikDlg::ShowResult(std::string_view text) { m_editResult->setPlainText(ForDisplay(FromCp1250(text))); }

void CLorvikDlg::PaintNow(bool wholeDialog) {
    if (wholeDialog) {
        repaint();
    } else {
        m_editResult->viewport()->repaint();
    }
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
    if (!IsChecking() || !watched->isWidgetType() || !IsUserInput(event->type())) return false;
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
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const bool altOnly = (keyEvent->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
        if (!keyEvent->isAutoRepeat() &&
            ((keyEvent->key() == Qt::Key_Escape && keyEvent->modifiers() == Qt::NoModifier) ||
             (keyEvent->key() == Qt::Key_S && altOnly))) {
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

}  // namespace lorvik::qt
