// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace lang {

/// One row of the table languageItem, read for one language.
struct LangRow
{
    qint64 id = 0;
    QString itemCode;
    /// The row's cell in the language read; an empty or null cell is the empty text.
    QString text;
    /// Value1 to Value5 (index 0 to 4), each the empty text when null.
    QStringList values;

    /// Value n, for n from 1 to 5.
    QString value(int n) const { return values.value(n - 1); }
};

/// How one field of a query or table is shown in a language (the row P.F of a window P
/// and a field F): its label, whether it is visible and its width in characters.
struct FieldDisplay
{
    /// Whether the language database has a row for the field; when not, the field keeps
    /// its display and the other members mean nothing.
    bool found = false;
    QString label;
    /// Value3 is "1".
    bool visible = false;
    /// Value4, a whole number of characters.
    int width = 0;
};

/// Lookups in the table languageItem of the language database (Language.db), through
/// prepared statements on one connection. A language is a column of the table named by
/// the language's code; a code is checked against the table's real columns before it is
/// used, and an unknown code is an error, never a crash.
///
/// Every lookup clears the last error first; after a failed one hasError() is true and
/// errorString() says why. Lives on the thread that owns the connection.
class LanguageDb
{
public:
    /// Works on the open database connection called connectionName.
    explicit LanguageDb(QString connectionName);
    ~LanguageDb();
    LanguageDb(const LanguageDb&) = delete;
    LanguageDb& operator=(const LanguageDb&) = delete;

    QString connectionName() const { return m_connectionName; }

    /// The language columns of languageItem, in table order: every column but the row key
    /// ID, ItemCode and Value1 to Value5.
    QStringList languageColumns() const;
    /// Whether code is exactly the name of a language column.
    bool hasLanguage(QStringView code) const;

    /// One lookup: the text in language langCode of the first row (in table order) whose
    /// ItemCode equals itemCode. No such row gives defaultText; a row whose cell is empty
    /// or null gives the empty text. On an error (unknown language, database failure) the
    /// result is defaultText and hasError() is true.
    QString readLangItem(QStringView itemCode, QStringView langCode, const QString& defaultText);

    /// The first row (in table order) whose ItemCode equals itemCode, read in langCode;
    /// nothing when there is no such row or on an error.
    std::optional<LangRow> row(QStringView itemCode, QStringView langCode);

    /// Every row whose ItemCode begins with prefix (letter case counts), in table order:
    /// the rows that the pattern prefix% matches.
    QList<LangRow> rowsStartingWith(QStringView prefix, QStringView langCode);

    /// The visible columns of a grid: the rows whose ItemCode begins with gridPrefix
    /// followed by a dot and whose Value3 is "1", ordered by the text of Value2 (rows with
    /// equal Value2 stay in table order). Value1 of each row says what the column shows.
    QList<LangRow> visibleGridColumns(QStringView gridPrefix, QStringView langCode);

    /// The display of each field of fields in langCode, from the rows prefix.field: label
    /// from the language's cell, visible when Value3 is "1", width from Value4. The list
    /// has one entry per field, in order. A found row whose Value4 is not a whole number
    /// is an error: the result is then empty and nothing should be applied.
    QList<FieldDisplay> fieldDisplays(QStringView prefix, const QStringList& fields, QStringView langCode);

    bool hasError() const { return !m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    void clearError() { m_error.clear(); }

    /// Forgets the prepared statements and the column list, as after the table changed
    /// shape (a language column added). Must be called before the connection is closed.
    void reset();

private:
    enum class Kind
    {
        Exact,
        Prefix
    };

    /// The prepared statement of kind for langCode, or nullptr after setting the error.
    QSqlQuery* statement(Kind kind, QStringView langCode);
    void loadColumns() const;
    static LangRow readRow(const QSqlQuery& query);

    QString m_connectionName;
    mutable QStringList m_columns;
    mutable bool m_columnsLoaded = false;
    std::map<QString, QSqlQuery> m_exact;
    std::map<QString, QSqlQuery> m_prefix;
    QString m_error;
};

} // namespace lang
