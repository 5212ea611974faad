// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace app {

/// The two database engines ScaleDesk runs on with the same schema and queries.
enum class DbEngine
{
    SQLite,
    PostgreSQL
};

/// Where a database lives, from the datafile setting: a file name (SQLite; a name
/// without a folder lies in the home folder) or a postgresql:// connection URL.
struct DatabaseLocation
{
    DbEngine engine = DbEngine::SQLite;
    QString filePath; ///< SQLite: absolute path of the database file.
    QString host;     ///< PostgreSQL: host name, address or socket folder.
    int port = -1;
    QString user;
    QString password; ///< Taken from the URL when given there; never shown or logged.
    QString database;
    QString options; ///< PostgreSQL connect options from the URL's query ("sslmode=require").

    /// Parses a datafile value; relative file names resolve against homeDir.
    static DatabaseLocation fromDatafile(const QString& datafile, const QString& homeDir);
    /// A description for messages and logs: the file, or the URL without its password.
    QString displayName() const;
};

/// Opens and names database connections. Qt connections belong to the thread that
/// opens them, so each thread opens its own connection under its own name.
namespace Database {

/// Opens a connection called name to location; the failure says why (with the database's
/// name). An SQLite file that does not exist yet is created.
codec::Result<void> open(const QString& name, const DatabaseLocation& location);
/// Closes and forgets the connection called name.
void close(const QString& name);
/// The open connection called name.
QSqlDatabase connection(const QString& name);
/// The engine of an open connection.
DbEngine engineOf(const QSqlDatabase& db);

/// Prepares sql, binds values in order and runs it. On failure returns false and the
/// query's lastError() says why. Values are always bound, never spliced into the text.
bool exec(QSqlQuery& query, const QString& sql, const QVariantList& values = {});
/// Text of the last error of a query, or of a connection, for messages.
QString errorText(const QSqlQuery& query);
QString errorText(const QSqlDatabase& db);

} // namespace Database

/// A transaction that rolls back unless committed: work that replaces rows runs in one,
/// so a failure leaves the old rows in place.
class Transaction
{
public:
    explicit Transaction(const QSqlDatabase& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    /// Whether the transaction could be started.
    bool isActive() const { return m_active; }
    bool commit();
    QString errorString() const;

private:
    QSqlDatabase m_db;
    bool m_active = false;
};

} // namespace app
