// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestZip.h"
#include "core/plu/exchange/SheetCells.h"
#include "core/plu/exchange/XlsxReader.h"
#include "core/plu/exchange/XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using plu::exchange::SheetCell;
using plu::exchange::SheetCells;
using plu::exchange::XlsxLimits;
using plu::exchange::XlsxReader;
using plu::exchange::XlsxWriter;
using testsupport::ZipPart;

// Qt Test suite for the spreadsheet exchange code. It covers cell-reference parsing, column
// letters, number-to-text formatting, reading sample workbooks from a data folder, and rejection
// of broken or oversized packages, many of them built in memory with the testsupport zip helpers.
// It also covers the writer's round trip, its refusals, and the files it leaves behind.
// Data-driven slots pair a _data function that fills named rows with a slot that fetches them.
// XlsxLimits is registered as a metatype so a QTest column can carry it. Reader results are tested
// by bool conversion, then value() or error(). Failure checks match a substring of the error text
// rather than the whole message.
Q_DECLARE_METATYPE(XlsxLimits)

namespace {

// EXCHANGE_DATA_DIR is pasted next to the "/" literal at compile time, so it must expand to a
// string literal naming the sample folder.
QString dataFile(const QString& name)
{
    return QStringLiteral(EXCHANGE_DATA_DIR "/") + name;
}

// Gives an empty array when the file cannot be opened, so callers such as truncatedWorkbook detect
// a missing sample through its size.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QTest runs each private slot as a test case, in declaration order, and feeds each one from the
// _data slot of the same name.
class TestXlsxReader : public QObject
{
    Q_OBJECT

private slots:
    void cellReferences_data();
    void cellReferences();
    void columnLetters_data();
    void columnLetters();
    void numberTexts_data();
    void numberTexts();

    void libreOfficeWorkbook();
    void handMadeWorkbook();
    void cellKinds_data();
    void cellKinds();
    void badWorkbooks_data();
    void badWorkbooks();
    void truncatedWorkbook();
    void damagedData();
    void missingFile();

    void writerRoundTrip();
    void writerLargestCell();
    void writerRefusesBadCells_data();
    void writerRefusesBadCells();
    void failedWriteLeavesNoFile();
    void failedMoveKeepsTarget();
    void unclosedWriterLeavesNothing();
};

// A row of 0 in this table marks text that must be rejected; the other rows give the parsed row
// and column, with rows 1 to 1048576 and columns 1 to 16384.
void TestXlsxReader::cellReferences_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");

    QTest::newRow("A1") << u"A1"_s << 1 << 1;
    QTest::newRow("lower case") << u"b7"_s << 7 << 2;
    // Dollar signs mark absolute references and are dropped, so $C$12 reads like C12.
    QTest::newRow("absolute") << u"$C$12"_s << 12 << 3;
    // XFD is 24*676 + 6*26 + 4 = 16384, the last column, and 1048576 is the last row.
    QTest::newRow("last cell") << u"XFD1048576"_s << 1048576 << 16384;
    // AA is 1*26 + 1 = 27, one past Z.
    QTest::newRow("AA") << u"AA3"_s << 3 << 27;
    QTest::newRow("row 0") << u"A0"_s << 0 << 0;
    QTest::newRow("past last row") << u"A1048577"_s << 0 << 0;
    QTest::newRow("past last column") << u"XFE1"_s << 0 << 0;
    QTest::newRow("no row") << u"A"_s << 0 << 0;
    QTest::newRow("no column") << u"12"_s << 0 << 0;
    QTest::newRow("trailing text") << u"A1x"_s << 0 << 0;
    QTest::newRow("empty") << QString() << 0 << 0;
    QTest::newRow("long letters") << u"AAAAA1"_s << 0 << 0;
    // These digits equal 1 but are still expected to fail, so the parser bounds the length of each
    // part, not just its value.
    QTest::newRow("long digits") << u"A0000000001"_s << 0 << 0;
}

void TestXlsxReader::cellReferences()
{
    QFETCH(QString, text);
    QFETCH(int, row);
    QFETCH(int, column);
    const auto reference = plu::exchange::parseCellReference(text);
    // Uses the row-0 marker from the data table to switch to the failure check.
    if (row == 0) {
        QVERIFY(!reference);
        return;
    }
    QVERIFY(reference);
    QCOMPARE(reference->row, row);
    QCOMPARE(reference->column, column);
}

// Letters are bijective base 26 with no zero digit: 52 = 1*26 + 26 gives AZ, and 703 = 1*676 +
// 1*26 + 1 gives AAA.
void TestXlsxReader::columnLetters_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("letters");
    QTest::newRow("1") << 1 << u"A"_s;
    QTest::newRow("26") << 26 << u"Z"_s;
    QTest::newRow("27") << 27 << u"AA"_s;
    QTest::newRow("52") << 52 << u"AZ"_s;
    QTest::newRow("703") << 703 << u"AAA"_s;
    QTest::newRow("16384") << 16384 << u"XFD"_s;
}

void TestXlsxReader::columnLetters()
{
    QFETCH(int, column);
    QFETCH(QString, letters);
    QCOMPARE(plu::exchange::columnLetters(column), letters);
    // Appends row 1 and parses the letters back, so each row checks both directions of the
    // conversion.
    QCOMPARE(plu::exchange::parseCellReference(letters + u"1"_s)->column, column);
}

// The expected texts use no exponent and no trailing zeros, and print negative zero as 0. Because
// 0.1 + 0.2 is not the double nearest 0.3 yet must print as 0.3, the formatter rounds to fewer
// significant digits than a full round trip would need. The money case still keeps all ten of its
// digits.
void TestXlsxReader::numberTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 1250.0 << u"1250"_s;
    QTest::newRow("decimal") << 12.5 << u"12.5"_s;
    QTest::newRow("binary noise") << 12.300000000000001 << u"12.3"_s;
    QTest::newRow("sum noise") << (0.1 + 0.2) << u"0.3"_s;
    QTest::newRow("small") << 0.0000001 << u"0.0000001"_s;
    QTest::newRow("large") << 1e20 << u"100000000000000000000"_s;
    QTest::newRow("negative") << -3.0 << u"-3"_s;
    QTest::newRow("negative zero") << -0.0 << u"0"_s;
    QTest::newRow("money") << 42949672.95 << u"42949672.95"_s;
}

void TestXlsxReader::numberTexts()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(plu::exchange::spreadsheetNumberText(value), text);
}

// Reads a sample saved by LibreOffice. Row 1 holds headers out to column 14, and row 2's code 0012
// stays text with its leading zeros.
void TestXlsxReader::libreOfficeWorkbook()
{
    const auto cells = XlsxReader::readFirstSheet(dataFile(u"plu-grid-libreoffice.xlsx"_s));
    // Converting the result to bool tells success from failure, and QVERIFY2 prints the reader's
    // message when it fails.
    QVERIFY2(cells, qPrintable(cells.error()));
    const SheetCells& sheet = cells.value();
    QCOMPARE(sheet.text(1, 1), u"商品条码"_s);
    QCOMPARE(sheet.text(1, 14), u"图片"_s);
    QCOMPARE(sheet.text(2, 1), u"0012"_s);
    QCOMPARE(sheet.text(2, 2), u"红富士 苹果"_s); // two rich-text runs
    QCOMPARE(sheet.cell(2, 3)->kind, SheetCell::Kind::Number);
    QCOMPARE(sheet.cell(2, 3)->number, 101.0);
    QCOMPARE(sheet.text(2, 4), u"12.5"_s);
    QCOMPARE(sheet.text(3, 4), u"4.5"_s); // the cached result of =3*1.5
    // A blank cell gives a null pointer from cell() rather than an empty text cell.
    QVERIFY(!sheet.cell(3, 5));
    QCOMPARE(sheet.text(3, 6), u"-3"_s);
    QCOMPARE(sheet.text(3, 7), u"0.125"_s);
    QCOMPARE(sheet.cell(4, 1)->kind, SheetCell::Kind::Number);
    QCOMPARE(sheet.text(4, 1), u"123"_s);
    QCOMPARE(sheet.text(4, 4), u"1234567.89"_s);
    QCOMPARE(sheet.text(4, 6), u"16777215"_s);
    QCOMPARE(sheet.text(6, 1), u"999"_s);
    // lastRow and lastColumn report the furthest filled row and column, here 6 and 14.
    QCOMPARE(sheet.lastRow(), 6);
    QCOMPARE(sheet.lastColumn(), 14);
}

// A hand-written package exercising XML forms the LibreOffice sample lacks: inline strings,
// phonetic runs, escapes, exponents and cells without references.
void TestXlsxReader::handMadeWorkbook()
{
    const auto cells = XlsxReader::readFirstSheet(dataFile(u"plu-named-handmade.xlsx"_s));
    QVERIFY2(cells, qPrintable(cells.error()));
    const SheetCells& sheet = cells.value();
    QCOMPARE(sheet.text(1, 1), u"NAME"_s);
    QCOMPARE(sheet.text(1, 9), u"FLAGS"_s);
    QCOMPARE(sheet.text(2, 1), u"Green Tea"_s); // rich runs joined, the phonetic run left out
    QCOMPARE(sheet.text(2, 2), u"000123"_s);    // inline string
    QCOMPARE(sheet.text(2, 4), u"10.25"_s);
    QCOMPARE(sheet.text(3, 1), u"Tea Cup"_s); // _x0020_ escape, row and cell without reference
    QCOMPARE(sheet.text(3, 2), u"0456"_s);    // cached formula text
    QCOMPARE(sheet.text(3, 3), u"12"_s);      // 1.2E+1
    // A cell that carries only a style and no value counts as absent.
    QVERIFY(!sheet.cell(3, 4));               // a styled cell without value
    QCOMPARE(sheet.text(3, 6), u"65534"_s);
}

// Each row gives the sheet's row XML, optional shared-strings XML, the cell to inspect, its
// expected kind as an int and its expected text.
void TestXlsxReader::cellKinds_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QByteArray>("strings");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");

    // Kinds travel through the table as ints, so the enum needs no metatype registration.
    const int text = int(SheetCell::Kind::Text);
    QTest::newRow("true") << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"b\"><v>1</v></c></row>") << QByteArray()
                          << u"A1"_s << int(SheetCell::Kind::Boolean) << u"TRUE"_s;
    QTest::newRow("false") << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"b\"><v>0</v></c></row>")
                           << QByteArray() << u"A1"_s << int(SheetCell::Kind::Boolean) << u"FALSE"_s;
    QTest::newRow("error") << QByteArray("<row r=\"1\"><c r=\"B1\" t=\"e\"><v>#N/A</v></c></row>")
                           << QByteArray() << u"B1"_s << int(SheetCell::Kind::Error) << u"#N/A"_s;
    // A date-typed cell keeps its value as plain text rather than being turned into a number.
    QTest::newRow("date text") << QByteArray("<row><c r=\"A2\" t=\"d\"><v>2024-01-31</v></c></row>")
                               << QByteArray() << u"A2"_s << text << u"2024-01-31"_s;
    // Cells without r follow the previous cell: A3, B3, then E3 explicitly, so the last cell lands
    // in F3 with value 6.
    QTest::newRow("cells without reference")
        << QByteArray(
               "<row r=\"3\"><c><v>1</v></c><c><v>2</v></c><c r=\"E3\"><v>5</v></c><c><v>6</v></c></row>")
        << QByteArray() << u"F3"_s << int(SheetCell::Kind::Number) << u"6"_s;
    // Rows without r count on from the previous row. The second row is row 2, and its empty <c/>
    // takes A2, so the inline string lands in B2.
    QTest::newRow("rows without reference")
        << QByteArray("<row><c><v>1</v></c></row><row><c/><c t=\"inlineStr\"><is><t>x</t></is></c></row>")
        << QByteArray() << u"B2"_s << text << u"x"_s;
    QTest::newRow("inline rich text")
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><t>a</t></r><r><rPr/><t>b</t></r>"
                      "</is></c></row>")
        << QByteArray() << u"A1"_s << text << u"ab"_s;
    // Index 1 picks the second <si> entry, whose _x000D_ escape becomes a carriage return.
    QTest::newRow("shared string")
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>")
        << QByteArray("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                      "<si><t>zero</t></si><si><t>苹果_x000D_</t></si></sst>")
        << u"A1"_s << text << u"苹果\r"_s;
    // An empty <t/> gives a text cell holding a null QString, not a missing cell.
    QTest::newRow("empty shared string")
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>")
        << QByteArray(
               "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t/></si></sst>")
        << u"A1"_s << text << QString();
    // _x005F_ stands for an underscore, so the sequence after it stays literal and is not decoded
    // a second time.
    QTest::newRow("escaped underscore")
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>_x005F_x0041_</t></is></c></row>")
        << QByteArray() << u"A1"_s << text << u"_x0041_"_s;
    // XML entities and a numeric character reference are resolved by the XML parser before the
    // cell text is stored.
    QTest::newRow("entities")
        << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>a&amp;b&lt;&#x4E2D;</v></c></row>")
        << QByteArray() << u"A1"_s << text << u"a&b<中"_s;
    // The exponent form is read as 0.0125 and written back without an exponent.
    QTest::newRow("exponent") << QByteArray("<row r=\"1\"><c r=\"A1\"><v>1.25E-2</v></c></row>")
                              << QByteArray() << u"A1"_s << int(SheetCell::Kind::Number) << u"0.0125"_s;
}

void TestXlsxReader::cellKinds()
{
    QFETCH(QByteArray, rows);
    QFETCH(QByteArray, strings);
    QFETCH(QString, reference);
    QFETCH(int, kind);
    QFETCH(QString, text);

    // Wraps the rows in a sheet and a minimal workbook, zips it in memory, and parses the bytes
    // directly rather than a file path.
    const QByteArray zip =
        testsupport::makeZip(testsupport::minimalWorkbook(testsupport::sheetXml(rows), strings));
    QVERIFY(!zip.isEmpty());
    const auto cells = XlsxReader::parseFirstSheet(zip);
    QVERIFY2(cells, qPrintable(cells.error()));
    // The reference text from the table is parsed to find the row and column to look up.
    const auto at = plu::exchange::parseCellReference(reference);
    const SheetCell* cell = cells.value().cell(at->row, at->column);
    QVERIFY(cell);
    QCOMPARE(int(cell->kind), kind);
    QCOMPARE(cell->text, text);
}

// Each row gives raw bytes, the limits to apply and a substring the error message must contain.
void TestXlsxReader::badWorkbooks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<XlsxLimits>("limits");
    QTest::addColumn<QString>("expected");

    using testsupport::makeZip;
    using testsupport::minimalWorkbook;
    using testsupport::setPart;
    using testsupport::sheetXml;
    const QByteArray oneCell = sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    // Builds a zipped minimal workbook around the given rows, with shared strings only when they
    // are passed.
    const auto withSheet = [](const QByteArray& rows, const QByteArray& strings = {}) {
        return makeZip(minimalWorkbook(sheetXml(rows), strings));
    };
    const XlsxLimits defaults;

    // Both empty input and CSV text fail at the archive stage, before any XML is read.
    QTest::newRow("empty") << QByteArray() << defaults << u"not a zip"_s;
    QTest::newRow("text") << QByteArray("BARCODE,NAME\r\n1,apple\r\n") << defaults << u"not a zip"_s;
    QTest::newRow("zip without workbook")
        << makeZip({{u"hello.txt"_s, "hello", true}}) << defaults << u"no workbook part"_s;
    {
        auto parts = minimalWorkbook(oneCell);
        // Passes empty bytes for the worksheet part; the reader must report that part as missing.
        setPart(parts, u"xl/worksheets/sheet1.xml"_s, {});
        QTest::newRow("missing sheet") << makeZip(parts) << defaults << u"is missing"_s;
    }
    {
        auto parts = minimalWorkbook(oneCell);
        setPart(parts, u"xl/workbook.xml"_s,
                "<workbook "
                "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets/></workbook>");
        // A workbook whose sheet list is empty has no first sheet to read.
        QTest::newRow("no sheets") << makeZip(parts) << defaults << u"no worksheet"_s;
    }
    {
        auto parts = minimalWorkbook(oneCell);
        setPart(parts, u"xl/_rels/workbook.xml.rels"_s, {});
        QTest::newRow("no workbook relationships") << makeZip(parts) << defaults << u"no worksheet"_s;
    }
    {
        auto parts = minimalWorkbook(oneCell);
        // A relationship whose target climbs out of the package root is not followed, so no
        // worksheet is found.
        setPart(parts, u"xl/_rels/workbook.xml.rels"_s,
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Type=\"x/worksheet\" "
                "Target=\"../../../sheet1.xml\"/></Relationships>");
        QTest::newRow("target outside the package") << makeZip(parts) << defaults << u"no worksheet"_s;
    }
    {
        auto parts = minimalWorkbook(oneCell, "<sst><si><t>a</t></si></sst>");
        // The shared-strings part is emptied while the sheet still refers to it.
        setPart(parts, u"xl/sharedStrings.xml"_s, {});
        QTest::newRow("missing shared strings") << makeZip(parts) << defaults << u"shared strings"_s;
    }
    {
        auto parts = minimalWorkbook(oneCell);
        // A relationships part cut off mid-element must surface as malformed XML.
        setPart(parts, u"_rels/.rels"_s, "<Relationships><Relationship");
        QTest::newRow("malformed relationships") << makeZip(parts) << defaults << u"malformed XML"_s;
    }
    QTest::newRow("malformed sheet") << makeZip(minimalWorkbook("<worksheet><sheetData><row>")) << defaults
                                     << u"malformed XML"_s;
    QTest::newRow("mismatched tags") << withSheet("<row r=\"1\"><c r=\"A1\"><v>1</c></v></row>") << defaults
                                     << u"malformed XML"_s;
    // A document type declaration is refused outright, here one that declares an entity.
    QTest::newRow("document type") << makeZip(minimalWorkbook(
                                          "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaa\">]>"
                                          "<worksheet><sheetData/></worksheet>"))
                                   << defaults << u"document type"_s;
    // Index 5 points past the one-entry table.
    QTest::newRow("shared string out of range")
        << withSheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>", "<sst><si><t>a</t></si></sst>")
        << defaults << u"shared string"_s;
    // A shared-string cell with no shared-strings table fails the same way as an index out of
    // range.
    QTest::newRow("shared string without table")
        << withSheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>") << defaults << u"shared string"_s;
    // A0 parses as no reference at all, as in the cellReferences table.
    QTest::newRow("bad reference") << withSheet("<row r=\"1\"><c r=\"A0\"><v>1</v></c></row>") << defaults
                                   << u"cell reference"_s;
    QTest::newRow("bad row number") << withSheet("<row r=\"-4\"><c><v>1</v></c></row>") << defaults
                                    << u"row number"_s;
    QTest::newRow("row past the sheet")
        << withSheet("<row r=\"1048577\"><c><v>1</v></c></row>") << defaults << u"1048576 rows"_s;
    // XFD1 is the last column, so the next cell without a reference would be column 16385.
    QTest::newRow("column past the sheet")
        << withSheet("<row r=\"1\"><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>") << defaults
        << u"16384 columns"_s;
    // A comma decimal separator is refused, so number parsing does not follow a locale.
    QTest::newRow("not a number") << withSheet("<row r=\"1\"><c r=\"A1\"><v>12,5</v></c></row>") << defaults
                                  << u"not a number"_s;
    // A boolean value must be 0 or 1; 2 is refused.
    QTest::newRow("bad boolean") << withSheet("<row r=\"1\"><c r=\"A1\" t=\"b\"><v>2</v></c></row>")
                                 << defaults << u"boolean"_s;
    QTest::newRow("unknown type") << withSheet("<row r=\"1\"><c r=\"A1\" t=\"q\"><v>2</v></c></row>")
                                  << defaults << u"unknown type"_s;

    // Limits are lowered below their defaults so that small inputs trip them; the message quotes
    // the limit that was hit.
    XlsxLimits fewRows;
    fewRows.maxRows = 2;
    QTest::newRow("row limit") << withSheet("<row r=\"3\"><c><v>1</v></c></row>") << fewRows << u"2 rows"_s;
    XlsxLimits fewCells;
    fewCells.maxCells = 2;
    // Three cells against a cap of 2.
    QTest::newRow("cell limit") << withSheet("<row><c><v>1</v></c><c><v>1</v></c><c><v>1</v></c></row>")
                                << fewCells << u"2 cells"_s;
    XlsxLimits smallParts;
    // The 2 MiB inline string exceeds a 1 MiB cap on a single part, and the message states the cap
    // in MiB.
    smallParts.maxEntryBytes = 1024 * 1024;
    QTest::newRow("part too large") << withSheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" +
                                                 QByteArray(2 * 1024 * 1024, 'x') + "</t></is></c></row>")
                                    << smallParts << u"larger than 1 MiB"_s;
    XlsxLimits fewParts;
    fewParts.maxEntries = 3;
    // Even an empty sheet needs several package parts, including the workbook, its relationships
    // and the sheet, so a cap of 3 is exceeded.
    QTest::newRow("too many parts") << withSheet("") << fewParts << u"more than 3 parts"_s;
    XlsxLimits smallFile;
    smallFile.maxFileBytes = 100;
    // A whole package cannot fit in 100 bytes, so the file-size check fires before anything is
    // unpacked.
    QTest::newRow("file too large") << withSheet("") << smallFile << u"larger than"_s;
}

void TestXlsxReader::badWorkbooks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(XlsxLimits, limits);
    QFETCH(QString, expected);
    // Passes the row's limits explicitly; the other tests rely on the default limits.
    const auto cells = XlsxReader::parseFirstSheet(bytes, limits);
    QVERIFY(!cells);
    QVERIFY2(cells.error().contains(expected), qPrintable(cells.error()));
}

void TestXlsxReader::truncatedWorkbook()
{
    const QByteArray whole = fileBytes(dataFile(u"plu-grid-libreoffice.xlsx"_s));
    QVERIFY(whole.size() > 1000);
    // Every cut loses the central directory (or its end record) at the end of the archive.
    for (const qsizetype size : {qsizetype(0), qsizetype(22), whole.size() / 2, whole.size() - 100,
                                 whole.size() - 22, whole.size() - 12}) {
        const auto cells = XlsxReader::parseFirstSheet(whole.left(size));
        QVERIFY(!cells);
        // Each truncation must fail at the archive layer, and its message must mention zip.
        QVERIFY2(cells.error().contains(u"zip"_s), qPrintable(cells.error()));
    }
}

// The first half checks the checksum of a stored part; the second checks a broken deflate stream.
void TestXlsxReader::damagedData()
{
    // A stored (uncompressed) sheet whose bytes are changed after the checksum was taken.
    QList<ZipPart> parts = testsupport::minimalWorkbook(
        testsupport::sheetXml("<row r=\"1\"><c r=\"A1\"><v>111111</v></c></row>"));
    // Storing the parts uncompressed makes the digits appear verbatim in the archive, so one byte
    // can be changed in place.
    for (ZipPart& part : parts)
        part.deflate = false;
    QByteArray zip = testsupport::makeZip(parts);
    // The first occurrence of these digits lies in the sheet data, since no part name contains
    // them.
    const qsizetype at = zip.indexOf("111111");
    QVERIFY(at > 0);
    // Replacing one digit leaves well-formed XML, so only the checksum check can catch the change.
    zip[at] = '2';
    const auto cells = XlsxReader::parseFirstSheet(zip);
    QVERIFY(!cells);
    QVERIFY2(cells.error().contains(u"damaged"_s), qPrintable(cells.error()));

    // A deflated part whose compressed stream is broken.
    QList<ZipPart> deflated = testsupport::minimalWorkbook(testsupport::sheetXml(
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + QByteArray(4000, 'q') + "</t></is></c></row>"));
    QByteArray broken = testsupport::makeZip(deflated);
    // The part name is 24 bytes long, so offsets 30 to 59 from its start overwrite bytes that
    // follow the name.
    const qsizetype sheetEntry = broken.indexOf("xl/worksheets/sheet1.xml");
    QVERIFY(sheetEntry > 0);
    for (qsizetype i = sheetEntry + 30; i < sheetEntry + 60; ++i)
        broken[i] = char(0xFF);
    const auto second = XlsxReader::parseFirstSheet(broken);
    QVERIFY(!second);
    // Depending on where inflation stops, the damage shows either as a checksum mismatch or as a
    // failure to unpack, so both messages are accepted.
    QVERIFY2(second.error().contains(u"damaged"_s) || second.error().contains(u"unpacked"_s),
             qPrintable(second.error()));
}

// Reading a path that does not exist must fail, with the path at the start of the message.
void TestXlsxReader::missingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"absent.xlsx"_s);
    const auto cells = XlsxReader::readFirstSheet(path);
    QVERIFY(!cells);
    QVERIFY(cells.error().startsWith(path));
}

// Writes two sheets, closes, then reads back only the first. The second sheet must not leak into
// it.
void TestXlsxReader::writerRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"cells.xlsx"_s);
    // Mixes tab, CRLF, XML specials, CJK, a character outside the BMP and the control character
    // U+0001, all of which must come back unchanged.
    const QString tricky = u"tab\there, line\r\nbreak, <xml> & \"quotes\" 中文 🍎 \u0001"_s;
    XlsxWriter writer(path);
    // addSheet comes before any write; cells, styles and widths apply to the current sheet.
    QVERIFY(writer.addSheet(u"PLU"_s));
    // addStyle returns a non-negative index that write and row-style calls take. "@" is the
    // spreadsheet text number format.
    const int style = writer.addStyle(
        {.fontName = u"Arabic Transparent"_s, .fontColor = 0x0000FF, .numberFormat = u"@"_s, .bold = true});
    QVERIFY(style >= 0);
    QVERIFY(writer.setRowStyle(1, style));
    QVERIFY(writer.setColumnWidth(1, 20));
    QVERIFY(writer.writeString(1, 1, u"0012"_s, style));
    QVERIFY(writer.writeString(1, 2, tricky));
    QVERIFY(writer.writeNumber(2, 1, 12.5));
    QVERIFY(writer.writeNumber(2, 3, -16777215));
    // An empty string is written; only the other cells are checked on read.
    QVERIFY(writer.writeString(5, 2, QString()));
    QVERIFY(writer.writeNumber(7, 26, 4294967295.0));
    QVERIFY(writer.addSheet(u"Second"_s));
    QVERIFY(writer.writeString(1, 1, u"second sheet"_s));
    QVERIFY2(writer.close(), qPrintable(writer.errorString()));
    // After close only the target file remains, with no temporary file beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"cells.xlsx"_s});

    const auto cells = XlsxReader::readFirstSheet(path);
    QVERIFY2(cells, qPrintable(cells.error()));
    const SheetCells& sheet = cells.value();
    QCOMPARE(sheet.text(1, 1), u"0012"_s);
    QCOMPARE(sheet.text(1, 2), tricky);
    QCOMPARE(sheet.cell(2, 1)->kind, SheetCell::Kind::Number);
    QCOMPARE(sheet.text(2, 1), u"12.5"_s);
    QCOMPARE(sheet.text(2, 3), u"-16777215"_s);
    QCOMPARE(sheet.text(7, 26), u"4294967295"_s);
    // Cells that were never written read back as absent.
    QVERIFY(!sheet.cell(2, 2));
    // The furthest column written is 26, from the cell at row 7, column Z.
    QCOMPARE(sheet.lastColumn(), 26);
}

// Writes the bottom-right cell of the sheet, MaxRows by MaxColumns, and reads it back.
void TestXlsxReader::writerLargestCell()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"corner.xlsx"_s);
    XlsxWriter writer(path);
    QVERIFY(writer.addSheet());
    QVERIFY(writer.writeString(SheetCells::MaxRows, SheetCells::MaxColumns, u"corner"_s));
    QVERIFY2(writer.close(), qPrintable(writer.errorString()));
    const auto cells = XlsxReader::readFirstSheet(path);
    QVERIFY2(cells, qPrintable(cells.error()));
    QCOMPARE(cells.value().text(SheetCells::MaxRows, SheetCells::MaxColumns), u"corner"_s);
}

// An empty text selects writeNumber; otherwise writeString is called. expected is a substring of
// the writer's error.
void TestXlsxReader::writerRefusesBadCells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("row 0") << 0 << 1 << 0.0 << QString() << u"outside"_s;
    QTest::newRow("row past the sheet") << SheetCells::MaxRows + 1 << 1 << 0.0 << QString() << u"outside"_s;
    QTest::newRow("column past the sheet")
        << 1 << SheetCells::MaxColumns + 1 << 0.0 << QString() << u"outside"_s;
    QTest::newRow("not finite") << 1 << 1 << qInf() << QString() << u"not finite"_s;
    // 32768 characters is one more than the 32767 the writer accepts in a cell.
    QTest::newRow("text too long") << 1 << 1 << 0.0 << QString(32768, u'x') << u"32767"_s;
}

void TestXlsxReader::writerRefusesBadCells()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(double, number);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"bad.xlsx"_s);
    XlsxWriter writer(path);
    QVERIFY(writer.addSheet());
    const bool written =
        text.isEmpty() ? writer.writeNumber(row, column, number) : writer.writeString(row, column, text);
    QVERIFY(!written);
    // After a failure the writer keeps refusing writes, and close reports the first error.
    QVERIFY(writer.writeString(1, 1, u"later"_s) == false); // the first failure sticks
    QVERIFY(!writer.close());
    QVERIFY2(writer.errorString().contains(expected), qPrintable(writer.errorString()));
    // QDir::Hidden also lists dot-prefixed files, so no hidden temporary file may remain.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The parent folder does not exist, so addSheet already fails; close then fails with an error
// starting with the path.
void TestXlsxReader::failedWriteLeavesNoFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"no-such-folder/plu.xlsx"_s);
    XlsxWriter writer(path);
    QVERIFY(!writer.addSheet());
    QVERIFY(!writer.close());
    QVERIFY2(writer.errorString().startsWith(path), qPrintable(writer.errorString()));
    QVERIFY(!QFile::exists(path));
}

void TestXlsxReader::failedMoveKeepsTarget()
{
    // A folder stands where the workbook should go: the move fails, the folder stays and
    // no temporary file is left behind.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"taken.xlsx"_s);
    QVERIFY(QDir(dir.path()).mkdir(u"taken.xlsx"_s));
    // Putting a file inside makes the folder non-empty, so the move cannot replace it.
    QVERIFY(QFile::copy(dataFile(u"plu-named-handmade.xlsx"_s), path + u"/inside"_s));
    XlsxWriter writer(path);
    QVERIFY(writer.addSheet());
    QVERIFY(writer.writeString(1, 1, u"x"_s));
    QVERIFY(!writer.close());
    QVERIFY2(writer.errorString().contains(u"cannot move"_s), qPrintable(writer.errorString()));
    QVERIFY(QFileInfo(path).isDir());
    // Hidden entries are listed too, so a leftover temporary file would show up here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"taken.xlsx"_s});
}

// The writer is destroyed without close; the folder must end up empty, with no target and no
// temporary file.
void TestXlsxReader::unclosedWriterLeavesNothing()
{
    QTemporaryDir dir;
    {
        XlsxWriter writer(dir.filePath(u"dropped.xlsx"_s));
        QVERIFY(writer.addSheet());
        QVERIFY(writer.writeString(1, 1, u"x"_s));
    }
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// QTEST_GUILESS_MAIN builds a main with a QCoreApplication, and the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestXlsxReader)
#include "tst_xlsxreader.moc"
