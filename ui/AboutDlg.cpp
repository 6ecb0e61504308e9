/*
 * Builds the About box from its generated form, completes its version line, and supplies the
 * multi-size icon that the main dialog and the application share.
 */
#include "ui/AboutDlg.h"

#include <QLabel>

#include "ui/QtText.h"
#include "ui_AboutDlg.h"

namespace lorvik {

QIcon ApplicationIcon() {
    QIcon icon;
    for (int sizeValue : {16, 22, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/lorvik-%1.png").arg(sizeValue), QSize(sizeValue, sizeValue));
    }
    return icon;
}

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<Ui_AboutDlgForm>()) {
    m_ui->setupUi(this);
    m_ui->IDC_ICON->setPixmap(ApplicationIcon().pixmap(QSize(32, 32)));
    // The template's "Lorvik Verze " followed by the version.
    m_ui->IDC_VERSION->setText(m_ui->IDC_VERSION->text() + ProgramVersionText());
}

// Defined here, where Ui_AboutDlgForm is a complete type, which the unique_ptr needs to delete the
// form.
CAboutDlg::~CAboutDlg() = default;

QString CAboutDlg::VersionLine() const { return m_ui->IDC_VERSION->text(); }

}  // namespace lorvik
