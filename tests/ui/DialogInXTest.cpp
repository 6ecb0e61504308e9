// The main dialog in a real X server with a window manager, driven by real
// input (xdotool): the keyboard focus after a check, and presses on
// "&Storno", Esc and the window manager's close command during a check.
// Run by run-in-x.sh on Qt's xcb platform.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <thread>

#include "base/Clock.h"
#include "base/Cp1250.h"
#include "support/SampleFiles.h"
#include "ui/qt/LorvikDlg.h"
#include "ui/qt/QtText.h"

using namespace lorvik;
using namespace lorvik::qt;

namespace {

QString Text(std::string_view cp1250) { return ForDisplay(FromCp1250(cp1250)); }

// Real input through the X server, as a user gives it.
void Xdotool(const QStringList& args) {
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), args), 0);
}

void ClickAt(QWidget* widget) {
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    Xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

// The dialog, with every result text kept and a hook that runs before a
// text is set (that is, in the middle of the check).
class TestDlg : public CLorvikDlg {
public:
    std::function<void(const QString&)> onText;
    QStringList texts;

    QLineEdit* FileName() const { return findChild<QLineEdit*>(QStringLiteral("IDC_FILENAME")); }
    QPushButton* Button(const char* name) const { return findChild<QPushButton*>(QLatin1String(name)); }

    void SetResultText(std::string_view text) override {
        const QString decoded = ForDisplay(FromCp1250(text));
        texts << decoded;
        if (onText) onText(decoded);
        CLorvikDlg::SetResultText(text);
    }
};

// Notes every message box and file dialog that shows, and closes it: a
// box with the queued answer (else its default button), a file dialog with
// Cancel.
class WindowWatcher : public QObject {
public:
    explicit WindowWatcher(QMessageBox::StandardButton answer = QMessageBox::NoButton) : m_answer(answer) {
        connect(&m_timer, &QTimer::timeout, this, &WindowWatcher::Poll);
        m_timer.start(5);
    }
    QStringList boxes;
    int fileDialogs = 0;

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == m_last) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            m_last = modal;
            boxes << box->text();
            QAbstractButton* button = m_answer != QMessageBox::NoButton ? box->button(m_answer) : nullptr;
            (button ? button : box->defaultButton())->click();
        } else if (auto* fileDialog = qobject_cast<QFileDialog*>(modal)) {
            m_last = modal;
            ++fileDialogs;
            fileDialog->reject();
        }
    }
    QTimer m_timer;
    QMessageBox::StandardButton m_answer;
    QPointer<QWidget> m_last;
};

}  // namespace

Q_DECLARE_METATYPE(lorvik::MsgKind)
Q_DECLARE_METATYPE(lorvik::MsgAnswer)

class DialogInXTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_valid;

    static void ShowAndActivate(QWidget& window) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    static bool Protocol(const TestDlg& dlg) {
        return !dlg.texts.isEmpty() && dlg.texts.last().startsWith(Text("Verze kontr. programu:"_w1250));
    }

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(m_dir.isValid());
        QStandardPaths::setTestModeEnabled(true);  // the settings store of the tests, not the user's
        qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
        m_valid = m_dir.filePath(QStringLiteral("12345678.01A"));
        QFile file(m_valid);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const std::string valid = test::ValidSample(SystemClock().Today());
        file.write(valid.data(), static_cast<qint64>(valid.size()));
    }

    // After a check, started with the mouse or with its access key, Enter
    // activates the default button "S&oubor..." (the file dialog opens); it
    // never reaches "&Storno", which would end the program.
    void enterAfterCheck_data() {
        QTest::addColumn<QString>("start");
        QTest::newRow("mouse click on Kontrola") << "click";
        QTest::newRow("Alt+K") << "alt+k";
    }
    void enterAfterCheck() {
        QFETCH(QString, start);
        TestDlg dlg;
        dlg.SetPresetFile(m_valid);
        ShowAndActivate(dlg);
        WindowWatcher watcher;
        if (start == QStringLiteral("click")) {
            ClickAt(dlg.Button("IDC_CHECK"));
        } else {
            Xdotool({"key", "--clearmodifiers", start});
        }
        QTRY_VERIFY_WITH_TIMEOUT(Protocol(dlg) && dlg.Button("IDC_CHECK")->isEnabled(), 20000);
        QVERIFY(QTest::qWaitForWindowActive(&dlg));

        Xdotool({"key", "Return"});
        QTRY_VERIFY_WITH_TIMEOUT(watcher.fileDialogs > 0 || !dlg.isVisible(), 10000);
        QVERIFY2(dlg.isVisible(), "Enter closed the dialog");
        QCOMPARE(watcher.fileDialogs, 1);
        QVERIFY(Protocol(dlg));
        QCOMPARE(watcher.boxes, QStringList());
    }

    // Enter at a question answers its first button, as the classic boxes
    // did: Ano where there is one, else OK; never Storno, which would throw
    // the whole check away.
    void enterAnswersTheFirstButton_data() {
        QTest::addColumn<MsgKind>("kind");
        QTest::addColumn<MsgAnswer>("answer");
        QTest::newRow("notice: OK") << MsgKind::Notice << MsgAnswer::Ok;
        QTest::newRow("insert the medium: OK") << MsgKind::InsertMedium << MsgAnswer::Ok;
        QTest::newRow("the next volume: Ano") << MsgKind::Continuation << MsgAnswer::Yes;
        QTest::newRow("stop the check: Ano") << MsgKind::StopCheck << MsgAnswer::Yes;
    }
    void enterAnswersTheFirstButton() {
        QFETCH(MsgKind, kind);
        QFETCH(MsgAnswer, answer);
        TestDlg dlg;
        ShowAndActivate(dlg);
        // Once the box is the active window, Enter through the X server.
        bool pressed = false;
        QTimer keys;
        connect(&keys, &QTimer::timeout, [&pressed] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (pressed || !box || !box->isActiveWindow()) return;
            pressed = true;
            Xdotool({"key", "Return"});
        });
        keys.start(20);
        const MsgAnswer given = dlg.MessageBox(kind, "Otázka"_w1250, MsgIcon::None);
        QVERIFY(pressed);
        QCOMPARE(given, answer);
    }

    // A request to stop the check that the check no longer looks at (it
    // comes while the protocol is being shown) is dropped: the dialog stays
    // open with the protocol. One that comes in time asks the question.
    void requestDuringCheck_data() {
        QTest::addColumn<QString>("input");  // "Storno" (a click), "Escape", "alt+F4" (the window manager's close)
        QTest::addColumn<bool>("late");
        for (const char* input : {"Storno", "Escape", "alt+F4"}) {
            QTest::addRow("%s in time: the question, No", input) << input << false;
            QTest::addRow("%s after the last look: dropped", input) << input << true;
        }
    }
    void requestDuringCheck() {
        QFETCH(QString, input);
        QFETCH(bool, late);
        TestDlg dlg;
        dlg.SetPresetFile(m_valid);
        ShowAndActivate(dlg);
        const QString trigger =
            late ? Text("Verze kontr. programu:"_w1250) : Text("Sestavuji datový soubor. Připraveno"_w1250);
        dlg.onText = [&](const QString& text) {
            if (!text.startsWith(trigger)) return;
            if (input == QStringLiteral("Storno")) {
                ClickAt(dlg.Button("IDCANCEL"));
            } else {
                Xdotool({"key", input});
            }
            // The input reaches the program while the check still runs.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        };
        WindowWatcher watcher(QMessageBox::No);
        dlg.Button("IDC_CHECK")->click();
        QVERIFY(Protocol(dlg));
        QTest::qWait(500);  // whatever is still on its way arrives
        QVERIFY2(dlg.isVisible(), "the request ended the program");
        QCOMPARE(watcher.boxes,
                 late ? QStringList() : QStringList{Text("Opravdu si přejete ukončit zpracování souboru?"_w1250)});
        QVERIFY(Protocol(dlg));
    }
};

QTEST_MAIN(DialogInXTest)
#include "DialogInXTest.moc"
