// The print job "Rekapitulace", printed into a PDF file through QPrinter and
// read back with the PDF tools: rows, their places, the page breaks, the font
// and the job name.
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include "tests/ui/PdfTools.h"
#include "ui/qt/Pagination.h"
#include "ui/qt/PrintJob.h"

namespace {

using lorvik::test::RunPdfTool;

// One word as pdftotext -bbox reports it, in points from the page's top left.
struct PdfWord {
    // Counted from 0, in the order of the pages in the output.
    int page = 0;
    double x = 0;
    // Upper edge of the word's box; it grows down the page.
    double y = 0;
    QString text;
};

// One pattern matches both page starts and words, so the matches come in document order and each
// word gets the page last opened. If the tool failed, its null string has no match and the list is
// empty. Word text is taken as it stands in the markup, with entities left undecoded.
QList<PdfWord> ReadWords(const QString& pdf) {
    const QString html = RunPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QList<PdfWord> words;
    int page = -1;
    static const QRegularExpression pattern(
        QStringLiteral(R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re"));
    for (auto it = pattern.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        words.append({page, match.captured(1).toDouble(), match.captured(2).toDouble(), match.captured(3)});
    }
    return words;
}

// A printer that writes a small PDF page without margins, so that the
// printable area is the whole page.
void SetUpPdf(QPrinter& printer, const QString& path) {
    // With no margins, places measured from the printable area equal the points that ReadWords
    // gives from the page corner. ExactMatch keeps the size from being replaced by a similar
    // standard one.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QSizeF(120, 60), QPageSize::Millimeter, QStringLiteral("test"),
                                  QPageSize::ExactMatch));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

class PrintJobTest : public QObject {
    Q_OBJECT

private slots:
    // QTest runs this first and skips the tests when it fails, so a missing tool is named once
    // instead of showing up as empty output in each test.
    void initTestCase() {
        for (const QString& tool : {QStringLiteral("pdftotext"), QStringLiteral("pdfinfo"), QStringLiteral("pdffonts")}) {
            QProcess process;
            process.start(tool, {QStringLiteral("-v")});
            QVERIFY2(process.waitForFinished(60000) && process.exitCode() == 0,
                     qPrintable(tool + QStringLiteral(" (poppler-utils) is needed")));
        }
    }

    // Rows 110 % of the font height apart, the first at 2 h from the top and
    // 2 h from the left; pages break after printable height / h - 3 rows.
    void rowsAndPages() {
        // Declared before the printer and so destroyed after it: the folder outlives the printer
        // that writes into it.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("rekapitulace.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        SetUpPdf(printer, pdf);

        QString text;
        const int lines = 30;
        for (int i = 1; i <= lines; ++i) text += QStringLiteral("Řádek%1 účet\r\n").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(lorvik::qt::PrintRecapitulation(text, printer));

        // The metrics are taken for the printer, not the screen, so that h is in the same device
        // units as printer.height().
        const QFontMetrics metrics(QFont(lorvik::qt::RecapFont(), &printer), &printer);
        const int h = metrics.height() * 110 / 100;
        // One more than the last row index: a height of 100 h gives 97 rows, with indices 0 to 96.
        const int rowsPerPage = printer.height() / h - 3;
        // At most 14 rows a page spread the 31 pieces over three pages or more. It also means that
        // a row is over 9 points high on this 170-point page, so a shift by a whole row cannot
        // hide in the tolerances below.
        QVERIFY2(rowsPerPage > 3 && rowsPerPage < lines / 2, "the test page should hold a few rows");
        // Device units to points, 72 to the inch: at 1200 dpi, 200 units are 12 points.
        const double pointHeight = h * 72.0 / printer.resolution();

        const QString info = RunPdfTool(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Rekapitulace\\n"))), qPrintable(info));
        // Division rounded up. With 10 rows a page, 30 lines fill three pages and the empty piece
        // opens a fourth: (30 + 1 + 9) / 10 = 4.
        const int pages = (lines + 1 + rowsPerPage - 1) / rowsPerPage;  // the lines and the empty last piece
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))), qPrintable(info));

        const QList<PdfWord> words = ReadWords(pdf);
        QList<PdfWord> rows;
        for (const PdfWord& word : words) {
            // The second word of each line is left out, which leaves one entry a row.
            if (word.text.startsWith(QStringLiteral("Řádek"))) rows.append(word);
        }
        // QCOMPARE leaves the test on a mismatch, so rows[i] below stays in range.
        QCOMPARE(rows.size(), lines);
        for (int i = 0; i < lines; ++i) {
            const PdfWord& row = rows[i];
            // With 10 rows a page, i = 12 is page 1, row 2, expected at (2 + 2) row heights from
            // the top.
            const int pageNumber = i / rowsPerPage;
            const int rowNumber = i % rowsPerPage;
            QCOMPARE(row.text, QStringLiteral("Řádek%1").arg(i + 1, 2, 10, QLatin1Char('0')));
            QCOMPARE(row.page, pageNumber);
            QVERIFY2(std::abs(row.x - 2 * pointHeight) < 1.0, qPrintable(QStringLiteral("row %1 x %2").arg(i).arg(row.x)));
            const double yExpected = (rowNumber + 2) * pointHeight;
            QVERIFY2(std::abs(row.y - yExpected) < 1.5,
                     qPrintable(QStringLiteral("row %1 y %2, expected %3").arg(i).arg(row.y).arg(yExpected)));
        }
    }

    // 9-point "Courier New": on Linux the metric-compatible Liberation Mono
    // from fonts-liberation; a line wider than the page is cut, not wrapped.
    void fontAndLongLines() {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        SetUpPdf(printer, pdf);
        // A marker at each end of the filler shows which part was printed. At about 5.4 points a
        // character, 300 of them take some 1620 points, and the page is about 340 wide.
        const QString longLine = QStringLiteral("Začátek ") + QString(300, QLatin1Char('x')) + QStringLiteral(" Konec");
        QVERIFY(lorvik::qt::PrintRecapitulation(longLine + QStringLiteral("\r\nDalší\r\n"), printer));

        const QString fonts = RunPdfTool(QStringLiteral("pdffonts"), {pdf});
        // Looked for as a part of the name, since an embedded subset carries a prefix before it.
        QVERIFY2(fonts.contains(QStringLiteral("LiberationMono")), qPrintable(fonts));

        const QList<PdfWord> words = ReadWords(pdf);
        QStringList texts;
        for (const PdfWord& word : words) texts << word.text;
        QVERIFY2(texts.contains(QStringLiteral("Začátek")) && texts.contains(QStringLiteral("Další")), qPrintable(texts.join(' ')));
        // If the line were wrapped, this word would turn up on a later row.
        QVERIFY2(!texts.contains(QStringLiteral("Konec")), "the end of a long line lies beyond the page");
        // Both are set by the loop, as the check above has found both words.
        double yStart = -1;
        double yNext = -1;
        for (const PdfWord& word : words) {
            if (word.text == QStringLiteral("Začátek")) yStart = word.y;
            if (word.text == QStringLiteral("Další")) yNext = word.y;
        }
        const QFontMetrics metrics(QFont(lorvik::qt::RecapFont(), &printer), &printer);
        const double pointHeight = (metrics.height() * 110 / 100) * 72.0 / printer.resolution();
        // The difference keeps its sign, so the second line must lie below the first. Wrapping
        // would push it down by more than one row.
        QVERIFY2(std::abs(yNext - yStart - pointHeight) < 0.5, "the next line follows one row below, not wrapped");
    }

    void emptyTextPrintsNothing() {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("empty.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        SetUpPdf(printer, pdf);
        // Empty text gives no page, so the job must report false without starting to print: a
        // started job would leave a file behind.
        QVERIFY(!lorvik::qt::PrintRecapitulation(QString(), printer));
        QVERIFY(!QFile::exists(pdf));
    }
};

// Fonts and their metrics need a running application object, which QTEST_MAIN creates.
QTEST_MAIN(PrintJobTest)
#include "PrintJobTest.moc"
