// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/Scramble.h"

#include <array>
#include <string_view>

namespace codec {

namespace {

// NEVER CHANGE the three constants below. Passwords are stored only in scrambled or
// digested form and checked by scrambling or digesting what the user types, so any
// change makes every stored password unusable.

/// XORed into the digest of a user-list password.
constexpr quint32 PasswordDigestMask = 0x5A3C96E1u;

/// Digit d becomes ScrambleDigits[d]; the pairs 0-8, 1-5, 2-9, 3-7, 4-6 swap.
constexpr std::u16string_view ScrambleDigits = u"8597614302";

/// Upper-case letter 'A' + i becomes ScrambleUpperToLower[i]; a lower-case letter goes
/// back the same way, which is what makes the substitution its own inverse.
constexpr std::u16string_view ScrambleUpperToLower = u"qwertyuiopasdfghjklzxcvbnm";

constexpr bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

constexpr bool isUpper(char16_t c)
{
    return c >= u'A' && c <= u'Z';
}

constexpr bool isLower(char16_t c)
{
    return c >= u'a' && c <= u'z';
}

constexpr char16_t substitute(char16_t c)
{
    if (isDigit(c))
        return ScrambleDigits[c - u'0'];
    if (isUpper(c))
        return ScrambleUpperToLower[c - u'A'];
    if (isLower(c))
        return char16_t(u'A' + ScrambleUpperToLower.find(c));
    return c;
}

constexpr bool substitutionIsInvolution()
{
    for (char16_t c = u'0'; c <= u'z'; ++c) {
        if (substitute(substitute(c)) != c)
            return false;
    }
    return true;
}

static_assert(ScrambleDigits.size() == 10 && ScrambleUpperToLower.size() == 26);
static_assert(substitutionIsInvolution(), "the scramble substitution must be its own inverse");

} // namespace

QString passwordDigest(QStringView password)
{
    quint32 sum = 0;
    for (const QChar c : password)
        sum += c.unicode() & 0xFF;
    return QString::number(qint32(sum ^ PasswordDigestMask));
}

QString scrambleText(QStringView text)
{
    QString result = text.toString();
    const qsizetype half = result.size() / 2;
    if (half > 1) {
        for (qsizetype i = 0; i < half; ++i) {
            const QChar first = result[i];
            result[i] = result[i + half];
            result[i + half] = first;
        }
    }
    for (QChar& c : result)
        c = QChar(substitute(c.unicode()));
    return result;
}

} // namespace codec
