// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/Money.h"

#include "core/codec/TextPad.h"

namespace codec {

QString Money::toString() const
{
    // Work on the unsigned magnitude so that the most negative amount formats too.
    const bool negative = m_hundredths < 0;
    const quint64 magnitude = negative ? 0 - quint64(m_hundredths) : quint64(m_hundredths);
    QString text =
        QString::number(magnitude / 100) + u'.' + padLeftZeros(QString::number(magnitude % 100), 2);
    if (negative)
        text.prepend(u'-');
    return text;
}

} // namespace codec
