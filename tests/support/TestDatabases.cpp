// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestDatabases.h"

#include "core/storage/Database.h"
#include "core/storage/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace testsupport {

void addEngineColumn()
{
    QTest::addColumn<QString>("engine");
}

// A null tag gives the rows "sqlite" and "postgresql"; the tag "big" gives "sqlite:big" and
// "postgresql:big", so several calls in one data function keep their row names distinct.
void addEngineRows(const char* tag)
{
    const QByteArray suffix = tag ? QByteArray(":") + tag : QByteArray();
    QTest::newRow(QByteArray("sqlite" + suffix).constData()) << u"sqlite"_s;
    QTest::newRow(QByteArray("postgresql" + suffix).constData()) << u"postgresql"_s;
}

// Every engine other than "postgresql" counts as available. why and mustFail are written only when
// false is returned, so callers pass valid pointers and set mustFail beforehand.
bool engineAvailable(const QString& engine, QString* why, bool* mustFail)
{
    if (engine != u"postgresql"_s)
        return true;
    if (!qEnvironmentVariableIsEmpty("SCALEDESK_TEST_PG_URL"))
        return true;
    *why = u"SCALEDESK_TEST_PG_URL is not set: no PostgreSQL server for this run"_s;
    *mustFail = !qEnvironmentVariableIsEmpty("SCALEDESK_REQUIRE_PG");
    return false;
}

QString freshDatafile(const QString& engine, const QString& dir)
{
    // A single counter is shared by both engines for the whole process, so each call names a new
    // file or database; the third call on SQLite gives test3.db.
    static int counter = 0;
    ++counter;
    if (engine == u"sqlite"_s)
        return QDir(dir).filePath(u"test%1.db"_s.arg(counter));

    const QString adminUrl = qEnvironmentVariable("SCALEDESK_TEST_PG_URL");
    // One database per test program and row, so test programs can run in parallel.
    const QString name = (u"sdt_"_s + QCoreApplication::applicationName() + u'_' + QString::number(counter))
                             .toLower()
                             .replace(u'-', u'_');
    const app::DatabaseLocation admin = app::DatabaseLocation::fromDatafile(adminUrl, dir);
    const QString connection = u"testsupport.admin"_s;
    // The admin connection uses the URL as given, normally the maintenance database, since the new
    // database does not exist yet.
    const codec::Result<void> opened = app::Database::open(connection, admin);
    if (!opened)
        qFatal("cannot reach the PostgreSQL test server: %s", qUtf8Printable(opened.error()));
    {
        // The braces end the query before the connection is closed below.
        QSqlQuery query(app::Database::connection(connection));
        // Identifiers cannot be bound; this name is made here from known characters only.
        if (!query.exec(u"DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)"_s.arg(name)) ||
            !query.exec(u"CREATE DATABASE \"%1\""_s.arg(name)))
            qFatal("cannot create the test database %s: %s", qUtf8Printable(name),
                   qUtf8Printable(app::Database::errorText(query)));
    }
    app::Database::close(connection);
    QUrl url(adminUrl);
    url.setPath(u'/' + name);
    return url.toString();
}

bool openFreshMainDatabase(const QString& connection, const QString& engine, const QString& dir)
{
    const auto location = app::DatabaseLocation::fromDatafile(freshDatafile(engine, dir), dir);
    codec::Result<void> ready = app::Database::open(connection, location);
    // Migration runs only after a successful open; the message of either failure reaches the
    // warning.
    if (ready)
        ready = app::Schema::migrate(app::Database::connection(connection), app::Schema::Kind::Main);
    if (!ready) {
        qWarning("%s", qUtf8Printable(ready.error()));
        return false;
    }
    return true;
}

} // namespace testsupport
