// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/exchange/Csv.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using plu::exchange::CsvLimits;
using plu::exchange::CsvReader;
using plu::exchange::CsvRecord;
using plu::exchange::CsvWriter;

using Records = QList<QStringList>;
// Registers CsvLimits with Qt's meta-type system so errors_data can use it as a QTest data column.
Q_DECLARE_METATYPE(CsvLimits)

class TestCsv : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void recordLines();
    void errors_data();
    void errors();
    void quoteField_data();
    void quoteField();
    void roundTrip();
    void missingFile();
};

// Each row pairs the raw bytes of a file with the field lists that parse must return. The rows
// cover the three line-break styles, byte-order-mark handling, quoting, and text that must be kept
// exactly as written.
void TestCsv::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Records>("records");

    QTest::newRow("empty") << QByteArray() << Records{};
    // A file holding only the UTF-8 byte-order mark gives no records, the same as empty input.
    QTest::newRow("only a byte-order mark") << QByteArray("\xEF\xBB\xBF") << Records{};
    QTest::newRow("plain CR LF") << QByteArray("a,b\r\n1,2\r\n")
                                 << Records{{u"a"_s, u"b"_s}, {u"1"_s, u"2"_s}};
    QTest::newRow("plain LF") << QByteArray("a,b\n1,2\n") << Records{{u"a"_s, u"b"_s}, {u"1"_s, u"2"_s}};
    QTest::newRow("lone CR") << QByteArray("a,b\r1,2") << Records{{u"a"_s, u"b"_s}, {u"1"_s, u"2"_s}};
    QTest::newRow("no final line break")
        << QByteArray("a,b\r\n1,2") << Records{{u"a"_s, u"b"_s}, {u"1"_s, u"2"_s}};
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                   "BARCODE,NAME\r\n")
                                     << Records{{u"BARCODE"_s, u"NAME"_s}};
    // Only a mark at the very start of the file is dropped; one met later stays in the field as
    // U+FEFF.
    QTest::newRow("byte-order mark only at the start") << QByteArray("a\r\n\xEF\xBB\xBF"
                                                                     "b\r\n")
                                                       << Records{{u"a"_s}, {u"\uFEFFb"_s}};
    QTest::newRow("empty fields") << QByteArray(",,\r\n") << Records{{QString(), QString(), QString()}};
    QTest::newRow("trailing comma") << QByteArray("a,\r\n") << Records{{u"a"_s, QString()}};
    // An empty line is read as a record of one empty field, not skipped.
    QTest::newRow("empty line") << QByteArray("a\r\n\r\nb\r\n") << Records{{u"a"_s}, {QString()}, {u"b"_s}};
    QTest::newRow("quoted comma") << QByteArray("\"a,b\",c\r\n") << Records{{u"a,b"_s, u"c"_s}};
    QTest::newRow("doubled quotes") << QByteArray("\"say \"\"hi\"\"\",x\r\n")
                                    << Records{{u"say \"hi\""_s, u"x"_s}};
    QTest::newRow("quoted line breaks")
        << QByteArray("\"line1\r\nline2\nline3\",x\r\n") << Records{{u"line1\r\nline2\nline3"_s, u"x"_s}};
    // The end of input closes the last record, even when that record ends in a quoted field with
    // no line break after it.
    QTest::newRow("empty quoted field") << QByteArray("\"\",\"\"") << Records{{QString(), QString()}};
    QTest::newRow("quoted last field without break") << QByteArray("a,\"b\"") << Records{{u"a"_s, u"b"_s}};
    QTest::newRow("blanks kept") << QByteArray(" a , b \r\n") << Records{{u" a "_s, u" b "_s}};
    QTest::newRow("leading zeros kept") << QByteArray("0012,007\r\n") << Records{{u"0012"_s, u"007"_s}};
    QTest::newRow("chinese") << QByteArray("商品,苹果\r\n") << Records{{u"商品"_s, u"苹果"_s}};
    // A quoted "13,75" comes back as plain text; the reader does not turn it into a number.
    QTest::newRow("decimal comma stays quoted text") << QByteArray("\"13,75\"\r\n") << Records{{u"13,75"_s}};
}

// Only each record's fields are kept, so the comparison ignores line numbers; recordLines checks
// those.
void TestCsv::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Records, records);
    const auto parsed = CsvReader::parse(bytes);
    QVERIFY2(parsed, qPrintable(parsed.error()));
    Records fields;
    for (const CsvRecord& record : parsed.value())
        fields.append(record.fields);
    QCOMPARE(fields, records);
}

void TestCsv::recordLines()
{
    const auto parsed = CsvReader::parse("a\r\n\"two\r\nlines\",x\r\nc\n\"three\nmore\nlines\"\rd");
    QVERIFY2(parsed, qPrintable(parsed.error()));
    QList<int> lines;
    for (const CsvRecord& record : parsed.value())
        lines.append(record.line);
    QCOMPARE(lines, (QList<int>{1, 2, 4, 5, 8}));
}

// expected is a fragment that the error must contain, not the whole message.
void TestCsv::errors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<CsvLimits>("limits");
    QTest::addColumn<QString>("expected");

    const CsvLimits defaults;
    QTest::newRow("quote inside a field")
        << QByteArray("a\r\nab\"c\"\r\n") << defaults << u"line 2: a quote inside a field"_s;
    QTest::newRow("text after closing quote")
        << QByteArray("\"ab\"c,d\r\n") << defaults << u"line 1: text after the closing quote"_s;
    QTest::newRow("quote left open") << QByteArray("a\r\nb,\"open\r\nstill\r\n") << defaults
                                     << u"line 2: a quoted field is not closed"_s;
    QTest::newRow("not UTF-8") << QByteArray("a\r\nb\r\n\xC3\x28\r\n") << defaults
                               << u"line 3: the text is not UTF-8"_s;
    QTest::newRow("GBK bytes") << QByteArray("\xC9\xCC\xC6\xB7\r\n") << defaults
                               << u"line 1: the text is not UTF-8"_s;
    CsvLimits fewFields;
    fewFields.maxFields = 3;
    QTest::newRow("too many fields") << QByteArray("a,b,c\r\n1,2,3,4\r\n") << fewFields
                                     << u"line 2: a record has more than 3 fields"_s;
    CsvLimits fewRecords;
    fewRecords.maxRecords = 2;
    // Three records against a limit of 2; the expected fragment carries no line number.
    QTest::newRow("too many records") << QByteArray("a\r\nb\r\nc") << fewRecords << u"more than 2 records"_s;
    CsvLimits smallFile;
    smallFile.maxBytes = 4;
    // Seven bytes against a maxBytes of 4; only the "larger than" wording is checked.
    QTest::newRow("file too large") << QByteArray("a,b,c\r\n") << smallFile << u"larger than"_s;
}

// parse must fail with these limits, and the message must contain the fragment; the full message
// is printed if it does not.
void TestCsv::errors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(CsvLimits, limits);
    QFETCH(QString, expected);
    const auto parsed = CsvReader::parse(bytes, limits);
    QVERIFY(!parsed);
    QVERIFY2(parsed.error().contains(expected), qPrintable(parsed.error()));
}

// The expected rule is this: a field is quoted when it holds a comma, quote, CR or LF, or when it
// starts or ends with a blank, and inner quotes are doubled. Empty fields and leading zeros are
// written bare.
void TestCsv::quoteField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << u"apple"_s << u"apple"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("comma") << u"a,b"_s << u"\"a,b\""_s;
    QTest::newRow("quote") << u"5\" screen"_s << u"\"5\"\" screen\""_s;
    QTest::newRow("line break") << u"a\nb"_s << u"\"a\nb\""_s;
    QTest::newRow("carriage return") << u"a\rb"_s << u"\"a\rb\""_s;
    QTest::newRow("leading blank") << u" a"_s << u"\" a\""_s;
    QTest::newRow("trailing blank") << u"a "_s << u"\"a \""_s;
    QTest::newRow("leading zeros") << u"0012"_s << u"0012"_s;
}

void TestCsv::quoteField()
{
    QFETCH(QString, field);
    QFETCH(QString, written);
    QCOMPARE(CsvWriter::quoteField(field), written);
}

// The records mix quotes, commas, a CR LF inside a field, padding blanks, a character outside the
// Basic Multilingual Plane and an empty field. All of them must come back unchanged from encode
// followed by parse.
void TestCsv::roundTrip()
{
    const Records records = {
        {u"BARCODE"_s, u"NAME"_s, u"IMAGEPATH"_s},
        {u"0012"_s, u"红富士 \"苹果\", 大"_s, u"a\r\nb.png"_s},
        {QString(), u" padded "_s, u"\"\""_s},
        {u"x"_s, u"🍎"_s, u","_s},
    };
    const QByteArray bytes = CsvWriter::encode(records);
    // encode writes no byte-order mark and ends the last record with CR LF.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith("\r\n"));
    const auto parsed = CsvReader::parse(bytes);
    QVERIFY2(parsed, qPrintable(parsed.error()));
    Records back;
    for (const CsvRecord& record : parsed.value())
        back.append(record.fields);
    QCOMPARE(back, records);
}

// The fresh temporary directory makes sure the file does not exist; the error must begin with its
// path.
void TestCsv::missingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"absent.csv"_s);
    const auto parsed = CsvReader::readFile(path);
    QVERIFY(!parsed);
    QVERIFY(parsed.error().startsWith(path));
}

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
