#include "ui/AboutDlg.h"

#include <QLabel>

#include "ui/QtText.h"
#include "ui_AboutDlg.h"

namespace lorvik {

QIcon ApplicationIcon() {
    QIcon icon;
    for (int nSize : {16, 22, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/lorvik-%1.png").arg(nSize), QSize(nSize, nSize));
    }
    return icon;
}

CAboutDlg::CAboutDlg(QWidget* pParent)
    : QDialog(pParent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_pUi(std::make_unique<Ui_AboutDlgForm>()) {
    m_pUi->setupUi(this);
    m_pUi->IDC_ICON->setPixmap(ApplicationIcon().pixmap(QSize(32, 32)));
    // The template's "Lorvik Verze " followed by the version.
    m_pUi->IDC_VERSION->setText(m_pUi->IDC_VERSION->text() + ProgramVersionText());
}

CAboutDlg::~CAboutDlg() = default;

QString CAboutDlg::VersionLine() const { return m_pUi->IDC_VERSION->text(); }

}  // namespace lorvik
