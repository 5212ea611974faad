// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/ByteCopy.h"
#include "core/codec/HexText.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestHexText : public QObject
{
    Q_OBJECT

private slots:
    void bytesToHex_data();
    void bytesToHex();
    void hexTextToBytes_data();
    void hexTextToBytes();
    void badDigits_data();
    void badDigits();
    void neverWritesPastTheBuffer();
    void fixedHexTextToBytes_data();
    void fixedHexTextToBytes();
    void fixedHexNeedsSevenBytes();
    void hexRoundTrip();
};

void TestHexText::bytesToHex_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("hex");

    // bytesToHex writes two upper-case digits per byte with nothing between them, so an empty
    // array gives an empty string.
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("upper case, no separators") << QByteArray::fromHex("1b100a") << u"1B100A"_s;
    QTest::newRow("extremes") << QByteArray::fromHex("ff00") << u"FF00"_s;
}

void TestHexText::bytesToHex()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, hex);

    QCOMPARE(codec::bytesToHex(bytes), hex);
}

void TestHexText::hexTextToBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // Blanks and commas separate bytes; a run of digits with no separator is cut into pairs, and a
    // digit standing alone between separators becomes one byte, so "1 2" reads as 01 02.
    QTest::newRow("blank separated") << u"1b 10 0A"_s << QByteArray::fromHex("1B100A");
    QTest::newRow("no separators") << u"1b100a"_s << QByteArray::fromHex("1B100A");
    QTest::newRow("single digits") << u"1 2"_s << QByteArray::fromHex("0102");
    QTest::newRow("commas and blanks") << u", ,1,"_s << QByteArray::fromHex("01");
    // With an odd number of digits the last one is left alone and read as a byte by itself: "123"
    // gives 12 then 03.
    QTest::newRow("odd digit count") << u"123"_s << QByteArray::fromHex("1203");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("separators only") << u" ,, "_s << QByteArray();
}

void TestHexText::hexTextToBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    const codec::Result<QByteArray> read = codec::hexTextToBytes(text);
    QVERIFY2(read.ok(), qPrintable(read.error()));
    QCOMPARE(read.value(), bytes);

    // Both overloads read the same text; the span overload returns how many bytes it wrote, and
    // only that many from the front of the 0xEE-filled buffer are compared.
    QByteArray buffer(8, '\xEE');
    const codec::Result<qsizetype> count = codec::hexTextToBytes(text, codec::writableBytes(buffer));
    QVERIFY2(count.ok(), qPrintable(count.error()));
    QCOMPARE(buffer.first(count.value()), bytes);
}

void TestHexText::badDigits_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("0G") << u"0G"_s;
    QTest::newRow("in the second byte") << u"1b 1x"_s;
    // The x of an "0x" prefix is no hex digit, so the prefix is refused.
    QTest::newRow("prefix") << u"0x1b"_s;
    // Only blanks and commas separate, so a tab counts as a bad digit.
    QTest::newRow("tab is no separator") << u"1b\t10"_s;
    // Only Latin hex digits are accepted; a digit from another script is refused.
    QTest::newRow("non-Latin digit") << u"\u0661"_s;
}

void TestHexText::badDigits()
{
    QFETCH(QString, text);

    const codec::Result<QByteArray> read = codec::hexTextToBytes(text);
    QVERIFY(!read.ok());
    // Bad digits must give an error starting with codec::HexFormatError from both overloads alike.
    QVERIFY2(read.error().startsWith(codec::HexFormatError), qPrintable(read.error()));

    QByteArray buffer(8, '\0');
    const codec::Result<qsizetype> count = codec::hexTextToBytes(text, codec::writableBytes(buffer));
    QVERIFY(!count.ok());
    QVERIFY(count.error().startsWith(codec::HexFormatError));
}

void TestHexText::neverWritesPastTheBuffer()
{
    QByteArray buffer(3, '\xEE');
    // The span covers only the first two bytes of a three-byte buffer, so the third byte shows
    // whether anything was written past the span's end.
    const std::span<quint8> field = codec::writableBytes(buffer).first(2);

    // Three bytes for a two-byte span fail with the format error instead of being cut short, and
    // the byte after the span keeps its 0xEE.
    const codec::Result<qsizetype> tooMany = codec::hexTextToBytes(u"01 02 03", field);
    QVERIFY(!tooMany.ok());
    QVERIFY2(tooMany.error().startsWith(codec::HexFormatError), qPrintable(tooMany.error()));
    QCOMPARE(buffer.back(), '\xEE');

    const codec::Result<qsizetype> exact = codec::hexTextToBytes(u"0102", field);
    QVERIFY(exact.ok());
    QCOMPARE(exact.value(), 2);
    QCOMPARE(buffer, QByteArray::fromHex("0102EE"));

    // An empty span still refuses a digit, but text of separators only fits it and gives a count
    // of 0.
    QVERIFY(!codec::hexTextToBytes(u"1", std::span<quint8>()).ok());
    QCOMPARE(codec::hexTextToBytes(u" ", std::span<quint8>()).valueOr(-1), 0);
}

void TestHexText::fixedHexTextToBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    // The fixed form pads on the left with zeros to fourteen digits, seven bytes, so "1b" ends up
    // in the last byte.
    QTest::newRow("padded to fourteen digits") << u"1b"_s << QByteArray::fromHex("0000000000001B");
    QTest::newRow("single digit") << u"1"_s << QByteArray::fromHex("00000000000001");
    QTest::newRow("fourteen digits") << u"0102030405060A"_s << QByteArray::fromHex("0102030405060A");
    // Text longer than fourteen digits is read whole, giving more than seven bytes.
    QTest::newRow("longer text is not cut")
        << u"010203040506070809"_s << QByteArray::fromHex("010203040506070809");
    QTest::newRow("empty") << QString() << QByteArray(7, '\0');
}

void TestHexText::fixedHexTextToBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    const codec::Result<QByteArray> read = codec::fixedHexTextToBytes(text);
    QVERIFY2(read.ok(), qPrintable(read.error()));
    QCOMPARE(read.value(), bytes);
}

void TestHexText::fixedHexNeedsSevenBytes()
{
    QByteArray buffer(7, '\0');
    // The span overload needs room for all seven bytes: a seven-byte span gets 7, while six bytes
    // fail even though "1b" holds one byte; bad digits still give the format error.
    QCOMPARE(codec::fixedHexTextToBytes(u"1b", codec::writableBytes(buffer)).valueOr(-1), 7);
    QVERIFY(!codec::fixedHexTextToBytes(u"1b", codec::writableBytes(buffer).first(6)).ok());
    QVERIFY(codec::fixedHexTextToBytes(u"zz").error().startsWith(codec::HexFormatError));
}

void TestHexText::hexRoundTrip()
{
    // Every byte value from 0 to 255 once, written and read back with upper- and lower-case
    // digits.
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all.append(char(byte));
    QCOMPARE(codec::hexTextToBytes(codec::bytesToHex(all)).value(), all);
    QCOMPARE(codec::hexTextToBytes(codec::bytesToHex(all).toLower()).value(), all);
}

QTEST_APPLESS_MAIN(TestHexText)
#include "tst_hextext.moc"
