// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/FixedText.h"
#include "core/plu/PluDecoder.h"
#include "core/plu/PluImage.h"

#include <QStringEncoder>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Lets PluRecord be a QTest data column.
Q_DECLARE_METATYPE(plu::PluRecord)

namespace {

// A record that has only the name "A" set. Each data row starts from it and changes one field.
plu::PluRecord named()
{
    plu::PluRecord record;
    record.setName(u"A"_s);
    return record;
}

// A failed build yields an empty array, so a failure shows up as a byte mismatch in the caller's
// comparison.
QByteArray dataRecord(const plu::PluRecord& record, const QString& codePage = u"GBK"_s)
{
    const auto image = plu::buildPluDataImage(std::span(&record, 1), codePage);
    return image.valueOr({});
}

} // namespace

class TestPluImage : public QObject
{
    Q_OBJECT

private slots:
    void fullRecord();
    void dataBytes_data();
    void dataBytes();
    void stockRecord();
    void sizes();
    void nameCut();
    void nameBytes_data();
    void nameBytes();
    void check_data();
    void check();
    void roundTrip();
};

void TestPluImage::fullRecord()
{
    plu::PluRecord r;
    r.UNITPRICE = 1250;
    r.INCOMINGPRICE = 0x01020304;
    r.WARNSTOCK = codec::PackedNumber::fromRaw(0x0100007D);
    r.DISCOUNT = 8;
    r.DISCOUNTTYPE = plu::DiscountRate;
    r.setName(u"Apple"_s);
    r.setBarcode(u"6901234567892"_s);
    r.BATCHNO = 123456;
    r.DEPTNO = 2;
    r.FISITEM = 5;
    r.FLAGS = 7;
    r.DECIMAL = 0;
    r.setExtraCode(u"AB"_s);
    r.ExtraNumber = 258;
    // The expected 64-byte record. Prices are 4 bytes big-endian (1250 = 0x4E2). The packed stock
    // is written raw, and the discount word carries bit 15 for rate 8. Then come the 20-byte name,
    // the 16-byte barcode, the 3-byte BCD article, department, fiscal item and flags. The decimal
    // byte is written as 03 although DECIMAL is 0. Last are the 5-byte extra code and the extra
    // number 258 = 0x0102.
    const QByteArray expected = QByteArray::fromHex("000004E2"
                                                    "01020304"
                                                    "0100007D"
                                                    "8008"
                                                    "4170706C65000000000000000000000000000000"
                                                    "36393031323334353637383932000000"
                                                    "123456"
                                                    "02"
                                                    "05"
                                                    "07"
                                                    "03"
                                                    "4142000000"
                                                    "0102");
    // Checks the literal itself, so a miscounted hex string cannot pass unnoticed.
    QCOMPARE(expected.size(), plu::PluDataRecordSize);
    QCOMPARE(dataRecord(r).toHex(' '), expected.toHex(' '));
}

void TestPluImage::dataBytes_data()
{
    QTest::addColumn<plu::PluRecord>("record");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");

    plu::PluRecord r = named();
    r.UNITPRICE = 1250;
    QTest::newRow("price 12.50") << r << 0 << QByteArray::fromHex("000004E2");
    r = named();
    r.BATCHNO = 42;
    // The article is written as three BCD bytes at offset 50.
    QTest::newRow("article 42") << r << 50 << QByteArray::fromHex("000042");
    r = named();
    r.BATCHNO = 1234;
    // Without a barcode, the barcode field at offset 34 holds the article's ASCII digits,
    // zero-padded, just as the barcode hash key does.
    QTest::newRow("no barcode: the article's digits")
        << r << 34 << QByteArray::fromHex("31323334000000000000000000000000");
    r = named();
    // An extra number of 0 is written as FFFF at offset 62.
    QTest::newRow("ExtraNumber 0 as FFFF") << r << 62 << QByteArray::fromHex("FFFF");
    r = named();
    r.DECIMAL = 2;
    // The decimal byte at offset 56 is 03 whatever DECIMAL holds.
    QTest::newRow("decimal always 3") << r << 56 << QByteArray::fromHex("03");
    r = named();
    r.DISCOUNT = 1250;
    r.DISCOUNTTYPE = plu::DiscountPeriod;
    // A period discount is written as its plain value, 1250 = 0x04E2, at offset 12.
    QTest::newRow("period discount without bit 15") << r << 12 << QByteArray::fromHex("04E2");
    // Bit 15 only for a rate of 1 to 10: a PLU without a discount goes as 00 00.
    const struct
    {
        const char* name;
        quint8 type;
        quint16 discount;
        const char* word;
    } discounts[] = {
        {"no discount (rate 0)", plu::DiscountRate, 0, "0000"},
        {"no discount (period 0)", plu::DiscountPeriod, 0, "0000"},
        {"rate 1", plu::DiscountRate, 1, "8001"},
        {"rate 8", plu::DiscountRate, 8, "8008"},
        {"rate 10", plu::DiscountRate, 10, "800A"},
        {"rate beyond 10 as stored", plu::DiscountRate, 11, "000B"},
        {"period 0.05", plu::DiscountPeriod, 5, "0005"},
        {"period 100.00", plu::DiscountPeriod, 10000, "2710"},
    };
    for (const auto& d : discounts) {
        r = named();
        r.DISCOUNTTYPE = d.type;
        r.DISCOUNT = d.discount;
        QTest::newRow(d.name) << r << 12 << QByteArray::fromHex(d.word);
    }
    r = named();
    r.setBarcode(u"1234567890123456"_s);
    // Sixteen characters fill the barcode field exactly, leaving no terminator.
    QTest::newRow("16-character barcode") << r << 34 << QByteArray("1234567890123456");
    r = named();
    r.setBarcode(u"12ÿ"_s);
    // Barcode characters are written as their low byte: U+00FF becomes FF, followed by zero
    // padding.
    QTest::newRow("barcode low bytes") << r << 34 << QByteArray::fromHex("3132FF00");
    r = named();
    r.setName(u"苹果"_s);
    // The name at offset 14 is encoded with the code page and followed by zero bytes.
    QTest::newRow("name in GBK") << r << 14 << QByteArray::fromHex("C6BBB9FB00");
    r = named();
    r.WARNSTOCK = codec::PackedNumber::fromRaw(0x82000005);
    // Packed numbers are copied raw, with sign and decimal places in the first byte.
    QTest::newRow("packed stock sign and places first") << r << 8 << QByteArray::fromHex("82000005");
}

void TestPluImage::dataBytes()
{
    QFETCH(plu::PluRecord, record);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QCOMPARE(dataRecord(record).mid(offset, bytes.size()).toHex(' '), bytes.toHex(' '));
}

void TestPluImage::stockRecord()
{
    plu::PluRecord r;
    r.PSTOCK = codec::PackedNumber::fromRaw(0x0100007D);
    r.ExtraNumber = 258;
    plu::PluRecord unset;
    const plu::PluRecord rows[] = {r, unset};
    // A stock record is 8 bytes: the packed stock raw, two zero bytes, then the extra number, with
    // 0 written as FFFF as in the data image.
    QCOMPARE(plu::buildPluStockImage(rows).toHex(' '), QByteArray::fromHex("0100007D00000102"
                                                                           "000000000000FFFF")
                                                           .toHex(' '));
}

void TestPluImage::sizes()
{
    std::vector<plu::PluRecord> rows(7, named());
    // Images are plain concatenations of records: 64 bytes per data record and 8 per stock record.
    QCOMPARE(plu::buildPluDataImage(rows, u"GBK"_s).value().size(), 7 * 64);
    QCOMPARE(plu::buildPluStockImage(rows).size(), 7 * 8);
    // An empty list gives an empty data image, and an unknown code page makes the build fail.
    QCOMPARE(plu::buildPluDataImage({}, u"GBK"_s).value().size(), 0);
    QVERIFY(!plu::buildPluDataImage(rows, u"no-such"_s));
}

void TestPluImage::nameCut()
{
    plu::PluRecord r;
    r.setName(u"一二三四五六七八九十一"_s); // 11 characters, 22 bytes in GBK
    // The name field is 20 bytes at offset 14.
    const QByteArray name = dataRecord(r).mid(14, 20);
    // Cut after the tenth character: no dangling lead byte.
    QCOMPARE(name, QByteArray::fromHex("D2BBB6FEC8FDCBC4CEE5C1F9C6DFB0CBBEC5CAAE"));
    r.setName(u"a一二三四五六七八九十"_s); // 21 bytes: the last character does not fit whole
    // 'a' plus nine two-byte characters is 19 bytes, and the tenth would need 21. Its bytes are
    // dropped, and byte 20 stays zero.
    const QByteArray odd = dataRecord(r).mid(14, 20);
    QCOMPARE(odd.back(), '\0');
    QCOMPARE(odd.left(19), QByteArray::fromHex("61D2BBB6FEC8FDCBC4CEE5C1F9C6DFB0CBBEC5"));

    // A cut name is reported as a warning, not an error. Rows are numbered from 1.
    const auto check = plu::checkDownloadRows(std::span(&r, 1), u"GBK"_s);
    QVERIFY(check.ok());
    QCOMPARE(check.warnings.size(), 1);
    QCOMPARE(check.warnings[0].row, 1);
}

void TestPluImage::nameBytes_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QStringList>("names");

    const QStringList mixed{u"苹果"_s,
                            u"Apple 苹果"_s,
                            u"一二三四五六七八九十"_s,
                            u"一二三四五六七八九十一"_s,
                            u"a一二三四五六七八九十"_s,
                            u"苹果"_s,
                            u"€ 5"_s,
                            u"Ω"_s,
                            u"😀果"_s,
                            u"x😀"_s,
                            u"ABCDEFGHIJKLMNOPQRST"_s,
                            QString()};
    for (const char* codePage : {"GBK", "Big5", "Shift_JIS", "windows-1251", "ISO-8859-1", "UTF-8"})
        QTest::newRow(codePage) << QString::fromLatin1(codePage) << mixed;
    // A code page that keeps state between characters: the fast path must not apply. (The
    // encoder keeps its state from one name to the next, so only a name alone is compared.)
    if (QStringEncoder("ISO-2022-JP").isValid())
        QTest::newRow("ISO-2022-JP") << u"ISO-2022-JP"_s
                                     << QStringList{u"日本"_s, u"日本語"_s, u"a日b"_s, u"日本"_s};
}

void TestPluImage::nameBytes()
{
    QFETCH(QString, codePage);
    QFETCH(QStringList, names);

    // What a name becomes: the encoder's bytes for the whole name when they fit, else the
    // name cut at a character boundary. Each name is checked alone and in one list with the
    // others, where characters come back and shorter and longer names share them.
    const auto expected = [&](const QString& name) {
        QByteArray field(plu::NameBytes, '\0');
        // A fresh encoder for each name means a stateful code page starts from its initial state
        // every time.
        QStringEncoder encoder(codePage.toLatin1().constData());
        const QByteArray whole = encoder.encode(name);
        if (whole.size() <= plu::NameBytes)
            field.replace(0, whole.size(), whole);
        else
            (void)codec::strToFixedBytes(
                std::span(reinterpret_cast<quint8*>(field.data()), size_t(field.size())), name, codePage);
        return field;
    };
    QList<plu::PluRecord> rows;
    for (const QString& name : names) {
        plu::PluRecord r;
        r.setName(name);
        rows.append(r);
        // Each name is built as a one-record image on its own first.
        const QByteArray alone = plu::buildPluDataImage(std::span(&r, 1), codePage).value();
        QCOMPARE(alone.mid(14, plu::NameBytes).toHex(), expected(r.name()).toHex());
    }
    if (codePage.startsWith(u"ISO-2022"_s))
        return;
    const QByteArray image = plu::buildPluDataImage(rows, codePage).value();
    // Record i's name starts at i * 64 + 14 in the combined image.
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE(image.mid(i * plu::PluDataRecordSize + 14, plu::NameBytes).toHex(),
                 expected(rows[i].name()).toHex());
}

void TestPluImage::check_data()
{
    QTest::addColumn<plu::PluRecord>("record");
    QTest::addColumn<int>("errors");
    QTest::addColumn<QString>("mentions");

    plu::PluRecord r = named();
    QTest::newRow("clean") << r << 0 << QString();
    r.setName(u"Snow☃"_s);
    // GBK has no snowman, and the error text names the character by its code point in hex.
    QTest::newRow("name character GBK lacks") << r << 1 << u"2603"_s;
    r.setName(u"☃x☃"_s);
    // Each character the code page cannot encode gives its own error, and each error names the
    // NAME field.
    QTest::newRow("each character reported") << r << 2 << u"NAME"_s;
    r = named();
    r.setBarcode(u"12€"_s);
    // The euro sign is above U+00FF, so it has no single low byte to write.
    QTest::newRow("barcode above FF") << r << 1 << u"BARCODE"_s;
    r = named();
    r.BATCHNO = 1000000;
    // Three BCD bytes hold at most six digits.
    QTest::newRow("article above 999999") << r << 1 << u"BATCHNO"_s;
    r = named();
    r.DISCOUNT = 0x8000;
    // 0x8000 sets bit 15, the same bit that marks a rate discount.
    QTest::newRow("discount into bit 15") << r << 1 << u"DISCOUNT"_s;
}

void TestPluImage::check()
{
    QFETCH(plu::PluRecord, record);
    QFETCH(int, errors);
    QFETCH(QString, mentions);
    // The row under test comes second, after a clean row, so its errors must report row 2.
    const plu::PluRecord rows[] = {named(), record};
    const auto check = plu::checkDownloadRows(rows, u"GBK"_s);
    QCOMPARE(check.errors.size(), errors);
    for (const auto& issue : check.errors) {
        QCOMPARE(issue.row, 2);
        // On failure, the message shows the issue text.
        QVERIFY2(issue.text.contains(mentions), qPrintable(issue.text));
    }
}

void TestPluImage::roundTrip()
{
    // What goes down comes back up through the decoders, discount types included.
    std::vector<plu::PluRecord> rows;
    for (int k = 1; k <= 9; ++k) {
        plu::PluRecord r;
        // The values are chosen to survive the image. DECIMAL is 3 because the image always writes
        // 3, and odd k gives rates 1 to 9, inside the range that sets bit 15. Names fit their
        // field, and FLAGS stays below 16.
        r.setBarcode(u"69%1"_s.arg(k));
        r.BATCHNO = quint32(k * 1111);
        r.setName(k % 2 ? u"苹果%1"_s.arg(k) : u"Pear %1"_s.arg(k));
        r.UNITPRICE = quint32(k) * 1000 + 5;
        r.INCOMINGPRICE = quint32(k) * 900;
        r.WARNSTOCK = codec::PackedNumber::fromParts(quint32(k), 1, false);
        r.PSTOCK = codec::PackedNumber::fromParts(quint32(k) * 7, 2, k % 3 == 0);
        r.DISCOUNTTYPE = k % 2 ? plu::DiscountRate : plu::DiscountPeriod;
        r.DISCOUNT = k % 2 ? quint16(k) : quint16(k * 100);
        r.DEPTNO = quint8(k);
        r.FISITEM = quint8(k + 1);
        r.FLAGS = quint8(k % 16);
        r.DECIMAL = 3;
        r.setExtraCode(u"E%1"_s.arg(k));
        r.ExtraNumber = quint16(k * 3);
        rows.push_back(r);
    }
    const QByteArray data = plu::buildPluDataImage(rows, u"GBK"_s).value();
    const QByteArray stock = plu::buildPluStockImage(rows);
    // The table is indexed from 1, so record i comes back at i + 1.
    auto table = std::make_unique<plu::PluTable>();
    // The data decoder reports failure through its error text. The stock decoder then adds PSTOCK
    // to the same table.
    QVERIFY(plu::decodePluDataImage(*table, data, u"GBK"_s).error.isEmpty());
    plu::decodePluStockImage(*table, stock);
    for (size_t i = 0; i < rows.size(); ++i)
        QCOMPARE((*table)[int(i) + 1], rows[i]);
}

QTEST_GUILESS_MAIN(TestPluImage)
#include "tst_pluimage.moc"
