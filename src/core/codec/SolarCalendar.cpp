// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/SolarCalendar.h"

#include <cstring>
#include <memory>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace codec {

namespace {

constexpr int SolarYearOffset = 1300;
constexpr qint64 UnixEpochJulianDay = 2440588;
constexpr double MillisPerDay = 86400000.0;

// ICU's Persian calendar places the leap years by the arithmetic 33-year cycle. Building a
// calendar is costly, so each thread keeps one; it runs in UTC so that a Julian day maps
// to exactly one instant and back.
icu::Calendar* persianCalendar()
{
    thread_local const std::unique_ptr<icu::Calendar> calendar = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Calendar> created(icu::Calendar::createInstance(
            icu::TimeZone::getGMT()->clone(), icu::Locale("@calendar=persian"), status));
        if (U_FAILURE(status) || !created || std::strcmp(created->getType(), "persian") != 0)
            return std::unique_ptr<icu::Calendar>();
        return created;
    }();
    return calendar.get();
}

bool isSupported(QDate date)
{
    return date.isValid() && date >= firstSolarConvertibleDate() && date <= lastSolarConvertibleDate();
}

} // namespace

QDate firstSolarConvertibleDate()
{
    return QDate(1900, 1, 1);
}

QDate lastSolarConvertibleDate()
{
    return QDate(2299, 12, 31);
}

std::optional<SolarDate> gregorianToSolar(QDate date)
{
    icu::Calendar* calendar = persianCalendar();
    if (!calendar || !isSupported(date))
        return std::nullopt;

    UErrorCode status = U_ZERO_ERROR;
    calendar->clear();
    calendar->setTime(double(date.toJulianDay() - UnixEpochJulianDay) * MillisPerDay, status);
    const SolarDate solar{calendar->get(UCAL_YEAR, status), calendar->get(UCAL_MONTH, status) + 1,
                          calendar->get(UCAL_DATE, status)};
    if (U_FAILURE(status))
        return std::nullopt;
    return solar;
}

QDate solarToGregorian(int yearSince1300, int month, int day)
{
    icu::Calendar* calendar = persianCalendar();
    // Checked here so that the sums below cannot overflow and ICU sees sane fields.
    if (!calendar || month < 1 || month > 12 || day < 1 || day > 31 || yearSince1300 < -SolarYearOffset ||
        yearSince1300 > 10000)
        return {};

    UErrorCode status = U_ZERO_ERROR;
    calendar->clear();
    calendar->setLenient(false);
    calendar->set(yearSince1300 + SolarYearOffset, month - 1, day);
    const qint64 julianDay = calendar->get(UCAL_JULIAN_DAY, status);
    if (U_FAILURE(status))
        return {};

    // Converting back proves the solar date exists (a lenient step would roll Esfand 30
    // of a common year into the next year instead of refusing it).
    const QDate date = QDate::fromJulianDay(julianDay);
    const std::optional<SolarDate> back = gregorianToSolar(date);
    if (!back || *back != SolarDate{yearSince1300 + SolarYearOffset, month, day})
        return {};
    return date;
}

} // namespace codec
