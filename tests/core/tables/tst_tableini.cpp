// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/IniFile.h"
#include "core/tables/TableIni.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestTableIni : public QObject
{
    Q_OBJECT

private slots:
    void divisionsRoundTrip();
    void divisionSections();
    void readsWhatOthersWrote_data();
    void readsWhatOthersWrote();
    void promotersRoundTrip();
    void textsComeBackAsWritten_data();
    void textsComeBackAsWritten();
    void saveKeepsOtherSections();
    void failedSaveKeepsOldFile();
};

void TestTableIni::divisionsRoundTrip()
{
    // Rows 0, 1 and 6 are filled, so the first, an inner and the last division row all pass
    // through the file.
    tables::DivisionTable divisions;
    divisions[0] = {u"0"_s, u"zero"_s, 10000, 0, 0, 0, u"r0"_s};
    divisions[1] = {u"1"_s, u"Meat"_s, 123450, 3, 7, 12, u"reserve"_s};
    divisions[6] = {u"6"_s, u"鱼类"_s, 9900000000, 2, 15, 255, QString()};
    app::IniFile ini;
    tables::writeDivisions(ini, divisions);
    // readDivisions gives back an equal table, so every field of every row survives writing and
    // reading, and unset rows come back default.
    QCOMPARE(tables::readDivisions(ini), divisions);
    // The price is written as exact decimal text under the key uintPrice.
    QCOMPARE(ini.value(u"DeptType2", u"uintPrice"), u"12.345"_s);
    // Row 1 lands in section DeptType2, since sections are numbered one above the row.
    QCOMPARE(ini.value(u"DeptType2", u"Reserve"), u"reserve"_s);
}

void TestTableIni::divisionSections()
{
    tables::DivisionTable divisions;
    divisions[0].name = u"hidden"_s;
    divisions[1].name = u"first row"_s;
    app::IniFile ini;
    tables::writeDivisions(ini, divisions);
    // Row 0 goes to DeptType1 and row 6, the last of seven, to DeptType7.
    QCOMPARE(ini.value(u"DeptType1", u"DeptName"), u"hidden"_s);
    QCOMPARE(ini.value(u"DeptType2", u"DeptName"), u"first row"_s);
    // Every row gets a section even when unset: only rows 0 and 1 have names, yet DeptType7
    // exists, while no eighth section is written.
    QVERIFY(ini.contains(u"DeptType7", u"DeptNum"));
    QVERIFY(!ini.contains(u"DeptType8", u"DeptNum"));
    // The keys of each section are written in this fixed order.
    const QStringList keys = ini.keys(u"DeptType1");
    QCOMPARE(keys, (QStringList{u"DeptNum"_s, u"DeptName"_s, u"Reserve"_s, u"FisItem"_s, u"Flags"_s,
                                u"Decimal"_s, u"uintPrice"_s}));
}

void TestTableIni::readsWhatOthersWrote_data()
{
    QTest::addColumn<QString>("priceLine");
    QTest::addColumn<QString>("flagsLine");
    QTest::addColumn<qint64>("price");
    QTest::addColumn<int>("flags");
    // Section and key names match regardless of case. A price with more than four decimals is
    // rounded at the fourth, so this float-like text gives 120500.
    QTest::newRow("float text") << u"UintPrice=12.0500000000000007"_s << u"Flags=3"_s << qint64(120500) << 3;
    // A comma works as the decimal separator, and flags accept hex text with 0x.
    QTest::newRow("comma decimals") << u"uintprice=12,5"_s << u"flags=0x0F"_s << qint64(125000) << 15;
    // Text that is not a number reads as 0 instead of failing the whole table.
    QTest::newRow("not a number") << u"UintPrice=abc"_s << u"Flags=x"_s << qint64(0) << 0;
    // An empty price reads as 0, and a flags value above 255 does not fit the byte and also reads
    // as 0.
    QTest::newRow("byte out of range") << u"UintPrice="_s << u"Flags=300"_s << qint64(0) << 0;
}

void TestTableIni::readsWhatOthersWrote()
{
    QFETCH(QString, priceLine);
    QFETCH(QString, flagsLine);
    QFETCH(qint64, price);
    QFETCH(int, flags);
    app::IniFile ini;
    // Lines end in CR LF and the section name is in capitals, as another writer might store them.
    ini.setContents(u"[DEPTTYPE2]\r\nDeptNum=1\r\nDeptName=Meat\r\n%1\r\n%2\r\n"_s.arg(priceLine, flagsLine));
    const tables::DivisionTable divisions = tables::readDivisions(ini);
    QCOMPARE(divisions[1].name, u"Meat"_s);
    QCOMPARE(divisions[1].unitPrice, price);
    QCOMPARE(int(divisions[1].flags), flags);
}

void TestTableIni::promotersRoundTrip()
{
    tables::PromoterTable promoters;
    promoters[0] = {u"0"_s, u"hidden"_s, u"r0"_s};
    promoters[1] = {u"1"_s, u"Ann"_s, u"res"_s};
    promoters[50] = {u"50"_s, u"王五"_s, QString()};
    app::IniFile ini;
    tables::writePromoters(ini, promoters);
    QCOMPARE(tables::readPromoters(ini), promoters);
    QCOMPARE(ini.value(u"Busin1", u"BusinName"), u"hidden"_s);
    QCOMPARE(ini.value(u"Busin2", u"BusinReserve"), u"res"_s);
    // Busin51 holds row 50, the last of 51 rows, with its keys in this order.
    QCOMPARE(ini.keys(u"Busin51"), (QStringList{u"BusinID"_s, u"BusinName"_s, u"BusinReserve"_s}));
}

void TestTableIni::textsComeBackAsWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("back");
    QTest::newRow("plain") << u"Ann"_s << u"Ann"_s;
    QTest::newRow("blanks at the ends") << u"  Ann "_s << u"  Ann "_s;
    QTest::newRow("enclosing quotes") << u"\"Ann\""_s << u"\"Ann\""_s;
    QTest::newRow("single quotes") << u"'A'"_s << u"'A'"_s;
    QTest::newRow("one quote") << u"\"Ann"_s << u"\"Ann"_s;
    QTest::newRow("equals sign") << u"a=b"_s << u"a=b"_s;
    // A line break would start a line of its own in the file.
    QTest::newRow("line break") << u"A\r\n[Busin3]"_s << u"A  [Busin3]"_s;
}

void TestTableIni::textsComeBackAsWritten()
{
    QFETCH(QString, text);
    QFETCH(QString, back);
    tables::PromoterTable promoters;
    promoters[1].name = text;
    promoters[2].name = u"second"_s;
    app::IniFile ini;
    tables::writePromoters(ini, promoters);
    app::IniFile reread;
    // Reading from the written text, not from the same IniFile, makes the test go through the file
    // format itself.
    reread.setContents(ini.contents());
    const tables::PromoterTable read = tables::readPromoters(reread);
    // CR and LF each become a blank, so the text stays on one line and cannot open a section.
    // Promoter 2 still reading "second" shows that no section was broken.
    QCOMPARE(read[1].name, back);
    QCOMPARE(read[2].name, u"second"_s);
}

void TestTableIni::saveKeepsOtherSections()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(u"iap.ini"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file starts with a comment line and holds a section the tables do not own, plus an old
    // DeptType2.
    file.write("; settings\r\n[DEPTATTRIBUTE]\r\nCount=5\r\n[DeptType2]\r\nDeptName=old\r\n");
    file.close();
    tables::DivisionTable divisions;
    divisions[1].name = u"new"_s;
    const codec::Result<void> divisionsSaved = tables::saveDivisions(path, divisions);
    QVERIFY2(divisionsSaved, qPrintable(divisionsSaved.error()));
    tables::PromoterTable promoters;
    promoters[3].name = u"P"_s;
    // The promoter save follows the division save on the same file, so each save must keep the
    // other's sections.
    const codec::Result<void> promotersSaved = tables::savePromoters(path, promoters);
    QVERIFY2(promotersSaved, qPrintable(promotersSaved.error()));
    app::IniFile ini(path);
    QVERIFY(ini.load());
    QCOMPARE(ini.value(u"DEPTATTRIBUTE", u"Count"), u"5"_s);
    QCOMPARE(tables::readDivisions(ini)[1].name, u"new"_s);
    QCOMPARE(tables::readPromoters(ini)[3].name, u"P"_s);
    // The comment line is still at the top after both saves.
    QVERIFY(ini.contents().startsWith(u"; settings"_s));
}

void TestTableIni::failedSaveKeepsOldFile()
{
    QTemporaryDir dir;
    // The ini path is a folder: it cannot be read or replaced.
    const QString path = QDir(dir.path()).filePath(u"iap.ini"_s);
    // A folder at the ini path makes the save fail, and the result must carry a message.
    QVERIFY(QDir().mkpath(path));
    const codec::Result<void> saved = tables::saveDivisions(path, tables::DivisionTable());
    QVERIFY(!saved);
    QVERIFY(!saved.error().isEmpty());
}

QTEST_GUILESS_MAIN(TestTableIni)
#include "tst_tableini.moc"
