// The main dialog and the About box on Qt's offscreen platform: states of the
// controls, the remembered file name, the check with its status texts,
// message boxes, cancel button and busy cursor, the failure handling, and
// printing from the dialog.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <new>
#include <stdexcept>
#include <system_error>

#include "base/InputFailure.h"

#include "base/Clock.h"
#include "base/Cp1250.h"
#include "base/ProgramVersion.h"
#include "support/SampleFiles.h"
#include "tests/ui/PdfTools.h"
#include "ui/qt/AboutDlg.h"
#include "ui/qt/FileNames.h"
#include "ui/qt/LorvikDlg.h"
#include "ui/qt/QtText.h"

using lorvik::qt::FromCp1250;
using namespace lorvik;  // for the _w1250 literals
using namespace lorvik::qt;

namespace {

// The program's texts, as the screen shows them.
QString Text(std::string_view cp1250) { return ForDisplay(FromCp1250(cp1250)); }

const QString kVersion = QString::fromStdString(GetProgramVersion());

// Calls handler once, with the first dialog or popup menu of type T that
// becomes the active modal window or popup.
template <typename T>
void OnNextWindow(std::function<void(T*)> handler) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, handler] {
        QWidget* widget = QApplication::activePopupWidget();
        if (!widget) widget = QApplication::activeModalWidget();
        auto* window = qobject_cast<T*>(widget);
        if (!window || !window->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        handler(window);
    });
    timer->start(5);
}

// Answers every message box that shows while it lives, in order: with the
// queued buttons, then with each box's default button. Keeps what the boxes
// said.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(QList<QMessageBox::StandardButton> answers = {}) : m_answers(std::move(answers)) {
        connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::Poll);
        m_timer.start(5);
    }

    QStringList texts;
    QStringList titles;
    QList<QMessageBox::Icon> icons;
    QList<QStringList> buttonTexts;

private:
    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == m_last) return;
        m_last = box;
        texts << box->text();
        titles << box->windowTitle();
        icons << box->icon();
        QStringList labels;
        for (QAbstractButton* button : box->buttons()) labels << button->text();
        buttonTexts << labels;
        QAbstractButton* button = box->defaultButton();
        if (!m_answers.isEmpty()) button = box->button(m_answers.takeFirst());
        if (!button) button = box->buttons().constFirst();
        button->click();
    }

    QTimer m_timer;
    QList<QMessageBox::StandardButton> m_answers;
    QPointer<QMessageBox> m_last;
};

// Counts the paint events that reach a widget.
// Counts the paints of a widget; given the result box, it also keeps each
// text that a paint put on the screen (once while it stays).
class PaintCounter : public QObject {
public:
    explicit PaintCounter(const QPlainTextEdit* box = nullptr) : m_box(box) {}
    int paints = 0;
    QStringList painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        ++paints;
        if (m_box && (painted.isEmpty() || painted.last() != m_box->toPlainText())) painted << m_box->toPlainText();
        return false;
    }

private:
    const QPlainTextEdit* m_box;
};

void PostMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button) {
    const QPointF pos(5, 5);
    QCoreApplication::postEvent(widget, new QMouseEvent(type, pos, widget->mapToGlobal(pos), button,
                                                         type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                                                         Qt::NoModifier));
}

void PostClick(QWidget* widget, Qt::MouseButton button) {
    PostMouse(widget, QEvent::MouseButtonPress, button);
    PostMouse(widget, QEvent::MouseButtonRelease, button);
}

// The dialog with a view into its services: every result text with the
// control states and the cursor at that moment, the paints done by Repaint,
// and a printer that writes a PDF file.
class TestDlg : public CLorvikDlg {
public:
    struct States {
        bool browse, fileName, check, print, storno, busyCursor, visible;
    };

    std::function<void(const QString&)> onText;  // runs before a text is set
    QStringList texts;
    QList<States> states;
    QList<int> paintsPerRepaint;         // of the result box
    QList<int> buttonPaintsPerRepaint;   // of "&Storno": the whole dialog painted
    QString pdfPath;  // where "&Tisk" prints; empty: the print dialog is cancelled
    int printerChoices = 0;

    TestDlg() : m_paints(Result()) {
        Result()->viewport()->installEventFilter(&m_paints);
        Storno()->installEventFilter(&m_buttonPaints);
    }

    // The texts that reached the screen in the result box, in order.
    const QStringList& PaintedTexts() const { return m_paints.painted; }

    QLineEdit* FileName() const { return findChild<QLineEdit*>(QStringLiteral("IDC_FILENAME")); }
    QPlainTextEdit* Result() const { return findChild<QPlainTextEdit*>(QStringLiteral("IDC_RESULT")); }
    QPushButton* Button(const char* name) const { return findChild<QPushButton*>(QLatin1String(name)); }
    QPushButton* Browse() const { return Button("IDC_BROWSE"); }
    QPushButton* Check() const { return Button("IDC_CHECK"); }
    QPushButton* Print() const { return Button("IDC_PRINT"); }
    QPushButton* Storno() const { return Button("IDCANCEL"); }

    States Current() const {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return {Browse()->isEnabled(), FileName()->isEnabled(), Check()->isEnabled(),
                Print()->isEnabled(),  Storno()->isEnabled(),  cursor && cursor->shape() == Qt::WaitCursor,
                isVisible()};
    }

    void SetResultText(std::string_view text) override {
        const QString decoded = ForDisplay(FromCp1250(text));
        texts << decoded;
        states << Current();
        if (onText) onText(decoded);
        CLorvikDlg::SetResultText(text);
    }

    void Repaint() override {
        const int before = m_paints.paints;
        const int buttonBefore = m_buttonPaints.paints;
        CLorvikDlg::Repaint();
        paintsPerRepaint << m_paints.paints - before;
        buttonPaintsPerRepaint << m_buttonPaints.paints - buttonBefore;
    }

protected:
    bool ChoosePrinter(QPrinter& printer) override {
        ++printerChoices;
        if (pdfPath.isEmpty()) return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
        return true;
    }

private:
    PaintCounter m_paints;
    PaintCounter m_buttonPaints;
};

}  // namespace

class LorvikDlgTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_settingsDir;
    QTemporaryDir m_dataDir;
    QTemporaryDir m_tempDir;  // the checker's temporary files
    QString m_valid;
    QString m_faulty;
    QString m_badName;
    QString m_missing;

    QString SettingsFile() const { return m_settingsDir.filePath(QStringLiteral("ZQBK/lorvik.conf")); }

    void WriteFile(const QString& path, const std::string& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
    }

    static void ShowAndActivate(QWidget& window) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    // Checks the file named in the box; returns when the check has ended.
    static void RunCheck(TestDlg& dlg, const QString& path) {
        dlg.FileName()->setText(path);
        QVERIFY(dlg.Check()->isEnabled());
        dlg.Check()->click();
    }

    // The check left nothing behind: cursor count balanced, normal cursor,
    // no temporary file, buttons back.
    void VerifyAfterCheck(TestDlg& dlg) {
        QCOMPARE(dlg.WaitCursorCount(), 0);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(QDir(m_tempDir.path()).entryList(QDir::Files), QStringList());
        QVERIFY(dlg.Browse()->isEnabled());
        QVERIFY(dlg.Check()->isEnabled());
        QCOMPARE(dlg.Print()->isEnabled(), !dlg.ResultText().empty());
    }

private slots:
    void initTestCase() {
        QVERIFY(m_settingsDir.isValid() && m_dataDir.isValid() && m_tempDir.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("ZQBK"));
        QCoreApplication::setApplicationName(QStringLiteral("lorvik"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
        qputenv("TMPDIR", QFile::encodeName(m_tempDir.path()));

        const std::string valid = test::ValidSample(SystemClock().Today());
        m_valid = m_dataDir.filePath(QStringLiteral("12345678.01A"));
        WriteFile(m_valid, valid);
        // The trailer counts two records where the file has one.
        std::string faulty = valid;
        faulty.replace(faulty.find("KZ:0000001"), 10, "KZ:0000002");
        m_faulty = m_dataDir.filePath(QStringLiteral("12345678.02A"));
        WriteFile(m_faulty, faulty);
        m_badName = m_dataDir.filePath(QStringLiteral("data.txt"));
        WriteFile(m_badName, valid);
        m_missing = m_dataDir.filePath(QStringLiteral("99999999.01A"));
    }

    void init() {
        QFile::remove(SettingsFile());
        QSettings().sync();
    }

    void initialState() {
        TestDlg dlg;
        ShowAndActivate(dlg);
        QVERIFY(dlg.FileName()->text().isEmpty());
        QVERIFY(dlg.Browse()->isEnabled());
        QVERIFY(!dlg.Check()->isEnabled());
        QVERIFY(!dlg.Print()->isEnabled());
        QVERIFY(dlg.Storno()->isEnabled());
        QVERIFY(dlg.Result()->isReadOnly());
        QVERIFY(dlg.Result()->toPlainText().isEmpty());
        QVERIFY(dlg.Browse()->isDefault());
        QCOMPARE(dlg.Result()->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(dlg.minimumSize(), dlg.maximumSize());
    }

    void textsAndLayout() {
        TestDlg dlg;
        ShowAndActivate(dlg);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Zquarna, a.s. Lorvik ") + kVersion);

        const QList<QPair<QWidget*, QString>> tips = {
            {dlg.Storno(), Text("Ukončení aplikace."_w1250)},
            {dlg.Browse(), Text("Volba datového souboru."_w1250)},
            {dlg.FileName(), Text("Jméno datového souboru."_w1250)},
            {dlg.Check(), Text("Otestování datového souboru."_w1250)},
            {dlg.Print(), Text("Tisk rekapitulace."_w1250)},
            {dlg.Result(), QString()},
            {dlg.findChild<QLabel*>(QStringLiteral("IDC_FILE_LABEL")), QString()},
        };
        for (const auto& [widget, tip] : tips) QCOMPARE(widget->toolTip(), tip);

        QCOMPARE(dlg.Browse()->text(), Text("S&oubor..."_w1250));
        QCOMPARE(dlg.Check()->text(), QStringLiteral("&Kontrola"));
        QCOMPARE(dlg.Storno()->text(), QStringLiteral("&Storno"));
        QCOMPARE(dlg.Print()->text(), QStringLiteral("&Tisk"));
        QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("IDC_FILE_LABEL"))->text(), QStringLiteral("Soubor:"));

        // 9-point "Courier New", or the face that fontconfig puts in its place.
        const QFontInfo font(dlg.Result()->font());
        QCOMPARE(font.pointSize(), 9);
        QVERIFY2(font.family() == QStringLiteral("Courier New") || font.family() == QStringLiteral("Liberation Mono"),
                 qPrintable(font.family()));
        QVERIFY(font.fixedPitch());

        // Tab order: the template's order of the controls that take the focus.
        QStringList order;
        QWidget* widget = dlg.FileName();
        do {
            if (widget->objectName().startsWith(QStringLiteral("IDC")) && (widget->focusPolicy() & Qt::TabFocus)) {
                order << widget->objectName();
            }
            widget = widget->nextInFocusChain();
        } while (widget != dlg.FileName());
        QCOMPARE(order, QStringList({"IDC_FILENAME", "IDC_BROWSE", "IDC_RESULT", "IDC_CHECK", "IDCANCEL", "IDC_PRINT"}));
    }

    void fileNameSource_data() {
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("shown");
        QTest::newRow("first start") << QString() << QString() << QString();
        QTest::newRow("remembered name") << "/data/12345678.01A" << QString() << "/data/12345678.01A";
        QTest::newRow("preset over remembered") << "/data/12345678.01A" << "/jiná/ÚČET 87654321.02A"
                                                << "/jiná/ÚČET 87654321.02A";
        QTest::newRow("preset alone") << QString() << "x" << "x";
    }
    void fileNameSource() {
        QFETCH(QString, remembered);
        QFETCH(QString, preset);
        QFETCH(QString, shown);
        if (!remembered.isNull()) {
            QSettings settings;
            settings.setValue(CLorvikDlg::RememberedFileKey(), remembered);
        }
        TestDlg dlg;
        if (!preset.isNull()) dlg.SetPresetFile(preset);
        ShowAndActivate(dlg);
        QCOMPARE(dlg.FileName()->text(), shown);
        QCOMPARE(dlg.Check()->isEnabled(), !shown.isEmpty());
        QVERIFY(!dlg.Print()->isEnabled());
    }

    void enableRules() {
        TestDlg dlg;
        ShowAndActivate(dlg);
        QTest::keyClicks(dlg.FileName(), QStringLiteral("a"));
        QVERIFY(dlg.Check()->isEnabled());
        QVERIFY(!dlg.Print()->isEnabled());
        QTest::keyClick(dlg.FileName(), Qt::Key_Backspace);
        QVERIFY(!dlg.Check()->isEnabled());

        BoxAnswerer boxes;
        RunCheck(dlg, m_valid);
        QVERIFY(dlg.Print()->isEnabled());
        dlg.FileName()->selectAll();
        QTest::keyClick(dlg.FileName(), Qt::Key_Delete);
        QVERIFY(dlg.FileName()->text().isEmpty());
        QVERIFY(!dlg.Check()->isEnabled());
        QVERIFY2(dlg.Print()->isEnabled(), "the protocol stays printable until the next check");
        QVERIFY(dlg.Browse()->isEnabled());
        QCOMPARE(boxes.texts, QStringList());
    }

    void rememberedOnEveryClosePath_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("name");
        for (const char* how : {"Storno button", "Esc", "close box"}) {
            QTest::addRow("%s, a name", how) << how << QStringLiteral("/data/Účty/12345678.01A");
            QTest::addRow("%s, empty box", how) << how << QString("");
        }
    }
    void rememberedOnEveryClosePath() {
        QFETCH(QString, how);
        QFETCH(QString, name);
        {
            QSettings settings;
            settings.setValue(CLorvikDlg::RememberedFileKey(), QStringLiteral("old name"));
        }
        TestDlg dlg;
        ShowAndActivate(dlg);
        dlg.FileName()->setText(name);
        if (how == QStringLiteral("Storno button")) {
            QTest::mouseClick(dlg.Storno(), Qt::LeftButton);
        } else if (how == QStringLiteral("Esc")) {
            QTest::keyClick(dlg.FileName(), Qt::Key_Escape);
        } else {
            dlg.close();  // what the title bar's close box and Alt+F4 ask for
        }
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));

        QVERIFY(QFile::exists(SettingsFile()));
        QSettings stored(SettingsFile(), QSettings::IniFormat);
        QVERIFY(stored.contains(CLorvikDlg::RememberedFileKey()));
        QCOMPARE(stored.value(CLorvikDlg::RememberedFileKey()).toString(), name);

        TestDlg next;
        ShowAndActivate(next);
        QCOMPARE(next.FileName()->text(), name);
    }

    void checkShowsProtocol_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("boxes");  // texts of the message boxes, in order
        QTest::addColumn<QString>("resultStart");
        QTest::addColumn<QString>("resultPart");

        QTest::newRow("valid file: header values and recapitulation")
            << m_valid << QStringList() << Text("Verze kontr. programu:    "_w1250) + kVersion
            << Text("Jméno souboru:            12345678.01A"_w1250);
        QTest::newRow("faulty data: the error list")
            << m_faulty << QStringList() << Text("Verze kontr. programu:    "_w1250) + kVersion
            << Text("Chyba č. 1 na řádku 5"_w1250);
        const QString nameError = Text("Jméno souboru neodpovídá konvenci nnnnnnnn.nnA!"_w1250);
        QTest::newRow("name against the convention: the warning, then its text")
            << m_badName << QStringList{nameError} << nameError << Text("Číslo: 87"_w1250);
        const QString inputError = Text("Nastala chyba při zpracování vstupního souboru!"_w1250);
        QTest::newRow("missing file, the medium not inserted: the cancel")
            << m_missing
            << QStringList{Text("Vložte médium se souborem "_w1250) + m_missing + "!", QString()} << inputError
            << QStringLiteral("1223");
    }
    void checkShowsProtocol() {
        QFETCH(QString, file);
        QFETCH(QStringList, boxes);
        QFETCH(QString, resultStart);
        QFETCH(QString, resultPart);

        TestDlg dlg;
        ShowAndActivate(dlg);
        BoxAnswerer answerer({QMessageBox::Cancel});
        RunCheck(dlg, file);

        QCOMPARE(answerer.texts.size(), boxes.size());
        if (file == m_missing) QCOMPARE(answerer.buttonTexts[0], QStringList({"OK", "Storno"}));
        for (int i = 0; i < boxes.size(); ++i) {
            QVERIFY2(answerer.texts[i].startsWith(boxes[i]), qPrintable(answerer.texts[i]));
            QCOMPARE(answerer.titles[i], QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        }
        const QString shown = dlg.Result()->toPlainText();
        QVERIFY2(shown.startsWith(resultStart), qPrintable(shown));
        QVERIFY2(shown.contains(resultPart), qPrintable(shown));
        QVERIFY2(!shown.contains(QLatin1Char('\r')), "CR LF is shown as a line break");
        QVERIFY2(dlg.ResultText().find("\r\n") != std::string::npos || !shown.contains(QLatin1Char('\n')),
                 "the box keeps the text with its CR LF line ends for printing");

        // The first texts of every check, and the state of the controls while
        // it runs: only the file-name box and "&Storno" stay enabled.
        QVERIFY(dlg.texts.size() >= 2);
        QCOMPARE(dlg.texts[0], Text("Kontroluji data, čekejte prosím..."_w1250));
        QCOMPARE(dlg.texts[1], Text("Sestavuji datový soubor. Čekejte prosím ..."_w1250));
        for (const TestDlg::States& states : dlg.states) {
            QVERIFY(!states.browse && !states.check && !states.print);
            QVERIFY(states.fileName && states.storno);
        }
        QVERIFY2(dlg.states[0].busyCursor, "the busy cursor shows while the check runs");
        VerifyAfterCheck(dlg);
        QVERIFY(dlg.Print()->isEnabled());
        QVERIFY(dlg.isVisible());
    }

    // The progress steps of a valid file: one after the first block of the
    // assembly, one before the first transaction record. The first is
    // painted at once with the whole dialog; the steps that follow within
    // the pace are painted later or not at all, and then only the result
    // box; the last step is seen before the protocol replaces it.
    // An access key presses its button within the key's own delivery, as on
    // Windows: the check has run when the key press returns, not a tenth of
    // a second later after showing the button pressed.
    void accessKeyPressesAtOnce() {
        TestDlg dlg;
        ShowAndActivate(dlg);
        BoxAnswerer answerer;
        dlg.FileName()->setText(m_valid);
        QTest::keyClick(&dlg, Qt::Key_K, Qt::AltModifier);
        QVERIFY2(!dlg.texts.isEmpty() && dlg.texts.last().startsWith(Text("Verze kontr."_w1250)),
                 qPrintable(dlg.texts.join(QLatin1Char('|'))));
    }

    void progressTexts() {
        TestDlg dlg;
        ShowAndActivate(dlg);
        BoxAnswerer answerer;
        RunCheck(dlg, m_valid);
        const QStringList steps{Text("Sestavuji datový soubor. Čekejte prosím ..."_w1250),
                                Text("Sestavuji datový soubor. Připraveno je ~60000 znaků."_w1250),
                                Text("Zkontrolováno 0 vět."_w1250)};
        QCOMPARE(dlg.texts.mid(0, 4), QStringList{Text("Kontroluji data, čekejte prosím..."_w1250)} + steps);
        QCOMPARE(dlg.texts.size(), 5);  // and the protocol
        QCOMPARE(dlg.paintsPerRepaint.size(), 3);
        QVERIFY2(dlg.paintsPerRepaint[0] > 0, "the first text is painted before Repaint returns");
        QVERIFY2(dlg.buttonPaintsPerRepaint[0] > 0, "with the whole dialog, whose buttons went off");
        for (int i = 1; i < dlg.buttonPaintsPerRepaint.size(); ++i)
            QVERIFY2(dlg.buttonPaintsPerRepaint[i] == 0, "a later step paints the result box alone");

        // What reached the screen: the steps in order, none twice, the first
        // and the last among them, then the protocol.
        QTRY_VERIFY(!dlg.PaintedTexts().isEmpty() && dlg.PaintedTexts().last().startsWith(Text("Verze kontr."_w1250)));
        QStringList painted = dlg.PaintedTexts().mid(0, dlg.PaintedTexts().size() - 1);
        painted.removeAll(QString());  // the box before the check
        QVERIFY2(painted.size() >= 2, qPrintable(painted.join(QLatin1Char('|'))));
        QCOMPARE(painted.first(), steps.first());
        QCOMPARE(painted.last(), steps.last());
        qsizetype at = 0;
        for (const QString& text : painted) {
            at = steps.indexOf(text, at);
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("painted out of order or not a step: ") + text));
            ++at;
        }
        QCOMPARE(answerer.texts, QStringList());
    }

    void cancel_data() {
        // when: "before": pending as the check starts; "records": after the
        // assembly; "last": after the check's last look at "&Storno".
        // input: on "&Storno": "left", "right" or "double" (a left double
        // click); on the dialog: "Esc", "Alt+S" or "close box".
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("result");

        const QString cancelled = Text("Kontrola byla přerušena uživatelem."_w1250);
        const QString protocol = Text("Verze kontr. programu:    "_w1250);
        const QString inputError = Text("Nastala chyba při zpracování vstupního souboru!"_w1250);
        QTest::newRow("first step of the record loop, Yes") << "records" << "left" << QMessageBox::Yes << 1 << cancelled;
        QTest::newRow("first step of the record loop, No: the check goes on")
            << "records" << "left" << QMessageBox::No << 1 << protocol;
        QTest::newRow("first step of the assembly, Yes: the input ends cancelled")
            << "before" << "left" << QMessageBox::Yes << 1 << inputError;
        QTest::newRow("right button: no question") << "before" << "right" << QMessageBox::Yes << 0 << protocol;
        QTest::newRow("double click: one question") << "records" << "double" << QMessageBox::No << 1 << protocol;
        for (const char* key : {"Esc", "Alt+S", "close box"}) {
            QTest::addRow("%s asks as the button does, Yes", key) << "records" << key << QMessageBox::Yes << 1 << cancelled;
            QTest::addRow("%s asks as the button does, No", key) << "records" << key << QMessageBox::No << 1 << protocol;
        }
        for (const char* input : {"left", "Esc", "close box"}) {
            QTest::addRow("%s after the last look: dropped", input) << "last" << input << QMessageBox::Yes << 0 << protocol;
        }
    }
    void cancel() {
        QFETCH(QString, when);
        QFETCH(QString, input);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(int, questions);
        QFETCH(QString, result);

        TestDlg dlg;
        ShowAndActivate(dlg);
        // Queued as real input is, to be taken by the check's next look.
        auto press = [&] {
            QPushButton* storno = dlg.Storno();
            if (input == QStringLiteral("Esc") || input == QStringLiteral("Alt+S")) {
                const bool esc = input == QStringLiteral("Esc");
                for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                    QCoreApplication::postEvent(dlg.FileName(), new QKeyEvent(type, esc ? Qt::Key_Escape : Qt::Key_S,
                                                                              esc ? Qt::NoModifier : Qt::AltModifier,
                                                                              esc ? QString() : QStringLiteral("s")));
                }
            } else if (input == QStringLiteral("close box")) {
                QMetaObject::invokeMethod(&dlg, &QWidget::close, Qt::QueuedConnection);
            } else {
                PostClick(storno, input == QStringLiteral("right") ? Qt::RightButton : Qt::LeftButton);
            }
            if (input == QStringLiteral("double")) {
                PostMouse(storno, QEvent::MouseButtonPress, Qt::LeftButton);
                PostMouse(storno, QEvent::MouseButtonDblClick, Qt::LeftButton);
                PostMouse(storno, QEvent::MouseButtonRelease, Qt::LeftButton);
            }
        };
        if (when == QStringLiteral("before")) press();
        dlg.onText = [&](const QString& text) {
            if (when == QStringLiteral("records") && text.startsWith(Text("Sestavuji datový soubor. Připraveno"_w1250))) {
                press();
            }
            if (when == QStringLiteral("last") && text.startsWith(Text("Verze kontr. programu:"_w1250))) press();
        };
        BoxAnswerer answerer({answer, answer});
        RunCheck(dlg, m_valid);

        const QString question = Text("Opravdu si přejete ukončit zpracování souboru?"_w1250);
        QCOMPARE(answerer.texts.count(question), questions);
        if (questions > 0) {
            QCOMPARE(answerer.texts[0], question);
            QCOMPARE(answerer.icons[0], QMessageBox::Question);
            QCOMPARE(answerer.buttonTexts[0], QStringList({"&Ano", "&Ne"}));
        }
        QVERIFY2(dlg.Result()->toPlainText().startsWith(result), qPrintable(dlg.Result()->toPlainText()));
        if (result.startsWith(Text("Nastala"_w1250))) QVERIFY(dlg.ResultText().ends_with("1223"));
        // The presses went to the check, not to the button: the dialog is
        // open, also once everything still on its way has arrived.
        QTest::qWait(50);
        QCOMPARE(answerer.texts.count(question), questions);
        QVERIFY(dlg.isVisible());
        VerifyAfterCheck(dlg);
    }

    // Other keys and clicks on the dialog during a check do not act: the
    // check runs to its end and the dialog stays as it was.
    void inputDuringCheck() {
        TestDlg dlg;
        ShowAndActivate(dlg);
        dlg.onText = [&](const QString& text) {
            if (!text.startsWith(Text("Sestavuji datový soubor. Čekejte"_w1250))) return;
            QTest::keyClick(dlg.Storno(), Qt::Key_Space);
            QTest::keyClick(dlg.FileName(), Qt::Key_Return);
            QTest::keyClick(dlg.FileName(), Qt::Key_X);
            QTest::keyClick(dlg.FileName(), Qt::Key_F1);
            PostClick(dlg.Check(), Qt::LeftButton);
        };
        BoxAnswerer answerer;
        RunCheck(dlg, m_valid);
        QCOMPARE(answerer.texts, QStringList());
        QVERIFY2(dlg.Result()->toPlainText().contains(Text("Jméno souboru:            12345678.01A"_w1250)),
                 "the check ran to its end");
        QCOMPARE(dlg.FileName()->text(), m_valid);
        QVERIFY(dlg.isVisible());
        QTest::qWait(50);  // anything still on its way would show now
        QVERIFY(QApplication::activeModalWidget() == nullptr || QApplication::activeModalWidget() == &dlg);
        QCOMPARE(dlg.texts.size(), 5);  // no second check
        VerifyAfterCheck(dlg);
    }

    // A failure during the check: the notice with its number and, where the
    // program knows one, its Czech description; never the library's own
    // (English) text. The result box is emptied and "&Tisk" disabled.
    void failures_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("box");
        const QString notice = Text("\r\nNastala chyba při zpracování vstupního souboru!\n"_w1250);
        QTest::newRow("read error of the joined data")
            << "io" << notice + "(0x0000045D)\n" +
                           Text("Požadavek nelze provést z důvodu chyby vstupně-výstupního zařízení."_w1250);
        QTest::newRow("out of memory") << "memory"
                                       << notice + "(0x00000008)\n" +
                                              Text("Pro zpracování tohoto příkazu není dostatek paměti."_w1250);
        QTest::newRow("other library failure") << "runtime" << notice + "(0x00000001)\n" + Text("Nesprávná funkce."_w1250);
        QTest::newRow("not a library exception") << "other" << notice + "(0xE06D7363)";
    }
    void failures() {
        QFETCH(QString, kind);
        QFETCH(QString, box);

        TestDlg dlg;
        ShowAndActivate(dlg);
        dlg.onText = [&](const QString& text) {
            if (!text.startsWith(Text("Sestavuji datový soubor. Čekejte"_w1250))) return;
            if (kind == QStringLiteral("io")) throw InputFailure(kErrorDevice, "/tmp/SBU123456");
            if (kind == QStringLiteral("memory")) throw std::bad_alloc();
            if (kind == QStringLiteral("runtime")) throw std::runtime_error("iconv_open failed");
            throw 42;
        };
        BoxAnswerer answerer;
        RunCheck(dlg, m_valid);
        QCOMPARE(answerer.texts, QStringList{box});
        QCOMPARE(answerer.icons[0], QMessageBox::Warning);
        QCOMPARE(dlg.Result()->toPlainText(), QString());
        QVERIFY(!dlg.Print()->isEnabled());
        VerifyAfterCheck(dlg);
    }

    // A box that the check shows without ending the busy cursor (a notice
    // of the header rules, the question after a press on "&Storno") gives
    // the busy cursor back when it closes.
    void busyCursorAfterBoxes_data() {
        QTest::addColumn<QString>("cause");
        QTest::newRow("notice of an old file") << "old file";
        QTest::newRow("question after a press on Storno, No") << "Storno";
    }
    void busyCursorAfterBoxes() {
        QFETCH(QString, cause);
        QString file = m_valid;
        if (cause == QStringLiteral("old file")) {
            const QDate day = QDate::currentDate().addDays(-20);
            file = m_dataDir.filePath(QStringLiteral("12345678.03A"));
            WriteFile(file, test::ValidSample(LocalDate{day.year(), day.month(), day.day()}));
        }
        TestDlg dlg;
        ShowAndActivate(dlg);
        dlg.onText = [&](const QString& text) {
            if (cause == QStringLiteral("Storno") && text.startsWith(Text("Sestavuji datový soubor. Připraveno"_w1250))) {
                PostClick(dlg.Storno(), Qt::LeftButton);
            }
        };
        BoxAnswerer answerer({QMessageBox::No});
        RunCheck(dlg, file);
        QVERIFY(!answerer.texts.isEmpty());
        const qsizetype progress = dlg.texts.indexOf(Text("Zkontrolováno 0 vět."_w1250));
        QVERIFY(progress > 0);
        QVERIFY2(dlg.states[progress].busyCursor, "the busy cursor shows again after the box");
        QVERIFY(dlg.Result()->toPlainText().startsWith(Text("Verze kontr. programu:"_w1250)));
        VerifyAfterCheck(dlg);
    }

    // Qt's file-open dialog gives back a folder of Windows-1250 bytes with
    // U+FFFD in place of them; the file is found by matching its folder's
    // entries as Qt shows them, or, where two entries look alike, refused,
    // never sent to the check under a name that opens nothing.
    void pickedFileInFolderOfOtherEncoding() {
        const QByteArray base = QFile::encodeName(m_dataDir.path());
        const QByteArray folder = base + "/\xda\xe8ty";  // "Účty" in Windows-1250
        QCOMPARE(::mkdir(folder.constData(), 0700), 0);
        const QByteArray path = folder + "/12345678.01A";
        std::fclose(std::fopen(path.constData(), "wb"));
        const QString shown = QFile::decodeName(path);
        QVERIFY(shown.contains(QChar(QChar::ReplacementCharacter)));
        QCOMPARE(EncodeFileName(FindPickedFile(shown)), path);
        QCOMPARE(FindPickedFile(QFile::decodeName(base) + QStringLiteral("/plain.txt")),
                 QFile::decodeName(base) + QStringLiteral("/plain.txt"));

        const QByteArray lookAlike = base + "/\xda\xe9ty";  // another folder Qt shows as "\ufffd\ufffdty"
        QCOMPARE(::mkdir(lookAlike.constData(), 0700), 0);
        QCOMPARE(FindPickedFile(shown), QString());
        QCOMPARE(FindPickedFile(QFile::decodeName(base + "/\xda\xeaty/12345678.01A")), QString());
        QCOMPARE(::rmdir(lookAlike.constData()), 0);
        QCOMPARE(::unlink(path.constData()), 0);
        QCOMPARE(::rmdir(folder.constData()), 0);
    }

    // A file name that is not valid UTF-8 (here Windows-1250 bytes) is
    // checked by its own bytes, whether preset on the command line or
    // remembered from the last run.
    void fileNameOfOtherEncoding() {
        const QByteArray folder = QFile::encodeName(m_dataDir.path()) + "/\xda\xe8ty";  // "Účty" in Windows-1250
        QCOMPARE(::mkdir(folder.constData(), 0700), 0);
        const QByteArray path = folder + "/12345678.01A";
        const std::string valid = test::ValidSample(SystemClock().Today());
        {
            std::FILE* file = std::fopen(path.constData(), "wb");
            QVERIFY(file);
            QCOMPARE(std::fwrite(valid.data(), 1, valid.size(), file), valid.size());
            std::fclose(file);
        }
        const QString name = DecodeFileName(path);
        QCOMPARE(EncodeFileName(name), path);

        for (const char* from : {"command line", "remembered"}) {
            TestDlg dlg;
            if (QByteArray(from) == "command line") dlg.SetPresetFile(name);
            ShowAndActivate(dlg);
            QCOMPARE(dlg.FileName()->text(), name);
            BoxAnswerer answerer({QMessageBox::Cancel});
            dlg.Check()->click();
            QCOMPARE(answerer.texts, QStringList());
            QVERIFY2(dlg.Result()->toPlainText().contains(Text("Jméno souboru:            12345678.01A"_w1250)),
                     qPrintable(dlg.Result()->toPlainText()));
            dlg.close();  // remembers the name for the next opening
        }
    }

    // F1 and the context menu open the About box; its text is built anew for
    // each opening.
    void aboutBox() {
        TestDlg dlg;
        ShowAndActivate(dlg);
        QStringList lines;
        QStringList titles;
        auto readAndClose = [&](CAboutDlg* about) {
            lines << about->VersionLine();
            titles << about->windowTitle();
            QTest::mouseClick(about->findChild<QPushButton*>(QStringLiteral("IDOK")), Qt::LeftButton);
        };

        OnNextWindow<CAboutDlg>(readAndClose);
        QTest::keyClick(&dlg, Qt::Key_F1);
        QTRY_COMPARE(lines.size(), 1);
        dlg.activateWindow();  // the offscreen platform gives the focus back to no window
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        OnNextWindow<CAboutDlg>(readAndClose);
        QTest::keyClick(dlg.FileName(), Qt::Key_F1);
        QTRY_COMPARE(lines.size(), 2);
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));

        QStringList menuItems;
        OnNextWindow<QMenu>([&](QMenu* menu) {
            for (QAction* action : menu->actions()) menuItems << action->text();
            OnNextWindow<CAboutDlg>(readAndClose);
            QTest::keyClick(menu, Qt::Key_O);  // the item's access key
        });
        QWidget* label = dlg.findChild<QLabel*>(QStringLiteral("IDC_FILE_LABEL"));
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(label, &menuEvent);
        QTRY_COMPARE(lines.size(), 3);

        QCOMPARE(menuItems, QStringList{Text("&O aplikaci Lorvik..."_w1250)});
        QCOMPARE(lines, QStringList(3, QStringLiteral("Lorvik Verze ") + kVersion));
        QCOMPARE(titles, QStringList(3, QStringLiteral("O aplikaci Lorvik")));
        QVERIFY(dlg.windowTitle().endsWith(kVersion));
        QVERIFY(dlg.isVisible());
    }

    // The file dialog offers the two filters under their labels, the data
    // files first; "Vše (*.*)" lists every file, also one without a point.
    // The chosen file goes into the file-name box; a cancel changes nothing.
    void browse() {
        const QString readme = m_dataDir.filePath(QStringLiteral("README"));
        WriteFile(readme, "text");
        const auto removeReadme = qScopeGuard([&] { QFile::remove(readme); });
        TestDlg dlg;
        ShowAndActivate(dlg);
        QStringList labels;
        QList<QStringList> listed;  // the files listed under each filter
        OnNextWindow<QFileDialog>([&](QFileDialog* fileDialog) {
            const auto closing = qScopeGuard([&] { fileDialog->reject(); });
            fileDialog->setDirectory(m_dataDir.path());
            auto* types = fileDialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* model = fileDialog->findChild<QFileSystemModel*>();
            QVERIFY(types && model);
            for (int i = 0; i < types->count(); ++i) labels << types->itemText(i);
            auto files = [&] {
                QStringList names;
                const QModelIndex folder = model->index(m_dataDir.path());
                for (int row = 0; row < model->rowCount(folder); ++row) {
                    const QModelIndex item = model->index(row, 0, folder);
                    if (!model->isDir(item)) names << model->fileName(item);
                }
                names.sort();
                return names;
            };
            for (int i = 0; i < types->count(); ++i) {
                if (i > 0) QTest::keyClick(types, Qt::Key_Down);  // as the user picks the next filter
                QCOMPARE(types->currentIndex(), i);
                QTRY_VERIFY(!files().isEmpty());
                QTest::qWait(100);  // the listing settles
                listed << files();
            }
        });
        QTest::mouseClick(dlg.Browse(), Qt::LeftButton);
        QCOMPARE(labels, QStringList({Text("Soubory SBU (????????.?1A)"_w1250), Text("Vše (*.*)"_w1250)}));
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed[0], QStringList{QStringLiteral("12345678.01A")});
        QVERIFY2(listed[1].contains(QStringLiteral("README")), qPrintable(listed[1].join(' ')));
        QVERIFY(listed[1].contains(QStringLiteral("data.txt")) && listed[1].contains(QStringLiteral("12345678.02A")));
        QVERIFY(dlg.FileName()->text().isEmpty());

        OnNextWindow<QFileDialog>([&](QFileDialog* fileDialog) {
            QCOMPARE(fileDialog->fileMode(), QFileDialog::ExistingFile);
            fileDialog->setDirectory(m_dataDir.path());
            fileDialog->selectFile(QStringLiteral("12345678.01A"));
            static_cast<QDialog*>(fileDialog)->accept();
        });
        QTest::mouseClick(dlg.Browse(), Qt::LeftButton);
        QCOMPARE(dlg.FileName()->text(), m_valid);
        QVERIFY(dlg.Check()->isEnabled());

        OnNextWindow<QFileDialog>([](QFileDialog* fileDialog) { fileDialog->reject(); });
        QTest::mouseClick(dlg.Browse(), Qt::LeftButton);
        QCOMPARE(dlg.FileName()->text(), m_valid);
    }

    // "&Tisk" prints the result box's text; with an empty box no print
    // dialog shows.
    void print() {
        QTemporaryDir dir;
        TestDlg dlg;
        dlg.pdfPath = dir.filePath(QStringLiteral("tisk.pdf"));
        ShowAndActivate(dlg);
        dlg.OnPrint();
        QCOMPARE(dlg.printerChoices, 0);

        BoxAnswerer answerer;
        RunCheck(dlg, m_valid);
        QTest::mouseClick(dlg.Print(), Qt::LeftButton);
        QCOMPARE(dlg.printerChoices, 1);
        const QString printed = test::RunPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), dlg.pdfPath,
                                                                               QStringLiteral("-")});
        // pdftotext lays the columns out again, blanks may differ.
        QVERIFY2(printed.contains(QRegularExpression(Text("Jméno souboru: +12345678\\.01A\n"_w1250))), qPrintable(printed));
        QVERIFY2(printed.contains(QRegularExpression(Text("Celkem +1 +123,45 Kč +0 +0,00 Kč\n"_w1250))), qPrintable(printed));
        QVERIFY(test::RunPdfTool(QStringLiteral("pdfinfo"), {dlg.pdfPath}).contains(QStringLiteral("Rekapitulace")));
    }
};

QTEST_MAIN(LorvikDlgTest)
#include "LorvikDlgTest.moc"
