// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/lang/UiText.h"
#include "core/plu/PluSamples.h"
#include "core/plu/actions/PluListRules.h"
#include "core/plu/exchange/ExchangeFormats.h"
#include "core/storage/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace plu::actions;

/// The rules behind the main window's PLU actions, without a window.
class TestPluActionsRules : public QObject
{
    Q_OBJECT

private slots:
    void textFileRowsReplaceTheListAndKeepExtras();
    void sheetRowsKeepTheRowsAfterThem();
    void gridRows_data();
    void gridRows();
    void reportIsCut();
    void addressValue_data();
    void addressValue();
    void iniTableDownload();
    void workbookInGridLayoutKeepsUncoveredFields();
    void workbookInNamedLayout();
};

// A text file replaces the whole list by position. Rows 1 to 3 take the file's records but keep
// ExtraNumber and extra code from the row they overwrite (101 to 103, "E1" to "E3"). Rows 4 and 5
// held records before the call and end blank with those fields cleared too.
void TestPluActionsRules::textFileRowsReplaceTheListAndKeepExtras()
{
    auto table = std::make_unique<plu::PluTable>();
    for (int k = 1; k <= 5; ++k) {
        (*table)[k] = plu::samplePlu(k);
        (*table)[k].ExtraNumber = quint16(100 + k);
        (*table)[k].setExtraCode(u"E%1"_s.arg(k));
    }
    // Samples 7 to 9 give names that differ from rows 1 to 3, so the name check proves the file's
    // record was written.
    std::vector<plu::PluRecord> file{plu::samplePlu(7), plu::samplePlu(8), plu::samplePlu(9)};
    for (auto& record : file) {
        record.ExtraNumber = 0; // the text file has no such column
        record.setExtraCode({});
    }
    // The table is the first argument and is changed in place; the file rows are only read.
    applyTextFileRows(*table, file);
    for (int r = 1; r <= 3; ++r) {
        QCOMPARE((*table)[r].name(), file[size_t(r - 1)].name());
        QCOMPARE((*table)[r].ExtraNumber, quint16(100 + r));
        QCOMPARE((*table)[r].extraCode(), u"E%1"_s.arg(r));
    }
    // Row 6 was never filled; it checks that nothing is written past the file's three rows.
    for (int r = 4; r <= 6; ++r) {
        QVERIFY((*table)[r].isBlank());
        QCOMPARE((*table)[r].ExtraNumber, quint16(0));
        QCOMPARE((*table)[r].extraCode(), QString());
    }
    // Only the three file rows count as records once rows 4 and 5 are blanked.
    QCOMPARE(table->getRecordCount(), 3);
}

// Sheet rows overwrite only as many leading rows as the sheet has. Rows 3 to 5 keep their sample
// records instead of being blanked as in the text-file rule.
void TestPluActionsRules::sheetRowsKeepTheRowsAfterThem()
{
    auto table = std::make_unique<plu::PluTable>();
    plu::rebuildSamplePlus(*table, 5);
    const std::vector<plu::PluRecord> sheet{plu::samplePlu(41), plu::samplePlu(42)};
    applySheetRows(*table, sheet);
    // Whole records are compared, so every field, extras included, comes from the sheet row.
    QCOMPARE((*table)[1], sheet[0]);
    QCOMPARE((*table)[2], sheet[1]);
    QCOMPARE((*table)[3], plu::samplePlu(3));
    QCOMPARE((*table)[5], plu::samplePlu(5));
}

// gridRowsFor never shrinks the grid and grows it only to the record count, capped at MaxPluCount.
// For example, 20 rows with 21 records gives 21, and 20 rows with 70000 records gives MaxPluCount.
void TestPluActionsRules::gridRows_data()
{
    QTest::addColumn<int>("gridRows");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("expected");
    QTest::newRow("fits") << 20 << 3 << 20;
    QTest::newRow("exactly") << 20 << 20 << 20;
    QTest::newRow("grows") << 20 << 21 << 21;
    // With no records the grid keeps its 10001 rows rather than dropping to zero.
    QTest::newRow("empty list keeps the grid") << 10001 << 0 << 10001;
    QTest::newRow("never past the table") << 20 << 70000 << plu::MaxPluCount;
}

void TestPluActionsRules::gridRows()
{
    QFETCH(int, gridRows);
    QFETCH(int, records);
    QFETCH(int, expected);
    QCOMPARE(gridRowsFor(gridRows, records), expected);
}

// reportText joins lines with newlines, keeps at most the given number of lines, then adds the
// "more errors" text and finally the optional footer.
void TestPluActionsRules::reportIsCut()
{
    QCOMPARE(reportText({u"a"_s, u"b"_s}, 40), u"a\nb"_s);
    // The footer goes after the lines even when nothing is cut.
    QCOMPARE(reportText({u"a"_s}, 40, u"/x/CheckPluUnique.txt"_s), u"a\n/x/CheckPluUnique.txt"_s);
    QStringList many;
    for (int i = 1; i <= 100; ++i)
        many.append(QString::number(i));
    const QStringList shown = reportText(many, 40, u"footer"_s).split(u'\n');
    // 100 lines cut to 40, plus one "more errors" line and the footer, gives 42.
    QCOMPARE(shown.size(), 42);
    QCOMPARE(shown[39], u"40"_s);
    QCOMPARE(shown[40], lang::UiText::text(lang::key::STR_PLUX_MORE_ERRORS));
    QCOMPARE(shown[41], u"footer"_s);
}

void TestPluActionsRules::addressValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("value");
    // A "$" or "0x"/"0X" prefix means hex and a bare number means decimal. Empty or non-numeric
    // text yields 0.
    QTest::newRow("dollar") << u"$1000"_s << quint32(0x1000);
    QTest::newRow("0x") << u"0x10"_s << quint32(16);
    QTest::newRow("0X") << u"0X1f"_s << quint32(31);
    QTest::newRow("decimal") << u"123"_s << quint32(123);
    QTest::newRow("zero") << u"0"_s << quint32(0);
    QTest::newRow("empty") << QString() << quint32(0);
    QTest::newRow("not a number") << u"zz"_s << quint32(0);
    // All 32 bits are kept, so the top bit is not lost to a signed conversion.
    QTest::newRow("high bit kept") << u"$84000001"_s << quint32(0x84000001);
}

void TestPluActionsRules::addressValue()
{
    QFETCH(QString, text);
    QFETCH(quint32, value);
    QCOMPARE(plu::actions::addressValue(text), value);
}

// The [DATA] keys name table sections, in order. Each section's POS gives the command byte, ADDR
// gives the first address, and FILE is looked up under home/Data.
void TestPluActionsRules::iniTableDownload()
{
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath(u"Data"_s));
    // The file on disk is named "clerk.HEX" while the INI says "Clerk.hex", to exercise the
    // case-blind lookup.
    QFile clerk(home.filePath(u"Data/clerk.HEX"_s));
    QVERIFY(clerk.open(QIODevice::WriteOnly));
    clerk.close();
    app::IniFile ini;
    // "None" has no section and Dept has only FILE, so their missing keys fall back to 0 or empty.
    ini.setContents(u"[DATA]\nClerk=1\nDept=2\nNone=3\n"
                    "[Clerk]\nPOS=$95\nADDR=0x1000\nFILE=Clerk.hex\n"
                    "[Dept]\nFILE=Dept.hex\n"_s);
    const comm::TransferJob job = iniTableDownloadJob(ini, home.path());
    QStringList labels;
    QList<quint8> commands;
    QList<quint32> addresses;
    for (const comm::TableTransfer& table : job.tables) {
        labels << table.label;
        commands << table.command;
        addresses << table.firstAddress;
    }
    QCOMPARE(labels, (QStringList{u"Clerk"_s, u"Dept"_s, u"None"_s}));
    // A missing POS gives command 0, and a missing ADDR gives address 0.
    QCOMPARE(commands, (QList<quint8>{0x95, 0, 0}));
    QCOMPARE(addresses, (QList<quint32>{0x1000, 0, 0}));
    // Found without regard to letter case; a missing file keeps its name (the job reports it);
    // no FILE at all gives no file.
    QCOMPARE(job.tables[0].file, QDir(home.filePath(u"Data"_s)).filePath(u"clerk.HEX"_s));
    QCOMPARE(job.tables[1].file, QDir(home.filePath(u"Data"_s)).filePath(u"Dept.hex"_s));
    QCOMPARE(job.tables[2].file, QString());
    // A plain download, whatever the keys are called.
    QCOMPARE(job.kind, comm::JobKind::Download);
    QVERIFY(!job.eraseFirst);
    QVERIFY(!job.pluCount);

    app::IniFile empty;
    empty.setContents(u"[SYSTEM]\ncodepage=GBK\n"_s);
    // Without a [DATA] section no tables are listed.
    QCOMPARE(iniTableDownloadJob(empty, home.path()).tables.size(), 0);

    // A malformed ADDR is named with its section and key.
    app::IniFile malformed;
    // "$10x0" is not a valid hex number, so the ADDR cannot be read.
    malformed.setContents(u"[DATA]\nClerk=1\n[Clerk]\nPOS=$95\nADDR=$10x0\nFILE=Clerk.hex\n"_s);
    QStringList errors;
    // The error list is an optional out parameter; the returned job is not checked here.
    iniTableDownloadJob(malformed, home.path(), &errors);
    QCOMPARE(errors, QStringList{lang::UiText::format(lang::key::STR_INI_BAD_ADDRESS, u"Clerk"_s, u"ADDR"_s,
                                                      u"$10x0"_s)});
}

// Fields that have a column are read from the sheet. Fields without one are taken from the base
// record at the same index, as ExtraNumber 77 and BATCHNO show, except FLAGS, which is cleared.
void TestPluActionsRules::workbookInGridLayoutKeepsUncoveredFields()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"grid.xlsx"_s);
    // Each pair maps a header text to the field its column fills.
    const plu::exchange::GridSheetLayout layout{{{u"Barcode"_s, plu::FieldCode::Barcode},
                                                 {u"Name"_s, plu::FieldCode::Name},
                                                 {u"Price"_s, plu::FieldCode::UnitPrice}},
                                                true};
    std::vector<plu::PluRecord> rows{plu::samplePlu(1), plu::samplePlu(2)};
    rows[0].setBarcode(u"0012"_s);
    rows[1].UNITPRICE = 1250;
    const codec::Result<void> written = plu::exchange::XlsxPluFormat(layout).write(path, rows, {});
    QVERIFY2(written.ok(), qPrintable(written.error()));

    std::vector<plu::PluRecord> base{plu::samplePlu(5), plu::samplePlu(6), plu::samplePlu(7)};
    base[0].ExtraNumber = 77;
    const plu::PluImport read = readPluWorkbook(path, layout, base);
    QVERIFY2(read.ok(), qPrintable(read.errors.join(u'\n')));
    // Only the two sheet rows are returned, even though the base has three records.
    QCOMPARE(read.rows.size(), qsizetype(2));
    QCOMPARE(read.rows[0].barcode(), u"0012"_s);
    QCOMPARE(read.rows[0].name(), plu::samplePlu(1).name());
    QCOMPARE(read.rows[0].ExtraNumber, quint16(77)); // no column: kept from the list
    QCOMPARE(read.rows[0].BATCHNO, base[0].BATCHNO);
    QCOMPARE(read.rows[0].FLAGS, quint8(0)); // no flags column: cleared
    QCOMPARE(read.rows[1].UNITPRICE, 1250u);

    // A missing workbook fails with an error that names the file.
    const plu::PluImport missing = readPluWorkbook(dir.filePath(u"none.xlsx"_s), layout, base);
    QVERIFY(!missing.ok());
    QVERIFY(missing.errors.first().contains(u"none.xlsx"_s));
}

// A workbook written with the default format is read field by field whatever grid layout is
// passed, so the record comes back whole, ExtraNumber 12 included.
void TestPluActionsRules::workbookInNamedLayout()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"named.xlsx"_s);
    std::vector<plu::PluRecord> rows{plu::samplePlu(3)};
    rows[0].ExtraNumber = 12;
    const codec::Result<void> written = plu::exchange::XlsxPluFormat().write(path, rows, {});
    QVERIFY2(written.ok(), qPrintable(written.error()));
    // The named layout is recognised whatever the grid's layout.
    const plu::exchange::GridSheetLayout layout{{{u"Name"_s, plu::FieldCode::Name}}, true};
    // With an empty base there is nothing to fall back on, so every field must come from the
    // sheet.
    const plu::PluImport read = readPluWorkbook(path, layout, {});
    QVERIFY2(read.ok(), qPrintable(read.errors.join(u'\n')));
    QCOMPARE(read.rows.size(), qsizetype(1));
    QCOMPARE(read.rows[0], rows[0]);
}

QTEST_GUILESS_MAIN(TestPluActionsRules)
#include "tst_plulistrules.moc"
