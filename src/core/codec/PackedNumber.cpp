// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/PackedNumber.h"

#include "core/codec/TextPad.h"

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace codec {

namespace {

QString tooLargeError(QStringView text)
{
    return u"The number \"%1\" does not fit in a packed value"_s.arg(text);
}

} // namespace

Result<PackedNumber> strToPacked(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start] == u' ')
        ++start;
    bool negative = false;
    if (start < text.size() && text[start] == u'-') {
        negative = true;
        ++start;
    }
    QStringView body = text.mid(start);

    const qsizetype point = body.indexOf(u'.');
    qsizetype places = 0;
    if (point >= 0) {
        // Trailing zeros after the point carry no value. Dropping them before the walk
        // gives the same magnitude as dividing them out afterwards, and keeps them from
        // pushing the running magnitude out of range.
        while (body.endsWith(u'0'))
            body.chop(1);
        places = body.size() - point - 1;
    }
    if (places > PackedNumber::MaxPlaces)
        return Result<PackedNumber>::failure(u"The number \"%1\" has more than %2 decimal places"_s.arg(
            text, QString::number(PackedNumber::MaxPlaces)));

    // Characters other than digits fold in with their code as it is, so the running value
    // may go negative. Once it is further from zero than the largest magnitude it can only
    // grow away from it (a step adds at most 0xFFFF to ten times the value), so stop there.
    qint64 magnitude = 0;
    for (const QChar c : body) {
        if (c == u'.')
            continue;
        magnitude = magnitude * 10 + (qint64(c.unicode()) - u'0');
        if (std::llabs(magnitude) > qint64(PackedNumber::MaxMagnitude))
            return Result<PackedNumber>::failure(tooLargeError(text));
    }
    if (magnitude < 0)
        return Result<PackedNumber>::failure(tooLargeError(text));
    return Result<PackedNumber>::success(PackedNumber::fromParts(quint32(magnitude), int(places), negative));
}

QString packedToStr(PackedNumber value)
{
    QString text = QString::number(value.magnitude());
    const int places = value.places();
    if (places > 0) {
        text = padLeftZeros(text, places + 1);
        text.insert(text.size() - places, u'.');
    }
    if (value.isNegative())
        text.prepend(u'-');
    return text;
}

qint64 decimalTextToInt(QStringView text)
{
    QString digits = text.toString();
    const qsizetype point = digits.indexOf(u'.');
    if (point >= 0 && point == digits.size() - 2)
        digits.append(u'0');
    digits = removeChar(digits, u'.');

    bool ok = false;
    const qint64 value = digits.toLongLong(&ok, 10);
    return ok ? value : 0;
}

} // namespace codec
