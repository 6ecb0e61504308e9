// The layout of printed pages: line height, rows per page and how the text of
// the result box is cut into rows and pages.
#include <QTest>

#include "ui/qt/Pagination.h"

using lorvik::qt::PaginatePrintText;
using lorvik::PrintLastRow;
using lorvik::PrintLineHeight;

using Pages = std::vector<QStringList>;
// QTest stores each cell of a data table by its metatype, so addColumn<Pages> and QFETCH need this
// declaration. It must stay outside any namespace.
Q_DECLARE_METATYPE(Pages)

namespace {

// "1\r\n2\r\n...n\r\n": n numbered lines with CR LF line ends.
QString NumberedLines(int n) {
    // The last number ends in CR LF too, so cutting n lines leaves an empty piece after them: n +
    // 1 rows, not n.
    QString text;
    for (int i = 1; i <= n; ++i) text += QString::number(i) + QStringLiteral("\r\n");
    return text;
}

// Both ends count: NumberList(98, 98) is one row, and from > to gives an empty list.
QStringList NumberList(int from, int to) {
    QStringList list;
    for (int i = from; i <= to; ++i) list << QString::number(i);
    return list;
}

}  // namespace

// QTest pairs each slot with its _data slot by name and runs it once per row, so the two must be
// renamed together.
class PaginationTest : public QObject {
    Q_OBJECT

private slots:
    void lineHeight_data() {
        QTest::addColumn<int>("measured");
        QTest::addColumn<int>("expected");
        QTest::newRow("38 gives 41.8, truncated") << 38 << 41;
        QTest::newRow("10 gives exactly 11") << 10 << 11;
        QTest::newRow("187 gives 205.7") << 187 << 205;
        QTest::newRow("1 gives 1.1") << 1 << 1;
    }
    void lineHeight() {
        QFETCH(int, measured);
        QFETCH(int, expected);
        QCOMPARE(PrintLineHeight(measured), expected);
    }

    // The expected value is a zero-based index, printable / h - 4 in whole numbers and not below
    // 0: 205 / 41 = 5 gives 1, while 100 / 41 = 2 would give -2 and is held at 0.
    void lastRow_data() {
        QTest::addColumn<int>("printable");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("expected");
        QTest::newRow("100 h: 97 rows, the last index 96") << 4100 << 41 << 96;
        QTest::newRow("a part row of height does not count") << 4140 << 41 << 96;
        QTest::newRow("five rows of height: two printed rows") << 205 << 41 << 1;
        QTest::newRow("four rows of height: one printed row") << 164 << 41 << 0;
        QTest::newRow("too small for four rows: still one row") << 100 << 41 << 0;
    }
    void lastRow() {
        QFETCH(int, printable);
        QFETCH(int, h);
        QFETCH(int, expected);
        QCOMPARE(PrintLastRow(printable, h), expected);
    }

    void pages_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lastRow");
        QTest::addColumn<Pages>("expected");

        QTest::newRow("three CR LF lines: rows 0 to 2, the empty piece on row 3")
            << QStringLiteral("a\r\nb\r\nc\r\n") << 96 << Pages{{"a", "b", "c", ""}};
        // The LF between two CRs keeps them from being one run of CRs, so each empty line survives
        // as a piece. If LFs were dropped before the text is cut, the three breaks would merge and
        // give {"a", "b"}.
        QTest::newRow("empty lines are rows of their own")
            << QStringLiteral("a\r\n\r\n\r\nb") << 96 << Pages{{"a", "", "", "b"}};
        QTest::newRow("CRs in a row are one break") << QStringLiteral("a\r\r\rb\r\r") << 96 << Pages{{"a", "b"}};
        QTest::newRow("text without a line end at the end") << QStringLiteral("a\r\nb") << 96 << Pages{{"a", "b"}};
        QTest::newRow("LF alone does not break a line, it is dropped")
            << QStringLiteral("a\nb\rc") << 96 << Pages{{"ab", "c"}};
        QTest::newRow("empty text: no page") << QString() << 96 << Pages{};
        QTest::newRow("CRs alone: no page") << QStringLiteral("\r\r") << 96 << Pages{};

        // 100 h of printable height: 97 rows a page; the 98th line opens page 2.
        QString lines98;
        for (int i = 1; i <= 98; ++i) lines98 += QString::number(i) + (i < 98 ? QStringLiteral("\r\n") : QString());
        QTest::newRow("98 lines on 97-row pages") << lines98 << 96 << Pages{NumberList(1, 97), NumberList(98, 98)};

        QTest::newRow("lines that fill the page exactly bring no empty page")
            << QStringLiteral("1\r2\r3\r4") << 1 << Pages{{"1", "2"}, {"3", "4"}};
        QTest::newRow("the empty piece after the last CR LF may open a page")
            << NumberedLines(4) << 1 << Pages{{"1", "2"}, {"3", "4"}, {""}};
        QTest::newRow("one row a page") << QStringLiteral("x\r\ny") << 0 << Pages{{"x"}, {"y"}};
    }
    void pages() {
        QFETCH(QString, text);
        QFETCH(int, lastRow);
        QFETCH(Pages, expected);
        QCOMPARE(PaginatePrintText(text, lastRow), expected);
    }
};

// The functions tested here work on numbers and strings only, so no application object is made. A
// case that needs fonts would need QTEST_MAIN.
QTEST_APPLESS_MAIN(PaginationTest)
#include "PaginationTest.moc"
