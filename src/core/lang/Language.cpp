// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/lang/Language.h"

#include "core/lang/ItemCode.h"
#include "core/lang/UiText.h"
#include "core/storage/Database.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace lang {

// Only the connection name is kept, in m_db; every later query opens its connection by that name.
Language::Language(QString connectionName)
    : m_db(std::move(connectionName))
{}

// For example, the code ENG gives mnuLangENG.
QString Language::menuItemName(QStringView code)
{
    QString name = u"mnuLang"_s;
    name += code;
    return name;
}

QString Language::codeFromMenuItemName(QStringView name)
{
    // The last three characters are taken, so this undoes menuItemName only for three-character
    // codes: mnuLangENG gives ENG.
    return name.right(3).toString();
}

codec::Result<QList<LanguageEntry>> Language::readMenu(const QString& connectionName, bool enabledOnly)
{
    QList<LanguageEntry> entries;
    QSqlDatabase db = app::Database::connection(connectionName);
    QString sql = uR"(SELECT "Code", "Title", "IsEnable", "IsDefault", "IsDotHave", "RightToLeft", "HelpFile"
                      FROM "languageMenu")"_s;
    // The bound value 0 keeps only rows whose IsEnable is nonzero.
    if (enabledOnly)
        sql += uR"( WHERE "IsEnable" <> ?)"_s;
    // Table order: the order in which the rows were added.
    if (app::Database::engineOf(db) == app::DbEngine::SQLite)
        sql += u" ORDER BY rowid"_s;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const QVariantList values = enabledOnly ? QVariantList{0} : QVariantList{};
    if (!app::Database::exec(query, sql, values))
        return codec::Result<QList<LanguageEntry>>::failure(u"Cannot read the languages: "_s +
                                                            app::Database::errorText(query));
    while (query.next()) {
        LanguageEntry entry;
        entry.code = query.value(0).toString();
        entry.title = query.value(1).toString();
        // Each flag column counts as true when it holds any nonzero number.
        entry.isEnable = query.value(2).toInt() != 0;
        entry.isDefault = query.value(3).toInt() != 0;
        entry.isDotHave = query.value(4).toInt() != 0;
        entry.rightToLeft = query.value(5).toInt() != 0;
        entry.helpFile = query.value(6).toString();
        entries.append(entry);
    }
    return codec::Result<QList<LanguageEntry>>::success(std::move(entries));
}

codec::Result<void> Language::init()
{
    // The state is reset first, so every failure below leaves init with a default-constructed
    // state.
    m_state = LanguageState{};
    const codec::Result<QList<LanguageEntry>> menu = readMenu(m_db.connectionName(), true);
    // m_entries is assigned before the error check, so a failed read leaves it empty rather than
    // holding the old menu.
    m_entries = menu.valueOr({});
    if (!menu)
        return codec::Result<void>::failure(menu.error());
    // When several rows are marked default, the last one in menu order wins; when none is, the
    // state stays default-constructed.
    for (const LanguageEntry& entry : std::as_const(m_entries)) {
        if (entry.isDefault)
            m_state = LanguageState{entry.code, entry.isDotHave, entry.rightToLeft, entry.helpFile};
    }
    // The chosen code must also name a column of languageItem; otherwise the state is reset again,
    // and failure is returned even though the menu was read.
    if (!m_db.hasLanguage(m_state.code)) {
        const QString code = m_state.code;
        m_state = LanguageState{};
        return codec::Result<void>::failure(
            u"The language \"%1\" marked default has no column in the table languageItem; "
            "the built-in texts are used."_s.arg(code));
    }
    return codec::Result<void>::success();
}

codec::Result<void> Language::switchTo(QStringView code)
{
    // The code is checked against the columns of languageItem before anything is written.
    if (!m_db.hasLanguage(code))
        return codec::Result<void>::failure(
            u"Unknown language code \"%1\": the table languageItem has no column of that name."_s.arg(code));
    QSqlDatabase db = app::Database::connection(m_db.connectionName());
    {
        // Both updates run in one transaction: every default flag is cleared, then the chosen
        // row's flag is set, so the chosen row ends up the only default, or none is default if
        // languageMenu has no row with that code.
        app::Transaction transaction(db);
        if (!transaction.isActive())
            return codec::Result<void>::failure(transaction.errorString());
        QSqlQuery query(db);
        // The bound pair {0, 0} sets IsDefault to 0 on every row where it is not already 0.
        if (!app::Database::exec(
                query, uR"(UPDATE "languageMenu" SET "IsDefault" = ? WHERE "IsDefault" <> ?)"_s, {0, 0}) ||
            !app::Database::exec(query, uR"(UPDATE "languageMenu" SET "IsDefault" = ? WHERE "Code" = ?)"_s,
                                 {1, code.toString()}))
            return codec::Result<void>::failure(u"Cannot store the language choice: "_s +
                                                app::Database::errorText(query));
        if (!transaction.commit())
            return codec::Result<void>::failure(u"Cannot store the language choice: "_s +
                                                transaction.errorString());
    }

    // The flags are read only after the commit; when no menu row has the code, the code is still
    // taken and the flags keep their LanguageState defaults.
    LanguageState state;
    state.code = code.toString();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!app::Database::exec(
            query, uR"(SELECT "IsDotHave", "RightToLeft", "HelpFile" FROM "languageMenu" WHERE "Code" = ?)"_s,
            {state.code}))
        return codec::Result<void>::failure(u"Cannot read the language flags: "_s +
                                            app::Database::errorText(query));
    if (query.next()) {
        state.isDotHave = query.value(0).toInt() != 0;
        state.rightToLeft = query.value(1).toInt() != 0;
        state.helpFile = query.value(2).toString();
    }
    m_state = state;
    // The cached menu entries are updated in place to match the stored choice instead of being
    // read again.
    for (LanguageEntry& entry : m_entries)
        entry.isDefault = entry.code == m_state.code;
    return codec::Result<void>::success();
}

codec::Result<void> Language::readConstString()
{
    return lang::readConstString(m_db, m_state.code);
}

codec::Result<void> readConstString(LanguageDb& db, QStringView langCode)
{
    // Each key starts from its built-in text, which readLangItem gets as its fallback, so a
    // missing row keeps the default text.
    UiText::Table table = UiText::defaults();
    const QStringList keys = UiText::keys();
    for (const QString& key : keys) {
        const QString text = db.readLangItem(ItemCode::constant(key), langCode, table.value(key));
        // The first database error returns before install, so no partly read table is installed.
        if (db.hasError())
            return codec::Result<void>::failure(u"Cannot load the interface texts: "_s + db.errorString());
        table.insert(key, text);
    }
    // install is reached only once every key has been read, and a false result from it is returned
    // as a failure.
    if (!UiText::install(table))
        return codec::Result<void>::failure(u"Cannot load the interface texts: the table is incomplete."_s);
    return codec::Result<void>::success();
}

} // namespace lang
