// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"
#include "core/lang/Language.h"
#include "core/lang/UiText.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

namespace lang {

/// A table of tab-separated text as the shipped language files hold it: a header line
/// naming the columns, then one record a line. Lines starting with # and empty lines are
/// skipped; in a field the escapes \r \n \t \\ stand for CR, LF, TAB and a backslash. A
/// record may leave out fields at its end (they are empty), never add any.
struct TsvTable
{
    QStringList header;
    QList<QStringList> records;
    /// The line number (from 1) of each record, for messages.
    QList<int> lines;

    /// Parses text; name is used in messages. Fails on a malformed line.
    static codec::Result<TsvTable> parse(QStringView text, const QString& name);
};

/// One row of languageItem as shipped: its item code, its text per language code and
/// Value1 to Value5 (empty texts are stored as NULL).
struct ShippedItem
{
    QString itemCode;
    QHash<QString, QString> texts;
    QStringList values;
};

/// A text that ScaleDesk shipped before and has replaced since: a cell of languageItem (key
/// an ItemCode, column a language code) or of languageMenu (key a language Code, column
/// Title or HelpFile) that still holds it is given the text shipped now. An empty text
/// stands for an empty or NULL cell.
struct SupersededText
{
    enum class Table
    {
        LanguageItem,
        LanguageMenu
    };
    Table table = Table::LanguageItem;
    QString key;
    QString column;
    QString text;
};

/// The languages that ScaleDesk ships, built from the text files under data/lang/ that
/// the build compiles into the program: languages.tsv (the languageMenu rows),
/// uitext-<code>.tsv (the interface texts of each language but the built-in one, whose
/// texts are the built-in defaults of UiText), uitext-001.tsv (the built-in language's
/// texts that differ from those defaults), forms.tsv and forms-*.tsv (window, control and
/// grid rows, one column per language) and superseded.tsv (texts shipped before).
class ShippedLanguages
{
public:
    /// The code of the language whose interface texts are the built-in defaults.
    static QString builtInCode() { return QStringLiteral("001"); }

    /// Reads the compiled-in files. Fails when one is malformed, incomplete (a UiText key
    /// without a text) or names an unknown key or language.
    static codec::Result<ShippedLanguages> load();

    /// The languages in shipping order (their isDefault is false).
    const QList<LanguageEntry>& languages() const { return m_languages; }
    /// Every shipped row: first the interface texts ("Const." rows) in load order, then the
    /// rows of the forms*.tsv files in name order, each in file order.
    const QList<ShippedItem>& items() const { return m_items; }
    /// The texts shipped before that apply() replaces where a home still holds them: those
    /// of superseded.tsv, and the built-in default of every key that uitext-001.tsv gives.
    const QList<SupersededText>& superseded() const { return m_superseded; }
    /// The shipped interface texts of language code (every UiText key), as UiText::install()
    /// takes them; nothing when code is not a shipped language.
    std::optional<UiText::Table> uiTexts(QStringView code) const;
    /// A digest of everything shipped; it changes whenever a shipped text changes.
    QByteArray checksum() const { return m_checksum; }

    /// The language a new home starts in: "001" for a Chinese locale, "002" for any other.
    static QString defaultCodeFor(const QLocale& locale);

    /// Brings the shipped languages into the language database db, in one transaction,
    /// when they changed since the last time (or were never applied):
    /// - a language column or languageMenu row that is missing is added;
    /// - every shipped row whose ItemCode is not in languageItem yet is added;
    /// - a cell that still holds a text shipped before (superseded()) gets the text shipped
    ///   now; every other cell is never changed, so edits made with the language editor stay;
    /// - on a new home (no languageMenu rows before) the language of locale becomes default.
    codec::Result<void> apply(const QSqlDatabase& db, const QLocale& locale) const;

private:
    /// Reads superseded.tsv, whose cells must name a shipped item code or language.
    codec::Result<void> readSuperseded(const QStringList& codes, QCryptographicHash& hash);

    QList<LanguageEntry> m_languages;
    QList<ShippedItem> m_items;
    QList<SupersededText> m_superseded;
    QByteArray m_checksum;
};

} // namespace lang
