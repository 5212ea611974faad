// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tables/TableDescriptions.h"

#include <QTest>

using namespace Qt::StringLiterals;
using tables::TableKind;

class TestTableDescriptions : public QObject
{
    Q_OBJECT

private slots:
    void eachTableHasItsOwnNamesAndCommands_data();
    void eachTableHasItsOwnNamesAndCommands();
};

// Each row lists one table kind with the values its description must carry. The shownRows numbers
// match the record counts the image tests expect; for example, 99 clerk records of 32 bytes make
// 3168 bytes.
void TestTableDescriptions::eachTableHasItsOwnNamesAndCommands_data()
{
    QTest::addColumn<TableKind>("kind");
    QTest::addColumn<QString>("cliName");
    QTest::addColumn<QString>("fileName");
    // The command columns are plain ints, so the description's command fields are cast to int
    // before they are compared.
    QTest::addColumn<int>("downloadCommand");
    QTest::addColumn<int>("uploadCommand");
    QTest::addColumn<int>("lastSavedTable");
    QTest::addColumn<int>("shownRows");

    QTest::newRow("clerk") << TableKind::Clerk << u"clerk"_s << u"Clerk.hex"_s << 0x0E << 0x95 << 1 << 99;
    QTest::newRow("dept") << TableKind::Dept << u"dept"_s << u"Dept.hex"_s << 0x0F << 0x83 << 4 << 99;
    QTest::newRow("division") << TableKind::Division << u"division"_s << u"DeptType.hex"_s << 0x0D << 0x91
                              << 3 << 6;
    QTest::newRow("promoter") << TableKind::Promoter << u"promoter"_s << u"Busin.hex"_s << 0x10 << 0x96 << 2
                              << 50;
    QTest::newRow("default1") << TableKind::Default1 << u"default1"_s << u"Default1.hex"_s << 0x40 << 0xB0
                              << 4 << 70;
    QTest::newRow("default2") << TableKind::Default2 << u"default2"_s << u"Default2.hex"_s << 0x41 << 0xB1
                              << 4 << 70;
}

void TestTableDescriptions::eachTableHasItsOwnNamesAndCommands()
{
    QFETCH(TableKind, kind);
    QFETCH(QString, cliName);
    QFETCH(QString, fileName);
    QFETCH(int, downloadCommand);
    QFETCH(int, uploadCommand);
    QFETCH(int, lastSavedTable);
    QFETCH(int, shownRows);

    // describe returns a reference into the shared description list, so kind is compared too, to
    // catch a lookup that lands on another table's entry.
    const tables::TableDescription& table = tables::describe(kind);
    QCOMPARE(table.kind, kind);
    QCOMPARE(table.cliName, cliName);
    QCOMPARE(table.imageFileName, fileName);
    QCOMPARE(int(table.downloadCommand), downloadCommand);
    QCOMPARE(int(table.uploadCommand), uploadCommand);
    // Both first addresses are the same for every table, so they are checked here rather than
    // taken from the data row.
    QCOMPARE(table.downloadFirstAddress, 0xFF000001U);
    QCOMPARE(table.uploadFirstAddress, 0x1000001U);
    QCOMPARE(table.lastSavedTable, lastSavedTable);
    QCOMPARE(table.shownRows, shownRows);

    // No other table shares a name or a command.
    QCOMPARE(tables::tableDescriptions().size(), size_t(6));
    // Only the row's own entry is skipped. With six entries, each table is compared with the other
    // five, and because every row runs this loop, each pair is checked from both sides.
    for (const tables::TableDescription& other : tables::tableDescriptions()) {
        if (other.kind == kind)
            continue;
        QVERIFY(other.cliName != table.cliName);
        QVERIFY(other.imageFileName != table.imageFileName);
        QVERIFY(other.downloadCommand != table.downloadCommand);
        QVERIFY(other.uploadCommand != table.uploadCommand);
    }
}

QTEST_GUILESS_MAIN(TestTableDescriptions)
#include "tst_tabledescriptions.moc"
