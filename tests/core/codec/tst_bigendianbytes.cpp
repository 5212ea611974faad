// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/BigEndianBytes.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

// Tests big-endian reading into integers, decimal text and money, and fixed-width big-endian
// writes of 16, 24 and 32 bits.
class TestBigEndianBytes : public QObject
{
    Q_OBJECT

private slots:
    void bytesToInt64_data();
    void bytesToInt64();
    void bytesToMoney_data();
    void bytesToMoney();
    void moneyText_data();
    void moneyText();
    void fixedWidth_data();
    void fixedWidth();
};

void TestBigEndianBytes::bytesToInt64_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<QString>("decimal");

    // With no bytes and a count of zero, the value is 0 and the decimal text is "0", not an empty
    // string.
    QTest::newRow("nothing") << QByteArray() << qsizetype(0) << quint64(0) << u"0"_s;
    // The first byte is the most significant: 0x01 * 256 + 0x02 = 258.
    QTest::newRow("most significant first")
        << QByteArray::fromHex("0102") << qsizetype(2) << quint64(0x0102) << u"258"_s;
    // The third byte is past the count and is never read.
    QTest::newRow("only count bytes")
        << QByteArray::fromHex("010203") << qsizetype(2) << quint64(0x0102) << u"258"_s;
    // All eight bytes set read as the largest unsigned 64-bit value, so the decimal text shows
    // 18446744073709551615 and not -1.
    QTest::newRow("all eight bytes unsigned")
        << QByteArray(8, '\xFF') << qsizetype(8) << std::numeric_limits<quint64>::max()
        << u"18446744073709551615"_s;
    // A count of 9 is capped at 8: the first eight bytes hold 1, and the trailing 0x02 is ignored.
    QTest::newRow("at most eight bytes")
        << QByteArray::fromHex("000000000000000102") << qsizetype(9) << quint64(1) << u"1"_s;
    // A count past the end reads only the bytes that exist, so 0x0A stays 10 and is not shifted as
    // if padding bytes followed it.
    QTest::newRow("count beyond the bytes")
        << QByteArray::fromHex("0A") << qsizetype(4) << quint64(10) << u"10"_s;
    // A negative count reads nothing and gives 0.
    QTest::newRow("negative count") << QByteArray::fromHex("0A") << qsizetype(-1) << quint64(0) << u"0"_s;
}

void TestBigEndianBytes::bytesToInt64()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, count);
    QFETCH(quint64, value);
    QFETCH(QString, decimal);

    QCOMPARE(codec::bytesToInt64(bytes, count), value);
    // bytesToDecimal must give the same number as bytesToInt64, written as base-10 text.
    QCOMPARE(codec::bytesToDecimal(bytes, count), decimal);
}

void TestBigEndianBytes::bytesToMoney_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("hundredths");
    QTest::addColumn<QString>("text");

    // 0x04D2 is 1234 hundredths, printed with two decimals as 12.34.
    QTest::newRow("12.34") << QByteArray::fromHex("000004D2") << qint64(1234) << u"12.34"_s;
    // Only the first four bytes make up the amount, so the trailing 0xFF is ignored.
    QTest::newRow("only four bytes") << QByteArray::fromHex("000004D2FF") << qint64(1234) << u"12.34"_s;
    // Four bytes are read unsigned: 0xFFFFFFFF is 4294967295 hundredths, not -1.
    QTest::newRow("largest") << QByteArray::fromHex("FFFFFFFF") << qint64(4294967295) << u"42949672.95"_s;
    // Fewer than four bytes are still read: the single byte 05 gives 5 hundredths, printed as
    // 0.05.
    QTest::newRow("short view") << QByteArray::fromHex("05") << qint64(5) << u"0.05"_s;
}

void TestBigEndianBytes::bytesToMoney()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, hundredths);
    QFETCH(QString, text);

    const codec::Money money = codec::bytesToMoney(bytes);
    QCOMPARE(money.hundredths(), hundredths);
    QCOMPARE(money.toString(), text);
    QCOMPARE(money.toDouble(), double(hundredths) / 100.0);
}

void TestBigEndianBytes::moneyText_data()
{
    QTest::addColumn<qint64>("hundredths");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << qint64(0) << u"0.00"_s;
    QTest::newRow("whole") << qint64(700) << u"7.00"_s;
    // The minus sign is kept even though the whole part is zero: -5 hundredths prints as -0.05.
    QTest::newRow("negative cents") << qint64(-5) << u"-0.05"_s;
    // The lowest qint64 has no positive counterpart in qint64, so its text cannot come from
    // negating it first; it must still print as -92233720368547758.08.
    QTest::newRow("lowest") << std::numeric_limits<qint64>::min() << u"-92233720368547758.08"_s;
}

void TestBigEndianBytes::moneyText()
{
    QFETCH(qint64, hundredths);
    QFETCH(QString, text);

    QCOMPARE(codec::Money(hundredths).toString(), text);
}

void TestBigEndianBytes::fixedWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("16 bits") << 2 << 0x1234u << QByteArray::fromHex("1234");
    QTest::newRow("16 bits, all ones") << 2 << 0xFFFFu << QByteArray::fromHex("FFFF");
    QTest::newRow("24 bits") << 3 << 0x123456u << QByteArray::fromHex("123456");
    // The 24-bit writer keeps only the low three bytes: 0xAB123456 is written as 12 34 56.
    QTest::newRow("24 bits drops the top byte") << 3 << 0xAB123456u << QByteArray::fromHex("123456");
    QTest::newRow("32 bits") << 4 << 0x12345678u << QByteArray::fromHex("12345678");
    QTest::newRow("32 bits, top bit") << 4 << 0x80000001u << QByteArray::fromHex("80000001");
}

void TestBigEndianBytes::fixedWidth()
{
    QFETCH(int, width);
    QFETCH(quint32, value);
    QFETCH(QByteArray, bytes);

    // One byte past the field shows that nothing is written beyond it.
    QByteArray out(width + 1, '\x5A');
    // The writers take a raw byte pointer into the field.
    auto* data = reinterpret_cast<quint8*>(out.data());
    if (width == 2)
        codec::writeBigEndian16(data, quint16(value));
    else if (width == 3)
        codec::writeBigEndian24(data, value);
    else
        codec::writeBigEndian32(data, value);
    QCOMPARE(out.left(width), bytes);
    QCOMPARE(out.at(width), '\x5A');
    // Only the 16-bit and 32-bit fields are read back here; the 24-bit field is checked through
    // bytesToInt64 below.
    if (width == 2)
        QCOMPARE(codec::readBigEndian16(data), quint16(value));
    if (width == 4)
        QCOMPARE(codec::readBigEndian32(data), value);
    // The expected value is the written value masked to the field width, for example 0xAB123456 &
    // 0xFFFFFF = 0x123456. Reading only width bytes leaves the 0x5A guard byte out.
    QCOMPARE(codec::bytesToInt64(out, width), quint64(value & (width == 3 ? 0xFFFFFFu : 0xFFFFFFFFu)));
}

// The codec functions need no QCoreApplication, so none is created.
QTEST_APPLESS_MAIN(TestBigEndianBytes)
#include "tst_bigendianbytes.moc"
