// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <string_view>

namespace lang {

/// The key of a built-in interface text. Code names a key by one of the generated constants
/// of namespace lang::key (core/lang/UiTextKeys.h, one per entry of
/// data/lang/uitext-defaults.tsv), so a misspelt key fails to compile. Keys computed at run
/// time (title groups, keys read from data) go through UiText::textForKey().
class UiKey
{
public:
    explicit constexpr UiKey(std::u16string_view name)
        : m_name(name)
    {}

    /// The key as it stands in the language data ("STR_PLU_DATA").
    constexpr QStringView name() const { return QStringView(m_name.data(), qsizetype(m_name.size())); }

    /// The key as a QString, for messages and tests.
    QString toString() const { return name().toString(); }

    /// A key kept as data (in a table of keys, a job's prompt) is its name.
    constexpr operator QStringView() const { return name(); } // NOLINT(google-explicit-constructor)

private:
    std::u16string_view m_name;
};

} // namespace lang
