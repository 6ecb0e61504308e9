#include "ui/DialogMode.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "ui/AboutDlg.h"
#include "ui/LorvikDlg.h"

namespace lorvik {

int RunDialogMode(int argc, char** argv) {
    // Every argument is a path, never an option: Qt is given the program
    // name alone, so that no argument is taken as one of its own options.
    int nQtArgc = 1;
    char* aQtArgv[] = {argv[0], nullptr};
    QApplication app(nQtArgc, aQtArgv);

    // The per-user settings store: ~/.config/ZQBK/lorvik.conf.
    QCoreApplication::setOrganizationName(QStringLiteral("ZQBK"));
    QCoreApplication::setApplicationName(QStringLiteral("lorvik"));
    QGuiApplication::setDesktopFileName(QStringLiteral("lorvik"));
    QApplication::setWindowIcon(ApplicationIcon());

    // The program speaks Czech; so do the file, print and message boxes.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Czech, QLocale::Czechia), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&qtTexts);
    }

    CLorvikDlg dlg;
    if (argc == 2) dlg.SetPresetFile(QFile::decodeName(argv[1]));
    dlg.DoModal();
    return 0;
}

}  // namespace lorvik
