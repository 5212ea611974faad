// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/FieldRules.h"

#include <QTest>

using namespace Qt::StringLiterals;
using plu::ReadMode;
using plu::ValueProblem;

// The enums must be declared as metatypes to be used as QTest data columns and with QFETCH.
Q_DECLARE_METATYPE(plu::ReadMode)
Q_DECLARE_METATYPE(plu::ValueProblem)
Q_DECLARE_METATYPE(plu::PluField)

class TestPluFieldRules : public QObject
{
    Q_OBJECT

private slots:
    void price_data();
    void price();
    void stock_data();
    void stock();
    void whole_data();
    void whole();
    void hundredthsText_data();
    void hundredthsText();
    void setField_data();
    void setField();
    void roundTripEveryField();
    void fieldNames();
};

void TestPluFieldRules::price_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ReadMode>("mode");
    QTest::addColumn<quint32>("value");
    QTest::addColumn<ValueProblem>("problem");

    // Prices are read as hundredths: 12.5 becomes 1250.
    const auto L = ReadMode::Lenient;
    const auto S = ReadMode::Strict;
    QTest::newRow("one decimal") << u"12.5"_s << L << 1250u << ValueProblem::None;
    QTest::newRow("two decimals") << u"12.50"_s << L << 1250u << ValueProblem::None;
    QTest::newRow("no point") << u"12"_s << L << 1200u << ValueProblem::None;
    QTest::newRow("cents") << u"0.12"_s << L << 12u << ValueProblem::None;
    // Blanks are trimmed, and a point with no digits on one side is accepted.
    QTest::newRow("blanks") << u"  3.5 "_s << S << 350u << ValueProblem::None;
    QTest::newRow("point only before digits") << u".5"_s << S << 50u << ValueProblem::None;
    QTest::newRow("trailing point") << u"12."_s << S << 1200u << ValueProblem::None;
    // Zeros past the second decimal are dropped, but a third non-zero decimal is refused as
    // DoesNotFit rather than rounded.
    QTest::newRow("zeros past cents") << u"12.500"_s << S << 1250u << ValueProblem::None;
    QTest::newRow("empty") << QString() << S << 0u << ValueProblem::None;
    // 42949672.95 is 4294967295 hundredths, the largest 32-bit value; one hundredth more does not
    // fit.
    QTest::newRow("largest") << u"42949672.95"_s << S << 0xFFFFFFFFu << ValueProblem::None;
    QTest::newRow("beyond 32 bits") << u"42949672.96"_s << L << 0u << ValueProblem::DoesNotFit;
    QTest::newRow("far beyond") << u"99999999999999999999"_s << L << 0u << ValueProblem::DoesNotFit;
    QTest::newRow("third decimal") << u"12.345"_s << L << 0u << ValueProblem::DoesNotFit;
    QTest::newRow("negative") << u"-1"_s << L << 0u << ValueProblem::DoesNotFit;
    QTest::newRow("decimal comma strict") << u"13,75"_s << S << 0u << ValueProblem::NotANumber;
    QTest::newRow("decimal comma lenient") << u"13,75"_s << L << 0u << ValueProblem::None;
    // Letters and a second point are NotANumber in strict mode.
    QTest::newRow("letters strict") << u"abc"_s << S << 0u << ValueProblem::NotANumber;
    QTest::newRow("two points") << u"1.2.3"_s << S << 0u << ValueProblem::NotANumber;
}

void TestPluFieldRules::price()
{
    QFETCH(QString, text);
    QFETCH(ReadMode, mode);
    QFETCH(quint32, value);
    QFETCH(ValueProblem, problem);

    // The reader returns value and problem together; in every refused row here the value is 0.
    const auto read = plu::readPrice(text, mode);
    QCOMPARE(read.problem, problem);
    QCOMPARE(read.value, value);
}

void TestPluFieldRules::stock_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ReadMode>("mode");
    QTest::addColumn<quint32>("raw");
    QTest::addColumn<ValueProblem>("problem");

    const auto L = ReadMode::Lenient;
    const auto S = ReadMode::Strict;
    QTest::newRow("whole") << u"5"_s << L << 5u << ValueProblem::None;
    // The raw stock keeps the magnitude in the low 24 bits and the decimal count above it: 2.5 is
    // 25 with one decimal, 0x01000019.
    QTest::newRow("one decimal") << u"2.5"_s << L << 0x01000019u << ValueProblem::None;
    // 0.125 is 125 (0x7D) with three decimals, 0x0300007D.
    QTest::newRow("three decimals") << u"0.125"_s << L << 0x0300007Du << ValueProblem::None;
    // A negative value sets the top bit: -0.05 is 5 with two decimals plus the sign, 0x82000005.
    QTest::newRow("negative") << u"-0.05"_s << L << 0x82000005u << ValueProblem::None;
    QTest::newRow("largest magnitude") << u"16777215"_s << S << 0x00FFFFFFu << ValueProblem::None;
    QTest::newRow("beyond 24 bits") << u"16777216"_s << S << 0u << ValueProblem::DoesNotFit;
    // The limit applies to the digits without the point: 1677721.6 is 16777216 with one decimal,
    // one past 0xFFFFFF.
    QTest::newRow("beyond 24 bits with decimals") << u"1677721.6"_s << S << 0u << ValueProblem::DoesNotFit;
    QTest::newRow("empty") << QString() << S << 0u << ValueProblem::None;
    QTest::newRow("comma strict") << u"1,5"_s << S << 0u << ValueProblem::NotANumber;
    // In lenient mode unreadable stock text gives 0 without a problem.
    QTest::newRow("garbage lenient") << u"x1"_s << L << 0u << ValueProblem::None;
}

void TestPluFieldRules::stock()
{
    QFETCH(QString, text);
    QFETCH(ReadMode, mode);
    QFETCH(quint32, raw);
    QFETCH(ValueProblem, problem);

    const auto read = plu::readStock(text, mode);
    QCOMPARE(read.problem, problem);
    QCOMPARE(read.value.raw(), raw);
}

void TestPluFieldRules::whole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("max");
    QTest::addColumn<ReadMode>("mode");
    QTest::addColumn<quint32>("value");
    QTest::addColumn<ValueProblem>("problem");

    // Blanks are trimmed and max is inclusive: 999999 fits a max of 999999, while 1000000 does
    // not.
    QTest::newRow("plain") << u" 42 "_s << 255u << ReadMode::Strict << 42u << ValueProblem::None;
    QTest::newRow("at max") << u"999999"_s << 999999u << ReadMode::Strict << 999999u << ValueProblem::None;
    QTest::newRow("above max") << u"1000000"_s << 999999u << ReadMode::Lenient << 0u
                               << ValueProblem::DoesNotFit;
    QTest::newRow("negative") << u"-3"_s << 255u << ReadMode::Lenient << 0u << ValueProblem::DoesNotFit;
    // A decimal in a whole field is NotANumber when strict, while lenient yields 0 with no
    // problem.
    QTest::newRow("decimal strict") << u"3.0"_s << 255u << ReadMode::Strict << 0u << ValueProblem::NotANumber;
    QTest::newRow("decimal lenient") << u"3.0"_s << 255u << ReadMode::Lenient << 0u << ValueProblem::None;
    // A number past any integer width is still DoesNotFit, not NotANumber.
    QTest::newRow("huge") << u"123456789012345678901234"_s << 255u << ReadMode::Strict << 0u
                          << ValueProblem::DoesNotFit;
}

void TestPluFieldRules::whole()
{
    QFETCH(QString, text);
    QFETCH(quint32, max);
    QFETCH(ReadMode, mode);
    QFETCH(quint32, value);
    QFETCH(ValueProblem, problem);

    const auto read = plu::readWhole(text, max, mode);
    QCOMPARE(read.problem, problem);
    QCOMPARE(read.value, value);
}

void TestPluFieldRules::hundredthsText_data()
{
    QTest::addColumn<quint32>("hundredths");
    QTest::addColumn<QString>("text");

    // The text drops trailing zeros after the point, and the point itself when nothing is left,
    // but keeps the leading zero: 5 hundredths is 0.05.
    QTest::newRow("12.5") << 1250u << u"12.5"_s;
    QTest::newRow("12") << 1200u << u"12"_s;
    QTest::newRow("0.12") << 12u << u"0.12"_s;
    QTest::newRow("0.05") << 5u << u"0.05"_s;
    QTest::newRow("0") << 0u << u"0"_s;
    QTest::newRow("max") << 0xFFFFFFFFu << u"42949672.95"_s;
}

void TestPluFieldRules::hundredthsText()
{
    QFETCH(quint32, hundredths);
    QFETCH(QString, text);
    QCOMPARE(plu::hundredthsToText(hundredths), text);
    // Each text must read back through readPrice to the same hundredths.
    QCOMPARE(plu::readPrice(text, ReadMode::Strict).value, hundredths);
}

void TestPluFieldRules::setField_data()
{
    QTest::addColumn<plu::PluField>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<ValueProblem>("problem");

    // A barcode may have 16 characters, not 17; a name of 21 characters and an extra code of 6 are
    // refused as too long.
    QTest::newRow("barcode of 16") << plu::PluField::Barcode << u"1234567890123456"_s << ValueProblem::None;
    QTest::newRow("barcode of 17") << plu::PluField::Barcode << u"12345678901234567"_s
                                   << ValueProblem::TooLong;
    QTest::newRow("name of 21") << plu::PluField::Name << QString(21, u'x') << ValueProblem::TooLong;
    QTest::newRow("extra code of 6") << plu::PluField::ExtraCode << u"ABCDEF"_s << ValueProblem::TooLong;
    QTest::newRow("article above 999999")
        << plu::PluField::BatchNo << u"1000000"_s << ValueProblem::DoesNotFit;
    QTest::newRow("dept above 255") << plu::PluField::DeptNo << u"256"_s << ValueProblem::DoesNotFit;
    // Discount type accepts only the two types, so 2 does not fit.
    QTest::newRow("discount type 2") << plu::PluField::DiscountType << u"2"_s << ValueProblem::DoesNotFit;
    // 327.68 is 32768 hundredths, past 15 bits; 327.67, which is 32767, is the limit.
    QTest::newRow("discount beyond bit 15")
        << plu::PluField::Discount << u"327.68"_s << ValueProblem::DoesNotFit;
    QTest::newRow("discount at limit") << plu::PluField::Discount << u"327.67"_s << ValueProblem::None;
    QTest::newRow("extra number 65536")
        << plu::PluField::ExtraNumber << u"65536"_s << ValueProblem::DoesNotFit;
    QTest::newRow("stock beyond 24 bits")
        << plu::PluField::PStock << u"20000000"_s << ValueProblem::DoesNotFit;
    QTest::newRow("comma price") << plu::PluField::UnitPrice << u"13,75"_s << ValueProblem::NotANumber;
}

void TestPluFieldRules::setField()
{
    QFETCH(plu::PluField, field);
    QFETCH(QString, text);
    QFETCH(ValueProblem, problem);

    plu::PluRecord record;
    record.setName(u"keep"_s);
    // A copy taken before the call: a refused value must leave the record equal to it.
    const plu::PluRecord before = record;
    QCOMPARE(plu::setFieldFromText(record, field, text, ReadMode::Strict), problem);
    if (problem != ValueProblem::None)
        QCOMPARE(record, before); // a refused value changes nothing
}

void TestPluFieldRules::roundTripEveryField()
{
    plu::PluRecord record;
    // Every field is set, most of them at a limit, so the round trip covers the extremes.
    record.setBarcode(u"0069012345"_s); // leading zeros stay
    record.BATCHNO = 999999;
    record.setName(u"苹果 Apple"_s);
    record.UNITPRICE = 1250;
    record.INCOMINGPRICE = 0xFFFFFFFF;
    // Warning stock holds raw 0x82000005, which is -0.05, and the stock holds the 24-bit maximum
    // with three decimals.
    record.WARNSTOCK = codec::PackedNumber::fromRaw(0x82000005);
    record.PSTOCK = codec::PackedNumber::fromParts(0xFFFFFF, 3, false);
    record.DEPTNO = 255;
    record.FISITEM = 9;
    record.FLAGS = 15;
    record.DISCOUNT = 8;
    record.DISCOUNTTYPE = 0;
    record.DECIMAL = 3;
    record.ExtraNumber = 258;
    record.setExtraCode(u"AB12"_s);
    record.IMAGEPATH = u"pictures/apple.bmp"_s;

    plu::PluRecord back;
    // Walks every field index from 0 to PluFieldCount - 1, writing each field's text into an empty
    // record, so a field added to the enum is covered without changing this test.
    for (int i = 0; i < plu::PluFieldCount; ++i) {
        const auto field = plu::PluField(i);
        QCOMPARE(plu::setFieldFromText(back, field, plu::fieldToText(record, field), ReadMode::Strict),
                 ValueProblem::None);
    }
    QCOMPARE(back, record);
}

void TestPluFieldRules::fieldNames()
{
    // One name per field; lookup ignores case, an unknown name gives an empty result, and a
    // field's own name comes back in capitals.
    QCOMPARE(plu::pluFieldNames().size(), plu::PluFieldCount);
    QCOMPARE(plu::pluFieldFromName(u"extranumber"), plu::PluField::ExtraNumber);
    QCOMPARE(plu::pluFieldFromName(u"DISCOUNTTYPE"), plu::PluField::DiscountType);
    QVERIFY(!plu::pluFieldFromName(u"PRICE"));
    QCOMPARE(plu::pluFieldName(plu::PluField::ImagePath), u"IMAGEPATH"_s);
}

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestPluFieldRules)
#include "tst_plufieldrules.moc"
