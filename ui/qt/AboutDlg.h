// The About box: names the program and shows its version. The main dialog
// creates one for each opening, so its text is built anew every time, from
// ui/dialog/DialogTexts.h; res/AboutDlg.ui lays it out.
#pragma once

#include <QDialog>
#include <QIcon>

#include <memory>

class QLabel;
class Ui_AboutDlgForm;

namespace lorvik::qt {

// The application icon in all its sizes.
QIcon ApplicationIcon();

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;
    CAboutDlg(const CAboutDlg&) = delete;
    CAboutDlg& operator=(const CAboutDlg&) = delete;

    // The line "Lorvik Verze " with the version.
    QString VersionLine() const;

private:
    std::unique_ptr<Ui_AboutDlgForm> m_ui;
};

}  // namespace lorvik::qt
