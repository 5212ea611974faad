// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/lang/ShippedLanguages.h"
#include "core/lang/UiText.h"
#include "core/tables/TableCsv.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Registers the kind so that QTest data rows can carry it as a column.
Q_DECLARE_METATYPE(tables::TableKind)

namespace {

// The code page handed to every import; the name limits tested below are counted in bytes of this
// code page.
const QString Gbk = u"GBK"_s;

// One table of each kind, with edge values. Clerk 2's name holds a comma and quotes so that export
// must quote it, and purview 0xFFFF is the top of the 16-bit range. Clerk 100 lies outside the
// grid, division 0 is a row the import leaves alone, and promoter 50 and default 70 are the last
// rows.
tables::SettingsTables sampleTables()
{
    tables::SettingsTables t;
    t.clerks[1] = {u"1"_s, u"Anna"_s, u"1234"_s, 0x0105};
    t.clerks[2] = {u"2"_s, u"张三,\"l\""_s, u"9.%&("_s, 0xFFFF};
    t.clerks[100] = {u"100"_s, u"hidden"_s, QString(), 3};
    t.departments[1] = {u"1"_s, u"水果"_s, u"ab"_s};
    t.divisions[0] = {u"0"_s, u"kept"_s, 0, 0, 0, 0, QString()};
    t.divisions[1] = {u"1"_s, u"蔬菜"_s, 123450000, 2, 5, 7, u"res"_s};
    t.promoters[50] = {u"50"_s, u"Zed"_s, u"12345"_s};
    t.defaults1[1] = {u"1"_s, u"甲"_s, u"x"_s};
    t.defaults2[70] = {u"70"_s, u"end"_s, u"y"_s};
    return t;
}

} // namespace

/// The CSV form of the settings tables: what export writes, what import reads back, and
/// every row import refuses (naming the file's row and the column, storing nothing).
class TestTableCsv : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void columns_data();
    void columns();
    void roundTrip_data();
    void roundTrip();
    void rowsNotInTheFileAreEmpty();
    void refusedRows_data();
    void refusedRows();
    void passwordIsNeverQuoted();
    void fileWriteAndRead();
};

// Import errors take their text from the installed UI texts, so the English texts ("002") must be
// in place before any message is compared.
void TestTableCsv::initTestCase()
{
    // The messages checked are the English ones.
    const auto shipped = lang::ShippedLanguages::load();
    // The value of load() is used only after ok() is checked.
    QVERIFY2(shipped.ok(), qPrintable(shipped.error()));
    QVERIFY(lang::UiText::install(*shipped.value().uiTexts(u"002"_s)));
}

void TestTableCsv::columns_data()
{
    QTest::addColumn<tables::TableKind>("kind");
    QTest::addColumn<QString>("titles");
    QTest::newRow("clerk") << tables::TableKind::Clerk << u"No,Name,Password,Purview"_s;
    QTest::newRow("dept") << tables::TableKind::Dept << u"No,Name,Reserved"_s;
    QTest::newRow("division") << tables::TableKind::Division
                              << u"No,DeptNum,Name,Price,Decimal,Flags,FisItem,Reserve"_s;
    QTest::newRow("promoter") << tables::TableKind::Promoter << u"No,Name,Reserve"_s;
    QTest::newRow("default1") << tables::TableKind::Default1 << u"No,Name,Reserved"_s;
    QTest::newRow("default2") << tables::TableKind::Default2 << u"No,Name,Reserved"_s;
}

void TestTableCsv::columns()
{
    QFETCH(tables::TableKind, kind);
    QFETCH(QString, titles);
    // tableCsvColumns gives the exact titles in order, which export writes as its first line.
    QCOMPARE(tables::tableCsvColumns(kind).join(u','), titles);
    const QByteArray bytes = tables::encodeTableCsv(kind, sampleTables());
    // The title line ends with CRLF.
    QVERIFY(bytes.startsWith(titles.toUtf8() + "\r\n"));
}

void TestTableCsv::roundTrip_data()
{
    // Reuses the rows of columns_data; roundTrip fetches only the kind, and the titles column goes
    // unused.
    columns_data();
}

void TestTableCsv::roundTrip()
{
    QFETCH(tables::TableKind, kind);
    const tables::SettingsTables sample = sampleTables();
    const QByteArray bytes = tables::encodeTableCsv(kind, sample);
    // The sample is the base: the import starts from the current tables and replaces only the rows
    // of the chosen kind.
    const tables::TableCsvImport import = tables::decodeTableCsv(kind, bytes, sample, Gbk);
    QVERIFY2(import.ok(), qPrintable(import.errors.join(u'\n')));
    // Written again, the rows are the same.
    QCOMPARE(tables::encodeTableCsv(kind, import.tables), bytes);
}

void TestTableCsv::rowsNotInTheFileAreEmpty()
{
    const tables::SettingsTables sample = sampleTables();
    // Titles match in any order and without regard to case, and bare LF line ends are accepted.
    // The blank line and the line of empty fields are not rows, so rowCount is 1, and the Password
    // column is absent, so the password comes back empty.
    const QByteArray file = "purview,NO,name\r\n7,3,Carl\n\n,,\n";
    const tables::TableCsvImport import = tables::decodeTableCsv(tables::TableKind::Clerk, file, sample, Gbk);
    QVERIFY2(import.ok(), qPrintable(import.errors.join(u'\n')));
    QCOMPARE(import.rowCount, 1);
    const tables::ClerkTable& clerks = import.tables.clerks;
    QCOMPARE(clerks[3].name, u"Carl"_s);
    QCOMPARE(int(clerks[3].purview), 7);
    QCOMPARE(clerks[3].password, QString());
    QVERIFY(clerks[1].name.isEmpty());
    // A row missing from the file is emptied but keeps its ID.
    QCOMPARE(clerks[1].id, u"1"_s);
    // Clerk 100 is not a grid row: the import keeps it, as it keeps the other tables.
    QCOMPARE(clerks[100].name, u"hidden"_s);
    QVERIFY(import.tables.departments == sample.departments);

    const tables::TableCsvImport division =
        tables::decodeTableCsv(tables::TableKind::Division, "No,Name,Price\n2,x,12.5\n", sample, Gbk);
    QVERIFY2(division.ok(), qPrintable(division.errors.join(u'\n')));
    // 12.5 is stored as 125000, which is four decimal places.
    QCOMPARE(division.tables.divisions[2].unitPrice, qint64(125000));
    QCOMPARE(division.tables.divisions[0].name, u"kept"_s);
    // Division 0 keeps its data while division 1, absent from the file, is emptied.
    QVERIFY(division.tables.divisions[1].name.isEmpty());
}

void TestTableCsv::refusedRows_data()
{
    // Each row gives a kind, a file, and a text that the first error must contain. The title line
    // counts as row 1, so the first data line is row 2.
    QTest::addColumn<tables::TableKind>("kind");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");
    const auto clerk = tables::TableKind::Clerk;
    const auto division = tables::TableKind::Division;
    QTest::newRow("no title row") << clerk << QByteArray() << u"title row"_s;
    // Without a No column there is nothing to place the rows by, so the file is refused.
    QTest::newRow("no column No") << clerk << QByteArray("Name\nAnna\n") << u"column No"_s;
    QTest::newRow("unknown column") << clerk << QByteArray("No,Nmae\n1,x\n") << u"Row 1, column Nmae"_s;
    // Title matching ignores case, so "name" repeats "Name" and is refused.
    QTest::newRow("repeated column") << clerk << QByteArray("No,Name,name\n1,x,y\n")
                                     << u"Row 1, column name"_s;
    // Row numbers start at 1.
    QTest::newRow("row 0") << clerk << QByteArray("No,Name\n0,x\n") << u"Row 2, column No"_s;
    // Row 100 exists in the clerk table but is not a grid row, so the import refuses it.
    QTest::newRow("row 100 of the clerks")
        << clerk << QByteArray("No,Name\n1,a\n100,x\n") << u"Row 3, column No"_s;
    // The second line with number 4 is refused, and the message names it as row 3.
    QTest::newRow("row twice") << clerk << QByteArray("No,Name\n4,a\n4,b\n") << u"Row 3, column No"_s;
    // Purview must be a plain whole number from 0 to 65535.
    QTest::newRow("purview 65536") << clerk << QByteArray("No,Purview\n1,65536\n")
                                   << u"Row 2, column Purview"_s;
    QTest::newRow("purview negative")
        << clerk << QByteArray("No,Purview\n1,-1\n") << u"Row 2, column Purview"_s;
    QTest::newRow("purview with '%'")
        << clerk << QByteArray("No,Purview\n1,5%\n") << u"Row 2, column Purview"_s;
    // Nine characters are too many for a password, and a letter is refused.
    QTest::newRow("password of 9") << clerk << QByteArray("No,Password\n1,123456789\n")
                                   << u"Row 2, column Password"_s;
    QTest::newRow("password letter") << clerk << QByteArray("No,Password\n1,12a\n")
                                     << u"Row 2, column Password"_s;
    // The name limit is counted in code-page bytes: 11 ASCII bytes are too long, and so are 6 GBK
    // characters, which take 12 bytes.
    QTest::newRow("clerk name of 11 bytes")
        << clerk << QByteArray("No,Name\n1,abcdefghijk\n") << u"Row 2, column Name"_s;
    QTest::newRow("clerk name of 6 GBK characters")
        << clerk << QByteArray("No,Name\n1,一二三四五六\n") << u"Row 2, column Name"_s;
    // A character that GBK cannot encode is refused.
    QTest::newRow("not in the code page")
        << clerk << QByteArray("No,Name\n1,\xd8\xa8\n") << u"Row 2, column Name"_s;
    // A line with more fields than titles is refused, and the message names only the row.
    QTest::newRow("extra field") << clerk << QByteArray("No,Name\n1,a,b\n") << u"Row 2"_s;
    // The price has a ceiling of 990000, and a comma is not accepted as the decimal sign, even
    // when quoted.
    QTest::newRow("price beyond 990000")
        << division << QByteArray("No,Price\n1,990000.01\n") << u"Row 2, column Price"_s;
    QTest::newRow("price with comma")
        << division << QByteArray("No,Price\n1,\"12,5\"\n") << u"Row 2, column Price"_s;
    // Flags must fit in one byte.
    QTest::newRow("flags 256") << division << QByteArray("No,Flags\n1,256\n") << u"Row 2, column Flags"_s;
    QTest::newRow("fiscal item '.'") << division << QByteArray("No,FisItem\n1,.\n")
                                     << u"Row 2, column FisItem"_s;
    // Division row 7 and DeptNum 7 are both refused, while 1 and 6 appear in valid data elsewhere.
    QTest::newRow("division row 7") << division << QByteArray("No,Name\n7,x\n") << u"Row 2, column No"_s;
    QTest::newRow("DeptNum 7") << division << QByteArray("No,DeptNum\n1,7\n") << u"Row 2, column DeptNum"_s;
    // 37 bytes are too long for a division reserve; the next rows check the other text limits: 6
    // for a department's reserved field and 21 for a default name.
    QTest::newRow("division reserve of 37")
        << division << QByteArray("No,Reserve\n1," + QByteArray(37, 'r') + "\n")
        << u"Row 2, column Reserve"_s;
    QTest::newRow("dept reserved of 6")
        << tables::TableKind::Dept << QByteArray("No,Reserved\n1,123456\n") << u"Row 2, column Reserved"_s;
    QTest::newRow("promoter row 51") << tables::TableKind::Promoter << QByteArray("No,Name\n51,x\n")
                                     << u"Row 2, column No"_s;
    QTest::newRow("default name of 21")
        << tables::TableKind::Default2 << QByteArray("No,Name\n1," + QByteArray(21, 'n') + "\n")
        << u"Row 2, column Name"_s;
    // An unclosed quote runs to the end of the file, so the error names a line, not a column.
    QTest::newRow("quote left open") << tables::TableKind::Default1 << QByteArray("No,Name\n1,\"open\n")
                                     << u"line"_s;
}

void TestTableCsv::refusedRows()
{
    QFETCH(tables::TableKind, kind);
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    const tables::SettingsTables sample = sampleTables();
    const tables::TableCsvImport import = tables::decodeTableCsv(kind, file, sample, Gbk);
    QVERIFY(!import.ok());
    // Only the first error is checked for the expected text.
    QVERIFY2(import.errors.first().contains(error), qPrintable(import.errors.join(u'\n')));
    // Nothing of the file is taken.
    QCOMPARE(tables::encodeTableCsv(kind, import.tables), tables::encodeTableCsv(kind, sample));
}

void TestTableCsv::passwordIsNeverQuoted()
{
    // Both passwords are refused, one for its letters and one for its ten characters.
    const tables::TableCsvImport import = tables::decodeTableCsv(
        tables::TableKind::Clerk, "No,Password\n1,secret99\n2,1234567890\n", sampleTables(), Gbk);
    // Two errors show that checking goes on past the first refused row.
    QCOMPARE(import.errors.size(), 2);
    for (const QString& error : import.errors) {
        // Messages name the column but never echo the password text.
        QVERIFY2(!error.contains(u"secret"_s) && !error.contains(u"1234567890"_s), qPrintable(error));
        QVERIFY(error.contains(u"column Password"_s));
    }
}

void TestTableCsv::fileWriteAndRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"clerks.csv"_s);
    const tables::SettingsTables sample = sampleTables();
    QVERIFY(tables::writeTableCsv(path, tables::TableKind::Clerk, sample).ok());
    const tables::TableCsvImport import =
        tables::readTableCsv(path, tables::TableKind::Clerk, tables::SettingsTables(), Gbk);
    QVERIFY2(import.ok(), qPrintable(import.errors.join(u'\n')));
    QCOMPARE(import.rowCount, tables::ClerkTable::ShownRows);
    QCOMPARE(import.tables.clerks[2].name, sample.clerks[2].name);

    const tables::TableCsvImport missing =
        tables::readTableCsv(dir.filePath(u"none.csv"_s), tables::TableKind::Clerk, sample, Gbk);
    // A missing file gives one error rather than failing the test run.
    QCOMPARE(missing.errors.size(), 1);
    // Writing into a folder that does not exist is reported as a failure.
    QVERIFY(
        !tables::writeTableCsv(dir.filePath(u"no/such/folder.csv"_s), tables::TableKind::Clerk, sample).ok());
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestTableCsv)
#include "tst_tablecsv.moc"
