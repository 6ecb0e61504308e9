// The main dialog: the user names the data file, starts the check, reads the
// protocol in the result box, prints it and closes the program. It also lends
// itself to the check as its user-interface services: the check writes its
// progress into the result box, watches "&Storno" for a request to cancel and
// shows its message boxes over the dialog.
#pragma once

#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QString>

#include <memory>
#include <string_view>

#include "engine/UiServices.h"
#include "ui/DialogState.h"
#include "ui/ProgressPacer.h"

class QAction;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class Ui_MainDlgForm;

namespace lorvik {

class CLorvikDlg : public QDialog, public UiServices {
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

    // The text of the result box as it was set, with CR LF line ends.
    const QString& ResultText() const { return m_resultText; }

    // The command that opens the About box ("&O aplikaci Lorvik...", F1),
    // offered in the dialog's context menu.
    QAction* AboutAction() const { return m_aboutAction; }

    // The user-interface services of a check run.
    MsgAnswer MessageBox(MsgKind kind, std::string_view text, MsgIcon icon) override;
    bool HasDialog() const override { return true; }
    void SetResultText(std::string_view text) override;
    void Repaint() override;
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

    // Shows the print dialog for printer; true when the user confirmed.
    virtual bool ChoosePrinter(QPrinter& printer);

private:
    class RunScope;

    // Presses a button at once when its access key comes.
    class AccessKeys : public QObject {
    protected:
        bool eventFilter(QObject* watched, QEvent* event) override;
    };

    void OnInitDialog();
    void RunCheck();
    void SetResult(const QString& text);
    void ShowLastProgress();
    void RememberFileName();
    void ApplyState();

    QFont m_font;
    QIcon m_hIcon;
    std::unique_ptr<Ui_MainDlgForm> m_ui;
    QPushButton* m_btnPrint = nullptr;
    QPushButton* m_btnCheck = nullptr;
    QLineEdit* m_editFileName = nullptr;
    QPlainTextEdit* m_editResult = nullptr;
    QPushButton* m_btnBrowse = nullptr;
    QPushButton* m_btnStorno = nullptr;
    QAction* m_aboutAction = nullptr;
    QString m_strPresetFile;
    QString m_resultText;

    DialogState m_state;
    AccessKeys m_accessKeys;
    ProgressPacer m_pacer;
    bool m_pacing = false;         // the run is on: its texts go through m_pacer
    bool m_progressShown = false;  // a progress text of this check has been painted
    bool m_initialised = false;
    bool m_running = false;      // a check is in progress
    int m_cancelPresses = 0;     // requests to cancel not yet polled: left presses on
                                 // "&Storno", Esc, Alt+S, the close box
    bool m_cursorShown = false;  // the busy cursor is on the screen
};

}  // namespace lorvik
