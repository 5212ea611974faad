// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/lang/Language.h"

#include "core/lang/ItemCode.h"
#include "core/lang/UiText.h"
#include "core/storage/Database.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace lang {

Language::Language(QString connectionName)
    : m_db(std::move(connectionName))
{}

QString Language::menuItemName(QStringView code)
{
    QString name = u"mnuLang"_s;
    name += code;
    return name;
}

QString Language::codeFromMenuItemName(QStringView name)
{
    return name.right(3).toString();
}

QList<LanguageEntry> Language::readMenu(const QString& connectionName, bool enabledOnly, QString* error)
{
    QList<LanguageEntry> entries;
    QSqlDatabase db = app::Database::connection(connectionName);
    QString sql = uR"(SELECT "Code", "Title", "IsEnable", "IsDefault", "IsDotHave", "RightToLeft", "HelpFile"
                      FROM "languageMenu")"_s;
    if (enabledOnly)
        sql += uR"( WHERE "IsEnable" <> ?)"_s;
    // Table order: the order in which the rows were added.
    if (app::Database::engineOf(db) == app::DbEngine::SQLite)
        sql += u" ORDER BY rowid"_s;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const QVariantList values = enabledOnly ? QVariantList{0} : QVariantList{};
    if (!app::Database::exec(query, sql, values)) {
        *error = u"Cannot read the languages: "_s + app::Database::errorText(query);
        return {};
    }
    while (query.next()) {
        LanguageEntry entry;
        entry.code = query.value(0).toString();
        entry.title = query.value(1).toString();
        entry.isEnable = query.value(2).toInt() != 0;
        entry.isDefault = query.value(3).toInt() != 0;
        entry.isDotHave = query.value(4).toInt() != 0;
        entry.rightToLeft = query.value(5).toInt() != 0;
        entry.helpFile = query.value(6).toString();
        entries.append(entry);
    }
    return entries;
}

bool Language::init(QString* error)
{
    m_state = LanguageState{};
    QString readError;
    m_entries = readMenu(m_db.connectionName(), true, &readError);
    if (!readError.isEmpty()) {
        *error = readError;
        return false;
    }
    for (const LanguageEntry& entry : std::as_const(m_entries)) {
        if (entry.isDefault)
            m_state = LanguageState{entry.code, entry.isDotHave, entry.rightToLeft, entry.helpFile};
    }
    if (!m_db.hasLanguage(m_state.code)) {
        *error = u"The language \"%1\" marked default has no column in the table languageItem; "
                 "the built-in texts are used."_s.arg(m_state.code);
        m_state = LanguageState{};
        return false;
    }
    return true;
}

bool Language::switchTo(QStringView code, QString* error)
{
    if (!m_db.hasLanguage(code)) {
        *error =
            u"Unknown language code \"%1\": the table languageItem has no column of that name."_s.arg(code);
        return false;
    }
    QSqlDatabase db = app::Database::connection(m_db.connectionName());
    {
        app::Transaction transaction(db);
        if (!transaction.isActive()) {
            *error = transaction.errorString();
            return false;
        }
        QSqlQuery query(db);
        if (!app::Database::exec(
                query, uR"(UPDATE "languageMenu" SET "IsDefault" = ? WHERE "IsDefault" <> ?)"_s, {0, 0}) ||
            !app::Database::exec(query, uR"(UPDATE "languageMenu" SET "IsDefault" = ? WHERE "Code" = ?)"_s,
                                 {1, code.toString()})) {
            *error = u"Cannot store the language choice: "_s + app::Database::errorText(query);
            return false;
        }
        if (!transaction.commit()) {
            *error = u"Cannot store the language choice: "_s + transaction.errorString();
            return false;
        }
    }

    LanguageState state;
    state.code = code.toString();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!app::Database::exec(
            query, uR"(SELECT "IsDotHave", "RightToLeft", "HelpFile" FROM "languageMenu" WHERE "Code" = ?)"_s,
            {state.code})) {
        *error = u"Cannot read the language flags: "_s + app::Database::errorText(query);
        return false;
    }
    if (query.next()) {
        state.isDotHave = query.value(0).toInt() != 0;
        state.rightToLeft = query.value(1).toInt() != 0;
        state.helpFile = query.value(2).toString();
    }
    m_state = state;
    for (LanguageEntry& entry : m_entries)
        entry.isDefault = entry.code == m_state.code;
    return true;
}

bool Language::readConstString(QString* error)
{
    return lang::readConstString(m_db, m_state.code, error);
}

bool readConstString(LanguageDb& db, QStringView langCode, QString* error)
{
    UiText::Table table = UiText::defaults();
    const QStringList keys = UiText::keys();
    for (const QString& key : keys) {
        const QString text = db.readLangItem(ItemCode::constant(key), langCode, table.value(key));
        if (db.hasError()) {
            *error = u"Cannot load the interface texts: "_s + db.errorString();
            return false;
        }
        table.insert(key, text);
    }
    if (!UiText::install(table)) {
        *error = u"Cannot load the interface texts: the table is incomplete."_s;
        return false;
    }
    return true;
}

} // namespace lang
