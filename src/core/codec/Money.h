// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

namespace codec {

/// An amount of money held exactly as a whole number of hundredths, as the scale counts it.
class Money
{
public:
    constexpr Money() = default;
    constexpr explicit Money(qint64 hundredths)
        : m_hundredths(hundredths)
    {}

    constexpr qint64 hundredths() const { return m_hundredths; }

    /// The amount in whole units (hundredths / 100), for arithmetic and storage.
    double toDouble() const { return double(m_hundredths) / 100.0; }

    /// The amount with exactly two decimals: "12.34", "-0.05".
    QString toString() const;

    friend constexpr bool operator==(Money, Money) = default;

private:
    qint64 m_hundredths = 0;
};

} // namespace codec
