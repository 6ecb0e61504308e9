// Takes the picture of the main dialog for the documentation: opens the
// dialog with a data file, runs the check and saves what the X server shows
// of the window, its frame included. Run it in a real X server with a window
// manager (docs/make-screenshot.sh does that under xvfb-run).
//
//   lorvik_ui_screenshot DATA_FILE OUTPUT.png
//   lorvik_ui_screenshot --question FIRST_VOLUME OUTPUT.png
//
// With --question the picture is taken when the check asks for the next
// volume: the question over the dialog, with its default button; the box is
// then answered Storno.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <string_view>

#include "ui/qt/AboutDlg.h"
#include "ui/qt/LorvikDlg.h"

int main(int argc, char** argv) {
    const bool question = argc == 4 && std::string_view(argv[1]) == "--question";
    if (argc != 3 && !question) {
        std::fprintf(stderr, "usage: %s [--question] DATA_FILE OUTPUT.png\n", argv[0]);
        return 2;
    }
    const char* dataFile = argv[argc - 2];
    const QString output = QFile::decodeName(argv[argc - 1]);
    // Boxes are captioned with the program's name, as lorvik's are.
    int qtArgc = 1;
    char programName[] = "lorvik";
    char* qtArgv[] = {programName, nullptr};
    QApplication app(qtArgc, qtArgv);
    QCoreApplication::setOrganizationName(QStringLiteral("ZQBK"));
    QCoreApplication::setApplicationName(QStringLiteral("lorvik"));
    QApplication::setWindowIcon(lorvik::qt::ApplicationIcon());
    QTemporaryDir settingsDir;  // leaves the user's remembered file name alone
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());

    lorvik::qt::CLorvikDlg dlg;
    dlg.SetPresetFile(QFile::decodeName(dataFile));
    dlg.show();
    if (!QTest::qWaitForWindowExposed(&dlg)) return 1;

    bool saved = false;
    QTimer boxWatch;
    if (question) {
        // The question over the dialog, as the user sees it, then Storno.
        QObject::connect(&boxWatch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isActiveWindow()) return;
            if (saved) {
                box->defaultButton()->click();  // the notice of the cancelled check
                return;
            }
            saved = true;
            QTest::qWait(1500);  // the window manager draws the frame
            const QRect area = dlg.frameGeometry().united(box->frameGeometry());
            const QPixmap picture = dlg.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
            saved = picture.save(output);
            std::printf("%s: %dx%d\n", argv[argc - 1], picture.width(), picture.height());
            box->button(QMessageBox::Cancel)->click();
        });
        boxWatch.start(50);
    }
    dlg.findChild<QPushButton*>(QStringLiteral("IDC_CHECK"))->click();
    if (question) return saved ? 0 : 1;

    dlg.findChild<QPushButton*>(QStringLiteral("IDC_PRINT"))->setFocus();
    QTest::qWait(1500);  // the window manager draws the frame

    const QRect frame = dlg.frameGeometry();
    const QPixmap picture = dlg.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    if (!picture.save(output)) return 1;
    std::printf("%s: %dx%d\n", argv[argc - 1], picture.width(), picture.height());
    return 0;
}
