// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/comm/LinkSettings.h"
#include "core/plu/PluRecord.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace comm {
class CommThread;
}

namespace plu {

/// Registers decodePluReply for replies to $82 with the worker's dispatcher: every block is
/// decoded into table (on the main thread), an empty first block sets the worker's
/// noDataFlag, and a block that cannot be decoded is handed to onDecodeError (when set)
/// with the reason.
void registerPluDecoders(comm::CommThread& worker, PluTable& table, const QString& codePage,
                         const std::function<void(const QString& error)>& onDecodeError = {});

/// The PLU upload as one operation: $82 with P1 $1000001 (the PLU table) and $2000001 (the
/// stock), job 2, decoded into table as the blocks arrive. The rows the scale does not
/// send keep their contents. Never blocks: finished() reports the outcome.
class PluUpload : public QObject
{
    Q_OBJECT

public:
    PluUpload(comm::CommThread& worker, PluTable& table, QString codePage, QObject* parent = nullptr);
    /// Takes its decoder back from the dispatcher.
    ~PluUpload() override;

    /// Returns false when the worker is busy.
    bool start(const comm::LinkSettings& link);

signals:
    /// ok: the tables arrived (noData: the scale holds no PLU); message: STR_UP_OK,
    /// STR_NODATA or why it failed.
    void finished(bool ok, bool noData, const QString& message);

private:
    comm::CommThread& m_worker;
    PluTable& m_table;
    QString m_codePage;
    QString m_decodeError;
    bool m_running = false;
};

} // namespace plu
