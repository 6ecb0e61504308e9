// The dialog's check against the unattended one, in pairs: lorvik INPUT
// OUTPUT run as a process, then the same file checked in the open dialog,
// started by Alt+K through the X server (xdotool) and ended when the result
// box holds the protocol and has been painted. Run in a real X server with a
// window manager (bench/dialog.sh does that under xvfb-run):
//
//   lorvik_ui_dialog_bench LORVIK DATA_FILE RUNS
//
// Prints each pair, the medians, the median of the pairs' ratios and the
// load average before and after.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "ui/qt/LorvikDlg.h"

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString LoadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// Notes the moment the key that starts the check reaches the program.
class KeyClock : public QObject {
public:
    QElapsedTimer clock;
    qint64 pressedAt = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // An access key arrives as a shortcut override before any key press.
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
        if (pressedAt < 0 && key && static_cast<QKeyEvent*>(event)->key() == Qt::Key_K) {
            pressedAt = clock.nsecsElapsed();
        }
        return false;
    }
};

int Fail(const char* why) {
    std::fprintf(stderr, "lorvik_ui_dialog_bench: %s\n", why);
    return 1;
}

// The dialog, noting when the check's phases begin: the joining's first
// text, and the first step of the record loop.
class PhaseDlg : public lorvik::qt::CLorvikDlg {
public:
    const QElapsedTimer* clock = nullptr;
    qint64 joiningAt = -1;
    qint64 recordsAt = -1;

    void SetResultText(std::string_view text) override {
        if (joiningAt < 0 && text.rfind("Sestavuji", 0) == 0) joiningAt = clock->nsecsElapsed();
        if (recordsAt < 0 && text.rfind("Zkontrolov", 0) == 0) recordsAt = clock->nsecsElapsed();
        CLorvikDlg::SetResultText(text);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s LORVIK DATA_FILE RUNS\n", argv[0]);
        return 2;
    }
    const QString lorvik = QFile::decodeName(argv[1]);
    const QString data = QFile::decodeName(argv[2]);
    const int runs = std::atoi(argv[3]);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ZQBK"));
    QCoreApplication::setApplicationName(QStringLiteral("lorvik"));
    QTemporaryDir work;  // the settings and the unattended check's outputs
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, work.path());

    PhaseDlg dlg;
    dlg.SetPresetFile(data);
    dlg.show();
    dlg.activateWindow();
    if (!QTest::qWaitForWindowActive(&dlg)) return Fail("the dialog did not become the active window");

    // Connected after the dialog's own handler, so it runs when the check
    // has ended and the protocol is in the box.
    KeyClock keys;
    dlg.clock = &keys.clock;
    qint64 endedAt = -1;
    auto* check = dlg.findChild<QPushButton*>(QStringLiteral("IDC_CHECK"));
    QObject::connect(check, &QPushButton::clicked, [&] {
        dlg.repaint();  // the protocol on the screen
        endedAt = keys.clock.nsecsElapsed();
    });
    app.installEventFilter(&keys);

    const QString before = LoadAverage();
    std::vector<double> unattended, dialog, ratios, joining, records;
    for (int run = 0; run < runs; ++run) {
        const QString output = work.filePath(QStringLiteral("out.txt"));
        QFile::remove(output);
        QElapsedTimer clock;
        clock.start();
        if (QProcess::execute(lorvik, {data, output}) != 0) return Fail("lorvik INPUT OUTPUT failed");
        unattended.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);

        keys.pressedAt = endedAt = dlg.joiningAt = dlg.recordsAt = -1;
        keys.clock.start();
        QProcess::startDetached(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+k")});
        if (!QTest::qWaitFor([&] { return endedAt >= 0; }, 120000)) return Fail("Alt+K started no check");
        if (keys.pressedAt < 0) return Fail("the key press was not seen");
        if (!dlg.ResultText().starts_with("Verze kontr.")) return Fail("the check gave no protocol");
        dialog.push_back(static_cast<double>(endedAt - keys.pressedAt) / 1e9);
        ratios.push_back(dialog.back() / unattended.back());
        joining.push_back(static_cast<double>(dlg.recordsAt - dlg.joiningAt) / 1e9);
        records.push_back(static_cast<double>(endedAt - dlg.recordsAt) / 1e9);
        std::printf("pair %2d: lorvik IN OUT %.3f s, dialog %.3f s (joining %.3f s, records and protocol %.3f s)\n",
                    run + 1, unattended.back(), dialog.back(), joining.back(), records.back());
        std::fflush(stdout);
        QTest::qWait(200);
    }
    std::printf("medians of %d pairs: lorvik IN OUT %.3f s, dialog %.3f s (joining %.3f s, records and protocol %.3f s), "
                "ratio %.2f (load %s before, %s after)\n",
                runs, Median(unattended), Median(dialog), Median(joining), Median(records), Median(ratios),
                qPrintable(before), qPrintable(LoadAverage()));
    return 0;
}
