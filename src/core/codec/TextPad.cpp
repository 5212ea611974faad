// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/TextPad.h"

namespace codec {

namespace {

QString padded(QStringView text, qsizetype width, QChar fill, bool atFront)
{
    // A zero or negative shortfall, including a negative width, returns an unchanged copy.
    const qsizetype missing = width - text.size();
    if (missing <= 0)
        return text.toString();
    QString result = text.toString();
    return atFront ? result.prepend(QString(missing, fill)) : result.append(QString(missing, fill));
}

} // namespace

QString padLeftZeros(QStringView text, qsizetype width)
{
    return padded(text, width, u'0', true);
}

QString padRightSpaces(QStringView text, qsizetype width)
{
    return padded(text, width, u' ', false);
}

QString padWithNul(QStringView text, qsizetype width)
{
    return padded(text, width, QChar(u'\0'), false);
}

QString padHexFF(QStringView text, qsizetype byteCount)
{
    QString result = text.toString();
    // Pairs are counted as size / 2, so an odd-length text such as "abc" with byteCount 2 becomes
    // "abcff" and stops there; a byteCount of zero or less adds nothing.
    while (result.size() / 2 < byteCount)
        result.append(u"ff");
    return result;
}

QString removeChar(QStringView text, QChar character)
{
    QString result = text.toString();
    result.remove(character);
    // Trimming after the removal also drops blanks around the text, so " 1.5 " without "." gives
    // "15".
    return result.trimmed();
}

QString passwordMask(QStringView text)
{
    qsizetype characters = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A low surrogate right after a high one is not counted; any other surrogate counts as one
        // character.
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
            ++characters;
    }
    return QString(characters, u'*');
}

} // namespace codec
