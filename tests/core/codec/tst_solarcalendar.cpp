// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/SolarCalendar.h"

#include <QElapsedTimer>
#include <QTest>

#include <limits>

using codec::SolarDate;

// Registering SolarDate lets it be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(SolarDate)

namespace codec {

// Lets QCOMPARE print solar dates when they differ.
char* toString(const SolarDate& date)
{
    // QTest frees the returned string with delete[], so it has to come from qstrdup.
    const QByteArray text = QByteArray::number(date.year) + '-' + QByteArray::number(date.month) + '-' +
                            QByteArray::number(date.day);
    return qstrdup(text.constData());
}

} // namespace codec

namespace {

// An independent reference: the arithmetic 33-year cycle of the solar calendar, in which
// a year is leap when (25 * year + 11) mod 33 < 8 and 1 Farvardin 1 is Julian day 1948321.
constexpr qint64 floorDiv(qint64 a, qint64 b)
{
    // C++ division truncates toward zero; subtracting 1 when there is a remainder and the signs
    // differ rounds toward minus infinity instead: floorDiv(-7, 33) gives -1, not 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

constexpr qint64 firstJulianDayOfSolarYear(qint64 year)
{
    // Each year adds 365 days, plus one whenever floor((8 * year + 21) / 33) steps up, eight times
    // in 33 years; for 1392: 1948320 + 365 * 1391 + 11157 / 33 = 1948320 + 507715 + 338 = 2456373,
    // the Julian day of 21 March 2013.
    return 1948320 + 365 * (year - 1) + floorDiv(8 * year + 21, 33);
}

// Gives the zero-based day of the year on which a month starts: month 7 starts at 6 * 31 = 186 and
// month 8 at 30 * 7 + 6 = 216, the 6 making up for the six 31-day months before it.
constexpr int firstDayOfMonthInYear(int month)
{
    // Farvardin to Shahrivar have 31 days, the rest 30 (Esfand 29 or 30).
    return month <= 7 ? 31 * (month - 1) : 30 * (month - 1) + 6;
}

SolarDate referenceSolarDate(QDate date)
{
    const qint64 julianDay = date.toJulianDay();
    // 33 years hold 33 * 365 + 8 = 12053 days, so this only estimates the year; the two loops then
    // move it by whole years until the date falls inside it.
    qint64 year = (julianDay - 1948321) * 33 / 12053 + 1;
    while (firstJulianDayOfSolarYear(year + 1) <= julianDay)
        ++year;
    while (firstJulianDayOfSolarYear(year) > julianDay)
        --year;
    // For 31 December 2012, Julian day 2456293, the estimate is already 1391, whose first day is
    // 2456373 - 366 = 2456007, so dayOfYear is 286.
    const int dayOfYear = int(julianDay - firstJulianDayOfSolarYear(year));
    int month = 12;
    // Searching down from month 12 finds the last month starting on or before that day: month 10
    // starts at 276, leaving day 286 - 276 + 1 = 11.
    while (firstDayOfMonthInYear(month) > dayOfYear)
        --month;
    return {int(year), month, dayOfYear - firstDayOfMonthInYear(month) + 1};
}

} // namespace

class TestSolarCalendar : public QObject
{
    Q_OBJECT

private slots:
    void knownDates_data();
    void knownDates();
    void invalidSolarDates_data();
    void invalidSolarDates();
    void unsupportedGregorianDates_data();
    void unsupportedGregorianDates();
    void referenceMatchesItsAnchors();
    void wholeCenturyAgreesAndRoundTrips();
};

void TestSolarCalendar::knownDates_data()
{
    QTest::addColumn<QDate>("gregorian");
    QTest::addColumn<SolarDate>("solar");

    QTest::newRow("new year 1392") << QDate(2013, 3, 21) << SolarDate{1392, 1, 1};
    QTest::newRow("last day of leap year 1391") << QDate(2013, 3, 20) << SolarDate{1391, 12, 30};
    QTest::newRow("end of 2012") << QDate(2012, 12, 31) << SolarDate{1391, 10, 11};
    QTest::newRow("first day of 2000") << QDate(2000, 1, 1) << SolarDate{1378, 10, 11};
    QTest::newRow("new year 1379") << QDate(2000, 3, 20) << SolarDate{1379, 1, 1};
    QTest::newRow("new year 1404") << QDate(2025, 3, 21) << SolarDate{1404, 1, 1};
    QTest::newRow("last day of leap year 1403") << QDate(2025, 3, 20) << SolarDate{1403, 12, 30};
    QTest::newRow("new year 1408") << QDate(2029, 3, 20) << SolarDate{1408, 1, 1};
    QTest::newRow("new year 1409") << QDate(2030, 3, 21) << SolarDate{1409, 1, 1};
    QTest::newRow("last day of 2099") << QDate(2099, 12, 31) << SolarDate{1478, 10, 11};
}

void TestSolarCalendar::knownDates()
{
    QFETCH(QDate, gregorian);
    QFETCH(SolarDate, solar);

    QCOMPARE(codec::gregorianToSolar(gregorian).value_or(SolarDate{}), solar);
    // solarToGregorian takes the year less 1300, so 1392 is passed as 92.
    QCOMPARE(codec::solarToGregorian(solar.year - 1300, solar.month, solar.day), gregorian);
}

void TestSolarCalendar::invalidSolarDates_data()
{
    QTest::addColumn<int>("yearSince1300");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");

    QTest::newRow("month 13") << 92 << 13 << 1;
    QTest::newRow("month 0") << 92 << 0 << 1;
    QTest::newRow("day 32") << 92 << 1 << 32;
    QTest::newRow("day 0") << 92 << 1 << 0;
    // Mehr, month 7, has only 30 days.
    QTest::newRow("31 Mehr") << 92 << 7 << 31;
    // 1392 is a common year, so its Esfand ends on the 29th.
    QTest::newRow("30 Esfand of a common year") << 92 << 12 << 30;
    QTest::newRow("before the supported range") << -1300 << 1 << 1;
    QTest::newRow("after the supported range") << 2000 << 1 << 1;
    // The extreme int values of the year must be refused like any other year outside the range.
    QTest::newRow("lowest year") << std::numeric_limits<int>::min() << 1 << 1;
    QTest::newRow("highest year") << std::numeric_limits<int>::max() << 12 << 29;
}

void TestSolarCalendar::invalidSolarDates()
{
    QFETCH(int, yearSince1300);
    QFETCH(int, month);
    QFETCH(int, day);

    QVERIFY(!codec::solarToGregorian(yearSince1300, month, day).isValid());
}

void TestSolarCalendar::unsupportedGregorianDates_data()
{
    QTest::addColumn<QDate>("gregorian");

    QTest::newRow("invalid") << QDate();
    // One day beyond either end of the range given by firstSolarConvertibleDate and
    // lastSolarConvertibleDate must give no solar date.
    QTest::newRow("before the range") << codec::firstSolarConvertibleDate().addDays(-1);
    QTest::newRow("after the range") << codec::lastSolarConvertibleDate().addDays(1);
}

void TestSolarCalendar::unsupportedGregorianDates()
{
    QFETCH(QDate, gregorian);

    QVERIFY(!codec::gregorianToSolar(gregorian));
}

void TestSolarCalendar::referenceMatchesItsAnchors()
{
    // The reference is first checked against dates also listed in knownDates, so it is pinned
    // before it judges the code under test.
    QCOMPARE(referenceSolarDate(QDate(2013, 3, 21)), (SolarDate{1392, 1, 1}));
    QCOMPARE(referenceSolarDate(QDate(2013, 3, 20)), (SolarDate{1391, 12, 30}));
    QCOMPARE(referenceSolarDate(QDate(2012, 12, 31)), (SolarDate{1391, 10, 11}));
}

void TestSolarCalendar::wholeCenturyAgreesAndRoundTrips()
{
    QElapsedTimer timer;
    timer.start();
    // Each day of 2000 to 2099, 36525 days, is converted, compared with the reference and
    // converted back.
    for (QDate date(2000, 1, 1); date <= QDate(2099, 12, 31); date = date.addDays(1)) {
        const std::optional<SolarDate> solar = codec::gregorianToSolar(date);
        QVERIFY2(solar, qPrintable(date.toString(Qt::ISODate)));
        QCOMPARE(*solar, referenceSolarDate(date));
        QCOMPARE(codec::solarToGregorian(solar->year - 1300, solar->month, solar->day), date);
    }
    // The elapsed time is only printed; no time limit is checked.
    qDebug("100 years checked in %lld ms", timer.elapsed());
}

QTEST_APPLESS_MAIN(TestSolarCalendar)
#include "tst_solarcalendar.moc"
