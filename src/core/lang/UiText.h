// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/lang/UiTextKeys.h"

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <concepts>
#include <initializer_list>
#include <span>
#include <type_traits>
#include <variant>

namespace lang {

namespace detail {
template <typename T>
concept FormatInteger =
    std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, wchar_t> &&
    !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;
} // namespace detail

/// One argument of a formatted interface text: an integer, a floating-point number or a text.
class FormatArg
{
public:
    /// The argument's value: a signed or unsigned integer, a number or a text.
    using Value = std::variant<qint64, quint64, double, QString>;

    template <detail::FormatInteger T>
    FormatArg(T value)
        : m_value(std::is_signed_v<T> ? Value(qint64(value)) : Value(quint64(value)))
    {}
    FormatArg(double value)
        : m_value(value)
    {}
    FormatArg(const QString& value)
        : m_value(value)
    {}
    FormatArg(QStringView value)
        : m_value(value.toString())
    {}
    FormatArg(const char16_t* value)
        : m_value(QStringView(value).toString())
    {}
    FormatArg(QChar value)
        : m_value(QString(value))
    {}
    FormatArg(bool) = delete;
    FormatArg(const char*) = delete;

    const Value& value() const { return m_value; }

private:
    Value m_value;
};

/// The process-wide table of interface texts built in code: messages, prompts, progress
/// texts, report labels and fallback column titles. Every key has a built-in default; the
/// whole table is replaced at once by install() or resetToDefaults(). All functions may be
/// called from any thread.
class UiText
{
public:
    /// A set of texts by key, as install() takes it.
    using Table = QHash<QString, QString>;

    UiText() = delete;

    /// The current text of key (one of the constants of lang::key).
    static QString text(UiKey key) { return textForKey(key.name()); }

    /// The current text of a key computed at run time. An unknown key is a programming error:
    /// it is logged and the key itself is returned.
    static QString textForKey(QStringView key);

    /// The current text of entry index of the title group prefix, that is of the key made of
    /// prefix and index in decimal (title(u"ClkRptTitle", 2) reads "ClkRptTitle2").
    static QString title(QStringView prefix, int index);

    /// Whether key names an entry of the table.
    static bool contains(QStringView key);

    /// Every key, in load order.
    static QStringList keys();

    /// The built-in text of key; an unknown key is logged and the key itself is returned.
    static QString defaultText(QStringView key);

    /// Every key with its built-in text: the starting point for building a complete table.
    static Table defaults();

    /// Replaces every text at once by those of table. A table that lacks a key or holds an
    /// unknown one is refused: nothing changes, a warning is logged and false is returned.
    static bool install(const Table& table);

    /// Brings back every built-in text at once.
    static void resetToDefaults();

    /// Formats pattern, a printf-style text whose placeholders take args in order.
    /// Placeholders: %d %i %u (integer), %f (fixed, 6 decimals unless a precision is given),
    /// %s (text), each with optional flags '-' (left-justify) and '0' (pad numbers with
    /// zeros), a width and a precision (%0.2f, %8.2f, %-10s, %.3s); length modifiers (l, h,
    /// ...) are ignored and %% is a percent sign. A placeholder without an argument left
    /// yields nothing, surplus arguments are ignored, a conversion that does not fit its
    /// argument prints the argument in its plain form, and an unknown placeholder is kept as
    /// it stands, so any translated pattern is safe. Numbers use the decimal point of locale
    /// and no group separators.
    static QString formatPattern(QStringView pattern, std::span<const FormatArg> args,
                                 const QLocale& locale = QLocale::c());

    /// Formats pattern with a list of arguments (see above).
    static QString formatPattern(QStringView pattern, std::initializer_list<FormatArg> args,
                                 const QLocale& locale = QLocale::c())
    {
        return formatPattern(pattern, std::span<const FormatArg>(args.begin(), args.size()), locale);
    }

    /// The current text of key formatted with args (see formatPattern()).
    template <typename... Args> static QString format(UiKey key, const Args&... args)
    {
        return formatPattern(text(key), {FormatArg(args)...});
    }
};

/// The current text of key: shorthand for UiText::text().
inline QString uiText(UiKey key)
{
    return UiText::text(key);
}

} // namespace lang
