// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/lang/UiText.h"
#include "core/plu/PluTextFile.h"

#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Sample k sets every field: a price of 1250·k hundredths (12.5 for k = 1), an incoming price of
// 1200 (12), a stock with digits 25, one decimal and a negative sign (-2.5), and a discount of
// 1250.
plu::PluRecord sample(int k)
{
    plu::PluRecord record;
    record.setBarcode(u"69012345678%1"_s.arg(k));
    record.BATCHNO = quint32(k);
    record.setName(u"商品%1"_s.arg(k));
    record.UNITPRICE = 1250u * quint32(k);
    record.INCOMINGPRICE = 1200;
    record.WARNSTOCK = codec::PackedNumber::fromParts(10, 0, false);
    record.PSTOCK = codec::PackedNumber::fromParts(25, 1, true);
    record.DEPTNO = 2;
    record.FLAGS = 7;
    record.FISITEM = 1;
    record.DECIMAL = 3;
    record.DISCOUNTTYPE = 1;
    record.DISCOUNT = 1250;
    return record;
}

} // namespace

class TestPluTextFile : public QObject
{
    Q_OBJECT

private slots:
    void layout();
    void roundTrip_data();
    void roundTrip();
    void readRules_data();
    void readRules();
    void refusesUnencodable();
    void unknownCodePage();
    void missingFile();
};

void TestPluTextFile::layout()
{
    const QList<plu::PluRecord> rows = {sample(1)};
    const auto bytes = plu::PluTextFile::encode(rows, u"GBK"_s);
    // The error is taken before QVERIFY2 so that its message is available if the check fails.
    const QString error = bytes.error();
    QVERIFY2(bytes, qPrintable(error));
    const QString text = QStringDecoder("GBK").decode(bytes.value());
    // Lines end in CR LF.
    const QStringList lines = text.split(u"\r\n"_s);
    QCOMPARE(lines.size(), 3); // header, one PLU, the empty end after the last CR LF
    // The header is thirteen 20-character fields; the first starts with the HBarCode text, and the
    // second, cut at its first NUL, is the HBatchNo text.
    QCOMPARE(lines[0].size(), 13 * 20);
    QVERIFY(lines[0].startsWith(lang::UiText::text(lang::key::HBarCode)));
    QCOMPARE(lines[0].mid(20).section(QChar(0), 0, 0), lang::UiText::text(lang::key::HBatchNo));
    const QString line = lines[1];
    // Each data line is thirteen 20-character fields followed by a 255-character field.
    QCOMPARE(line.size(), 13 * 20 + 255);
    const auto column = [&](int c) {
        // A field's value runs up to its first NUL, and the rest of the field is NUL padding.
        return line.mid(20 * (c - 1), 20).section(QChar(0), 0, 0);
    };
    QCOMPARE(column(1), u"690123456781"_s);
    QCOMPARE(column(2), u"1"_s);
    QCOMPARE(column(3), u"商品1"_s);
    // Prices are written as decimal text from hundredths, so 1250 gives 12.5 and 1200 gives 12;
    // the stock with digits 25, one decimal and a negative sign gives -2.5.
    QCOMPARE(column(4), u"12.5"_s);
    QCOMPARE(column(5), u"12"_s);
    QCOMPARE(column(6), u"10"_s);
    QCOMPARE(column(7), u"2"_s);
    QCOMPARE(column(8), u"7"_s);
    QCOMPARE(column(9), u"1"_s);
    QCOMPARE(column(10), u"3"_s);
    QCOMPARE(column(11), u"-2.5"_s);
    QCOMPARE(column(12), u"1"_s);
    QCOMPARE(column(13), u"1250"_s); // the stored integer, not hundredths
    // Padding is NUL rather than spaces, so "1" is followed by 19 NULs.
    QCOMPARE(line.mid(20, 20), u"1"_s + QString(19, QChar(0)));
}

void TestPluTextFile::roundTrip_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::newRow("GBK") << u"GBK"_s;
    QTest::newRow("UTF-8") << u"UTF-8"_s;
}

void TestPluTextFile::roundTrip()
{
    QFETCH(QString, codePage);
    QList<plu::PluRecord> rows;
    for (int k = 1; k <= 3; ++k)
        rows.append(sample(k));
    rows[1].setName(u"二十个字的名字二十个字的名字二十个字的名"_s); // 20 characters
    rows[1].setBarcode(u"1234567890123456"_s);                      // 16 characters
    rows[2].IMAGEPATH = u"pictures/a-name-of-thirty-ch.bmp"_s;
    rows[2].BATCHNO = 0;
    rows.append(plu::PluRecord()); // a blank row in the list keeps its place

    QTemporaryDir dir;
    const QString path = dir.filePath(u"plu.txt"_s);
    plu::PluTextFile format;
    // Write and read take the same options, whose code page chooses the encoding.
    const codec::Result<void> result = format.write(path, rows, {codePage});
    QVERIFY2(result.ok(), qPrintable(result.error()));
    const plu::PluImport back = format.read(path, {codePage});
    QVERIFY2(back.ok(), qPrintable(back.errors.join(u'\n')));
    // The rows must come back equal, including the 20-character name, the 16-character barcode,
    // the zero BATCHNO and the blank row at the end.
    QCOMPARE(back.rows, rows);
}

void TestPluTextFile::readRules_data()
{
    QTest::addColumn<QString>("column"); // replaces the price column of the one data line
    QTest::addColumn<quint32>("price");
    QTest::addColumn<int>("errors");

    // A price of "12.5" gives 1250, unreadable text gives 0 silently, and a value beyond 32 bits
    // gives 0 plus one error.
    QTest::newRow("12.5") << u"12.5"_s << 1250u << 0;
    QTest::newRow("unreadable reads as 0") << u"abc"_s << 0u << 0;
    QTest::newRow("beyond 32 bits is reported") << u"99999999999"_s << 0u << 1;
}

void TestPluTextFile::readRules()
{
    QFETCH(QString, column);
    QFETCH(quint32, price);
    QFETCH(int, errors);

    auto pad = [](const QString& text, int width) {
        return text + QString(width - text.size(), QChar(0));
    };
    // Only four columns are given, each padded with NUL to 20 characters, and the rest of the line
    // is missing.
    QString line = pad(u"123"_s, 20) + pad(u"7"_s, 20) + pad(u"Pear"_s, 20) + pad(column, 20);
    // The file is a header of thirteen NUL-filled fields, CR LF, and then the short data line.
    const QString file = QString(13 * 20, QChar(0)) + u"\r\n"_s + line; // short line, no CR LF at the end
    const auto result = plu::PluTextFile::decode(file.toUtf8(), u"UTF-8"_s);
    QCOMPARE(result.errors.size(), errors);
    QCOMPARE(result.rows.size(), 1);
    QCOMPARE(result.rows[0].UNITPRICE, price);
    QCOMPARE(result.rows[0].name(), u"Pear"_s);
    QCOMPARE(result.rows[0].DECIMAL, quint8(0)); // missing columns read as 0
    // The error must name UNITPRICE and contain 1, as the only data row does.
    if (errors)
        QVERIFY2(result.errors[0].contains(u"UNITPRICE"_s) && result.errors[0].contains(u"1"_s),
                 qPrintable(result.errors[0]));
}

void TestPluTextFile::refusesUnencodable()
{
    QList<plu::PluRecord> rows = {sample(1), sample(2)};
    // ☃ is U+2603, which GBK cannot encode, so encoding the second row fails.
    rows[1].setName(u"Snow ☃"_s);
    const auto bytes = plu::PluTextFile::encode(rows, u"GBK"_s);
    const QString error = bytes.error();
    QVERIFY(!bytes);
    // The error names row 2, the NAME field and the code point 2603.
    QVERIFY2(error.contains(u"2"_s) && error.contains(u"NAME"_s) && error.contains(u"2603"_s),
             qPrintable(error));
}

void TestPluTextFile::unknownCodePage()
{
    // An unknown code page makes encode fail with an error that names the page, and makes decode
    // fail as well.
    const auto bytes = plu::PluTextFile::encode({}, u"no-such-page"_s);
    const QString error = bytes.error();
    QVERIFY(!bytes);
    QVERIFY(error.contains(u"no-such-page"_s));
    QVERIFY(!plu::PluTextFile::decode("x", u"no-such-page"_s).ok());
}

void TestPluTextFile::missingFile()
{
    QTemporaryDir dir;
    // A missing file gives one error and no rows, unlike uploadUSBPlus, which treats missing
    // copies as an empty table.
    const auto result = plu::PluTextFile().read(dir.filePath(u"none.txt"_s), {});
    QCOMPARE(result.errors.size(), 1);
    QVERIFY(result.rows.isEmpty());
}

QTEST_GUILESS_MAIN(TestPluTextFile)
#include "tst_plutextfile.moc"
