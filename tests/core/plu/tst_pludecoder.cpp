// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/PluDecoder.h"
#include "core/plu/PluImage.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

/// A reply to $82: header with the block number (low byte first) and the table in byte 7.
QByteArray reply(int block, quint8 part, const QByteArray& payload)
{
    // A 16-byte header: bytes 0 to 2 are fixed at 03 FF 82, bytes 4 and 5 carry the block number
    // and bytes 12 and 13 the payload length, both low byte first; the other bytes stay zero.
    QByteArray header(16, '\0');
    header[0] = char(0x03);
    header[1] = char(0xFF);
    header[2] = char(0x82);
    header[4] = char(block & 0xFF);
    header[5] = char(block >> 8);
    header[7] = char(part);
    header[12] = char(payload.size() & 0xFF);
    header[13] = char(payload.size() >> 8);
    return header + payload;
}

// One 64-byte PLU record with only the fields the tests read: the price big-endian in bytes 0 to
// 3, the name at 14, the barcode at 34 and the three BCD bytes of the article number at 50; the
// default BCD gives article 1.
QByteArray pluRecord(quint32 price, const QByteArray& barcode = "1",
                     const QByteArray& bcd = QByteArray::fromHex("000001"))
{
    QByteArray r(64, '\0');
    r[0] = char(price >> 24);
    r[1] = char(price >> 16);
    r[2] = char(price >> 8);
    r[3] = char(price);
    r.replace(14, 4, "Name");
    r.replace(34, barcode.size(), barcode);
    r.replace(50, 3, bcd);
    return r;
}

} // namespace

class TestPluDecoder : public QObject
{
    Q_OBJECT

private slots:
    void blockRows_data();
    void blockRows();
    void fields_data();
    void fields();
    void emptyFirstBlock();
    void shortLastBlock();
    void badArticle();
    void otherPart();
    void rowsBeyondTable();
    void chunks_data();
    void chunks();
};

void TestPluDecoder::blockRows_data()
{
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("lastRow");

    // A PLU block holds four 64-byte records, so block n starts at row 4(n - 1) + 1: block 2
    // covers rows 5 to 8.
    QTest::newRow("PLU block 1") << 1 << 1 << 1 << 4;
    QTest::newRow("PLU block 2") << 1 << 2 << 5 << 8;
    // A stock block holds 32 entries of 8 bytes: block 3 starts at row 2 * 32 + 1 = 65 and ends at
    // 96.
    QTest::newRow("stock block 3") << 2 << 3 << 65 << 96;
}

void TestPluDecoder::blockRows()
{
    QFETCH(int, part);
    QFETCH(int, block);
    QFETCH(int, firstRow);
    QFETCH(int, lastRow);

    auto table = std::make_unique<plu::PluTable>();
    QByteArray payload;
    // Four PLU records with prices 100 to 103, or 32 stock entries whose first four bytes carry
    // raw stock 42.
    for (int i = 0; i < (part == 1 ? 4 : 32); ++i)
        payload += part == 1 ? pluRecord(quint32(100 + i)) : QByteArray::fromHex("0000002A00000000");
    // 256 is the full payload length of either kind.
    const auto result = plu::decodePluReply(*table, reply(block, quint8(part), payload), 256, u"GBK"_s);
    QCOMPARE(result.firstRow, firstRow);
    QCOMPARE(result.lastRow, lastRow);
    // Rows are numbered from 1: the row before the block stays blank and the row after it stays
    // default.
    QVERIFY((*table)[firstRow - 1].isBlank());
    // The last PLU record has price 100 + 3 = 103.
    QVERIFY(part == 1 ? (*table)[lastRow].UNITPRICE == 103 : (*table)[lastRow].PSTOCK.raw() == 42);
    QCOMPARE((*table)[lastRow + 1], plu::PluRecord());
}

void TestPluDecoder::fields_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");

    // The test expects 8008, top bit set, to give discount 8 and type 0, and 04E2, top bit clear,
    // to give 0x04E2 = 1250 and type 1.
    QTest::newRow("rate discount") << 12 << QByteArray::fromHex("8008") << u"discount"_s << u"8/0"_s;
    QTest::newRow("period discount") << 12 << QByteArray::fromHex("04E2") << u"discount"_s << u"1250/1"_s;
    QTest::newRow("barcode 123") << 34 << QByteArray::fromHex("31323300") << u"barcode"_s << u"123"_s;
    QTest::newRow("article BCD") << 50 << QByteArray::fromHex("123456") << u"batchno"_s << u"123456"_s;
    // FFFF means not set and reads back as 0, while 0102 reads high byte first as 258.
    QTest::newRow("ExtraNumber FFFF is unset") << 62 << QByteArray::fromHex("FFFF") << u"extra"_s << u"0"_s;
    QTest::newRow("ExtraNumber 258") << 62 << QByteArray::fromHex("0102") << u"extra"_s << u"258"_s;
    QTest::newRow("GBK name") << 14 << QByteArray::fromHex("C6BBB9FB00") << u"name"_s << u"苹果"_s;
    // The decimal byte is kept as sent.
    QTest::newRow("decimal as sent") << 56 << QByteArray::fromHex("02") << u"decimal"_s << u"2"_s;
}

void TestPluDecoder::fields()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, field);
    QFETCH(QString, value);

    QByteArray record = pluRecord(1);
    // Each row patches its bytes into an otherwise default record, which is then decoded as block
    // 1, row 1.
    record.replace(offset, bytes.size(), bytes);
    auto table = std::make_unique<plu::PluTable>();
    const auto result = plu::decodePluReply(*table, reply(1, 1, record), 64, u"GBK"_s);
    QVERIFY(result.error.isEmpty());
    const plu::PluRecord& r = (*table)[1];
    QString actual;
    if (field == u"discount")
        actual = u"%1/%2"_s.arg(r.DISCOUNT).arg(r.DISCOUNTTYPE);
    else if (field == u"barcode")
        actual = r.barcode();
    else if (field == u"batchno")
        actual = QString::number(r.BATCHNO);
    else if (field == u"extra")
        actual = QString::number(r.ExtraNumber);
    else if (field == u"name")
        actual = r.name();
    else if (field == u"decimal")
        actual = QString::number(r.DECIMAL);
    QCOMPARE(actual, value);
}

void TestPluDecoder::emptyFirstBlock()
{
    auto table = std::make_unique<plu::PluTable>();
    (*table)[1].setName(u"kept"_s);
    // An empty first block of part 1 or part 2 reports no data, an empty later block does not, and
    // none of them touches rows already in the table.
    QVERIFY(plu::decodePluReply(*table, reply(1, 1, {}), 0, u"GBK"_s).noData);
    QVERIFY(plu::decodePluReply(*table, reply(1, 2, {}), 0, u"GBK"_s).noData);
    QVERIFY(!plu::decodePluReply(*table, reply(2, 1, {}), 0, u"GBK"_s).noData);
    QCOMPARE((*table)[1].name(), u"kept"_s);
}

void TestPluDecoder::shortLastBlock()
{
    auto table = std::make_unique<plu::PluTable>();
    // 100 payload bytes: one whole record; the rest is not a record.
    const auto result =
        plu::decodePluReply(*table, reply(3, 1, pluRecord(5) + QByteArray(36, '\x11')), 100, u"GBK"_s);
    // Block 3 starts at row 4 * 2 + 1 = 9, and the 36 left-over bytes decode into nothing: row 10
    // stays blank.
    QCOMPARE(result.firstRow, 9);
    QCOMPARE(result.lastRow, 9);
    QVERIFY((*table)[10].isBlank());
}

void TestPluDecoder::badArticle()
{
    auto table = std::make_unique<plu::PluTable>();
    // The second record's BCD holds the nibble A, which is not a decimal digit.
    const QByteArray payload = pluRecord(1) + pluRecord(2, "2", QByteArray::fromHex("12A456"));
    const auto result = plu::decodePluReply(*table, reply(1, 1, payload), 128, u"GBK"_s);
    QVERIFY(!result.error.isEmpty());
    // Decoding stops at the bad record: row 1 is kept, row 2 stays blank and an error is reported.
    QCOMPARE(result.lastRow, 1);
    QCOMPARE((*table)[1].UNITPRICE, 1u);
    QVERIFY((*table)[2].isBlank());
}

void TestPluDecoder::otherPart()
{
    auto table = std::make_unique<plu::PluTable>();
    // Part 3 is not decoded here, so nothing lands in the table.
    const auto result = plu::decodePluReply(*table, reply(1, 3, pluRecord(1)), 64, u"GBK"_s);
    QCOMPARE(result.lastRow, 0);
    QVERIFY((*table)[1].isBlank());
    QCOMPARE(plu::decodePluReply(*table, QByteArray(5, '\0'), 64, u"GBK"_s).lastRow,
             0); // shorter than a header
}

void TestPluDecoder::rowsBeyondTable()
{
    auto table = std::make_unique<plu::PluTable>();
    QByteArray payload;
    for (int i = 0; i < 4; ++i)
        payload += pluRecord(quint32(i));
    // Block 16384 starts at row 65533: rows 65533 to 65536 fit, nothing past the table.
    auto result = plu::decodePluReply(*table, reply(16384, 1, payload), 256, u"GBK"_s);
    QCOMPARE(result.lastRow, 65536);
    // Block 20000 starts far past the last row, so nothing is written.
    result = plu::decodePluReply(*table, reply(20000, 1, payload), 256, u"GBK"_s);
    QCOMPARE(result.lastRow, 0);
    // Block 0 would start before row 1: its records are left out.
    result = plu::decodePluReply(*table, reply(0, 1, payload), 256, u"GBK"_s);
    QCOMPARE(result.lastRow, 0);
    // A length beyond the bytes received reads only what is there.
    result = plu::decodePluReply(*table, reply(1, 1, payload.left(64)), 4096, u"GBK"_s);
    QCOMPARE(result.lastRow, 1);
}

void TestPluDecoder::chunks_data()
{
    QTest::addColumn<int>("records");
    // 50 records are 3200 bytes, one chunk; 51 and 123 records need a split, which the per-row
    // checks below would catch if it fell wrong.
    QTest::newRow("3200 bytes in one piece") << 50;
    QTest::newRow("51 records: the second chunk starts at record 51") << 51;
    QTest::newRow("several chunks") << 123;
}

void TestPluDecoder::chunks()
{
    QFETCH(int, records);
    std::vector<plu::PluRecord> rows;
    for (int k = 1; k <= records; ++k) {
        plu::PluRecord r;
        r.setName(u"n%1"_s.arg(k));
        r.BATCHNO = quint32(k);
        r.PSTOCK = codec::PackedNumber::fromParts(quint32(k), 0, false);
        rows.push_back(r);
    }
    auto table = std::make_unique<plu::PluTable>();
    // Whole images built by the encoder are decoded back, data and stock separately into the same
    // table, and each row must carry its own article number and stock.
    const auto data =
        plu::decodePluDataImage(*table, plu::buildPluDataImage(rows, u"GBK"_s).value(), u"GBK"_s);
    const auto stock = plu::decodePluStockImage(*table, plu::buildPluStockImage(rows));
    QCOMPARE(data.lastRow, records);
    QCOMPARE(stock.lastRow, records);
    for (int k = 1; k <= records; ++k) {
        QCOMPARE((*table)[k].BATCHNO, quint32(k));
        QCOMPARE((*table)[k].PSTOCK.raw(), quint32(k));
    }
}

QTEST_GUILESS_MAIN(TestPluDecoder)
#include "tst_pludecoder.moc"
