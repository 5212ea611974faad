// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tables/TableStore.h"

#include "core/codec/Result.h"
#include "core/codec/Scramble.h"
#include "core/storage/Database.h"

#include <QSqlQuery>
#include <QVariantList>

#include <vector>

using namespace Qt::StringLiterals;

namespace tables {

namespace {

/// Deletes the rows selected by deleteSql and inserts the columns (one list per column,
/// one entry per row) with insertSql, in one transaction.
codec::Result<void> replaceRows(const QString& connectionName, const QString& deleteSql,
                                const QVariantList& deleteValues, const QString& insertSql,
                                const std::vector<QVariantList>& columns)
{
    using Replaced = codec::Result<void>;
    // Nothing is committed unless every step succeeds. Each early return below leaves before
    // commit().
    QSqlDatabase db = app::Database::connection(connectionName);
    app::Transaction transaction(db);
    if (!transaction.isActive())
        return Replaced::failure(transaction.errorString());
    QSqlQuery query(db);
    // Deleting first means the batch insert never meets the rows it replaces.
    if (!app::Database::exec(query, deleteSql, deleteValues))
        return Replaced::failure(app::Database::errorText(query));
    QSqlQuery insert(db);
    if (!insert.prepare(insertSql))
        return Replaced::failure(app::Database::errorText(insert));
    // Binds one list per column, each with one entry per row, so execBatch inserts all rows in one
    // call. This needs every list to have the same length.
    for (const QVariantList& column : columns)
        insert.addBindValue(column);
    if (!insert.execBatch())
        return Replaced::failure(app::Database::errorText(insert));
    if (!transaction.commit())
        return Replaced::failure(transaction.errorString());
    return Replaced::success();
}

/// Runs a select and hands each row with a valid ID (first column) to take(id, query); the
/// rows with another ID are named in warnings.
template <typename Take>
codec::Result<void> readRows(const QString& connectionName, const QString& sql, const QVariantList& values,
                             int firstId, int lastId, QStringView table, QStringList* warnings, Take take)
{
    QSqlQuery query(app::Database::connection(connectionName));
    // Forward-only, because the rows are read once, in order.
    query.setForwardOnly(true);
    if (!app::Database::exec(query, sql, values))
        return codec::Result<void>::failure(app::Database::errorText(query));
    while (query.next()) {
        bool ok = false;
        const int id = query.value(0).toInt(&ok);
        // An ID that is not a number, or lies outside firstId to lastId, is reported and skipped,
        // and the remaining rows are still read.
        if (!ok || id < firstId || id > lastId) {
            warnings->append(u"%1: a row with ID %2 lies outside rows %3 to %4 and is left out"_s.arg(table)
                                 .arg(query.value(0).toString())
                                 .arg(firstId)
                                 .arg(lastId));
            continue;
        }
        take(id, query);
    }
    return codec::Result<void>::success();
}

/// Reads the ID, Name, RESERVED rows that sql selects (the layout of DEPT and DEFAULT) into
/// records 1 to the table's shown rows.
template <typename Table>
codec::Result<void> readNamedRows(const QString& connectionName, const QString& sql,
                                  const QVariantList& values, QStringView tableName, QStringList* warnings,
                                  Table& table)
{
    return readRows(connectionName, sql, values, 1, Table::ShownRows, tableName, warnings,
                    [&](int id, const QSqlQuery& row) {
                        auto& record = table[id];
                        record.id = QString::number(id);
                        record.name = row.value(1).toString();
                        record.reserved = row.value(2).toString();
                    });
}

/// The outcome as the store reports it: true, or false with the reason in error.
bool keepError(const codec::Result<void>& outcome, QString& error)
{
    // error always takes the outcome's text; the bool is what the store methods return.
    error = outcome.error();
    return outcome.ok();
}

} // namespace

TableStore::TableStore(QString connectionName)
    : m_connectionName(std::move(connectionName))
{}

std::optional<ClerkTable> TableStore::loadClerks(int scaleNo)
{
    // Error and warnings describe only the latest call.
    m_error.clear();
    m_warnings.clear();
    ClerkTable clerks;
    const bool ok = keepError(
        readRows(
            m_connectionName,
            uR"(SELECT "ID", "Name", "Password", "Purview" FROM "Clerk" WHERE "ScaleNo" = ? ORDER BY "ID")"_s,
            {scaleNo}, ClerkTable::FirstRecord, ClerkTable::LastRecord, u"Clerk", &m_warnings,
            [&](int id, const QSqlQuery& row) {
                ClerkRecord& clerk = clerks[id];
                clerk.id = QString::number(id);
                clerk.name = row.value(1).toString();
                // Both the read here and saveClerks pass the password through scrambleText.
                clerk.password = codec::scrambleText(row.value(2).toString());
                bool number = false;
                const int purview = row.value(3).toInt(&number);
                // Only 0 to 65535 fits the 16-bit purview. A NULL Purview stays 0 with no warning;
                // any other bad value, such as 70000 or text, stays 0 with a warning.
                if (number && purview >= 0 && purview <= 0xFFFF) {
                    clerk.purview = quint16(purview);
                } else if (!row.value(3).isNull()) {
                    m_warnings.append(
                        u"Clerk %1: the Purview %2 is not 0 to 65535 and reads as 0"_s.arg(id).arg(
                            row.value(3).toString()));
                }
            }),
        m_error);
    // Clerks with no row in the result stay empty records.
    return ok ? std::optional<ClerkTable>(clerks) : std::nullopt;
}

bool TableStore::saveClerks(int scaleNo, const ClerkTable& clerks)
{
    m_error.clear();
    std::vector<QVariantList> columns(5);
    // Writes every clerk from 1 to 100, including empty ones and the unshown clerk 100, so the
    // scale's rows are always rewritten in full.
    for (int id = ClerkTable::FirstRecord; id <= ClerkTable::LastRecord; ++id) {
        const ClerkRecord& clerk = clerks[id];
        columns[0].append(id);
        columns[1].append(scaleNo);
        columns[2].append(clerk.name);
        columns[3].append(codec::scrambleText(clerk.password));
        columns[4].append(int(clerk.purview));
    }
    return keepError(replaceRows(m_connectionName, uR"(DELETE FROM "Clerk" WHERE "ScaleNo" = ?)"_s, {scaleNo},
                                 uR"(INSERT INTO "Clerk" ("ID", "ScaleNo", "Name", "Password", "Purview")
                           VALUES (?, ?, ?, ?, ?))"_s,
                                 columns),
                     m_error);
}

std::optional<DeptTable> TableStore::loadDepartments(int scaleNo)
{
    m_error.clear();
    m_warnings.clear();
    DeptTable departments;
    const bool ok = keepError(
        readNamedRows(m_connectionName,
                      uR"(SELECT "ID", "Name", "RESERVED" FROM "DEPT" WHERE "ScaleNo" = ? ORDER BY "ID")"_s,
                      {scaleNo}, u"DEPT", &m_warnings, departments),
        m_error);
    return ok ? std::optional<DeptTable>(departments) : std::nullopt;
}

bool TableStore::saveDepartments(int scaleNo, const DeptTable& departments)
{
    m_error.clear();
    std::vector<QVariantList> columns(4);
    // Only rows 1 to 99 are written, so record 0 is never stored and always loads empty.
    for (int id = 1; id <= DeptTable::ShownRows; ++id) {
        columns[0].append(id);
        columns[1].append(scaleNo);
        columns[2].append(departments[id].name);
        columns[3].append(departments[id].reserved);
    }
    return keepError(
        replaceRows(m_connectionName, uR"(DELETE FROM "DEPT" WHERE "ScaleNo" = ?)"_s, {scaleNo},
                    uR"(INSERT INTO "DEPT" ("ID", "ScaleNo", "Name", "RESERVED") VALUES (?, ?, ?, ?))"_s,
                    columns),
        m_error);
}

// list selects the Type column, so the two default lists of one scale share the DEFAULT table.
std::optional<DefaultTable> TableStore::loadDefaults(int scaleNo, int list)
{
    m_error.clear();
    m_warnings.clear();
    DefaultTable entries;
    const bool ok = keepError(
        readNamedRows(
            m_connectionName,
            uR"(SELECT "ID", "Name", "RESERVED" FROM "DEFAULT" WHERE "Type" = ? AND "ScaleNo" = ? ORDER BY "ID")"_s,
            {list, scaleNo}, u"DEFAULT", &m_warnings, entries),
        m_error);
    return ok ? std::optional<DefaultTable>(entries) : std::nullopt;
}

bool TableStore::saveDefaults(int scaleNo, int list, const DefaultTable& entries)
{
    m_error.clear();
    std::vector<QVariantList> columns(5);
    // Writes rows 1 to 70 with list as Type. The delete removes only this list's rows of this
    // scale, so the other list is kept.
    for (int id = 1; id <= DefaultTable::ShownRows; ++id) {
        columns[0].append(id);
        columns[1].append(scaleNo);
        columns[2].append(list);
        columns[3].append(entries[id].name);
        columns[4].append(entries[id].reserved);
    }
    return keepError(
        replaceRows(m_connectionName, uR"(DELETE FROM "DEFAULT" WHERE "Type" = ? AND "ScaleNo" = ?)"_s,
                    {list, scaleNo}, uR"(INSERT INTO "DEFAULT" ("ID", "ScaleNo", "Type", "Name", "RESERVED")
                           VALUES (?, ?, ?, ?, ?))"_s,
                    columns),
        m_error);
}

} // namespace tables
