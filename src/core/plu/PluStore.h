// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/PluRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>

class QSqlDatabase;

namespace plu {

/// Table PLU of the main database: one list of PLUs per scale number. Works on one open
/// connection; every statement binds its values.
class PluStore
{
public:
    /// Works on the open database connection called connectionName.
    explicit PluStore(QString connectionName);

    /// SaveActExecute: replaces the rows of scaleNo by rows (PLU rows 1 to rows.size(),
    /// blank rows included) in one transaction: the delete and every insert, or nothing,
    /// so a failure keeps the old rows. Prices are stored as units (value / 100), stocks as
    /// packedToStr text, ExtraNumber and ExtraCode in columns of their own, RESERVED empty.
    bool save(int scaleNo, std::span<const PluRecord> rows);

    /// RefreshActExecute: the rows of scaleNo ordered by article number (rows without one
    /// first, equal numbers in the order saved), read back with the price and stock text
    /// rules; at most MaxPluCount rows (more are reported in warnings()). Nothing on a
    /// database error.
    std::optional<QList<PluRecord>> load(int scaleNo);

    /// Why the last call failed.
    QString errorString() const { return m_error; }
    /// Values of the last load that did not fit their field (read as 0) or rows left out.
    QStringList warnings() const { return m_warnings; }

private:
    /// load() with the select sql. undecodable is given with the select of stored bytes and
    /// tells whether bytes were met that only the text select reads as before (no UTF-8, or
    /// a byte order mark), so the rows must be read again with it.
    std::optional<QList<PluRecord>> readRows(const QSqlDatabase& db, const QString& sql, int scaleNo,
                                             bool* undecodable);

    QString m_connectionName;
    QString m_error;
    QStringList m_warnings;
};

} // namespace plu
