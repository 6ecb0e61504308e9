#include "ui/qt/DialogMode.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "ui/dialog/DialogState.h"
#include "ui/launcher/LauncherTexts.h"
#include "ui/launcher/NoDisplay.h"
#include "ui/qt/AboutDlg.h"
#include "ui/qt/FileNames.h"
#include "ui/qt/LorvikDlg.h"
#include "ui/qt/QtText.h"

namespace lorvik::qt {

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// While Qt connects to the display: its messages are held back. When Qt
// cannot start, its fatal message (English, for developers) and the abort
// that follows give way to the program's message and exit status. Where no
// display could be reached, that is all the user needs; where the display
// plugin itself failed (a library it needs is missing, say), Qt's messages
// name what is missing, so they are written first. When Qt starts, the
// messages held back are written as Qt writes them.
class DisplayConnection {
public:
    DisplayConnection() { s_previous = qInstallMessageHandler(&DisplayConnection::Hold); }
    ~DisplayConnection() {
        qInstallMessageHandler(s_previous);
        WriteHeld();
    }
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

private:
    static void Hold(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        s_held.push_back(qFormatLogMessage(type, context, message));
        if (type != QtFatalMsg) return;
        if (DisplayWasUnreachable()) {
            ReportNoDisplay(kDisplayUnreachable);
        } else {
            WriteHeld();
            ReportNoDisplay(kDisplayPluginFailed);
        }
        std::fflush(stderr);
        std::_Exit(kExitNoDisplay);
    }

    // Qt's platform plugins say so when they cannot connect to the display
    // named; any other failure to start is the plugin's own.
    static bool DisplayWasUnreachable() {
        for (const QString& message : s_held) {
            if (message.contains(QLatin1String("could not connect to display"), Qt::CaseInsensitive) ||
                message.contains(QLatin1String("Failed to create wl_display"), Qt::CaseInsensitive)) {
                return true;
            }
        }
        return false;
    }

    static void WriteHeld() {
        for (const QString& message : s_held) std::fprintf(stderr, "%s\n", qPrintable(message));
        s_held.clear();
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
        ReportNoDisplay(kNoDisplayVariables);
        return kExitNoDisplay;
    }
    std::optional<DisplayConnection> connecting(std::in_place);
    QApplication app(qtArgc, qtArgv);
    connecting.reset();

    // The per-user settings store: ~/.config/ZQBK/lorvik.conf.
    QCoreApplication::setOrganizationName(FromCp1250(kSettingsCompany));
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

}  // namespace lorvik::qt
