// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"

#include <QSqlDatabase>
#include <QString>

namespace app {

/// Creates and migrates the tables of ScaleDesk's databases. The version reached is kept
/// in the database (table ScaleDeskSchema); each step runs in one transaction, so a
/// failed step leaves the database at the version before it.
///
/// Identifiers are always double-quoted, so mixed-case and reserved names (Index,
/// DEFAULT, DateTime, DECIMAL, the language columns "001", ...) mean the same on SQLite
/// and PostgreSQL. Yes/no columns hold the integers 0 and 1 on both engines.
namespace Schema {

enum class Kind
{
    Main,
    Language
};

/// The newest version of each kind of database this build knows.
int latestVersion(Kind kind);
/// The version stored in db, 0 for a database without ScaleDesk's tables. Fails when the
/// stored version cannot be read.
codec::Result<int> currentVersion(const QSqlDatabase& db);
/// Brings db to the latest version. Refuses a database newer than this build.
codec::Result<void> migrate(const QSqlDatabase& db, Kind kind);

} // namespace Schema
} // namespace app
