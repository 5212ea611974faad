// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace app {

// The scheme test ignores case and surrounding blanks; any other text, including an empty one, is
// taken as a SQLite file path.
DatabaseLocation DatabaseLocation::fromDatafile(const QString& datafile, const QString& homeDir)
{
    DatabaseLocation location;
    const QString trimmed = datafile.trimmed();
    if (trimmed.startsWith(u"postgresql://"_s, Qt::CaseInsensitive) ||
        trimmed.startsWith(u"postgres://"_s, Qt::CaseInsensitive)) {
        const QUrl url(trimmed);
        location.engine = DbEngine::PostgreSQL;
        location.host = url.host();
        // -1 when the URL gives no port; open() and displayName() then leave the port out.
        location.port = url.port(-1);
        location.user = url.userName();
        location.password = url.password();
        // Drops the path's leading slash: "/shop" becomes the database "shop".
        location.database = url.path().mid(1);
        QStringList options;
        const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
        // Query items other than host become "key=value" entries joined by ';', the form of the
        // QPSQL connect options: "?sslmode=require&connect_timeout=5" gives
        // "sslmode=require;connect_timeout=5".
        for (const auto& [key, value] : items) {
            // libpq's own form of a socket folder: postgresql:///db?host=/run/postgresql
            if (key == u"host"_s)
                location.host = value;
            else
                options << key + u'=' + value;
        }
        location.options = options.join(u';');
        return location;
    }
    location.engine = DbEngine::SQLite;
    // Relative names resolve against homeDir and cleanPath folds "..": "data/../shop.db" with home
    // "/home/u" gives "/home/u/shop.db".
    location.filePath = QDir::cleanPath(QDir(homeDir).absoluteFilePath(trimmed));
    return location;
}

QString DatabaseLocation::displayName() const
{
    if (engine == DbEngine::SQLite)
        return QDir::toNativeSeparators(filePath);
    QString text = u"postgresql://"_s;
    if (!user.isEmpty())
        text += user + u'@';
    text += host;
    if (port >= 0)
        text += u':' + QString::number(port);
    return text + u'/' + database;
}

namespace Database {

codec::Result<void> open(const QString& name, const DatabaseLocation& location)
{
    // Drops any earlier connection under the same name, so open() can be called again to
    // reconnect.
    close(name);
    const bool sqlite = location.engine == DbEngine::SQLite;
    QSqlDatabase db = QSqlDatabase::addDatabase(sqlite ? u"QSQLITE"_s : u"QPSQL"_s, name);
    // Invalid when Qt cannot load the driver; close() removes the name that addDatabase
    // registered.
    if (!db.isValid()) {
        close(name);
        return codec::Result<void>::failure(sqlite ? u"The SQLite driver of Qt is not installed."_s
                                                   : u"The PostgreSQL driver of Qt is not installed."_s);
    }
    if (sqlite) {
        const QFileInfo file(location.filePath);
        // SQLite creates a missing database file but not its folder.
        if (!QDir().mkpath(file.absolutePath())) {
            close(name);
            return codec::Result<void>::failure(u"Cannot create the folder of "_s +
                                                QDir::toNativeSeparators(location.filePath));
        }
        db.setDatabaseName(location.filePath);
        // Several PCs or processes may share the file: wait for a lock instead of failing.
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
    } else {
        db.setHostName(location.host);
        if (location.port >= 0)
            db.setPort(location.port);
        db.setUserName(location.user);
        db.setPassword(location.password);
        db.setDatabaseName(location.database);
        db.setConnectOptions(location.options);
    }
    if (!db.open()) {
        const QString error = location.displayName() + u": "_s + errorText(db);
        // Releases this handle before removeDatabase, which Qt expects to find no copies of the
        // connection still in use.
        db = {};
        close(name);
        return codec::Result<void>::failure(error);
    }
    if (sqlite) {
        QSqlQuery pragma(db);
        // SQLite enforces foreign keys only when this is switched on for each connection; the
        // result is not checked.
        pragma.exec(u"PRAGMA foreign_keys = ON"_s);
    } else {
        QSqlQuery settings(db);
        settings.exec(u"SET client_min_messages TO warning"_s);
    }
    return codec::Result<void>::success();
}

void close(const QString& name)
{
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QSqlDatabase connection(const QString& name)
{
    // false: returns the registered connection without trying to open it.
    return QSqlDatabase::database(name, false);
}

DbEngine engineOf(const QSqlDatabase& db)
{
    // Any driver other than QPSQL counts as SQLite.
    return db.driverName() == u"QPSQL"_s ? DbEngine::PostgreSQL : DbEngine::SQLite;
}

bool exec(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    if (!query.prepare(sql))
        return false;
    // Values bind positionally, so their order must match the '?' placeholders in sql.
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec();
}

QString errorText(const QSqlQuery& query)
{
    const QSqlError error = query.lastError();
    return error.text().isEmpty() ? u"unknown database error"_s : error.text();
}

QString errorText(const QSqlDatabase& db)
{
    const QSqlError error = db.lastError();
    return error.text().isEmpty() ? u"unknown database error"_s : error.text();
}

} // namespace Database

// m_active holds whether beginning the transaction succeeded; it depends on m_db being declared,
// and so initialised, first.
Transaction::Transaction(const QSqlDatabase& db)
    : m_db(db)
    , m_active(m_db.transaction())
{}

Transaction::~Transaction()
{
    if (m_active)
        m_db.rollback();
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    // Cleared before committing so the destructor never acts again; a failed commit is rolled back
    // here instead.
    m_active = false;
    if (m_db.commit())
        return true;
    m_db.rollback();
    return false;
}

// Reads the connection's last error, so it describes a failed begin or commit only when asked
// right afterwards.
QString Transaction::errorString() const
{
    return Database::errorText(m_db);
}

} // namespace app
