// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/lang/UiText.h"

#include "core/lang/UiTextDefaults.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

namespace lang {

namespace {

Q_LOGGING_CATEGORY(lcUiText, "scaledesk.lang.uitext")

QStringView toView(std::u16string_view text)
{
    return QStringView(text.data(), qsizetype(text.size()));
}

/// The fixed part of the table: keys, built-in texts and the position of each key.
struct Catalogue
{
    std::vector<QStringView> keys;
    std::vector<QStringView> defaults;
    // keys and defaults are parallel vectors, so index i of each belongs to the same entry, and
    // positions maps a key back to that index.
    QHash<QStringView, qsizetype> positions;
    // keyList holds owning copies of the keys, so keys() can return them without converting on
    // every call.
    QStringList keyList;

    Catalogue()
    {
        const auto entries = detail::uiTextDefaults();
        keys.reserve(entries.size());
        defaults.reserve(entries.size());
        positions.reserve(qsizetype(entries.size()));
        keyList.reserve(qsizetype(entries.size()));
        for (const auto& entry : entries) {
            // The position is taken before the push_back, so it equals the index the key gets: the
            // first entry is stored at 0. With a duplicate key, QHash::insert keeps the later
            // position.
            positions.insert(toView(entry.key), qsizetype(keys.size()));
            keys.push_back(toView(entry.key));
            defaults.push_back(toView(entry.text));
            keyList.append(toView(entry.key).toString());
        }
    }

    // -1 marks an unknown key, and every caller checks for a negative position before indexing.
    qsizetype position(QStringView key) const { return positions.value(key, -1); }
};

const Catalogue& catalogue()
{
    // A function-local static is built on first use, and C++ runs its initialization once even
    // when threads reach it together.
    static const Catalogue instance;
    return instance;
}

/// One complete, immutable set of texts, in load order.
using Texts = std::vector<QString>;

std::shared_ptr<const Texts> defaultTexts()
{
    // One shared table of owning copies of the built-in texts. resetToDefaults() reinstalls this
    // same pointer rather than building a new table.
    static const std::shared_ptr<const Texts> instance = [] {
        auto texts = std::make_shared<Texts>();
        texts->reserve(catalogue().defaults.size());
        for (const QStringView text : catalogue().defaults)
            texts->push_back(text.toString());
        return std::shared_ptr<const Texts>(std::move(texts));
    }();
    return instance;
}

/// The table in use. Readers copy the pointer under a mutex held for that copy only, and a
/// new table replaces the old one by one pointer exchange, so a reader always sees one
/// complete table. (The std::atomic<std::shared_ptr> of GCC 12 releases its internal lock
/// with relaxed ordering after a load, which ThreadSanitizer reports as a data race.)
class CurrentTexts
{
public:
    std::shared_ptr<const Texts> load() const
    {
        const std::lock_guard lock(m_mutex);
        // The caller gets its own copy of the pointer, so the table stays alive for it even if
        // store() replaces the current one meanwhile.
        return m_texts;
    }

    // texts is taken by value, so the swap leaves the previous table in the parameter.
    void store(std::shared_ptr<const Texts> texts)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_texts.swap(texts);
        }
        // texts now holds the previous table, released here outside the lock.
    }

private:
    mutable std::mutex m_mutex;
    // The table starts as the built-in texts, so lookups work before any install().
    std::shared_ptr<const Texts> m_texts = defaultTexts();
};

CurrentTexts& currentTexts()
{
    static CurrentTexts instance;
    return instance;
}

QString unknownKey(QStringView key)
{
    qCWarning(lcUiText).noquote() << u"Unknown interface text key: %1"_s.arg(key);
    // Returning the key itself still puts something readable on screen for an unknown key.
    return key.toString();
}

// ---- formatter --------------------------------------------------------------------------

constexpr int MaxWidth = 1024;
// Width stops at 1024 and %f precision at 99, so a pattern such as %99999d cannot ask for a huge
// padding string.
constexpr int MaxPrecision = 99;

struct Placeholder
{
    bool leftJustify = false;
    bool zeroPad = false;
    int width = 0;
    // -1 means no precision was given. conversion holds one of d i u f F s once parsePlaceholder()
    // succeeds.
    int precision = -1;
    char16_t conversion = 0;
};

/// Reads a run of ASCII digits at pos (none reads as 0); the value stops growing at limit.
int readNumber(QStringView pattern, qsizetype& pos, int limit)
{
    int value = 0;
    while (pos < pattern.size() && pattern[pos] >= u'0' && pattern[pos] <= u'9') {
        // Clamping at each digit keeps value * 10 far from int overflow. With limit 1024, the
        // digits 99999 read 9, 99, 999, then 1024, and stay at 1024.
        value = std::min(limit, value * 10 + (pattern[pos].unicode() - u'0'));
        ++pos;
    }
    return value;
}

/// Parses the placeholder that starts after the '%' at pos; on success pos is past it.
bool parsePlaceholder(QStringView pattern, qsizetype& pos, Placeholder& out)
{
    // The parse works on a copy of pos, so a failed parse leaves pos just after the '%' and the
    // caller copies the rest literally.
    qsizetype i = pos;
    // Past the end, at() gives 0, which matches no flag, digit or conversion, so a pattern ending
    // in "%-5" fails to parse.
    const auto at = [&](qsizetype k) {
        return k < pattern.size() ? pattern[k].unicode() : char16_t(0);
    };
    // Flags may repeat and mix in any order, so "%-0-5d" sets both.
    for (;; ++i) {
        if (at(i) == u'-')
            out.leftJustify = true;
        else if (at(i) == u'0')
            out.zeroPad = true;
        else
            break;
    }
    out.width = readNumber(pattern, i, MaxWidth);
    if (at(i) == u'.') {
        ++i;
        // Precision is limited to 9999 here, for %s truncation. %f caps it again at MaxPrecision.
        out.precision = readNumber(pattern, i, 9999);
    }
    // Any run of length modifiers is skipped, so "%lld" reads as %d.
    while (at(i) == u'l' || at(i) == u'h' || at(i) == u'L' || at(i) == u'q' || at(i) == u'j' ||
           at(i) == u'z' || at(i) == u't')
        ++i;
    const char16_t conversion = at(i);
    switch (conversion) {
    case u'd':
    case u'i':
    case u'u':
    case u'f':
    case u'F':
    case u's':
        out.conversion = conversion;
        // pos lands just after the conversion letter: in "%-8.2f kg" it ends at the space.
        pos = i + 1;
        return true;
    default:
        return false;
    }
}

QString localized(QString number, const QLocale& locale)
{
    // Only the decimal point is swapped. QString::number adds no group separators, so 1234.5
    // becomes "1234,5" in a locale with a comma.
    const QString point = locale.decimalPoint();
    if (point != u"."_s)
        number.replace(u'.', point);
    return number;
}

QString plainText(const FormatArg::Value& value, const QLocale& locale)
{
    if (const auto* s = std::get_if<qint64>(&value))
        return QString::number(*s);
    if (const auto* u = std::get_if<quint64>(&value))
        return QString::number(*u);
    if (const auto* d = std::get_if<double>(&value))
        return localized(QString::number(*d, 'g', QLocale::FloatingPointShortest), locale);
    return std::get<QString>(value);
}

/// The text of one placeholder before padding; number is set when it is a formatted number.
QString convert(const Placeholder& placeholder, const FormatArg::Value& value, const QLocale& locale,
                bool& number)
{
    // Only a result flagged as a number is later zero-padded.
    number = false;
    const bool isText = std::holds_alternative<QString>(value);
    switch (placeholder.conversion) {
    case u'd':
    case u'i':
    case u'u':
        if (const auto* d = std::get_if<double>(&value)) {
            // qint64 can only hold doubles below about 9.22e18, so larger or non-finite values
            // print plainly. Others are rounded: 2.5 under %d gives "3".
            if (!std::isfinite(*d) || std::abs(*d) >= 9.0e18)
                return plainText(value, locale);
            number = true;
            return QString::number(qRound64(*d));
        }
        // A text under %d is printed as is and never zero-padded. Integers are.
        number = !isText;
        return plainText(value, locale);
    case u'f':
    case u'F': {
        if (isText)
            return plainText(value, locale);
        // Without a precision, %f uses 6 decimals as in printf: 1.5 gives "1.500000".
        const int precision = placeholder.precision < 0 ? 6 : std::min(placeholder.precision, MaxPrecision);
        double d = 0;
        if (const auto* s = std::get_if<qint64>(&value))
            d = double(*s);
        else if (const auto* u = std::get_if<quint64>(&value))
            d = double(*u);
        else
            d = std::get<double>(value);
        // Infinity and NaN are not flagged as numbers, so they are never zero-padded.
        number = std::isfinite(d);
        return localized(QString::number(d, 'f', precision), locale);
    }
    default: {
        QString text = plainText(value, locale);
        // Only text arguments are cut: "%.3s" turns "abcdef" into "abc", while a number under %s
        // keeps every digit.
        if (isText && placeholder.precision >= 0 && placeholder.precision < text.size())
            text.truncate(placeholder.precision);
        return text;
    }
    }
}

void appendPadded(QString& out, const Placeholder& placeholder, const QString& body, bool number)
{
    // fill is zero or negative when the body is already as wide as the width. The body is never
    // cut to fit.
    const qsizetype fill = placeholder.width - body.size();
    if (fill <= 0) {
        out += body;
    } else if (placeholder.leftJustify) {
        out += body;
        out += QString(fill, u' ');
    } else if (placeholder.zeroPad && number) {
        // The sign stays in front of the zeros: "-42" with width 6 gets fill 3 and becomes "-" +
        // "000" + "42" = "-00042".
        const bool sign = body.startsWith(u'-') || body.startsWith(u'+');
        if (sign)
            out += body.front();
        out += QString(fill, u'0');
        out += QStringView(body).sliced(sign ? 1 : 0);
    } else {
        // The '0' flag on a text or on a non-finite value falls back to space padding on the left.
        out += QString(fill, u' ');
        out += body;
    }
}

} // namespace

QString UiText::text(QStringView key)
{
    // An unknown key is caught before the current table is read.
    const qsizetype position = catalogue().position(key);
    if (position < 0)
        return unknownKey(key);
    // Holding the shared pointer keeps the table alive during indexing even if install() swaps in
    // another one meanwhile.
    const std::shared_ptr<const Texts> texts = currentTexts().load();
    return (*texts)[std::size_t(position)];
}

QString UiText::title(QStringView prefix, int index)
{
    // A negative index gives a key such as "ClkRptTitle-1", which is unknown, so it is logged and
    // returned as the key.
    const QString key = prefix.toString() + QString::number(index);
    return text(key);
}

bool UiText::contains(QStringView key)
{
    return catalogue().position(key) >= 0;
}

QStringList UiText::keys()
{
    return catalogue().keyList;
}

QString UiText::defaultText(QStringView key)
{
    const qsizetype position = catalogue().position(key);
    if (position < 0)
        return unknownKey(key);
    return catalogue().defaults[std::size_t(position)].toString();
}

UiText::Table UiText::defaults()
{
    const Catalogue& cat = catalogue();
    Table table;
    table.reserve(qsizetype(cat.keys.size()));
    for (std::size_t i = 0; i < cat.keys.size(); ++i)
        table.insert(cat.keys[i].toString(), cat.defaults[i].toString());
    return table;
}

bool UiText::install(const Table& table)
{
    const Catalogue& cat = catalogue();
    // Slots start empty and are filled from table. An incomplete table never gets published, so
    // leftover empty slots are never seen.
    auto texts = std::make_shared<Texts>(cat.keys.size());
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const qsizetype position = cat.position(it.key());
        if (position < 0) {
            // Refusing here returns before store(), so the half-built vector is dropped and the
            // current texts stay as they were.
            qCWarning(lcUiText).noquote() << u"Interface text table refused: unknown key %1"_s.arg(it.key());
            return false;
        }
        (*texts)[std::size_t(position)] = it.value();
    }
    // Every key of the table is known and keys are unique, so the sizes tell completeness.
    if (table.size() != qsizetype(cat.keys.size())) {
        // Only the first missing key is logged, then the loop stops.
        for (const QStringView key : cat.keys) {
            if (!table.contains(key.toString())) {
                qCWarning(lcUiText).noquote() << u"Interface text table refused: missing key %1"_s.arg(key);
                break;
            }
        }
        return false;
    }
    // One pointer exchange publishes every new text at once, so no reader sees a mix of old and
    // new.
    currentTexts().store(std::shared_ptr<const Texts>(std::move(texts)));
    return true;
}

void UiText::resetToDefaults()
{
    currentTexts().store(defaultTexts());
}

QString UiText::formatPattern(QStringView pattern, std::span<const FormatArg> args, const QLocale& locale)
{
    QString out;
    // The reserve is only a starting size. out grows past it as padding and arguments are
    // appended.
    out.reserve(pattern.size() + 16);
    auto next = args.begin();
    qsizetype pos = 0;
    while (pos < pattern.size()) {
        const qsizetype percent = pattern.indexOf(u'%', pos);
        if (percent < 0) {
            out += pattern.sliced(pos);
            break;
        }
        out += pattern.sliced(pos, percent - pos);
        pos = percent + 1;
        // "%%" yields a single '%' and consumes no argument.
        if (pos < pattern.size() && pattern[pos] == u'%') {
            out += u'%';
            ++pos;
            continue;
        }
        Placeholder placeholder;
        if (!parsePlaceholder(pattern, pos, placeholder)) {
            // For "50%x", pos is still at 'x', so "%x" is copied through unchanged.
            out += u'%'; // not a placeholder: keep the text as it stands
            continue;
        }
        if (next == args.end())
            continue; // no argument left: the placeholder yields nothing
        bool number = false;
        const QString body = convert(placeholder, next->value(), locale, number);
        // Each placeholder that parses takes exactly one argument, in order. Surplus arguments are
        // never reached.
        ++next;
        appendPadded(out, placeholder, body, number);
    }
    return out;
}

} // namespace lang
