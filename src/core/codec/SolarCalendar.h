// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>

#include <optional>

namespace codec {

/// A date of the Persian solar (Hijri Shamsi) calendar, used by reports when the report
/// date type asks for solar dates.
struct SolarDate
{
    int year = 0;  ///< full solar year, e.g. 1392
    int month = 0; ///< 1 (Farvardin) to 12 (Esfand)
    int day = 0;   ///< 1 to 31

    friend constexpr bool operator==(const SolarDate&, const SolarDate&) = default;
};

/// The first and last Gregorian dates the conversions accept. The range holds every date
/// a scale can send (years 2000 to 2255) with room on both sides.
QDate firstSolarConvertibleDate();
QDate lastSolarConvertibleDate();

/// The solar date of a Gregorian date, e.g. 2013-03-21 is 1392-01-01. Nothing for an
/// invalid date or one outside the supported range.
std::optional<SolarDate> gregorianToSolar(QDate date);

/// The Gregorian date of a solar date given as (year - 1300, month, day), e.g. (92, 1, 1)
/// is 2013-03-21. An invalid QDate when the solar date does not exist (month 13, day 32,
/// Esfand 30 in a common year) or lies outside the supported range.
QDate solarToGregorian(int yearSince1300, int month, int day);

} // namespace codec
