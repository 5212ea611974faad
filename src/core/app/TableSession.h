// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"
#include "core/comm/TransferJob.h"
#include "core/tables/TableDecoders.h"
#include "core/tables/TableRecords.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace app {

class Workspace;

/// Loads, saves, sends and reads back the six settings tables of the current scale, working
/// on the workspace's settingsTables(): clerks, departments and the two default lists in the
/// tables Clerk, DEPT and DEFAULT of the main database, divisions and promoters in iap.ini.
/// Shared by the settings windows and the command line; knows nothing of widgets.
///
/// An upload's blocks land in settingsTables() as the worker receives them: uploadJob()
/// registers the decoders with the worker's dispatcher (they stay until the session ends),
/// blockDecoded() tells each block, and the first decoding error is kept in uploadError().
class TableSession : public QObject
{
    Q_OBJECT

public:
    explicit TableSession(Workspace& workspace, QObject* parent = nullptr);
    /// Takes the decoders back from the dispatcher when uploadJob() registered them.
    ~TableSession() override;
    TableSession(const TableSession&) = delete;
    TableSession& operator=(const TableSession&) = delete;

    /// Reads the table of kind for the current scale into settingsTables(). A failure leaves
    /// the rows in memory as they were. Rows of the database left out (an ID outside the
    /// table) are listed in warnings().
    codec::Result<void> load(tables::TableKind kind);

    /// Builds the table's image from the rows in memory, then stores the rows (one
    /// transaction, or one atomic write of iap.ini) and writes the image under Data/ of the
    /// home. An image that cannot be built (a character the code page cannot hold) stores
    /// nothing; a storage failure keeps the old rows; each is reported.
    codec::Result<void> save(tables::TableKind kind);

    /// The download job of the table: its image built from the rows in memory (save first),
    /// sent with its command and P1 $FF000001. A failing build is an error: nothing is sent.
    codec::Result<comm::TransferJob> downloadJob(tables::TableKind kind) const;

    /// The upload job of the table ($95, $83, $91, $96, $B0 or $B1 with P1 $1000001).
    /// Registers the decoders with the worker's dispatcher and clears uploadError().
    comm::TransferJob uploadJob(tables::TableKind kind);

    /// The first decoding error of the uploads since the last uploadJob(); empty when none.
    QString uploadError() const { return m_uploadError; }
    /// Whether an upload since the last uploadJob() began with a block that holds no records
    /// (the scale has no such table).
    bool uploadFoundNoData() const { return m_uploadNoData; }

    /// The progress window's label of a download or an upload of the table.
    QString progressLabel(tables::TableKind kind, bool download) const;

    /// Rows the last load left out.
    QStringList warnings() const { return m_warnings; }

    /// The code page the images are written and the uploads read in (SYSTEM/codepage).
    QString codePage() const;

signals:
    /// One uploaded block was decoded into settingsTables() (rows result.firstRow to
    /// result.lastRow; result.error says why some or all of it was not).
    void blockDecoded(tables::TableKind kind, const tables::TableDecodeResult& result);

private:
    void registerDecoders();

    Workspace& m_workspace;
    bool m_decodersRegistered = false;
    QString m_uploadError;
    bool m_uploadNoData = false;
    QStringList m_warnings;
};

} // namespace app
