// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"
#include "core/lang/LanguageDb.h"

#include <QList>
#include <QString>

namespace lang {

/// One row of the table languageMenu: a language that ScaleDesk can show.
struct LanguageEntry
{
    /// The language's code, also the name of its column in languageItem.
    QString code;
    /// The name shown in the language menu.
    QString title;
    bool isEnable = false;
    /// The language in use; kept over restarts.
    bool isDefault = false;
    /// Amounts are shown with a decimal point and two decimals (else as whole hundredths).
    bool isDotHave = false;
    /// The PLU grid is laid out right to left.
    bool rightToLeft = false;
    /// The help file of the language; empty when it has none.
    QString helpFile;
};

/// The language in use and the three flags that come with it.
struct LanguageState
{
    /// The current language code (the column read in languageItem).
    QString code = QStringLiteral("001");
    bool isDotHave = false;
    bool rightToLeft = false;
    QString helpFile;
};

/// The language of the running program: which language is current, its flags, the
/// languages the menu offers, switching between them, and the lookups in the current
/// language. Works on the language database connection; main thread only.
class Language
{
public:
    /// The language used when no enabled language is marked default.
    static QString fallbackCode() { return QStringLiteral("001"); }

    /// Works on the open language database connection called connectionName.
    explicit Language(QString connectionName);

    /// The lookups of the language database.
    LanguageDb& db() { return m_db; }

    const LanguageState& state() const { return m_state; }
    /// The current language code.
    QString code() const { return m_state.code; }
    bool isDotHave() const { return m_state.isDotHave; }
    bool rightToLeft() const { return m_state.rightToLeft; }
    QString helpFile() const { return m_state.helpFile; }

    /// The enabled languages in table order, as the language menu offers them (read by
    /// init(); their isDefault follows switches).
    const QList<LanguageEntry>& menuEntries() const { return m_entries; }

    /// Reads the enabled languages and makes the one marked default current, with its
    /// flags (when several are marked, the last one wins). Without a default the code is
    /// "001" and the flags are off. A default whose code has no column in languageItem is
    /// refused: the state falls back likewise and the result is a failure.
    codec::Result<void> init();

    /// Makes code the current language and the default kept for the next start, and reads
    /// its flags (a code without a languageMenu row gives the flags off). A code without a
    /// column in languageItem is refused, and nothing changes.
    codec::Result<void> switchTo(QStringView code);

    /// Replaces the whole interface text table (UiText) by the current language's texts:
    /// see lang::readConstString().
    codec::Result<void> readConstString();

    /// One lookup in the current language (see LanguageDb::readLangItem()).
    QString readLangItem(QStringView itemCode, const QString& defaultText)
    {
        return m_db.readLangItem(itemCode, m_state.code, defaultText);
    }

    /// The object name of the language menu item of code: "mnuLang" followed by the code.
    static QString menuItemName(QStringView code);
    /// The language code that a menu item's name stands for: its last three characters.
    static QString codeFromMenuItemName(QStringView name);

    /// Every row of languageMenu in table order, or only the enabled ones.
    static codec::Result<QList<LanguageEntry>> readMenu(const QString& connectionName, bool enabledOnly);

private:
    LanguageDb m_db;
    LanguageState m_state;
    QList<LanguageEntry> m_entries;
};

/// Loads the interface text table for language langCode: every UiText key, in load
/// order, takes the text of the row "Const.<key>" (an empty cell gives the empty text, a
/// missing row the built-in default) and the complete table is installed at once. When
/// a lookup fails (an unknown language code, a database error) nothing is installed, the
/// texts in use stay as they were, and the result is a failure.
codec::Result<void> readConstString(LanguageDb& db, QStringView langCode);

} // namespace lang
