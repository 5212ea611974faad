// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/PackedDateTime.h"

#include <QTest>

using namespace Qt::StringLiterals;
using codec::PackedDateTime;

class TestPackedDateTime : public QObject
{
    Q_OBJECT

private slots:
    void fieldsFollowTheBitLayout();
    void bytesRoundTrip();
    void tooFewBytes();
    void text_data();
    void text();
};

void TestPackedDateTime::fieldsFollowTheBitLayout()
{
    // 2013-05-07 09:05: year 13 in bits 20-27, month 5 in 16-19, day 7 in 11-15,
    // hour 9 in 6-10, minute 5 in 0-5; sent most significant byte first.
    const std::optional<PackedDateTime> value = PackedDateTime::fromBytes(QByteArray::fromHex("00D53A45"));
    // fromBytes gives an empty optional when fewer than four bytes come, as tooFewBytes shows;
    // here four are given.
    QVERIFY(value);
    QCOMPARE(value->yearSince2000(), 13);
    QCOMPARE(value->month(), 5);
    QCOMPARE(value->day(), 7);
    QCOMPARE(value->hour(), 9);
    QCOMPARE(value->minute(), 5);
    // fromParts builds the same raw value the bytes hold, so the layout holds in both directions.
    QCOMPARE(PackedDateTime::fromParts(13, 5, 7, 9, 5).raw(), 0x00D53A45u);
}

void TestPackedDateTime::bytesRoundTrip()
{
    // Each field at its largest still fits its bits: 255 << 20, 12 << 16, 31 << 11, 23 << 6 and 59
    // add up to 0x0FFCFDFB with no overlap.
    const PackedDateTime value = PackedDateTime::fromParts(255, 12, 31, 23, 59);
    QCOMPARE(value.toBytes(), QByteArray::fromHex("0FFCFDFB"));
    QCOMPARE(PackedDateTime::fromBytes(value.toBytes()), value);
}

void TestPackedDateTime::tooFewBytes()
{
    QVERIFY(!PackedDateTime::fromBytes(QByteArray::fromHex("00D53A")));
    // With fewer than four bytes packedDateTimeToStr gives an empty string rather than a partial
    // date.
    QCOMPARE(codec::packedDateTimeToStr(QByteArrayView(QByteArray::fromHex("00D53A"))), QString());
}

void TestPackedDateTime::text_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    const auto bytesOf = [](int year, int month, int day, int hour, int minute) {
        return PackedDateTime::fromParts(year, month, day, hour, minute).toBytes();
    };
    // The year is written as "20" followed by the year since 2000 padded to two digits, so 5 gives
    // "2005" and 123 gives "20123"; month and day are unpadded, hour and minute are padded to two
    // digits.
    QTest::newRow("example") << QByteArray::fromHex("00D53A45") << u"2013-5-7 09:05"_s;
    QTest::newRow("one-digit year") << bytesOf(5, 1, 2, 3, 4) << u"2005-1-2 03:04"_s;
    QTest::newRow("year zero") << bytesOf(0, 10, 10, 0, 0) << u"2000-10-10 00:00"_s;
    QTest::newRow("two-digit year") << bytesOf(10, 12, 31, 23, 59) << u"2010-12-31 23:59"_s;
    QTest::newRow("three-digit year") << bytesOf(123, 6, 15, 12, 30) << u"20123-6-15 12:30"_s;
    // Only the first four bytes are read; the rest make no difference.
    QTest::newRow("extra bytes ignored") << QByteArray::fromHex("00D53A45FFFF") << u"2013-5-7 09:05"_s;
}

void TestPackedDateTime::text()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    QCOMPARE(codec::packedDateTimeToStr(QByteArrayView(bytes)), text);
}

QTEST_APPLESS_MAIN(TestPackedDateTime)
#include "tst_packeddatetime.moc"
