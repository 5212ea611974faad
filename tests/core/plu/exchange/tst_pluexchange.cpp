// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestZip.h"
#include "core/lang/UiText.h"
#include "core/plu/FieldRules.h"
#include "core/plu/PluFile.h"
#include "core/plu/exchange/Csv.h"
#include "core/plu/exchange/ExchangeFormats.h"
#include "core/plu/exchange/PluCsv.h"
#include "core/plu/exchange/PluFormats.h"
#include "core/plu/exchange/PluSheet.h"
#include "core/plu/exchange/XlsxReader.h"
#include "core/plu/exchange/XlsxWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using codec::PackedNumber;
using plu::FieldCode;
using plu::PluField;
using plu::PluImport;
using plu::PluRecord;
using plu::ValueProblem;
using plu::exchange::GridSheetLayout;
using plu::exchange::SheetCells;
using plu::exchange::XlsxReader;
using plu::exchange::XlsxWriter;

using Rows = QList<PluRecord>;
// Registers Rows and FieldCode as meta-types so the data functions can use them as QTest columns.
Q_DECLARE_METATYPE(Rows)
Q_DECLARE_METATYPE(plu::FieldCode)

namespace {

// EXCHANGE_DATA_DIR must be a string literal, because it is joined to "/" at compile time.
QString dataFile(const QString& name)
{
    return QStringLiteral(EXCHANGE_DATA_DIR "/") + name;
}

/// Every field at the edge of what it holds.
PluRecord extremeRecord()
{
    PluRecord record;
    // Sixteen digits, the longest barcode that csvValues accepts; csvProblems refuses seventeen.
    record.setBarcode(u"0000000000000001"_s);
    record.BATCHNO = plu::MaxBatchNo;
    // Twenty characters, the longest name accepted in csvValues; twenty-one is refused as too
    // long.
    record.setName(u"红富士苹果红富士苹果红富士苹果红富士苹果"_s);
    // The largest 32-bit price, which reads 42949672.95 in two-decimal text.
    record.UNITPRICE = 0xFFFF'FFFFu;
    record.INCOMINGPRICE = 1;
    // Both stock fields sit at the largest magnitude; PSTOCK also carries three places and the
    // minus sign.
    record.WARNSTOCK = PackedNumber::fromParts(PackedNumber::MaxMagnitude, 0, false);
    record.PSTOCK = PackedNumber::fromParts(PackedNumber::MaxMagnitude, 3, true);
    record.DISCOUNT = plu::MaxDiscount;
    record.DISCOUNTTYPE = plu::DiscountPeriod;
    record.DEPTNO = 255;
    record.FLAGS = 15;
    record.FISITEM = 255;
    record.DECIMAL = 255;
    // ExtraNumber is taken from the field rules' maximum, so it follows them if they change.
    record.ExtraNumber = quint16(plu::maxValue(PluField::ExtraNumber));
    record.setExtraCode(u"ABCDE"_s);
    // A comma, quotes, a slash and non-ASCII text all have to survive CSV quoting and the
    // workbook.
    record.IMAGEPATH = u"图片/apple, \"red\" 1.png"_s;
    return record;
}

// csvLayout's expected line is traced from these values. For example, UNITPRICE 1250 is written as
// 12.5 and PSTOCK (5, 2 places, negative) as -0.05. The name's blanks and quotes force the CSV
// writer to quote it.
PluRecord ordinaryRecord()
{
    PluRecord record;
    record.setBarcode(u"0012"_s);
    record.BATCHNO = 101;
    record.setName(u" Tea, \"green\" "_s);
    record.UNITPRICE = 1250;
    record.INCOMINGPRICE = 1200;
    record.WARNSTOCK = PackedNumber::fromParts(25, 1, false);
    record.PSTOCK = PackedNumber::fromParts(5, 2, true);
    record.DISCOUNT = 500;
    record.DEPTNO = 1;
    record.FLAGS = 7;
    record.FISITEM = 1;
    record.DECIMAL = 3;
    record.ExtraNumber = 42;
    record.setExtraCode(u"X1"_s);
    return record;
}

/// A record whose stock is a negative zero and whose texts are empty.
PluRecord oddRecord()
{
    PluRecord record;
    record.setName(u"多行\n名称"_s);
    // Magnitude 0 with the sign set: the sign has to survive round trips, and gridExportCells
    // shows it written as the text "-0".
    record.PSTOCK = PackedNumber::fromParts(0, 0, true);
    // One unit at three places, which reads 0.001.
    record.WARNSTOCK = PackedNumber::fromParts(1, 3, false);
    return record;
}

/// Every field code once, in code order.
GridSheetLayout fullGridLayout(bool isDotHave)
{
    // The grid tests rely on column n carrying the title Tn: gridRoundTrip reads T14 in column 14,
    // and the problem messages name D (T4) and G (T7).
    GridSheetLayout layout;
    layout.isDotHave = isDotHave;
    for (int code = plu::FirstFieldCode; code <= plu::LastFieldCode; ++code)
        layout.columns.append(plu::PluColumn{u"T%1"_s.arg(code), FieldCode(code)});
    return layout;
}

/// The layout of the LibreOffice fixture.
GridSheetLayout fixtureLayout()
{
    // Titles and codes are paired by index, in the order of the fixture's title row, so the two
    // lists must keep the same length and order.
    GridSheetLayout layout;
    const QStringList titles = {u"商品条码"_s,       u"商品名称"_s, u"货号"_s,     u"单价"_s,
                                u"进价"_s,           u"库存量"_s,   u"警告库存"_s, u"所属部门号"_s,
                                u"税种税目索引号"_s, u"参数"_s,     u"打折量"_s,   u"ExtraNumber"_s,
                                u"ExtraCode"_s,      u"图片"_s};
    const QList<FieldCode> codes = {FieldCode::Barcode,   FieldCode::Name,          FieldCode::BatchNo,
                                    FieldCode::UnitPrice, FieldCode::IncomingPrice, FieldCode::PStock,
                                    FieldCode::WarnStock, FieldCode::DeptNo,        FieldCode::FisItem,
                                    FieldCode::Flags,     FieldCode::Discount,      FieldCode::ExtraNumber,
                                    FieldCode::ExtraCode, FieldCode::ImagePath};
    for (qsizetype i = 0; i < titles.size(); ++i)
        layout.columns.append(plu::PluColumn{titles[i], codes[i]});
    return layout;
}

/// Writes cell texts (row by row from A1) as text cells of a workbook and reads them back.
SheetCells sheetOfTexts(const QList<QStringList>& rows)
{
    // The texts fill the sheet from A1, with 1-based row and column numbers. A null string writes
    // no cell at all, so the cell stays absent. qFatal stops the whole run, because a helper that
    // returns SheetCells cannot use QVERIFY. The cells are read into memory before the temporary
    // directory is removed on return.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"texts.xlsx"_s);
    XlsxWriter writer(path);
    writer.addSheet();
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            if (!rows[r][c].isNull())
                writer.writeString(r + 1, c + 1, rows[r][c]);
        }
    }
    if (!writer.close())
        qFatal("%s", qPrintable(writer.errorString()));
    const auto cells = XlsxReader::readFirstSheet(path);
    if (!cells)
        qFatal("%s", qPrintable(cells.error()));
    return cells.value();
}

// Joins every import error into one text for failure output.
QString errorsText(const PluImport& import)
{
    return import.errors.join(u'\n');
}

} // namespace

class TestPluExchange : public QObject
{
    Q_OBJECT

private slots:
    void formatsAreRegistered();
    void roundTrip_data();
    void roundTrip();
    void largestList_data();
    void largestList();
    void gridRoundTrip_data();
    void gridRoundTrip();

    void csvLayout();
    void csvColumnsInAnyOrder();
    void csvValues_data();
    void csvValues();
    void csvProblems_data();
    void csvProblems();
    void csvTitleProblems_data();
    void csvTitleProblems();
    void csvNothingButTitles();
    void csvBadFile();

    void gridExportCells();
    void gridImport_data();
    void gridImport();
    void gridStopsAtEmptyFirstCell();
    void gridClearsFlagsAndKeepsUncovered();
    void gridProblemsNameSheetCell();
    void namedSheetProblems();

    void libreOfficeFixture();
    void handMadeFixture();
    void badWorkbookFiles();
    void sheetWithoutKnownTitles();
    void failedExportReportsError();
};

// Extensions are matched without regard to case. A .txt name also has to resolve to a format.
void TestPluExchange::formatsAreRegistered()
{
    for (const QString& name : {u"list.xlsx"_s, u"LIST.XLSX"_s, u"list.csv"_s, u"list.Csv"_s})
        QVERIFY2(plu::exchange::pluFileFormatFor(name), qPrintable(name));
    QVERIFY(plu::exchange::pluFileFormatFor(u"list.txt"_s));
}

// Each extension gets the four sample records (extreme, default, ordinary and odd) and an empty
// list. The empty list checks that a file with titles alone reads back as zero rows.
void TestPluExchange::roundTrip_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<Rows>("rows");

    const Rows all = {extremeRecord(), PluRecord(), ordinaryRecord(), oddRecord()};
    for (const QString& extension : {u"csv"_s, u"xlsx"_s}) {
        QTest::addRow("%s every field", qPrintable(extension)) << extension << all;
        QTest::addRow("%s no rows", qPrintable(extension)) << extension << Rows{};
    }
}

// Writes and reads with empty options, then compares record by record so a failure names the
// 1-based row.
void TestPluExchange::roundTrip()
{
    QFETCH(QString, extension);
    QFETCH(Rows, rows);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"plu."_s + extension);
    const codec::Result<void> written = plu::exchange::writePluFile(path, rows, {});
    QVERIFY2(written.ok(), qPrintable(written.error()));
    const PluImport back = plu::exchange::readPluFile(path, {});
    QVERIFY2(back.ok(), qPrintable(errorsText(back)));
    QCOMPARE(back.rows.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        QVERIFY2(back.rows[i] == rows[i], qPrintable(u"row %1"_s.arg(i + 1)));
}

void TestPluExchange::largestList_data()
{
    QTest::addColumn<QString>("extension");
    QTest::newRow("csv") << u"csv"_s;
    QTest::newRow("xlsx") << u"xlsx"_s;
}

// Fills exactly MaxPluCount distinct rows, each with an 8-digit zero-padded barcode (row 1 is
// "00000001"), a price of i*7 and a stock that is negative on odd i. The whole list must come back
// equal.
void TestPluExchange::largestList()
{
    QFETCH(QString, extension);
    Rows rows(plu::MaxPluCount);
    for (int i = 0; i < rows.size(); ++i) {
        rows[i].setBarcode(QString::number(i + 1).rightJustified(8, u'0'));
        rows[i].BATCHNO = quint32(i + 1);
        rows[i].setName(u"商品%1"_s.arg(i + 1));
        rows[i].UNITPRICE = quint32(i) * 7;
        rows[i].PSTOCK = PackedNumber::fromParts(quint32(i), 0, i % 2 == 1);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(u"largest."_s + extension);
    const codec::Result<void> written = plu::exchange::writePluFile(path, rows, {});
    QVERIFY2(written.ok(), qPrintable(written.error()));
    const PluImport back = plu::exchange::readPluFile(path, {});
    QVERIFY2(back.ok(), qPrintable(errorsText(back)));
    QVERIFY(back.rows == rows);

    // One PLU more than a table holds: refused, naming the first row that does not fit. A
    // list of barcodes only keeps this quick.
    const QString tooManyPath = dir.filePath(u"too-many."_s + extension);
    const int count = plu::MaxPluCount + 1;
    if (extension == u"csv"_s) {
        QByteArray csv = "BARCODE\r\n";
        for (int i = 0; i < count; ++i)
            csv += QByteArray::number(i + 1) + "\r\n";
        QFile file(tooManyPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The QFile is closed when it leaves this block, so the bytes are on disk before
        // readPluFile opens the path.
        file.write(csv);
    } else {
        XlsxWriter writer(tooManyPath);
        QVERIFY(writer.addSheet());
        writer.writeString(1, 1, u"BARCODE"_s);
        for (int i = 0; i < count; ++i)
            writer.writeString(i + 2, 1, QString::number(i + 1));
        QVERIFY2(writer.close(), qPrintable(writer.errorString()));
    }
    const PluImport tooMany = plu::exchange::readPluFile(tooManyPath, {});
    QVERIFY(!tooMany.ok());
    // Exactly one error is expected, built from the UI text table with the limit and the line of
    // the first refused row.
    QCOMPARE(tooMany.errors, QStringList{lang::UiText::format(lang::key::STR_PLUX_TOO_MANY_ROWS,
                                                              plu::MaxPluCount, plu::MaxPluCount + 2)});
}

void TestPluExchange::gridRoundTrip_data()
{
    QTest::addColumn<bool>("isDotHave");
    QTest::newRow("two-decimal prices") << true;
    QTest::newRow("whole-unit prices") << false;
}

void TestPluExchange::gridRoundTrip()
{
    QFETCH(bool, isDotHave);
    // Every row has a barcode: reading stops at the first empty first cell.
    // The grid layout trims cell texts, so no name starts or ends with a blank here.
    PluRecord named = oddRecord();
    // Gives the odd record a barcode so it is not taken for the end of the list.
    named.setBarcode(u"9"_s);
    PluRecord ordinary = ordinaryRecord();
    // The ordinary name without its outer blanks, which grid trimming would otherwise remove.
    ordinary.setName(u"Tea, \"green\""_s);
    const Rows rows = {extremeRecord(), ordinary, named};
    const GridSheetLayout layout = fullGridLayout(isDotHave);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"grid.xlsx"_s);
    XlsxWriter writer(path);
    QVERIFY(writer.addSheet());
    QVERIFY(plu::exchange::writePluSheet(writer, rows, layout));
    QVERIFY2(writer.close(), qPrintable(writer.errorString()));

    const auto cells = XlsxReader::readFirstSheet(path);
    QVERIFY2(cells, qPrintable(cells.error()));
    // Row 1 holds the titles, and column 14 carrying T14 shows that one titled column was written
    // per field code.
    QCOMPARE(cells.value().text(1, 14), u"T14"_s);
    // DISCOUNTTYPE and DECIMAL have no grid column: they come from the rows read over.
    const PluImport back = plu::exchange::readPluSheet(cells.value(), layout, rows);
    QVERIFY2(back.ok(), qPrintable(errorsText(back)));
    QCOMPARE(back.rows.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        QVERIFY2(back.rows[i] == rows[i], qPrintable(u"row %1"_s.arg(i + 1)));

    // Read over empty records, everything but those two fields comes back.
    const PluImport fresh = plu::exchange::readPluSheet(cells.value(), layout);
    QVERIFY2(fresh.ok(), qPrintable(errorsText(fresh)));
    // Only the first row is checked against records with the two uncovered fields set to zero.
    PluRecord expected = rows[0];
    expected.DISCOUNTTYPE = 0;
    expected.DECIMAL = 0;
    QVERIFY(fresh.rows[0] == expected);
}

void TestPluExchange::csvLayout()
{
    const QByteArray bytes = plu::exchange::PluCsv::encode(Rows{ordinaryRecord()});
    const QList<QByteArray> lines = bytes.split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0],
             QByteArray("BARCODE,BATCHNO,NAME,UNITPRICE,INCOMINGPRICE,WARNSTOCK,PSTOCK,DEPTNO,FISITEM,"
                        "FLAGS,DISCOUNT,DISCOUNTTYPE,DECIMAL,ExtraNumber,ExtraCode,IMAGEPATH\r"));
    QCOMPARE(lines[1],
             QByteArray("0012,101,\" Tea, \"\"green\"\" \",12.5,12,2.5,-0.05,1,1,7,5,0,3,42,X1,\r"));
    QVERIFY(lines[2].isEmpty());
}

void TestPluExchange::csvColumnsInAnyOrder()
{
    // The titles come after a byte-order mark, in mixed case and in any order. Fields with no
    // column keep the values of a default record.
    const QByteArray csv = "\xEF\xBB\xBF"
                           "name,ExtraCode,barcode,UnitPrice\r\n"
                           "苹果,AB,000123,12.5\r\n"
                           ",,,\r\n"
                           "\"香蕉, 大\",,0456,0.12\r\n"
                           "\r\n"
                           ",,,\r\n";
    const PluImport import = plu::exchange::PluCsv::decode(csv);
    QVERIFY2(import.ok(), qPrintable(errorsText(import)));
    QCOMPARE(import.rows.size(), 3); // the empty record between PLUs stays, the empty end goes
    QVERIFY(import.rows[1] == PluRecord());
    QCOMPARE(import.rows[0].name(), u"苹果"_s);
    QCOMPARE(import.rows[0].barcode(), u"000123"_s);
    QCOMPARE(import.rows[0].extraCode(), u"AB"_s);
    QCOMPARE(import.rows[0].UNITPRICE, 1250u);
    QCOMPARE(import.rows[0].BATCHNO, 0u); // a missing column keeps its empty value
    QCOMPARE(import.rows[0].DECIMAL, 0);
    QCOMPARE(import.rows[2].name(), u"香蕉, 大"_s);
    QCOMPARE(import.rows[2].barcode(), u"0456"_s);
    // "0.12" is stored as 12 hundredths.
    QCOMPARE(import.rows[2].UNITPRICE, 12u);
}

// stored is what fieldToText gives back for the column's field. It shows normalisation: "12.50"
// becomes 12.5, and the blanks around " 3.5 " are dropped.
void TestPluExchange::csvValues_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored"); // the field's text after reading

    QTest::newRow("price one decimal") << u"UNITPRICE"_s << u"12.5"_s << u"12.5"_s;
    QTest::newRow("price two decimals") << u"UNITPRICE"_s << u"12.50"_s << u"12.5"_s;
    QTest::newRow("price whole") << u"INCOMINGPRICE"_s << u"12"_s << u"12"_s;
    QTest::newRow("price cents") << u"UNITPRICE"_s << u"0.12"_s << u"0.12"_s;
    QTest::newRow("price blanks") << u"UNITPRICE"_s << u" 3.5 "_s << u"3.5"_s;
    QTest::newRow("price largest") << u"UNITPRICE"_s << u"42949672.95"_s << u"42949672.95"_s;
    QTest::newRow("discount") << u"DISCOUNT"_s << u"5"_s << u"5"_s;
    QTest::newRow("stock") << u"PSTOCK"_s << u"2.5"_s << u"2.5"_s;
    QTest::newRow("stock negative") << u"PSTOCK"_s << u"-3"_s << u"-3"_s;
    QTest::newRow("stock largest") << u"WARNSTOCK"_s << u"16777215"_s << u"16777215"_s;
    QTest::newRow("stock places") << u"WARNSTOCK"_s << u"0.001"_s << u"0.001"_s;
    QTest::newRow("article largest") << u"BATCHNO"_s << u"999999"_s << u"999999"_s;
    QTest::newRow("barcode zeros") << u"BARCODE"_s << u"0000123"_s << u"0000123"_s;
    QTest::newRow("barcode 16") << u"BARCODE"_s << u"1234567890123456"_s << u"1234567890123456"_s;
    QTest::newRow("name 20") << u"NAME"_s << u"一二三四五六七八九十一二三四五六七八九十"_s
                             << u"一二三四五六七八九十一二三四五六七八九十"_s;
    QTest::newRow("extra number") << u"ExtraNumber"_s << u"65534"_s << u"65534"_s;
    QTest::newRow("extra code") << u"ExtraCode"_s << u"ABCDE"_s << u"ABCDE"_s;
    QTest::newRow("discount type") << u"DISCOUNTTYPE"_s << u"1"_s << u"1"_s;
    QTest::newRow("empty number") << u"DEPTNO"_s << QString() << u"0"_s;
    // A fixed text field ends at its first zero character; the text is cut there.
    QTest::newRow("name with a zero character") << u"NAME"_s << u"77\u0000016"_s << u"77"_s;
    // IMAGEPATH is not cut at a zero character the way NAME is.
    QTest::newRow("picture with a zero character") << u"IMAGEPATH"_s << u"a\u0000b"_s << u"a\u0000b"_s;
}

// Builds a two-line file whose single record holds DECIMAL 3 and the quoted text under the column
// being tested. The record that is read must then survive encode and decode unchanged.
void TestPluExchange::csvValues()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    // DECIMAL beside the column keeps the record from being empty.
    const QByteArray csv =
        (u"DECIMAL,"_s + column + u"\r\n3,"_s + plu::exchange::CsvWriter::quoteField(text) + u"\r\n"_s)
            .toUtf8();
    const PluImport import = plu::exchange::PluCsv::decode(csv);
    QVERIFY2(import.ok(), qPrintable(errorsText(import)));
    QCOMPARE(import.rows.size(), 1);
    // pluFieldFromName resolves the title to its field, and the result is dereferenced without a
    // check, so every column in the table must be a known field name.
    QCOMPARE(plu::fieldToText(import.rows[0], *plu::pluFieldFromName(column)), stored);
    // What was read is written and read back as the same record.
    QVERIFY(plu::exchange::PluCsv::decode(plu::exchange::PluCsv::encode(import.rows)).rows == import.rows);
}

// The problem is stored as an int and cast back in csvProblems; only Rows and FieldCode are
// registered as meta-types here.
void TestPluExchange::csvProblems_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("problem");

    const int notANumber = int(ValueProblem::NotANumber);
    const int doesNotFit = int(ValueProblem::DoesNotFit);
    const int tooLong = int(ValueProblem::TooLong);
    QTest::newRow("decimal comma price") << u"UNITPRICE"_s << u"13,75"_s << notANumber;
    QTest::newRow("decimal comma stock") << u"PSTOCK"_s << u"1,5"_s << notANumber;
    QTest::newRow("decimal comma discount") << u"DISCOUNT"_s << u"2,5"_s << notANumber;
    QTest::newRow("price text") << u"UNITPRICE"_s << u"12 EUR"_s << notANumber;
    QTest::newRow("price beyond 32 bits") << u"UNITPRICE"_s << u"42949672.96"_s << doesNotFit;
    QTest::newRow("price negative") << u"INCOMINGPRICE"_s << u"-1"_s << doesNotFit;
    // Three decimals are refused as not fitting rather than as not a number, since prices hold
    // hundredths.
    QTest::newRow("price three decimals") << u"UNITPRICE"_s << u"1.234"_s << doesNotFit;
    QTest::newRow("stock beyond 24 bits") << u"PSTOCK"_s << u"16777216"_s << doesNotFit;
    QTest::newRow("negative stock beyond 24 bits") << u"WARNSTOCK"_s << u"-16777216"_s << doesNotFit;
    // At two places 1677721.65 is a magnitude of 167772165, above 16777215, the largest stock
    // accepted in csvValues.
    QTest::newRow("stock decimals beyond 24 bits") << u"PSTOCK"_s << u"1677721.65"_s << doesNotFit;
    QTest::newRow("article above 999999") << u"BATCHNO"_s << u"1000000"_s << doesNotFit;
    QTest::newRow("article text") << u"BATCHNO"_s << u"A12"_s << notANumber;
    QTest::newRow("department above a byte") << u"DEPTNO"_s << u"256"_s << doesNotFit;
    QTest::newRow("flags decimal") << u"FLAGS"_s << u"1.5"_s << notANumber;
    // 327.68 is 32768 hundredths, one above the 32767 that the fixture's third row holds.
    QTest::newRow("discount beyond its word") << u"DISCOUNT"_s << u"327.68"_s << doesNotFit;
    QTest::newRow("discount type 2") << u"DISCOUNTTYPE"_s << u"2"_s << doesNotFit;
    QTest::newRow("extra number above 16 bits") << u"ExtraNumber"_s << u"65536"_s << doesNotFit;
    // FFFF on the wire means "not set": a stored 65535 would come back from the scale as 0.
    QTest::newRow("extra number 65535") << u"ExtraNumber"_s << u"65535"_s << doesNotFit;
    QTest::newRow("barcode 17") << u"BARCODE"_s << u"12345678901234567"_s << tooLong;
    QTest::newRow("name 21") << u"NAME"_s << u"一二三四五六七八九十一二三四五六七八九十一"_s << tooLong;
    QTest::newRow("extra code 6") << u"ExtraCode"_s << u"ABCDEF"_s << tooLong;
    QTest::newRow("picture name 256") << u"IMAGEPATH"_s << QString(256, u'p') << tooLong;
}

void TestPluExchange::csvProblems()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(int, problem);

    // The bad value sits in the second PLU, the third line of the file.
    const QString csv =
        u"DECIMAL,%1\r\n1,\r\n2,%2\r\n3,\r\n"_s.arg(column, plu::exchange::CsvWriter::quoteField(text));
    const PluImport import = plu::exchange::PluCsv::decode(csv.toUtf8());
    QVERIFY(!import.ok());
    QCOMPARE(import.errors, QStringList{plu::describeProblem(3, column, text, ValueProblem(problem))});
}

// Each row gives a fragment that the first error must contain. The empty file uses a null
// fragment, which any text contains, so that row only checks that decoding fails.
void TestPluExchange::csvTitleProblems_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("fragment");

    QTest::newRow("unknown title") << QByteArray("BARCODE,PRICE\r\n1,2\r\n") << u"PRICE"_s;
    QTest::newRow("repeated title") << QByteArray("NAME,BARCODE,name\r\na,1,b\r\n") << u"name"_s;
    // The empty title is reported by its column number, 2.
    QTest::newRow("empty title") << QByteArray("NAME,,BARCODE\r\na,,1\r\n") << u"2"_s;
    // The unquoted "Red, apple" splits into three fields under two titles.
    QTest::newRow("more fields than titles") << QByteArray("NAME,BARCODE\r\nRed, apple,1\r\n") << u"2"_s;
    // Semicolons are not separators, so the file has one unknown title, "BARCODE;NAME".
    QTest::newRow("semicolons") << QByteArray("BARCODE;NAME\r\n1;a\r\n") << u"BARCODE;NAME"_s;
    QTest::newRow("quote left open") << QByteArray("NAME\r\n\"apple\r\n") << u"line 2"_s;
    QTest::newRow("not UTF-8") << QByteArray("NAME\r\n\xC6\xBB\xB9\xFB\r\n") << u"line 2"_s;
    QTest::newRow("empty file") << QByteArray() << QString();
}

void TestPluExchange::csvTitleProblems()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, fragment);
    const PluImport import = plu::exchange::PluCsv::decode(csv, u"plu.csv"_s);
    QVERIFY(!import.ok());
    QVERIFY2(import.errors.first().contains(fragment), qPrintable(errorsText(import)));
}

// A file holding titles alone decodes without error and gives no rows.
void TestPluExchange::csvNothingButTitles()
{
    const PluImport import = plu::exchange::PluCsv::decode("BARCODE,NAME\r\n");
    QVERIFY2(import.ok(), qPrintable(errorsText(import)));
    QVERIFY(import.rows.isEmpty());
}

// Reading a missing CSV path fails, and the first error names the path.
void TestPluExchange::csvBadFile()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(u"missing.csv"_s);
    const PluImport import = plu::exchange::readPluFile(missing, {});
    QVERIFY(!import.ok());
    QVERIFY2(import.errors.first().contains(missing), qPrintable(errorsText(import)));
}

// The layout has six field columns and a final column with no title and code None. Row 1 holds the
// titles and row 2 the one record. The loop runs once with each price style.
void TestPluExchange::gridExportCells()
{
    GridSheetLayout layout;
    layout.columns = {{u"条码"_s, FieldCode::Barcode},       {u"单价"_s, FieldCode::UnitPrice},
                      {u"进价"_s, FieldCode::IncomingPrice}, {u"打折量"_s, FieldCode::Discount},
                      {u"货号"_s, FieldCode::BatchNo},       {u"库存"_s, FieldCode::PStock},
                      {QString(), FieldCode::None}};
    PluRecord record = ordinaryRecord();
    record.BATCHNO = 0;
    // Zero article number and a negative-zero stock, to check how both are written.
    record.PSTOCK = PackedNumber::fromParts(0, 0, true);

    for (const bool isDotHave : {true, false}) {
        layout.isDotHave = isDotHave;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"grid.xlsx"_s);
        XlsxWriter writer(path);
        QVERIFY(writer.addSheet());
        QVERIFY(plu::exchange::writePluSheet(writer, Rows{record}, layout));
        QVERIFY2(writer.close(), qPrintable(writer.errorString()));
        const auto cells = XlsxReader::readFirstSheet(path);
        QVERIFY2(cells, qPrintable(cells.error()));
        const SheetCells& sheet = cells.value();
        QCOMPARE(sheet.text(1, 2), u"单价"_s);
        QCOMPARE(sheet.text(2, 1), u"0012"_s);
        QCOMPARE(sheet.cell(2, 1)->kind, plu::exchange::SheetCell::Kind::Text);
        QCOMPARE(sheet.cell(2, 2)->kind, plu::exchange::SheetCell::Kind::Number);
        // Two-decimal layouts write 12.5; whole-unit layouts write the stored hundredths, 1250.
        QCOMPARE(sheet.text(2, 2), isDotHave ? u"12.5"_s : u"1250"_s);
        QCOMPARE(sheet.text(2, 3), isDotHave ? u"12"_s : u"1200"_s);
        QCOMPARE(sheet.text(2, 4), u"5"_s);  // DISCOUNT 500 in hundredths either way
        QCOMPARE(sheet.text(2, 5), u"0"_s);  // BATCHNO 0 is written
        QCOMPARE(sheet.text(2, 6), u"-0"_s); // a number cell would lose the sign
        QCOMPARE(sheet.cell(2, 6)->kind, plu::exchange::SheetCell::Kind::Text);
        // The column with code None writes no cell for the record.
        QVERIFY(!sheet.cell(2, 7));
    }
}

// In failing rows, stored is the whole expected message. Every cell under test sits at row 2,
// column B, titled X.
void TestPluExchange::gridImport_data()
{
    QTest::addColumn<bool>("isDotHave");
    QTest::addColumn<FieldCode>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored"); // the field's exchange text, or the problem's message part

    QTest::newRow("12.5 two decimals") << true << FieldCode::UnitPrice << u"12.5"_s << u"12.5"_s;
    QTest::newRow("12.50 two decimals") << true << FieldCode::UnitPrice << u"12.50"_s << u"12.5"_s;
    QTest::newRow("12 two decimals") << true << FieldCode::IncomingPrice << u"12"_s << u"12"_s;
    // With whole-unit prices the cell counts hundredths, so "12" is 12 hundredths, shown as 0.12.
    QTest::newRow("12 whole units") << false << FieldCode::UnitPrice << u"12"_s << u"0.12"_s;
    QTest::newRow("12.00 whole units") << false << FieldCode::UnitPrice << u"12.00"_s << u"0.12"_s;
    QTest::newRow("12.0 whole units") << false << FieldCode::IncomingPrice << u"12.0"_s << u"0.12"_s;
    QTest::newRow("12. whole units") << false << FieldCode::UnitPrice << u"12."_s << u"0.12"_s;
    // 4294967295 hundredths is the largest 32-bit price, 42949672.95.
    QTest::newRow("whole units largest")
        << false << FieldCode::UnitPrice << u"4294967295"_s << u"42949672.95"_s;
    QTest::newRow("discount 5") << true << FieldCode::Discount << u"5"_s << u"5"_s;
    // The discount is read as 12.5 even with whole-unit prices, unlike the price fields.
    QTest::newRow("discount 12.5") << false << FieldCode::Discount << u"12.5"_s << u"12.5"_s;
    QTest::newRow("stock normalised") << true << FieldCode::PStock << u"2.5"_s << u"2.5"_s;
    QTest::newRow("barcode trimmed") << true << FieldCode::Barcode << u"  0012 "_s << u"0012"_s;
    QTest::newRow("name trimmed") << true << FieldCode::Name << u" 苹果 "_s << u"苹果"_s;
    QTest::newRow("extra number") << true << FieldCode::ExtraNumber << u"42"_s << u"42"_s;
    QTest::newRow("extra code") << true << FieldCode::ExtraCode << u"AB"_s << u"AB"_s;
    QTest::newRow("picture") << true << FieldCode::ImagePath << u"a.png"_s << u"a.png"_s;
    QTest::newRow("flags") << true << FieldCode::Flags << u"7"_s << u"7"_s;

    // The text is left as the %1 placeholder and filled in for each row below.
    const QString notANumber = plu::describeProblem(2, u"B (X)"_s, u"%1"_s, ValueProblem::NotANumber);
    const QString doesNotFit = plu::describeProblem(2, u"B (X)"_s, u"%1"_s, ValueProblem::DoesNotFit);
    QTest::newRow("decimal comma") << true << FieldCode::UnitPrice << u"13,75"_s
                                   << notANumber.arg(u"13,75"_s);
    // Whole-unit prices: "12.5" is refused, never 125 (and "12.50" never 1250): a price the cell
    // does not show is never stored.
    QTest::newRow("cents in whole units")
        << false << FieldCode::UnitPrice << u"12.5"_s << doesNotFit.arg(u"12.5"_s);
    QTest::newRow("two-place cents in whole units")
        << false << FieldCode::IncomingPrice << u"12.50"_s << doesNotFit.arg(u"12.50"_s);
    QTest::newRow("one cent in whole units")
        << false << FieldCode::UnitPrice << u"0.01"_s << doesNotFit.arg(u"0.01"_s);
    QTest::newRow("more than two decimals")
        << true << FieldCode::UnitPrice << u"12.345"_s << doesNotFit.arg(u"12.345"_s);
    QTest::newRow("price beyond 32 bits")
        << false << FieldCode::IncomingPrice << u"4294967296"_s << doesNotFit.arg(u"4294967296"_s);
    QTest::newRow("article above 999999")
        << true << FieldCode::BatchNo << u"1000000"_s << doesNotFit.arg(u"1000000"_s);
    QTest::newRow("stock beyond 24 bits")
        << true << FieldCode::WarnStock << u"16777216"_s << doesNotFit.arg(u"16777216"_s);
    QTest::newRow("flags text") << true << FieldCode::Flags << u"yes"_s << notANumber.arg(u"yes"_s);
    QTest::newRow("extra number above 16 bits")
        << true << FieldCode::ExtraNumber << u"70000"_s << doesNotFit.arg(u"70000"_s);
    QTest::newRow("extra number 65535")
        << true << FieldCode::ExtraNumber << u"65535"_s << doesNotFit.arg(u"65535"_s);
    QTest::newRow("discount above 327.67")
        << true << FieldCode::Discount << u"327.68"_s << doesNotFit.arg(u"327.68"_s);
    QTest::newRow("extra code too long")
        << true << FieldCode::ExtraCode << u"ABCDEF"_s
        << plu::describeProblem(2, u"B (X)"_s, u"ABCDEF"_s, ValueProblem::TooLong);
}

void TestPluExchange::gridImport()
{
    QFETCH(bool, isDotHave);
    QFETCH(FieldCode, code);
    QFETCH(QString, text);
    QFETCH(QString, stored);

    GridSheetLayout layout;
    layout.isDotHave = isDotHave;
    // Column A has code None but holds "1", so the first cell of the row is not empty and the row
    // is read.
    layout.columns = {{u"NO"_s, FieldCode::None}, {u"X"_s, code}};
    const SheetCells cells = sheetOfTexts({{u"NO"_s, u"X"_s}, {u"1"_s, text}});
    const PluImport import = plu::exchange::readPluSheet(cells, layout);
    // The row is counted even when its value is refused.
    QCOMPARE(import.rows.size(), 1);
    if (!import.ok()) {
        QCOMPARE(import.errors, QStringList{stored});
        return;
    }
    // Indexed by code minus 1, which relies on Barcode being code 1 and the codes following this
    // order.
    const PluField fields[] = {PluField::Barcode,   PluField::Name,          PluField::BatchNo,
                               PluField::UnitPrice, PluField::IncomingPrice, PluField::PStock,
                               PluField::WarnStock, PluField::DeptNo,        PluField::FisItem,
                               PluField::Flags,     PluField::Discount,      PluField::ExtraNumber,
                               PluField::ExtraCode, PluField::ImagePath};
    QCOMPARE(plu::fieldToText(import.rows[0], fields[int(code) - 1]), stored);
}

void TestPluExchange::gridStopsAtEmptyFirstCell()
{
    const GridSheetLayout layout = fullGridLayout(true);
    // The first PLU row has no barcode: nothing is read, whatever follows.
    const SheetCells empty = sheetOfTexts({{u"T1"_s, u"T2"_s}, {QString(), u"苹果"_s}, {u"2"_s, u"香蕉"_s}});
    const PluImport none = plu::exchange::readPluSheet(empty, layout);
    QVERIFY(none.ok());
    QVERIFY(none.rows.isEmpty());
    // A blank first cell ends the list too.
    const SheetCells blank = sheetOfTexts({{u"T1"_s}, {u"1"_s}, {u"  "_s}, {u"3"_s}});
    // Rows "1", "  " and "3": the blank second row ends the list, so only one PLU is read.
    QCOMPARE(plu::exchange::readPluSheet(blank, layout).rows.size(), 1);
}

// The two base records supply every field that the layout does not cover. Only one sheet row
// exists, so one record comes back.
void TestPluExchange::gridClearsFlagsAndKeepsUncovered()
{
    GridSheetLayout layout;
    layout.columns = {{u"条码"_s, FieldCode::Barcode}, {u"单价"_s, FieldCode::UnitPrice}};
    const Rows base = {ordinaryRecord(), ordinaryRecord()};
    const SheetCells cells = sheetOfTexts({{u"条码"_s, u"单价"_s}, {u"77"_s, u"1"_s}});
    const PluImport import = plu::exchange::readPluSheet(cells, layout, base);
    QVERIFY2(import.ok(), qPrintable(errorsText(import)));
    QCOMPARE(import.rows.size(), 1);
    PluRecord expected = base[0];
    expected.setBarcode(u"77"_s);
    // With the default layout, "1" is read as a two-decimal price, 1.00, stored as 100 hundredths.
    expected.UNITPRICE = 100;
    expected.FLAGS = 0; // no flags column: cleared
    QVERIFY(import.rows[0] == expected);
}

// The errors come in sheet order, each naming its row and its cell as column letter plus title.
// Null texts leave empty cells, which raise no problem.
void TestPluExchange::gridProblemsNameSheetCell()
{
    GridSheetLayout layout = fullGridLayout(true);
    const SheetCells cells =
        sheetOfTexts({{u"T1"_s},
                      {u"1"_s, QString(), QString(), u"1,5"_s},
                      {u"2"_s, QString(), u"1000000"_s, QString(), QString(), QString(), u"16777216"_s}});
    const PluImport import = plu::exchange::readPluSheet(cells, layout);
    QCOMPARE(import.errors,
             (QStringList{plu::describeProblem(2, u"D (T4)"_s, u"1,5"_s, ValueProblem::NotANumber),
                          plu::describeProblem(3, u"C (T3)"_s, u"1000000"_s, ValueProblem::DoesNotFit),
                          plu::describeProblem(3, u"G (T7)"_s, u"16777216"_s, ValueProblem::DoesNotFit)}));
}

void TestPluExchange::namedSheetProblems()
{
    // A named sheet takes field names as titles. Column B has no title, so its "ignored" text is
    // skipped. The errors still name columns C and D by their letter and title as written.
    const SheetCells cells = sheetOfTexts({{u"NAME"_s, QString(), u"PSTOCK"_s, u"UNITPRICE"_s},
                                           {u"a"_s, u"ignored"_s, u"16777216"_s, u"13,75"_s}});
    QVERIFY(plu::exchange::isNamedPluSheet(cells));
    const PluImport import = plu::exchange::readNamedPluSheet(cells);
    QCOMPARE(
        import.errors,
        (QStringList{plu::describeProblem(2, u"C (PSTOCK)"_s, u"16777216"_s, ValueProblem::DoesNotFit),
                     plu::describeProblem(2, u"D (UNITPRICE)"_s, u"13,75"_s, ValueProblem::NotANumber)}));

    // "NAME" and "Name" count as the same field, and the second is reported as column B under its
    // own spelling.
    const SheetCells repeated = sheetOfTexts({{u"NAME"_s, u"Name"_s}, {u"a"_s, u"b"_s}});
    const PluImport twice = plu::exchange::readNamedPluSheet(repeated);
    QVERIFY(!twice.ok());
    QVERIFY2(twice.errors.first().contains(u"B (Name)"_s), qPrintable(errorsText(twice)));
}

void TestPluExchange::libreOfficeFixture()
{
    const auto cells = XlsxReader::readFirstSheet(dataFile(u"plu-grid-libreoffice.xlsx"_s));
    QVERIFY2(cells, qPrintable(cells.error()));
    // The fixture's Chinese titles are not field names, so it is not a named sheet and needs
    // fixtureLayout.
    QVERIFY(!plu::exchange::isNamedPluSheet(cells.value()));
    const PluImport import = plu::exchange::readPluSheet(cells.value(), fixtureLayout());
    QVERIFY2(import.ok(), qPrintable(errorsText(import)));
    QCOMPARE(import.rows.size(), 3); // the empty row 5 ends the list

    PluRecord first;
    first.setBarcode(u"0012"_s);
    first.setName(u"红富士 苹果"_s);
    first.BATCHNO = 101;
    first.UNITPRICE = 1250;
    first.INCOMINGPRICE = 1000;
    first.PSTOCK = PackedNumber::fromParts(25, 1, false);
    first.WARNSTOCK = PackedNumber::fromParts(1, 0, false);
    first.DEPTNO = 1;
    first.FISITEM = 1;
    first.FLAGS = 7;
    first.DISCOUNT = 500;
    first.ExtraNumber = 42;
    first.setExtraCode(u"AB1"_s);
    first.IMAGEPATH = u"apple.png"_s;
    QVERIFY(import.rows[0] == first);

    PluRecord second;
    second.setBarcode(u"6901234567892"_s);
    second.setName(u"香蕉"_s);
    second.BATCHNO = 102;
    second.UNITPRICE = 450; // =3*1.5
    second.PSTOCK = PackedNumber::fromParts(3, 0, true);
    second.WARNSTOCK = PackedNumber::fromParts(125, 3, false);
    second.DEPTNO = 2;
    second.FLAGS = 3;
    second.DISCOUNT = 1250;
    QVERIFY(import.rows[1] == second);

    PluRecord third;
    third.setBarcode(u"123"_s); // a number cell
    third.setName(u"Milk"_s);
    third.UNITPRICE = 123456789;
    third.INCOMINGPRICE = 10;
    third.PSTOCK = PackedNumber::fromParts(16777215, 0, false);
    third.DEPTNO = 255;
    third.FISITEM = 255;
    third.FLAGS = 15;
    // The largest discount accepted, one below the 327.68 refused in the problem tables.
    third.DISCOUNT = 32767;
    third.ExtraNumber = 65534;
    third.setExtraCode(u"Z"_s);
    QVERIFY(import.rows[2] == third);
}

// No layout is passed, so this workbook is read as a named sheet; unlike grid reads, it can set
// DISCOUNTTYPE and DECIMAL.
void TestPluExchange::handMadeFixture()
{
    const PluImport import = plu::exchange::readPluFile(dataFile(u"plu-named-handmade.xlsx"_s), {});
    QVERIFY2(import.ok(), qPrintable(errorsText(import)));
    QCOMPARE(import.rows.size(), 2);

    PluRecord first;
    first.setName(u"Green Tea"_s);
    first.setBarcode(u"000123"_s);
    first.UNITPRICE = 350;
    first.PSTOCK = PackedNumber::fromParts(1025, 2, false);
    first.setExtraCode(u"X1"_s);
    first.ExtraNumber = 7;
    first.DISCOUNTTYPE = 1;
    first.DECIMAL = 2;
    first.FLAGS = 15;
    QVERIFY(import.rows[0] == first);

    PluRecord second;
    second.setName(u"Tea Cup"_s);
    second.setBarcode(u"0456"_s);
    second.UNITPRICE = 1200;
    second.ExtraNumber = 65534;
    QVERIFY(import.rows[1] == second);
}

// Four damaged files are tried: half of a real workbook, CSV text, no bytes at all, and a minimal
// workbook whose only worksheet part was removed. Each must fail with no rows and an error that
// names its path.
void TestPluExchange::badWorkbookFiles()
{
    QTemporaryDir dir;
    QFile fixture(dataFile(u"plu-grid-libreoffice.xlsx"_s));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QByteArray whole = fixture.readAll();

    QList<testsupport::ZipPart> noSheet =
        testsupport::minimalWorkbook(testsupport::sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));
    testsupport::setPart(noSheet, u"xl/worksheets/sheet1.xml"_s, {});

    const QList<std::pair<QString, QByteArray>> files = {
        {u"truncated.xlsx"_s, whole.left(whole.size() / 2)},
        {u"text.xlsx"_s, QByteArray("BARCODE,NAME\r\n")},
        {u"empty.xlsx"_s, QByteArray()},
        {u"no-sheet.xlsx"_s, testsupport::makeZip(noSheet)},
    };
    for (const auto& [name, bytes] : files) {
        const QString path = dir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const PluImport import = plu::exchange::readPluFile(path, {});
        QVERIFY2(!import.ok(), qPrintable(name));
        QVERIFY(import.rows.isEmpty());
        QVERIFY2(import.errors.first().contains(path), qPrintable(errorsText(import)));
    }
    // A missing workbook is only checked to fail.
    const PluImport missing = plu::exchange::readPluFile(dir.filePath(u"missing.xlsx"_s), {});
    QVERIFY(!missing.ok());
}

void TestPluExchange::sheetWithoutKnownTitles()
{
    // A grid-layout sheet read without a layout cannot be placed.
    const PluImport import = plu::exchange::readPluFile(dataFile(u"plu-grid-libreoffice.xlsx"_s), {});
    QVERIFY(!import.ok());
    QVERIFY(import.rows.isEmpty());

    // With its layout, the same file reads through the format.
    QTemporaryDir dir;
    // A format built with a layout reads and writes grid sheets. Writing what was read and reading
    // it again must give the same rows.
    plu::exchange::XlsxPluFormat format(fixtureLayout());
    const PluImport withLayout = format.read(dataFile(u"plu-grid-libreoffice.xlsx"_s), {});
    QVERIFY2(withLayout.ok(), qPrintable(errorsText(withLayout)));
    QCOMPARE(withLayout.rows.size(), 3);
    const QString path = dir.filePath(u"grid.xlsx"_s);
    const codec::Result<void> written = format.write(path, withLayout.rows, {});
    QVERIFY2(written.ok(), qPrintable(written.error()));
    const PluImport again = format.read(path, {});
    QVERIFY2(again.ok(), qPrintable(errorsText(again)));
    QCOMPARE(again.rows, withLayout.rows);
}

void TestPluExchange::failedExportReportsError()
{
    QTemporaryDir dir;
    for (const QString& name : {u"missing/plu.xlsx"_s, u"missing/plu.csv"_s}) {
        // The "missing" folder does not exist, so writing fails. The error must name the path, and
        // no file may be left behind.
        const QString path = dir.filePath(name);
        const codec::Result<void> written = plu::exchange::writePluFile(path, Rows{ordinaryRecord()}, {});
        QVERIFY(!written.ok());
        QVERIFY2(written.error().contains(path), qPrintable(written.error()));
        QVERIFY(!QFile::exists(path));
    }
}

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(TestPluExchange)
#include "tst_pluexchange.moc"
