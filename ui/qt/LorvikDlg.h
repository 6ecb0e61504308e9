// The main dialog drawn with Qt: the user names the data file, starts the
// check, reads the protocol in the result box, prints it and closes the
// program. What the dialog is and how it checks is ui/dialog/MainDialog.h;
// this class draws it with the widgets of res/MainDlg.ui, whose words it sets
// from ui/dialog/DialogTexts.h, shows the check's message boxes over the
// dialog and keeps the user's input from the dialog while a check runs.
#pragma once

#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QString>

#include <memory>
#include <string_view>

#include "ui/dialog/MainDialog.h"

class QAction;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class Ui_MainDlgForm;

namespace lorvik::qt {

class CLorvikDlg : public QDialog, public MainDialog {
    Q_OBJECT

public:
    explicit CLorvikDlg(QWidget* parent = nullptr);
    ~CLorvikDlg() override;
    CLorvikDlg(const CLorvikDlg&) = delete;
    CLorvikDlg& operator=(const CLorvikDlg&) = delete;

    // The file name given on the command line; shown instead of the
    // remembered one when the dialog opens.
    void SetPresetFile(const QString& file);

    // Shows the dialog modally and returns when it is closed.
    int DoModal();

    // The command that opens the About box ("&O aplikaci Lorvik...", F1),
    // offered in the dialog's context menu.
    QAction* AboutAction() const { return m_aboutAction; }

    // The user-interface services of a check run.
    MsgAnswer MessageBox(MsgKind kind, std::string_view text, MsgIcon icon) override;
    int PollCancelPresses() override;

    // The settings-store key of the remembered file name.
    static QString RememberedFileKey();

public slots:
    void OnBrowse();
    void OnFileNameChange();
    void OnCheck();
    void OnPrint();
    void OnStorno();
    void OnAbout();

protected:
    void setVisible(bool visible) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ShowWaitCursor(bool show) override;

    // The drawing of the main dialog's check (ui/dialog/MainDialog.h).
    std::string FileToCheck() const override;
    void ShowResult(std::string_view text) override;
    void PaintNow(bool wholeDialog) override;
    void EnableControl(DialogControl control, bool enabled) override;
    void HoldInput() override;
    void ReleaseInput() override;
    void BeforeButtonsOff() override;

    // Shows the print dialog for printer; true when the user confirmed.
    virtual bool ChoosePrinter(QPrinter& printer);

private:
    // Presses a button at once when its access key comes.
    class AccessKeys : public QObject {
    protected:
        bool eventFilter(QObject* watched, QEvent* event) override;
    };

    void OnInitDialog();
    void RememberFileName();
    QPushButton* Button(DialogControl control) const;

    QFont m_font;
    QIcon m_icon;
    std::unique_ptr<Ui_MainDlgForm> m_ui;
    QPushButton* m_btnPrint = nullptr;
    QPushButton* m_btnCheck = nullptr;
    QLineEdit* m_editFileName = nullptr;
    QPlainTextEdit* m_editResult = nullptr;
    QPushButton* m_btnBrowse = nullptr;
    QPushButton* m_btnStorno = nullptr;
    QAction* m_aboutAction = nullptr;
    QString m_strPresetFile;

    AccessKeys m_accessKeys;
    bool m_initialised = false;
    int m_cancelPresses = 0;     // requests to cancel not yet polled: left presses on
                                 // "&Storno", Esc, Alt+S, the close box
    bool m_cursorShown = false;  // the busy cursor is on the screen
};

}  // namespace lorvik::qt
