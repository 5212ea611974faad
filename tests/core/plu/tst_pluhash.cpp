// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/PluHash.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Registers PluRecord as a metatype so it can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(plu::PluRecord)

namespace {

// The barcode supplies the hash key. A batch number of 0 is the default, and the article table
// leaves such rows out (see zeroArticleLeftOut).
plu::PluRecord withBarcode(const QString& barcode, quint32 batchNo = 0)
{
    plu::PluRecord r;
    r.setBarcode(barcode);
    r.BATCHNO = batchNo;
    return r;
}

// With no barcode set, the barcode key falls back to the article's decimal digits, so 1234 becomes
// the key text "1234".
plu::PluRecord withBatchNo(quint32 batchNo)
{
    plu::PluRecord r;
    r.BATCHNO = batchNo;
    return r;
}

// Each bucket of a hash image is 256 bytes, so bucket n is the slice that starts at n * 256.
QByteArray bucket(const QByteArray& image, int n)
{
    return image.mid(n * 256, 256);
}

// Unused bytes in a bucket are 0xFF, so an expected bucket is its entry bytes padded with FF up to
// 256.
QByteArray filled(const QByteArray& start, int size = 256)
{
    return start + QByteArray(size - start.size(), char(0xFF));
}

} // namespace

class TestPluHash : public QObject
{
    Q_OBJECT

private slots:
    void barcodeHash_data();
    void barcodeHash();
    void barcodeHashErrors();
    void batchNoHash_data();
    void batchNoHash();
    void barcodeWorkedExample();
    void batchWorkedExample();
    void barcodeOverflow();
    void batchOverflow();
    void secondOverflowChains();
    void twoPrimariesOverflow();
    void zeroArticleLeftOut();
    void noPlu();
    void sizeRefused();
};

void TestPluHash::barcodeHash_data()
{
    QTest::addColumn<plu::PluRecord>("record");
    QTest::addColumn<QString>("keyHex");
    QTest::addColumn<quint32>("bucket");

    // The key is the 16-byte field: the barcode's ASCII bytes, then zero padding. The hash adds
    // the key as big-endian 16-bit words: 0x3639 + 0x3031 + 0x3233 + 0x3435 + 0x3637 + 0x3839 +
    // 0x3200 = 0x16D42 = 93506, and 93506 % 10 = 6.
    QTest::newRow("6901234567892") << withBarcode(u"6901234567892"_s) << u"36393031323334353637383932000000"_s
                                   << 6u;
    // The two words sum to 0x3132 + 0x3334 = 0x6466 = 25702, and 25702 % 10 = 2.
    QTest::newRow("article 1234 without barcode")
        << withBatchNo(1234) << u"31323334000000000000000000000000"_s << 2u;
    // U+0100 keeps only its low byte 00, so the key is all zero and lands in bucket 0.
    QTest::newRow("low byte of characters above FF")
        << withBarcode(u"Ā"_s) << u"00000000000000000000000000000000"_s << 0u;
}

void TestPluHash::barcodeHash()
{
    QFETCH(plu::PluRecord, record);
    QFETCH(QString, keyHex);
    QFETCH(quint32, bucket);
    const auto key = plu::barcodeKey(record);
    // The raw 16 key bytes are compared as uppercase hex, and the same hex text then feeds
    // barcodeHash, so one row checks both steps.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(key.data()), 16).toHex().toUpper(), keyHex.toLatin1());
    QCOMPARE(plu::barcodeHash(keyHex, 10).value(), bucket);
}

void TestPluHash::barcodeHashErrors()
{
    // A character that is not a hex digit makes the hash fail, and the error carries the fixed
    // message checked next.
    QVERIFY(!plu::barcodeHash(u"0G"_s, 10));
    QCOMPARE(plu::barcodeHash(u"0G"_s, 10).error(), u"数据转换出错！"_s);
    // A table size of 0 is refused.
    QVERIFY(!plu::barcodeHash(u"00"_s, 0));
    QCOMPARE(plu::barcodeHash(u"3639"_s, 100000).value(), 0x3639u); // short text filled with 0
}

void TestPluHash::batchNoHash_data()
{
    QTest::addColumn<quint32>("batchNo");
    QTest::addColumn<quint32>("bucket");
    // The article is read as three BCD bytes, 12 34 56. The first two form the word 0x1234, which
    // is added to the last byte 0x56: 0x128A = 4746, and 4746 % 10 = 6.
    QTest::newRow("123456") << 123456u << 6u;
    // 42 is 00 00 42, so the sum is 0x0000 + 0x42 = 66, and 66 % 10 = 6. It collides with 123456,
    // which batchWorkedExample relies on.
    QTest::newRow("42") << 42u << 6u;
    QTest::newRow("999999") << 999999u << (0x9999u + 0x99u) % 10u;
}

void TestPluHash::batchNoHash()
{
    QFETCH(quint32, batchNo);
    QFETCH(quint32, bucket);
    QCOMPARE(plu::batchNoHash(batchNo, 10), bucket);
}

void TestPluHash::barcodeWorkedExample()
{
    const plu::PluRecord rows[] = {withBarcode(u"6901234567892"_s)};
    const auto table = plu::buildBarcodeHash(rows, 10).value();
    // The image ends after the highest bucket written, so a table of size 10 with bucket 6 in use
    // is 7 buckets long.
    QCOMPARE(table.lastBucket, 6u);
    QCOMPARE(table.bytes.size(), 7 * 256);
    QCOMPARE(table.nonEmptyBuckets, 1);
    // Buckets that no key hashes to stay entirely FF.
    for (int n = 0; n < 6; ++n)
        QCOMPARE(bucket(table.bytes, n), QByteArray(256, char(0xFF)));
    // An 18-byte entry holds the 16-byte key, then the row number 0001 as two bytes. Rows are
    // counted from 1.
    QCOMPARE(bucket(table.bytes, 6).toHex(' '),
             filled(QByteArray::fromHex("363930313233343536373839320000000001")).toHex(' '));
}

void TestPluHash::batchWorkedExample()
{
    const plu::PluRecord rows[] = {withBarcode(u"a"_s, 1), withBarcode(u"b"_s, 2), withBatchNo(123456),
                                   withBatchNo(42)};
    // This table is keyed by article number only, so the barcodes "a" and "b" play no part.
    const auto table = plu::buildBatchNoHash(rows, 10).value();
    QCOMPARE(table.lastBucket, 6u);
    // Rows 1 and 2 (articles 1, 2) land in buckets 1 and 2; 123456 (row 3) and 42 (row 4) in 6.
    QCOMPARE(bucket(table.bytes, 1), filled(QByteArray::fromHex("000001000001")));
    QCOMPARE(bucket(table.bytes, 2), filled(QByteArray::fromHex("000002000002")));
    // Colliding entries sit side by side in row order.
    QCOMPARE(bucket(table.bytes, 6), filled(QByteArray::fromHex("123456000003"
                                                                "000042000004")));
    // Buckets 1, 2 and 6 hold entries. Untouched buckets are not counted.
    QCOMPARE(table.nonEmptyBuckets, 3);
}

void TestPluHash::barcodeOverflow()
{
    std::vector<plu::PluRecord> rows;
    for (int k = 1; k <= 15; ++k)
        rows.push_back(withBarcode(QString::number(k)));
    // With size 1, all 15 keys go to bucket 0. Fourteen 18-byte entries fill 252 bytes, so the
    // fifteenth opens overflow bucket 1, right after the primary buckets.
    const auto table = plu::buildBarcodeHash(rows, 1).value();
    QCOMPARE(table.bytes.size(), 512);
    QCOMPARE(table.lastBucket, 1u);
    const QByteArray first = bucket(table.bytes, 0);
    // The last four bytes of a full bucket link to its overflow bucket. Here 00 00 01 00 points at
    // bucket 1, matching the bucket number times 256 in big-endian, like 0x300 and 0x400 below.
    QCOMPARE(first.mid(252).toHex(' '), QByteArray::fromHex("00000100").toHex(' '));
    // Entry 14 starts at 13 * 18 = 234, and its row field sits 16 bytes in, at 250.
    QCOMPARE(first.mid(13 * 18 + 16, 2), QByteArray::fromHex("000E")); // the 14th entry, row 14
    const QByteArray second = bucket(table.bytes, 1);
    // The key "15" is 31 35, and row 15 is 000F.
    QCOMPARE(second.left(18), QByteArray::fromHex("31350000000000000000000000000000000F"));
    // After the single 18-byte entry, 256 - 18 = 238 bytes stay FF.
    QCOMPARE(second.mid(18), QByteArray(238, char(0xFF)));

    // Fourteen entries fill the bucket to 252 bytes without a link.
    rows.resize(14);
    const auto full = plu::buildBarcodeHash(rows, 1).value();
    QCOMPARE(full.bytes.size(), 256);
    QCOMPARE(full.bytes.mid(252), QByteArray(4, char(0xFF)));
}

void TestPluHash::batchOverflow()
{
    std::vector<plu::PluRecord> rows;
    for (int k = 1; k <= 43; ++k)
        rows.push_back(withBatchNo(quint32(k)));
    const auto table = plu::buildBatchNoHash(rows, 1).value();
    QCOMPARE(table.bytes.size(), 512);
    // An article entry is 6 bytes, so 42 fill 252 bytes. The 43rd opens bucket 1, linked in the
    // same way.
    QCOMPARE(bucket(table.bytes, 0).mid(252), QByteArray::fromHex("00000100"));
    // Article 43 is BCD 000043, and row 43 is 0x2B.
    QCOMPARE(bucket(table.bytes, 1), filled(QByteArray::fromHex("00004300002B")));
}

void TestPluHash::secondOverflowChains()
{
    // 30 keys into one bucket of a table of size 3: 14 in the primary, 14 in the first
    // overflow bucket (3), the last two in the second overflow bucket (4), linked 0 -> 3 -> 4.
    std::vector<plu::PluRecord> rows;
    for (int k = 1; k <= 30; ++k)
        rows.push_back(withBarcode(u"X"_s, quint32(k)));
    // The key "X" is 58 00..., and 0x5800 = 22528, with 22528 % 3 = 1. The primary bucket is
    // computed here through barcodeHash rather than written as a number.
    const quint32 h = plu::barcodeHash(u"58"_s, 3).value();
    const auto table = plu::buildBarcodeHash(rows, 3).value();
    // Overflow buckets are numbered from the table size upward, so a table of 3 opens bucket 3 and
    // then bucket 4.
    QCOMPARE(table.lastBucket, 4u);
    QCOMPARE(bucket(table.bytes, int(h)).mid(252), QByteArray::fromHex("00000300"));
    QCOMPARE(bucket(table.bytes, 3).mid(252), QByteArray::fromHex("00000400"));
    QCOMPARE(bucket(table.bytes, 3).mid(16, 2), QByteArray::fromHex("000F")); // row 15
    QCOMPARE(bucket(table.bytes, 4).mid(16, 2), QByteArray::fromHex("001D")); // row 29
    // The second entry's row field is at 18 + 16 = 34, holding row 30.
    QCOMPARE(bucket(table.bytes, 4).mid(34, 2), QByteArray::fromHex("001E"));
    // The last bucket in a chain has no link, so its link bytes stay FF.
    QCOMPARE(bucket(table.bytes, 4).mid(252), QByteArray(4, char(0xFF)));
    // The primary and both overflow buckets are counted.
    QCOMPARE(table.nonEmptyBuckets, 3);
}

void TestPluHash::twoPrimariesOverflow()
{
    // Overflow buckets are numbered in the order they are opened, whichever primary needs them.
    std::vector<plu::PluRecord> rows;
    for (int k = 0; k < 15; ++k)
        rows.push_back(withBarcode(QString(1, QChar(1)))); // key sum 0x0100 -> bucket 0 of 2
    for (int k = 0; k < 15; ++k)
        rows.push_back(withBarcode(QString(2, QChar(1)))); // key sum 0x0101 -> bucket 1
    const auto table = plu::buildBarcodeHash(rows, 2).value();
    // Bucket 0's rows come first, so its overflow opens first and gets 2. Bucket 1's overflow gets
    // 3.
    QCOMPARE(table.lastBucket, 3u);
    QCOMPARE(bucket(table.bytes, 0).mid(252), QByteArray::fromHex("00000200"));
    QCOMPARE(bucket(table.bytes, 1).mid(252), QByteArray::fromHex("00000300"));
    // Each overflow bucket starts with the fifteenth row of its group: row 15 here, and row 30 in
    // bucket 3.
    QCOMPARE(bucket(table.bytes, 2).mid(16, 2), QByteArray::fromHex("000F"));
    QCOMPARE(bucket(table.bytes, 3).mid(16, 2), QByteArray::fromHex("001E"));
}

void TestPluHash::zeroArticleLeftOut()
{
    // Two records have neither barcode nor article, and one has barcode "7" with article 0.
    const plu::PluRecord rows[] = {plu::PluRecord(), plu::PluRecord(), withBarcode(u"7"_s, 0)};
    const auto batch = plu::buildBatchNoHash(rows, 10).value();
    // Every row has article 0, so none is entered. The image is a single all-FF bucket, and the
    // build still succeeds.
    QCOMPARE(batch.bytes, QByteArray(256, char(0xFF)));
    QCOMPARE(batch.nonEmptyBuckets, 0);
    // Both PLUs without barcode and article number have the key "0" and share a bucket.
    const auto barcode = plu::buildBarcodeHash(rows, 10).value();
    // The key "0" is 30 00..., and 0x3000 = 12288, with 12288 % 10 = 8. The key "7" gives 0x3700 =
    // 14080, which lands in bucket 0 instead.
    const quint32 h = plu::barcodeHash(u"30"_s, 10).value();
    const QByteArray b = bucket(barcode.bytes, int(h));
    // Rows 1 and 2 have equal keys and are stored in row order.
    QCOMPARE(b.left(36), QByteArray::fromHex("300000000000000000000000000000000001"
                                             "300000000000000000000000000000000002"));
}

void TestPluHash::noPlu()
{
    // An empty row list still gives one empty bucket, not an empty image.
    QCOMPARE(plu::buildBarcodeHash({}, 10).value().bytes, QByteArray(256, char(0xFF)));
    QCOMPARE(plu::buildBatchNoHash({}, 10).value().bytes, QByteArray(256, char(0xFF)));
}

void TestPluHash::sizeRefused()
{
    const plu::PluRecord rows[] = {withBarcode(u"1"_s, 1)};
    QVERIFY(!plu::buildBarcodeHash(rows, 0));
    QVERIFY(!plu::buildBatchNoHash(rows, 0));
    QVERIFY(
        plu::buildBarcodeHash(rows, 0x1000000)); // one bucket past the link's range is fine without overflow
    // Fourteen copies fill one bucket exactly, and at this table size that is refused.
    QVERIFY(!plu::buildBarcodeHash(std::vector<plu::PluRecord>(14, rows[0]), 0x1000000));
    // One bucket more is refused even with a single row.
    QVERIFY(!plu::buildBarcodeHash(rows, 0x1000001));
    // Forty-two article entries fill a batch bucket, and at this size the build fails with a
    // non-empty error text.
    const auto error = plu::buildBatchNoHash(std::vector<plu::PluRecord>(42, rows[0]), 0xFFFFFF + 1);
    QVERIFY(!error);
    QVERIFY(!error.error().isEmpty());
}

QTEST_GUILESS_MAIN(TestPluHash)
#include "tst_pluhash.moc"
