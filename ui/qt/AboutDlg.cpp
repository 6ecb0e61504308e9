/*
 * Fills the generated form with texts converted from Windows-1250, and builds the icon that the
 * box shares with the application.
 */
#include "ui/qt/AboutDlg.h"

#include <QLabel>
#include <QPushButton>

#include "ui/dialog/DialogTexts.h"
#include "ui/qt/QtText.h"
#include "ui_AboutDlg.h"

namespace lorvik::qt {

QIcon ApplicationIcon() {
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/lorvik-%1.png").arg(side), QSize(side, side));
    }
    return icon;
}

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<Ui_AboutDlgForm>()) {
    // This creates the labels and the button, so it must precede every access to them below.
    m_ui->setupUi(this);
    setWindowTitle(FromCp1250(kAboutCaption));
    m_ui->IDC_ICON->setPixmap(ApplicationIcon().pixmap(QSize(32, 32)));
    m_ui->IDC_VERSION->setText(FromCp1250(kVersionLineText) + ProgramVersionText());
    m_ui->IDC_COPYRIGHT->setText(FromCp1250(kCopyrightText));
    m_ui->IDOK->setText(FromCp1250(kOkButtonText));
}

// Defined here because unique_ptr needs the complete form type to delete it, and the header only
// declares that type.
CAboutDlg::~CAboutDlg() = default;

QString CAboutDlg::VersionLine() const { return m_ui->IDC_VERSION->text(); }

}  // namespace lorvik::qt
