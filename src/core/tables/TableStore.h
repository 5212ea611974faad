// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/tables/TableRecords.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tables {

/// The tables Clerk, DEPT and DEFAULT of the main database: one set of rows per scale (and
/// per list for DEFAULT). Works on one open connection; every statement binds its values.
/// A row is loaded into the record its ID names, as it is saved; rows with an ID outside
/// the table are left out and reported in warnings().
class TableStore
{
public:
    /// Works on the open database connection called connectionName.
    explicit TableStore(QString connectionName);

    /// Clerks 1 to 100 of scaleNo; the password is kept scrambled (scrambleText) in the
    /// database and returned in clear. Nothing on a database error.
    std::optional<ClerkTable> loadClerks(int scaleNo);
    /// Replaces the clerk rows of scaleNo by rows 1 to 100 of clerks in one transaction
    /// (ID is the row number); a failure keeps the old rows.
    bool saveClerks(int scaleNo, const ClerkTable& clerks);

    /// Departments 1 to 99 of scaleNo.
    std::optional<DeptTable> loadDepartments(int scaleNo);
    /// Replaces the department rows of scaleNo by rows 1 to 99, in one transaction.
    bool saveDepartments(int scaleNo, const DeptTable& departments);

    /// Entries 1 to 70 of default list 1 or 2 of scaleNo.
    std::optional<DefaultTable> loadDefaults(int scaleNo, int list);
    /// Replaces the rows of that list of scaleNo by rows 1 to 70, in one transaction; the
    /// other list and other scales keep their rows.
    bool saveDefaults(int scaleNo, int list, const DefaultTable& entries);

    /// Why the last call failed.
    QString errorString() const { return m_error; }
    /// Rows of the last load that were left out.
    QStringList warnings() const { return m_warnings; }

private:
    QString m_connectionName;
    QString m_error;
    QStringList m_warnings;
};

} // namespace tables
