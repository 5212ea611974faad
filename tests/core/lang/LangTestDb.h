// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/storage/Database.h"
#include "core/storage/Schema.h"

#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantList>

/// A small language database for the localization tests: a real SQLite file with the
/// tables of Language.db, the language columns 001 and 002 and a third one, 003, that the
/// tests use for a language with IsDotHave off and RightToLeft on. It starts without rows.
class LangTestDb
{
public:
    explicit LangTestDb(QString connection = QStringLiteral("test.lang"))
        : m_connection(std::move(connection))
    {
        app::DatabaseLocation location;
        location.filePath = m_dir.filePath(QStringLiteral("Language.db"));
        codec::Result<void> ready = app::Database::open(m_connection, location);
        if (ready)
            ready = app::Schema::migrate(db(), app::Schema::Kind::Language);
        if (!ready)
            qFatal("cannot prepare the test language database: %s", qUtf8Printable(ready.error()));
        exec(QStringLiteral(R"(ALTER TABLE "languageItem" ADD COLUMN "003" TEXT)"));
    }
    ~LangTestDb() { app::Database::close(m_connection); }
    LangTestDb(const LangTestDb&) = delete;
    LangTestDb& operator=(const LangTestDb&) = delete;

    QString connection() const { return m_connection; }
    QString filePath() const { return m_dir.filePath(QStringLiteral("Language.db")); }
    QSqlDatabase db() const { return app::Database::connection(m_connection); }

    /// Runs sql with values bound; a failure ends the test program.
    void exec(const QString& sql, const QVariantList& values = {}) const
    {
        QSqlQuery query(db());
        if (!app::Database::exec(query, sql, values))
            qFatal("%s: %s", qUtf8Printable(sql), qUtf8Printable(app::Database::errorText(query)));
    }

    /// Adds a languageMenu row.
    void addLanguage(const QString& code, const QString& title, bool enabled, bool isDefault, bool dot,
                     bool rtl, const QString& help = {}) const
    {
        exec(QStringLiteral(
                 R"(INSERT INTO "languageMenu" ("Code", "Title", "IsEnable", "IsDefault", "IsDotHave",
                               "RightToLeft", "HelpFile") VALUES (?, ?, ?, ?, ?, ?, ?))"),
             {code, title, int(enabled), int(isDefault), int(dot), int(rtl), help});
    }

    /// The three test languages: 001 and 002 with decimals, 003 without and right to left.
    void addTestLanguages(const QString& defaultCode = QStringLiteral("002")) const
    {
        addLanguage(QStringLiteral("001"), QStringLiteral("简体中文"), true,
                    defaultCode == QStringLiteral("001"), true, false);
        addLanguage(QStringLiteral("002"), QStringLiteral("English"), true,
                    defaultCode == QStringLiteral("002"), true, false, QStringLiteral("help-en.chm"));
        addLanguage(QStringLiteral("003"), QStringLiteral("Right To Left"), true,
                    defaultCode == QStringLiteral("003"), false, true, QStringLiteral("help-rtl.chm"));
    }

    /// Adds a languageItem row; a null QVariant leaves a cell NULL.
    void addItem(const QString& itemCode, const QVariant& t001, const QVariant& t002 = {},
                 const QVariant& t003 = {}, const QVariantList& values = {}) const
    {
        QVariantList bound{itemCode, t001, t002, t003};
        for (int i = 0; i < 5; ++i)
            bound.append(i < values.size() ? values[i] : QVariant(QMetaType(QMetaType::QString)));
        for (int i = 1; i < 4; ++i) {
            if (!bound[i].isValid())
                bound[i] = QVariant(QMetaType(QMetaType::QString));
        }
        exec(
            QStringLiteral(R"(INSERT INTO "languageItem" ("ItemCode", "001", "002", "003", "Value1", "Value2",
                               "Value3", "Value4", "Value5") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?))"),
            bound);
    }

    /// The IsDefault column of every languageMenu row, by code.
    QMap<QString, int> defaults() const
    {
        QMap<QString, int> result;
        QSqlQuery query(db());
        query.exec(QStringLiteral(R"(SELECT "Code", "IsDefault" FROM "languageMenu")"));
        while (query.next())
            result.insert(query.value(0).toString(), query.value(1).toInt());
        return result;
    }

private:
    QTemporaryDir m_dir;
    QString m_connection;
};
