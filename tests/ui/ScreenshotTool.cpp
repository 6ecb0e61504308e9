// Takes the picture of the main dialog for the documentation: opens the
// dialog with a data file, runs the check and saves what the X server shows
// of the window, its frame included. Run it in a real X server with a window
// manager (docs/make-screenshot.sh does that under xvfb-run).
//
//   lorvik_ui_screenshot DATA_FILE OUTPUT.png
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include "ui/AboutDlg.h"
#include "ui/LorvikDlg.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATA_FILE OUTPUT.png\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ZQBK"));
    QCoreApplication::setApplicationName(QStringLiteral("lorvik"));
    QApplication::setWindowIcon(lorvik::ApplicationIcon());
    QTemporaryDir settingsDir;  // leaves the user's remembered file name alone
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());

    lorvik::CLorvikDlg dlg;
    dlg.SetPresetFile(QFile::decodeName(argv[1]));
    dlg.show();
    if (!QTest::qWaitForWindowExposed(&dlg)) return 1;
    dlg.findChild<QPushButton*>(QStringLiteral("IDC_CHECK"))->click();
    dlg.findChild<QPushButton*>(QStringLiteral("IDC_PRINT"))->setFocus();
    QTest::qWait(1500);  // the window manager draws the frame

    const QRect frame = dlg.frameGeometry();
    const QPixmap picture = dlg.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    if (!picture.save(QFile::decodeName(argv[2]))) return 1;
    std::printf("%s: %dx%d\n", argv[2], picture.width(), picture.height());
    return 0;
}
