// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/lang/LanguageDb.h"

#include "core/storage/Database.h"

#include <QFileInfo>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lang {

namespace {

// The only table whose columns are read as languages; its shape decides which language codes are
// accepted.
const QString itemTable = u"languageItem"_s;

/// The columns of languageItem that are not languages.
bool isFixedColumn(const QString& name)
{
    // The row key and the five value columns. Every other column of languageItem is taken as a
    // language. Matching ignores letter case, so a column named id is also fixed.
    static const QStringList fixed{u"ID"_s,     u"ItemCode"_s, u"Value1"_s, u"Value2"_s,
                                   u"Value3"_s, u"Value4"_s,   u"Value5"_s};
    return fixed.contains(name, Qt::CaseInsensitive);
}

/// A column name between double quotes. Only names read from the table itself reach here.
QString quoted(QStringView name)
{
    QString text = name.toString();
    // Doubles each double quote, as SQL identifier quoting needs: a"b becomes "a""b".
    text.replace(u'"', u"\"\""_s);
    return u'"' + text + u'"';
}

QString selectColumns(QStringView langCode)
{
    // The language cell is always the third column, so readRow() reads it at index 2 and Value1 to
    // Value5 at indexes 3 to 7.
    return uR"(SELECT "ID", "ItemCode", )"_s + quoted(langCode) +
           uR"(, "Value1", "Value2", "Value3", "Value4", "Value5" FROM "languageItem" )"_s;
}

QString nonNull(const QVariant& value)
{
    QString text = value.toString();
    // A null cell converts to a null QString. Replacing it with an empty text means callers see
    // the same text for NULL and for ''.
    if (text.isNull())
        text = u""_s;
    return text;
}

} // namespace

LanguageDb::LanguageDb(QString connectionName)
    : m_connectionName(std::move(connectionName))
{}

LanguageDb::~LanguageDb() = default;

void LanguageDb::reset()
{
    m_exact.clear();
    m_prefix.clear();
    m_columns.clear();
    // With the flag off, the next hasLanguage() or languageColumns() reads the table's shape
    // again.
    m_columnsLoaded = false;
}

void LanguageDb::loadColumns() const
{
    m_columns.clear();
    // The record of a table that does not exist is empty. No column then counts as a language, and
    // every code is refused.
    const QSqlRecord record = app::Database::connection(m_connectionName).record(itemTable);
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        if (!isFixedColumn(name))
            m_columns.append(name);
    }
    m_columnsLoaded = true;
}

QStringList LanguageDb::languageColumns() const
{
    if (!m_columnsLoaded)
        loadColumns();
    return m_columns;
}

bool LanguageDb::hasLanguage(QStringView code) const
{
    if (code.isEmpty())
        return false;
    if (!m_columnsLoaded)
        loadColumns();
    // This comparison respects letter case, unlike the check for fixed columns.
    if (m_columns.contains(code.toString()))
        return true;
    // The table may have gained a column since it was last read (the language editor).
    loadColumns();
    // Only a miss pays for the second read, so an unknown code rereads the table's shape on every
    // call.
    return m_columns.contains(code.toString());
}

QSqlQuery* LanguageDb::statement(Kind kind, QStringView langCode)
{
    std::map<QString, QSqlQuery>& cache = kind == Kind::Exact ? m_exact : m_prefix;
    const QString code = langCode.toString();
    // Statements are cached per kind and per language code. A failure below caches nothing, so the
    // next call tries again.
    auto found = cache.find(code);
    if (found != cache.end())
        return &found->second;

    QSqlDatabase db = app::Database::connection(m_connectionName);
    if (!db.isOpen()) {
        m_error = u"The language database is not open."_s;
        return nullptr;
    }
    if (!hasLanguage(langCode)) {
        m_error =
            u"Unknown language code \"%1\": the table languageItem of %2 has no column of that name."_s.arg(
                code, QFileInfo(db.databaseName()).fileName());
        return nullptr;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const QString sql =
        kind == Kind::Exact
            ? selectColumns(langCode) + uR"(WHERE "ItemCode" = ? ORDER BY "ID" LIMIT 1)"_s
            : selectColumns(langCode) + uR"(WHERE substr("ItemCode", 1, ?) = ? ORDER BY "ID")"_s;
    if (!query.prepare(sql)) {
        m_error = app::Database::errorText(query);
        return nullptr;
    }
    // std::map keeps its nodes in place on insertion, so the returned pointer stays valid until
    // reset() clears the cache.
    return &cache.insert_or_assign(code, std::move(query)).first->second;
}

LangRow LanguageDb::readRow(const QSqlQuery& query)
{
    LangRow row;
    row.id = query.value(0).toLongLong();
    row.itemCode = nonNull(query.value(1));
    row.text = nonNull(query.value(2));
    for (int i = 0; i < 5; ++i)
        row.values.append(nonNull(query.value(3 + i)));
    return row;
}

std::optional<LangRow> LanguageDb::row(QStringView itemCode, QStringView langCode)
{
    m_error.clear();
    QSqlQuery* query = statement(Kind::Exact, langCode);
    if (!query)
        return std::nullopt;
    query->bindValue(0, itemCode.toString());
    // finish() follows every run, whether it succeeded or not. It releases the result set so the
    // cached statement can be run again.
    if (!query->exec()) {
        m_error = app::Database::errorText(*query);
        query->finish();
        return std::nullopt;
    }
    std::optional<LangRow> result;
    // LIMIT 1 means at most one row comes back. No row gives an empty result with no error, and
    // callers tell this apart from a failure through hasError().
    if (query->next())
        result = readRow(*query);
    query->finish();
    return result;
}

QString LanguageDb::readLangItem(QStringView itemCode, QStringView langCode, const QString& defaultText)
{
    const std::optional<LangRow> found = row(itemCode, langCode);
    return found ? found->text : defaultText;
}

QList<LangRow> LanguageDb::rowsStartingWith(QStringView prefix, QStringView langCode)
{
    m_error.clear();
    QList<LangRow> rows;
    QSqlQuery* query = statement(Kind::Prefix, langCode);
    if (!query)
        return rows;
    query->bindValue(0, int(prefix.size()));
    query->bindValue(1, prefix.toString());
    if (!query->exec()) {
        m_error = app::Database::errorText(*query);
        query->finish();
        return rows;
    }
    while (query->next()) {
        LangRow row = readRow(*query);
        // substr() counts characters, and so does QString for the texts of item codes;
        // compare again here so that the match never depends on the engine.
        if (row.itemCode.startsWith(prefix))
            rows.append(std::move(row));
    }
    query->finish();
    return rows;
}

QList<LangRow> LanguageDb::visibleGridColumns(QStringView gridPrefix, QStringView langCode)
{
    QList<LangRow> rows = rowsStartingWith(gridPrefix.toString() + u'.', langCode);
    // Value3 must be exactly "1"; " 1" or "true" hides the column.
    rows.removeIf([](const LangRow& row) { return row.value(3) != u"1"_s; });
    // Value2 is compared as text, so "10" sorts before "9". stable_sort keeps table order among
    // equal values.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const LangRow& a, const LangRow& b) { return a.value(2) < b.value(2); });
    return rows;
}

QList<FieldDisplay> LanguageDb::fieldDisplays(QStringView prefix, const QStringList& fields,
                                              QStringView langCode)
{
    QList<FieldDisplay> displays;
    displays.reserve(fields.size());
    for (const QString& field : fields) {
        const QString code = prefix.toString() + u'.' + field;
        const std::optional<LangRow> found = row(code, langCode);
        // row() gives nothing both for a missing row and for an error. Only hasError() tells the
        // two apart, and an error abandons the whole list.
        if (hasError())
            return {};
        FieldDisplay display;
        if (found) {
            bool ok = false;
            const QString widthText = found->value(4);
            // Surrounding spaces are dropped, so " 12 " gives 12. An empty Value4 fails toInt()
            // and is an error, like "abc" or "-3".
            const int width = widthText.trimmed().toInt(&ok, 10);
            if (!ok || width < 0) {
                m_error =
                    u"The language row %1 gives the width \"%2\" in Value4, which is not a whole number."_s
                        .arg(code, widthText);
                return {};
            }
            display.found = true;
            display.label = found->text;
            display.visible = found->value(3) == u"1"_s;
            display.width = width;
        }
        // A field without a row is still appended with found false, so the list keeps one entry
        // per field.
        displays.append(display);
    }
    return displays;
}

} // namespace lang
