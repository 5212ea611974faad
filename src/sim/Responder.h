// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/JournalStore.h"
#include "sim/ScaleState.h"
#include "sim/SimFrame.h"

#include <optional>

namespace sim {

/// The scale's behaviour: turns one request into its reply, storing what a download
/// brings and serving uploads from the state folder. Faults are not its business.
///
/// Commands below $80 are downloads and commands from $80 on are uploads, with these
/// exceptions: $30 link test (payload echoed), $31 speed change (code stored), $0A
/// erase of the PLUs, $0B with P1 part $05 (PLU count) and $06 (hash-table sizes), $98
/// journal index, $99 journal entry (entry index in the request payload).
class Responder
{
public:
    /// Error number of the reply when the state folder cannot be written.
    static constexpr quint8 StorageErrorNumber = 0xEE;

    Responder(const ScaleState& state, const JournalStore& journal, quint32 pluHashSize,
              quint32 batchHashSize);

    /// The reply to a request, after carrying out what it asks.
    SimReply answer(const SimRequest& request) const;

    /// The reply to an upload request, without any effect on the state (the USB export
    /// uses it as well).
    SimReply uploadReply(const SimRequest& request) const;

    /// The whole data an upload command serves for a part (not for $99).
    QByteArray uploadData(quint8 command, quint8 part) const;

    static bool isUpload(quint8 command) { return command >= 0x80; }

private:
    /// The data of the upload being served, read at its first block.
    struct ServedTable
    {
        quint8 command = 0;
        quint8 part = 0;
        QByteArray data;
    };

    /// The data a block of an upload comes from: read afresh at block 1 (or for another
    /// table), then the same copy until the table ends, so a block costs no file-status
    /// calls.
    QByteArray servedData(const SimRequest& request) const;

    static SimReply replyTo(const SimRequest& request, QByteArray payload = {});
    static SimReply errorReply(const SimRequest& request, quint8 number);

    const ScaleState& m_state;
    const JournalStore& m_journal;
    quint32 m_pluHashSize;
    quint32 m_batchHashSize;
    /// Dropped by every request that is not an upload: what it stores may change the data.
    mutable std::optional<ServedTable> m_served;
};

} // namespace sim
