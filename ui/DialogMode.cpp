#include "ui/DialogMode.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "ui/AboutDlg.h"
#include "ui/FileNames.h"
#include "ui/LorvikDlg.h"

namespace lorvik {

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// While Qt connects to the display: its messages are held back. When no
// display can be opened, Qt's own fatal message (English, for developers)
// and the abort that follows it give way to the program's message and exit
// status; otherwise the messages held back are written as Qt writes them.
class DisplayConnection {
public:
    DisplayConnection() { s_previous = qInstallMessageHandler(&DisplayConnection::Hold); }
    ~DisplayConnection() {
        qInstallMessageHandler(s_previous);
        for (const QString& message : s_held) std::fprintf(stderr, "%s\n", qPrintable(message));
        s_held.clear();
    }
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

private:
    static void Hold(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type == QtFatalMsg) {
            ReportNoDisplay("no graphical display could be opened");
            std::fflush(stderr);
            std::_Exit(kExitNoDisplay);
        }
        s_held.push_back(qFormatLogMessage(type, context, message));
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline std::vector<QString> s_held;
};

}  // namespace

int RunDialogMode(int argc, char** argv) {
    // Every argument is a path, never an option: Qt is given the program
    // name alone, so that no argument is taken as one of its own options.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    if (!IsSet("QT_QPA_PLATFORM") && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) {
        ReportNoDisplay("there is no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        return kExitNoDisplay;
    }
    std::optional<DisplayConnection> connecting(std::in_place);
    QApplication app(qtArgc, qtArgv);
    connecting.reset();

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
    if (argc == 2) dlg.SetPresetFile(DecodeFileName(argv[1]));
    dlg.DoModal();
    return 0;
}

}  // namespace lorvik
