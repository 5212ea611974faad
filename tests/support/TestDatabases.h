// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTest>

/// Storage tests run once per database engine. SQLite always runs; PostgreSQL runs when
/// SCALEDESK_TEST_PG_URL names a server's maintenance database (postgresql://user@host:port/postgres),
/// which .ci/run provides; with SCALEDESK_REQUIRE_PG set a missing server fails the test.
namespace testsupport {

/// Adds the column "engine" and one row per engine ("sqlite", "postgresql") to a _data function.
void addEngineColumn();
void addEngineRows(const char* tag = nullptr);

/// Whether the engine can run here; when not, why (for QSKIP) and whether that is a failure.
bool engineAvailable(const QString& engine, QString* why, bool* mustFail);

/// A datafile value naming a new, empty database on engine for this test: a file in dir
/// for SQLite, a freshly created database on the server for PostgreSQL.
QString freshDatafile(const QString& engine, const QString& dir);

/// Opens a fresh main database on engine (freshDatafile) as the named connection and brings
/// its schema up to date; false, with the reason printed as a warning, when that fails.
bool openFreshMainDatabase(const QString& connection, const QString& engine, const QString& dir);

} // namespace testsupport

/// Skips (or fails, when the server is required) a data row whose engine is not here.
#define SCALEDESK_REQUIRE_ENGINE(engine)                                                                     \
    do {                                                                                                     \
        QString why_;                                                                                        \
        bool mustFail_ = false;                                                                              \
        if (!testsupport::engineAvailable(engine, &why_, &mustFail_)) {                                      \
            if (mustFail_)                                                                                   \
                QFAIL(qPrintable(why_));                                                                     \
            QSKIP(qPrintable(why_));                                                                         \
        }                                                                                                    \
    } while (false)
