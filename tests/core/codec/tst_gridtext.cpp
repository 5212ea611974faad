// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/GridText.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestGridText : public QObject
{
    Q_OBJECT

private slots:
    void countGridCells_data();
    void countGridCells();
};

void TestGridText::countGridCells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tabsPerLine");
    QTest::addColumn<int>("lines");

    // When there are CR LF lines the tab count is divided by the line count, so two tabs over two
    // lines give 1, as in the third row too; with no CR LF the whole tab count is kept, as the
    // next row's 2 shows.
    QTest::newRow("two rows of two cells") << u"a\tb\r\nc\td\r\n"_s << 1 << 2;
    QTest::newRow("one row without line end") << u"a\tb\tc"_s << 2 << 0;
    QTest::newRow("tabs divided by lines") << u"a\tb\tc\r\nd\r\n"_s << 1 << 2;
    QTest::newRow("single cells") << u"a\r\nb\r\n"_s << 0 << 2;
    QTest::newRow("empty") << QString() << 0 << 0;
    QTest::newRow("lone LF is no line end") << u"a\tb\nc\td"_s << 2 << 0;
    // A leading separator ends the count at once, as the grid paste has always done.
    QTest::newRow("leading tab counts no tabs") << u"\ta\tb\r\n"_s << 0 << 1;
    // As with the leading tab, a CR LF at the very start leaves the line count at 0, yet the tab
    // count still finds its one tab, so each count is scanned on its own.
    QTest::newRow("leading CR LF counts no lines") << u"\r\na\tb\r\n"_s << 1 << 0;
}

void TestGridText::countGridCells()
{
    QFETCH(QString, text);
    QFETCH(int, tabsPerLine);
    QFETCH(int, lines);

    QCOMPARE(codec::countGridCells(text), (codec::GridCellCount{tabsPerLine, lines}));
}

QTEST_APPLESS_MAIN(TestGridText)
#include "tst_gridtext.moc"
