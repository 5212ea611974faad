// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/PackedNumber.h"

#include <QTest>

using namespace Qt::StringLiterals;
using codec::PackedNumber;

class TestPackedNumber : public QObject
{
    Q_OBJECT

private slots:
    void strToPacked_data();
    void strToPacked();
    void strToPackedRefusesWhatDoesNotFit_data();
    void strToPackedRefusesWhatDoesNotFit();
    void packedToStr_data();
    void packedToStr();
    void normalizedValuesRoundTrip();
    void decimalTextToInt_data();
    void decimalTextToInt();
};

void TestPackedNumber::strToPacked_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("raw");

    // The expected raw values put the sign in bit 31, the number of places in bits 24-30 and the
    // magnitude in the low 24 bits: 12.5 is magnitude 125 = 0x7D with one place, 0x0100007D.
    QTest::newRow("12.5") << u"12.5"_s << 0x0100007Du;
    // Trailing zeros after the point are dropped before storing, so "12.50" gives magnitude 125
    // with one place, as "12.5" does.
    QTest::newRow("trailing zero dropped") << u"12.50"_s << 0x0100007Du;
    // -0.05 is magnitude 5 with two places and the sign bit: 0x82000005.
    QTest::newRow("negative two places") << u"-0.05"_s << 0x82000005u;
    QTest::newRow("integer") << u"100"_s << 100u;
    QTest::newRow("blanks then sign") << u"  -3"_s << 0x80000003u;
    QTest::newRow("point without digits") << u"7."_s << 7u;
    QTest::newRow("only zeros after point") << u"0.000"_s << 0u;
    QTest::newRow("empty") << QString() << 0u;
    QTest::newRow("0.10") << u"0.10"_s << 0x01000001u;
    // The sign is kept even on zero, so "-0" gives a different raw value from "0".
    QTest::newRow("minus zero keeps sign") << u"-0"_s << 0x80000000u;
    // Only zeros after the point are dropped; "100.0" keeps magnitude 100 with no places.
    QTest::newRow("zeros before the point stay") << u"100.0"_s << 100u;
    QTest::newRow("largest magnitude") << u"16777215"_s << 0x00FFFFFFu;
    // The 24-bit limit is on all digits joined, not on the integer part: 16777215 with four places
    // fits.
    QTest::newRow("largest magnitude with places") << u"1677.7215"_s << 0x04FFFFFFu;
    QTest::newRow("many trailing zeros") << u"1.000000000000000000000000000000"_s << 1u;
    // 127 places is the most the seven place bits hold.
    QTest::newRow("127 places") << u"0."_s + QString(126, u'0') + u'1' << 0x7F000001u;
    // Not validated, like the scale's own entry: 'a' folds in as 'a' - '0' = 49.
    QTest::newRow("letter folded as digit") << u"1a"_s << 59u;
    // A blank folds the same way: 2 * 10 + (' ' - '0') = 20 - 16 = 4.
    QTest::newRow("blank folded as digit") << u"2 "_s << 4u;
}

void TestPackedNumber::strToPacked()
{
    QFETCH(QString, text);
    QFETCH(quint32, raw);

    const codec::Result<PackedNumber> result = codec::strToPacked(text);
    QVERIFY2(result.ok(), qPrintable(result.error()));
    QCOMPARE(result.value().raw(), raw);
}

void TestPackedNumber::strToPackedRefusesWhatDoesNotFit_data()
{
    QTest::addColumn<QString>("text");

    // One more than 0xFFFFFF does not fit the 24 magnitude bits, with or without sign or places.
    QTest::newRow("one past 24 bits") << u"16777216"_s;
    QTest::newRow("negative one past 24 bits") << u"-16777216"_s;
    QTest::newRow("too many digits with places") << u"1677.7216"_s;
    // Two hundred digits must be refused, not wrapped back into range.
    QTest::newRow("far too long") << QString(200, u'9');
    // Folding gives 1 * 10 + (' ' - '0') = -6, and a negative magnitude is refused instead of
    // stored.
    QTest::newRow("folds to a negative magnitude") << u"1 "_s;
    // 128 places do not fit the seven place bits.
    QTest::newRow("128 places") << u"0."_s + QString(127, u'0') + u'1';
}

void TestPackedNumber::strToPackedRefusesWhatDoesNotFit()
{
    QFETCH(QString, text);

    const codec::Result<PackedNumber> result = codec::strToPacked(text);
    QVERIFY(!result.ok());
    // Each refusal's error message quotes the refused text.
    QVERIFY2(result.error().contains(text), qPrintable(result.error()));
}

void TestPackedNumber::packedToStr_data()
{
    QTest::addColumn<quint32>("raw");
    QTest::addColumn<QString>("text");

    QTest::newRow("12.5") << 0x0100007Du << u"12.5"_s;
    QTest::newRow("-0.05") << 0x82000005u << u"-0.05"_s;
    // packedToStr puts a zero before the point and pads with zeros after it up to the number of
    // places: magnitude 1 with three places is "0.001".
    QTest::newRow("0.001") << PackedNumber::fromParts(1, 3, false).raw() << u"0.001"_s;
    QTest::newRow("zero") << 0u << u"0"_s;
    QTest::newRow("minus zero") << 0x80000000u << u"-0"_s;
    QTest::newRow("integer") << 100u << u"100"_s;
    // The writer drops no trailing zeros, so 1250 with two places stays "12.50"; only the reader
    // normalises.
    QTest::newRow("places kept as stored") << PackedNumber::fromParts(1250, 2, false).raw() << u"12.50"_s;
    QTest::newRow("more places than a 32-bit divisor holds")
        << PackedNumber::fromParts(1234567, 12, true).raw() << u"-0.000001234567"_s;
    // 0xFFFFFFFF is the sign, 127 places and magnitude 16777215; its eight digits fill the last 8
    // of the 127 places, leaving 119 zeros after the point.
    QTest::newRow("largest") << 0xFFFFFFFFu << u"-0."_s + QString(119, u'0') + u"16777215"_s;
}

void TestPackedNumber::packedToStr()
{
    QFETCH(quint32, raw);
    QFETCH(QString, text);

    QCOMPARE(codec::packedToStr(PackedNumber::fromRaw(raw)), text);
}

void TestPackedNumber::normalizedValuesRoundTrip()
{
    // A value whose magnitude has no trailing zero digit when it has places is the one
    // form the reader produces, so writing and reading it must give it back.
    const quint32 magnitudes[] = {0, 1, 7, 125, 999999, 1234567, PackedNumber::MaxMagnitude};
    for (const quint32 magnitude : magnitudes) {
        for (int places = 0; places <= PackedNumber::MaxPlaces; ++places) {
            // These pairs are skipped because the reader would strip the trailing zero and not
            // give them back; for magnitude 0 every place count above zero is skipped.
            if (places > 0 && magnitude % 10 == 0)
                continue;
            for (const bool negative : {false, true}) {
                const PackedNumber value = PackedNumber::fromParts(magnitude, places, negative);
                const codec::Result<PackedNumber> back = codec::strToPacked(codec::packedToStr(value));
                QVERIFY(back.ok());
                QCOMPARE(back.value().raw(), value.raw());
            }
        }
    }
}

void TestPackedNumber::decimalTextToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("hundredths");

    // decimalTextToInt pads a fraction to two places and then drops the point: "12.5" gives 1250
    // and "0.05" gives 5.
    QTest::newRow("one decimal") << u"12.5"_s << qint64(1250);
    QTest::newRow("two decimals") << u"12.50"_s << qint64(1250);
    // Without a point nothing is padded, so "12" stays 12, not 1200.
    QTest::newRow("no point is read as it is") << u"12"_s << qint64(12);
    QTest::newRow("small") << u"0.05"_s << qint64(5);
    QTest::newRow("negative") << u"-1.5"_s << qint64(-150);
    // Extra places are kept as digits rather than rounded, so "1.234" gives 1234 and not 123.
    QTest::newRow("three decimals are not rounded") << u"1.234"_s << qint64(1234);
    QTest::newRow("surrounding blanks") << u" 3.25 "_s << qint64(325);
    QTest::newRow("empty") << QString() << qint64(0);
    // Text that is not a number, or is too large, reads as 0, as empty text does.
    QTest::newRow("letters") << u"12a.5"_s << qint64(0);
    QTest::newRow("too large") << u"99999999999999999999.5"_s << qint64(0);
}

void TestPackedNumber::decimalTextToInt()
{
    QFETCH(QString, text);
    QFETCH(qint64, hundredths);

    QCOMPARE(codec::decimalTextToInt(text), hundredths);
}

QTEST_APPLESS_MAIN(TestPackedNumber)
#include "tst_packednumber.moc"
