// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/PriceText.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;
using plu::ValueProblem;

namespace {

/// Each named form of reading a price (or DISCOUNT) text.
enum class PriceForm
{
    Lenient,        ///< readPrice, ReadMode::Lenient: files and table PLU
    Strict,         ///< readPrice, ReadMode::Strict: CSV and spreadsheets
    WholeUnits,     ///< readWholeUnitPrice: a spreadsheet in a language without decimals
    TypedDecimals,  ///< storedTypedPrice, IsDotHave
    TypedWhole,     ///< storedTypedPrice, whole units
    Pasted,         ///< readPastedPrice
    Find,           ///< findPriceValue
    PeriodDiscount, ///< readPeriodDiscount
};

/// Each named form of reading a stock text.
enum class StockForm
{
    Lenient,
    Strict,
    Typed,
    Pasted,
    Find,
};

/// What a form made of a text: the value (hundredths, whole units or raw packed bits) and
/// the problem; forms that only say "nothing" give NotANumber.
struct Reading
{
    // qint64 holds every quint32 result of these readers: hundredths, whole units or packed bits.
    qint64 value = 0;
    ValueProblem problem = ValueProblem::None;
};

// Runs one reading form and turns its result into a Reading. Pasted and Find return only a number,
// so their problem is always None. PeriodDiscount returns an optional, and an empty optional
// becomes 0 with NotANumber.
Reading readPrice(PriceForm form, const QString& text)
{
    const auto of = [](plu::FieldRead<quint32> read) {
        return Reading{read.value, read.problem};
    };
    switch (form) {
    case PriceForm::Lenient:
        return of(plu::readPrice(text, plu::ReadMode::Lenient));
    case PriceForm::Strict:
        return of(plu::readPrice(text, plu::ReadMode::Strict));
    case PriceForm::WholeUnits:
        return of(plu::readWholeUnitPrice(text));
    case PriceForm::TypedDecimals:
        return of(plu::storedTypedPrice(text, true));
    case PriceForm::TypedWhole:
        return of(plu::storedTypedPrice(text, false));
    case PriceForm::Pasted:
        return {plu::readPastedPrice(text), ValueProblem::None};
    case PriceForm::Find:
        return {plu::findPriceValue(text), ValueProblem::None};
    case PriceForm::PeriodDiscount: {
        const auto read = plu::readPeriodDiscount(text);
        return read ? Reading{*read, ValueProblem::None} : Reading{0, ValueProblem::NotANumber};
    }
    }
    // Reached only by a PriceForm value outside the listed cases, and gives a zero reading.
    return {};
}

// Does the same for stock, keeping the packed number's raw bits. The rows below show the top bit
// as the sign, the next seven bits as the count of decimal places and the low 24 bits as the
// digits. So 2.5 reads as 0x01000019 (one place, digits 25), and -0.05 as 0x82000005.
Reading readStock(StockForm form, const QString& text)
{
    const auto of = [](plu::FieldRead<codec::PackedNumber> read) {
        return Reading{read.value.raw(), read.problem};
    };
    switch (form) {
    case StockForm::Lenient:
        return of(plu::readStock(text, plu::ReadMode::Lenient));
    case StockForm::Strict:
        return of(plu::readStock(text, plu::ReadMode::Strict));
    case StockForm::Typed:
        return of(plu::storedTypedStock(text));
    case StockForm::Pasted:
        return of(plu::readPastedStock(text));
    case StockForm::Find: {
        const auto found = plu::findStockValue(text);
        return found ? Reading{found->raw(), ValueProblem::None} : Reading{0, ValueProblem::NotANumber};
    }
    }
    return {};
}

// Texts of 3000 characters. Leading zeros of that length must not change a value, and nines of
// that length must be reported rather than wrap.
const QString manyZeros(3000, u'0');
const QString manyNines(3000, u'9');

} // namespace

// Registers the enum types so that QTest::addColumn and QFETCH can carry them.
Q_DECLARE_METATYPE(PriceForm)
Q_DECLARE_METATYPE(StockForm)
Q_DECLARE_METATYPE(ValueProblem)

class TestPriceText : public QObject
{
    Q_OBJECT

private slots:
    void price_data();
    void price();
    void typedAmount_data();
    void typedAmount();
    void stock_data();
    void stock();
    void priceTexts_data();
    void priceTexts();
    void writtenPricesReadBack();
};

void TestPriceText::price_data()
{
    QTest::addColumn<PriceForm>("form");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<ValueProblem>("problem");

    const auto None = ValueProblem::None;
    const auto NaN = ValueProblem::NotANumber;
    const auto Big = ValueProblem::DoesNotFit;
    // Adds one data row: name, form, text, expected value and expected problem.
    const auto row = [](const char* name, PriceForm form, const QString& text, qint64 value,
                        ValueProblem problem) {
        QTest::newRow(name) << form << text << value << problem;
    };

    // Files and table PLU: what is not a number is 0; what does not fit is reported.
    const auto L = PriceForm::Lenient;
    row("lenient 12.5", L, u"12.5"_s, 1250, None);
    row("lenient 12", L, u"12"_s, 1200, None);
    row("lenient 0.12", L, u"0.12"_s, 12, None);
    row("lenient empty", L, QString(), 0, None);
    row("lenient blanks only", L, u"   "_s, 0, None);
    // Around the plain forms that take a shorter way: the same values as the general rule.
    row("plain largest", L, u"42949672.95"_s, 4294967295, None);
    // 42949672.95 above is 4294967295 hundredths, the quint32 maximum, and one hundredth more does
    // not fit.
    row("plain one beyond", L, u"42949672.96"_s, 0, Big);
    row("plain ten digits", L, u"9999999999"_s, 0, Big);
    // Leading zeros do not count towards any digit limit, so eleven digits still read as 12.00.
    row("plain eleven digits", L, u"00000000012"_s, 1200, None);
    row("plain point last", L, u"12."_s, 1200, None);
    row("plain two decimals", L, u"12.05"_s, 1205, None);
    // A third decimal is allowed only when it is zero. A non-zero one is reported, never rounded
    // away.
    row("plain zero third decimal", L, u"12.050"_s, 1205, None);
    row("plain third decimal", L, u"12.051"_s, 0, Big);
    row("plain leading zeros", L, u"0012.5"_s, 1250, None);
    row("plain zero", L, u"0"_s, 0, None);
    row("plain blank after", L, u"12.5 "_s, 1250, None);
    // A letter makes lenient reading give 0 with no problem, while strict reading of the same kind
    // of text reports NotANumber.
    row("plain letter after point", L, u"12.x"_s, 0, None);
    row("plain second point", L, u"1.2.3"_s, 0, None);
    row("plain strict letter after", PriceForm::Strict, u"12.5x"_s, 0, NaN);
    row("lenient point only", L, u"."_s, 0, None);
    row("lenient leading zeros", L, u"007.50"_s, 750, None);
    row("lenient thousands of leading zeros", L, manyZeros + u"12.5"_s, 1250, None);
    row("lenient thousands of trailing zeros", L, u"1."_s + manyZeros, 100, None);
    row("lenient thousands of digits", L, manyNines, 0, Big);
    row("lenient third decimal", L, u"12.345"_s, 0, Big);
    row("lenient largest", L, u"42949672.95"_s, 0xFFFFFFFF, None);
    row("lenient beyond 32 bits", L, u"42949672.96"_s, 0, Big);
    // Any minus sign reads as a value that does not fit, even in -0.
    row("lenient negative", L, u"-1"_s, 0, Big);
    row("lenient minus zero", L, u"-0"_s, 0, Big);
    // Comma, plus sign, exponent and non-ASCII digits are not numbers, so lenient reading quietly
    // gives 0.
    row("lenient comma", L, u"13,75"_s, 0, None);
    row("lenient plus", L, u"+5"_s, 0, None);
    row("lenient exponent", L, u"1e5"_s, 0, None);
    row("lenient Arabic-Indic digits", L, u"\u0661\u0662"_s, 0, None);
    row("lenient full-width digits", L, u"\uFF11\uFF12"_s, 0, None);

    // CSV and spreadsheets: the same rule, but what is not a number is an error.
    const auto S = PriceForm::Strict;
    // Strict reading accepts a missing integer part and a bare trailing point, and an empty text
    // is 0 with no problem.
    row("strict .5", S, u".5"_s, 50, None);
    row("strict 12.", S, u"12."_s, 1200, None);
    row("strict zeros past cents", S, u"12.500"_s, 1250, None);
    row("strict empty", S, QString(), 0, None);
    // Texts that lenient reading took as 0 are reported here as NotANumber.
    row("strict point only", S, u"."_s, 0, NaN);
    row("strict minus only", S, u"-"_s, 0, NaN);
    row("strict comma", S, u"13,75"_s, 0, NaN);
    row("strict two points", S, u"1.2.3"_s, 0, NaN);
    row("strict Arabic-Indic digits", S, u"\u0661\u0662"_s, 0, NaN);
    row("strict negative", S, u"-3.5"_s, 0, Big);
    row("strict third decimal", S, u"0.001"_s, 0, Big);

    // A spreadsheet in a language without decimals: whole units.
    const auto W = PriceForm::WholeUnits;
    // The text is the count of whole units as it stands, so 1250 stays 1250 rather than becoming
    // 125000.
    row("whole units 1250", W, u"1250"_s, 1250, None);
    // Zero decimals are allowed and dropped, and so is a blank before the point, but any non-zero
    // decimal does not fit.
    row("whole units zero cents", W, u"12.00"_s, 12, None);
    row("whole units blank before point", W, u"12 .0"_s, 12, None);
    row("whole units cents", W, u"12.5"_s, 0, Big);
    row("whole units empty", W, QString(), 0, None);
    row("whole units point only", W, u"."_s, 0, None);
    row("whole units leading zeros", W, u"0012"_s, 12, None);
    row("whole units largest", W, u"4294967295"_s, 0xFFFFFFFF, None);
    row("whole units beyond 32 bits", W, u"4294967296"_s, 0, Big);
    row("whole units thousands of digits", W, manyNines, 0, Big);
    row("whole units negative", W, u"-3"_s, 0, Big);
    row("whole units letters", W, u"12a"_s, 0, NaN);
    row("whole units letters after point", W, u"12.a"_s, 0, NaN);
    row("whole units Arabic-Indic digits", W, u"\u0661\u0662"_s, 0, NaN);

    // A typed cell: rounded half away from zero; not a number is 0.
    const auto T = PriceForm::TypedDecimals;
    // The rows show two roundings, each half away from zero: first to ten-thousandths, then to
    // hundredths. 12.34495 becomes 123450 ten-thousandths, then 1235. 12.34449 becomes 123445,
    // which is 1234.45 hundredths, then 1234.
    row("typed 12.5", T, u"12.5"_s, 1250, None);
    row("typed third decimal rounds up", T, u"12.345"_s, 1235, None);
    row("typed third decimal rounds down", T, u"12.344"_s, 1234, None);
    row("typed fifth decimal rounds down", T, u"12.34449"_s, 1234, None);
    row("typed fifth decimal carries", T, u"12.34495"_s, 1235, None);
    row("typed empty", T, QString(), 0, None);
    row("typed point only", T, u"."_s, 0, None);
    row("typed leading zeros", T, u"0012.5"_s, 1250, None);
    row("typed plus", T, u"+5"_s, 500, None);
    // A negative value does not fit once it is non-zero in ten-thousandths. -0.001 is -10 and is
    // reported, while -0.00004 rounds to 0 and reads as 0.
    row("typed negative", T, u"-1"_s, 0, Big);
    row("typed small negative", T, u"-0.001"_s, 0, Big);
    row("typed negative below a typed unit", T, u"-0.00004"_s, 0, None);
    row("typed largest", T, u"42949672.95"_s, 0xFFFFFFFF, None);
    row("typed beyond 32 bits", T, u"42949672.96"_s, 0, Big);
    // Thousands of nines exceed the 64-bit amount shown in typedAmount, so this counts as not a
    // number and typed reading quietly gives 0.
    row("typed thousands of digits", T, manyNines, 0, None);
    row("typed thousands of leading zeros", T, manyZeros + u"1"_s, 100, None);
    row("typed Arabic-Indic digits", T, u"\u0661\u0662"_s, 0, None);
    const auto TW = PriceForm::TypedWhole;
    // Whole units round half away from zero to an integer. 4294967295.5 rounds to 4294967296,
    // which is past 32 bits.
    row("typed whole units 12", TW, u"12"_s, 12, None);
    row("typed whole units 12.5 rounds up", TW, u"12.5"_s, 13, None);
    row("typed whole units 12.49", TW, u"12.49"_s, 12, None);
    row("typed whole units largest", TW, u"4294967295"_s, 0xFFFFFFFF, None);
    row("typed whole units beyond 32 bits", TW, u"4294967295.5"_s, 0, Big);

    // A pasted cell: a number as the C locale writes it, times 100, rounded; else 0.
    const auto P = PriceForm::Pasted;
    // Surrounding blanks are ignored, and the value is multiplied by 100 and rounded. So 0.125
    // becomes 13, and 125E-3 does too.
    row("pasted 12.5", P, u" 12.5 "_s, 1250, None);
    row("pasted 0.29", P, u"0.29"_s, 29, None);
    row("pasted half a cent rounds up", P, u"0.125"_s, 13, None);
    row("pasted 1.005 rounds up", P, u"1.005"_s, 101, None);
    row("pasted below half a cent", P, u"0.0049"_s, 0, None);
    row("pasted empty", P, QString(), 0, None);
    row("pasted point only", P, u"."_s, 0, None);
    row("pasted .5", P, u".5"_s, 50, None);
    row("pasted 5.", P, u"5."_s, 500, None);
    row("pasted plus", P, u"+5"_s, 500, None);
    // Pasted reading never reports a problem. A negative, too large or unreadable text gives 0.
    row("pasted negative", P, u"-3"_s, 0, None);
    // Groups of three digits before the point are accepted. 1,00 breaks the grouping, and 1,5 is
    // not read as a decimal comma, so both give 0.
    row("pasted thousands groups", P, u"1,000.25"_s, 100025, None);
    row("pasted groups of two", P, u"1,00"_s, 0, None);
    row("pasted decimal comma", P, u"1,5"_s, 0, None);
    row("pasted exponent", P, u"1.5e2"_s, 15000, None);
    row("pasted negative exponent", P, u"125E-3"_s, 13, None);
    row("pasted huge exponent", P, u"1e400"_s, 0, None);
    row("pasted exponent without digits", P, u"1e"_s, 0, None);
    row("pasted largest", P, u"42949672.95"_s, 0xFFFFFFFF, None);
    // 42949672.955 is 4294967295.5 hundredths, which rounds up to 4294967296, past 32 bits, so it
    // gives 0.
    row("pasted beyond 32 bits", P, u"42949672.955"_s, 0, None);
    row("pasted thousands of digits", P, manyNines, 0, None);
    row("pasted thousands of leading zeros", P, manyZeros + u"7"_s, 700, None);
    row("pasted letters", P, u"abc"_s, 0, None);
    row("pasted infinity", P, u"inf"_s, 0, None);
    row("pasted Arabic-Indic digits", P, u"\u0661\u0662"_s, 0, None);

    // Find: decimalTextToInt, so a text without a point is taken as it is.
    const auto F = PriceForm::Find;
    row("find 12.5", F, u"12.5"_s, 1250, None);
    row("find 12.50", F, u"12.50"_s, 1250, None);
    // Find gives 12 for this text, where the other forms give 1200.
    row("find 12", F, u"12"_s, 12, None);
    row("find empty", F, QString(), 0, None);
    row("find point only", F, u"."_s, 0, None);
    row("find letters", F, u"abc"_s, 0, None);
    row("find leading zeros", F, u"007.5"_s, 750, None);

    // The flags dialog's period discount, 0.00 to 100.00.
    const auto D = PriceForm::PeriodDiscount;
    // Accepted values run from 0 to 10000 hundredths, rounded to hundredths, so 12.345 gives 1235.
    // Above 100, negative or unreadable texts give NotANumber rather than DoesNotFit, and blanks
    // alone read as 0.
    row("period discount 12.5", D, u"12.5"_s, 1250, None);
    row("period discount empty", D, u" "_s, 0, None);
    row("period discount 100", D, u"100"_s, 10000, None);
    row("period discount 100.00", D, u"100.00"_s, 10000, None);
    row("period discount just above 100", D, u"100.001"_s, 0, NaN);
    row("period discount 101", D, u"101"_s, 0, NaN);
    row("period discount rounds", D, u"12.345"_s, 1235, None);
    row("period discount point only", D, u"."_s, 0, NaN);
    row("period discount negative", D, u"-1"_s, 0, NaN);
    row("period discount leading zeros", D, u"007"_s, 700, None);
    row("period discount thousands of digits", D, manyNines, 0, NaN);
    row("period discount Arabic-Indic digits", D, u"\u0661\u0662"_s, 0, NaN);
}

// Runs each price_data row and compares the problem first, then the value.
void TestPriceText::price()
{
    QFETCH(PriceForm, form);
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QFETCH(ValueProblem, problem);

    const Reading read = readPrice(form, text);
    QCOMPARE(read.problem, problem);
    QCOMPARE(read.value, value);
}

void TestPriceText::typedAmount_data()
{
    // The columns are the text, whether it reads as a number, and its value in ten-thousandths.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<qint64>("tenThousandths");

    // Blanks around the number are ignored. 12.5 is 125000 ten-thousandths, and a fifth decimal
    // rounds half away from zero.
    QTest::newRow("12.5") << u" 12.5 "_s << true << qint64(125000);
    QTest::newRow("fifth decimal rounds up") << u"0.00005"_s << true << qint64(1);
    QTest::newRow("fifth decimal rounds down") << u"0.00004"_s << true << qint64(0);
    QTest::newRow("negative") << u"-3"_s << true << qint64(-30000);
    QTest::newRow("plus") << u"+3"_s << true << qint64(30000);
    QTest::newRow("empty") << QString() << false << qint64(0);
    QTest::newRow("point only") << u"."_s << false << qint64(0);
    QTest::newRow("sign only") << u"-"_s << false << qint64(0);
    QTest::newRow("two points") << u"1.2.3"_s << false << qint64(0);
    QTest::newRow("minus inside") << u"3-4"_s << false << qint64(0);
    QTest::newRow("exponent") << u"1e2"_s << false << qint64(0);
    // The largest value is the qint64 maximum written with four decimals, and one ten-thousandth
    // more is not a number.
    QTest::newRow("largest") << u"922337203685477.5807"_s << true << std::numeric_limits<qint64>::max();
    QTest::newRow("beyond 64 bits") << u"922337203685477.5808"_s << false << qint64(0);
    QTest::newRow("thousands of digits") << manyNines << false << qint64(0);
    QTest::newRow("Arabic-Indic digits") << u"\u0661\u0662"_s << false << qint64(0);
}

void TestPriceText::typedAmount()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(qint64, tenThousandths);

    // readTypedAmount returns no value for a text it cannot read, so the amount is compared only
    // when a number is expected.
    const std::optional<qint64> amount = plu::readTypedAmount(text);
    QCOMPARE(amount.has_value(), isNumber);
    if (isNumber)
        QCOMPARE(*amount, tenThousandths);
}

void TestPriceText::stock_data()
{
    QTest::addColumn<StockForm>("form");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("raw");
    QTest::addColumn<ValueProblem>("problem");

    const auto None = ValueProblem::None;
    const auto NaN = ValueProblem::NotANumber;
    const auto Big = ValueProblem::DoesNotFit;
    const auto row = [](const char* name, StockForm form, const QString& text, quint32 raw,
                        ValueProblem problem) {
        QTest::newRow(name) << form << text << raw << problem;
    };

    const auto L = StockForm::Lenient;
    // A whole number keeps zero decimal places, so its raw bits equal the number.
    row("lenient whole", L, u"5"_s, 5, None);
    // Around the plain form that takes a shorter way: the same values as the general rule.
    row("plain largest", L, u"16777215"_s, 0x00FFFFFF, None);
    // The low 24 bits hold the digits, so 16777215 (0xFFFFFF) is the largest whole stock and
    // 16777216 does not fit.
    row("plain beyond 24 bits", L, u"16777216"_s, 0, Big);
    row("plain nine digits", L, u"000000005"_s, 5, None);
    row("plain zero", L, u"0"_s, 0, None);
    row("plain blank after", L, u"5 "_s, 5, None);
    row("plain letter after", L, u"5x"_s, 0, None);
    // 2.5 is one place with digits 25, 0x01000019. 2.50 drops the trailing zero and reads the
    // same.
    row("lenient one decimal", L, u"2.5"_s, 0x01000019, None);
    row("lenient trailing zero", L, u"2.50"_s, 0x01000019, None);
    // 0.125 is three places with digits 125, 0x0300007D.
    row("lenient three decimals", L, u"0.125"_s, 0x0300007D, None);
    // The sign sets the top bit: -0.05 is 0x80 plus two places, with digits 5.
    row("lenient negative", L, u"-0.05"_s, 0x82000005, None);
    row("lenient empty", L, QString(), 0, None);
    row("lenient point only", L, u"."_s, 0, None);
    row("lenient leading zeros", L, u"007.5"_s, 0x0100004B, None);
    row("lenient garbage", L, u"x1"_s, 0, None);
    row("lenient thousands of digits", L, manyNines, 0, Big);
    row("lenient thousands of leading zeros", L, manyZeros + u"3"_s, 3, None);
    // 0. followed by 126 zeros and a 1 has 127 places, which fills the place count at 0x7F. One
    // more place does not fit.
    row("lenient 127 places", L, u"0."_s + QString(126, u'0') + u'1', 0x7F000001, None);
    row("lenient 128 places", L, u"0."_s + QString(127, u'0') + u'1', 0, Big);
    const auto S = StockForm::Strict;
    row("strict largest", S, u"16777215"_s, 0x00FFFFFF, None);
    row("strict beyond 24 bits", S, u"16777216"_s, 0, Big);
    // The 24-bit limit applies to the digits without the point, so 1677721.6 has digits 16777216
    // and does not fit.
    row("strict beyond 24 bits with decimals", S, u"1677721.6"_s, 0, Big);
    row("strict empty", S, QString(), 0, None);
    row("strict comma", S, u"1,5"_s, 0, NaN);
    // Strict reading refuses a plus sign, which makes it NotANumber.
    row("strict plus", S, u"+5"_s, 0, NaN);
    row("strict Arabic-Indic digits", S, u"\u0661\u0662"_s, 0, NaN);

    // A typed cell: three decimals, rounded half away from zero; not a number is 0.
    const auto T = StockForm::Typed;
    // Typed stock keeps up to three decimals and drops trailing zeros, so 12.5 is one place with
    // digits 125.
    row("typed 12.5", T, u"12.5"_s, 0x0100007D, None);
    row("typed negative", T, u"-3"_s, 0x80000003, None);
    // 1.2345 rounds to 1.235, which is three places with digits 1235 (0x4D3), while 1.2344 gives
    // 1234.
    row("typed fourth decimal", T, u"1.2345"_s, 0x030004D3, None);
    row("typed fourth decimal down", T, u"1.2344"_s, 0x030004D2, None);
    row("typed negative rounding to 0", T, u"-0.0004"_s, 0, None);
    row("typed empty", T, QString(), 0, None);
    row("typed point only", T, u"."_s, 0, None);
    row("typed leading zeros", T, u"0007"_s, 7, None);
    row("typed largest", T, u"16777215"_s, 0x00FFFFFF, None);
    row("typed beyond 24 bits", T, u"16777216"_s, 0, Big);
    // 16777.2151 rounds to 16777.215, whose digits 16777215 fill 24 bits exactly, while 16777.216
    // needs one more.
    row("typed thousandths at 24 bits", T, u"16777.2151"_s, 0x03FFFFFF, None);
    row("typed thousandths beyond 24 bits", T, u"16777.216"_s, 0, Big);
    row("typed thousands of digits", T, manyNines, 0, None);
    row("typed Arabic-Indic digits", T, u"\u0661\u0662"_s, 0, None);

    // A pasted cell: strict, and an empty cell is not a number.
    const auto P = StockForm::Pasted;
    row("pasted 2.50", P, u"2.50"_s, 0x01000019, None);
    // Unlike the other forms, an empty or blank pasted cell is NotANumber.
    row("pasted empty", P, QString(), 0, NaN);
    row("pasted blank", P, u" "_s, 0, NaN);
    row("pasted point only", P, u"."_s, 0, NaN);
    row("pasted letters", P, u"abc"_s, 0, NaN);
    row("pasted beyond 24 bits", P, u"16777216"_s, 0, Big);
    row("pasted negative", P, u"-2"_s, 0x80000002, None);

    // Find: strToPacked of the text as it is.
    const auto F = StockForm::Find;
    row("find 2.5", F, u"2.5"_s, 0x01000019, None);
    row("find empty", F, QString(), 0, None);
    // Find only says whether a value was found, so a value that does not fit shows here as
    // NotANumber.
    row("find beyond 24 bits", F, u"16777216"_s, 0, NaN);
}

void TestPriceText::stock()
{
    QFETCH(StockForm, form);
    QFETCH(QString, text);
    QFETCH(quint32, raw);
    QFETCH(ValueProblem, problem);

    const Reading read = readStock(form, text);
    QCOMPARE(read.problem, problem);
    // raw is widened to qint64 so it compares with Reading's value.
    QCOMPARE(read.value, qint64(raw));
}

void TestPriceText::priceTexts_data()
{
    // For each value: the shortest text, the text with two fixed decimals, and the spreadsheet
    // cell text with and without decimals.
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QString>("shortest");
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<QString>("cellWithDecimals");
    QTest::addColumn<QString>("cellWholeUnits");

    // Cell texts are right-aligned to 8 characters, and the shortest text drops trailing zeros and
    // a point left with nothing after it.
    QTest::newRow("0") << 0u << u"0"_s << u"0.00"_s << u"    0.00"_s << u"       0"_s;
    QTest::newRow("5") << 5u << u"0.05"_s << u"0.05"_s << u"    0.05"_s << u"       5"_s;
    QTest::newRow("12") << 12u << u"0.12"_s << u"0.12"_s << u"    0.12"_s << u"      12"_s;
    QTest::newRow("1200") << 1200u << u"12"_s << u"12.00"_s << u"   12.00"_s << u"    1200"_s;
    QTest::newRow("1250") << 1250u << u"12.5"_s << u"12.50"_s << u"   12.50"_s << u"    1250"_s;
    // A value wider than 8 characters is written in full, not cut.
    QTest::newRow("wider than the cell")
        << 0xFFFFFFFFu << u"42949672.95"_s << u"42949672.95"_s << u"42949672.95"_s << u"4294967295"_s;
}

void TestPriceText::priceTexts()
{
    QFETCH(quint32, value);
    QFETCH(QString, shortest);
    QFETCH(QString, fixed);
    QFETCH(QString, cellWithDecimals);
    QFETCH(QString, cellWholeUnits);

    QCOMPARE(plu::hundredthsToText(value), shortest);
    QCOMPARE(plu::hundredthsFixedText(value), fixed);
    QCOMPARE(plu::priceCellText(value, true), cellWithDecimals);
    QCOMPARE(plu::priceCellText(value, false), cellWholeUnits);
    // hundredthsCellText must give the same text as priceCellText with decimals.
    QCOMPARE(plu::hundredthsCellText(value), cellWithDecimals);
}

void TestPriceText::writtenPricesReadBack()
{
    // Every text a price is written as reads back to the same price in the form that reads it.
    for (quint32 value : {0u, 1u, 9u, 10u, 99u, 100u, 1250u, 10000000u, 99999999u, 0xFFFFFFFFu}) {
        // Each writer is paired with a form that reads its output. Find gets the fixed text
        // because a text without a point is read unscaled: the shortest text of 1200 is 12, which
        // Find would read as 12.
        QCOMPARE(plu::readPrice(plu::hundredthsToText(value), plu::ReadMode::Strict).value, value);
        QCOMPARE(plu::readPrice(plu::hundredthsFixedText(value), plu::ReadMode::Strict).value, value);
        QCOMPARE(plu::storedTypedPrice(plu::priceCellText(value, true), true).value, value);
        QCOMPARE(plu::storedTypedPrice(plu::priceCellText(value, false), false).value, value);
        QCOMPARE(plu::readPastedPrice(plu::hundredthsToText(value)), value);
        QCOMPARE(plu::findPriceValue(plu::hundredthsFixedText(value)), qint64(value));
    }
}

// No application object is created, since these cases use no event loop.
QTEST_APPLESS_MAIN(TestPriceText)
#include "tst_pricetext.moc"
