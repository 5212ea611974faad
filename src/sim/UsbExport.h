// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"
#include "sim/Responder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace sim {

/// Writes the USB command files of the scale: for each command a file named after the
/// scale number (8 uppercase hexadecimal digits), ".M" and the command (2 uppercase
/// hexadecimal digits), holding the reply frames the link would give, each starting at an
/// even offset.
class UsbExport
{
public:
    /// Entries an export writes at most; a larger journal range is refused.
    static constexpr quint32 MaxJournalEntries = 100000;

    UsbExport(const Responder& responder, quint32 scaleNumber);

    /// "0000001A.M98" for scale 26 and command $98.
    static QString fileName(quint32 scaleNumber, quint8 command);

    /// The file contents for one command (the frames of its first request's blocks).
    QByteArray commandFile(quint8 command) const;
    /// The journal-entry file: the frames of every entry of the index range; an index of
    /// more than MaxJournalEntries entries fails.
    codec::Result<QByteArray> journalFile() const;

    /// Writes the files into folder (created if missing); gives their paths.
    codec::Result<QStringList> write(const QString& folder, const QList<quint8>& extraCommands) const;

private:
    /// Appends the frames the manager's block loop would receive for a first request.
    void appendBlocks(QByteArray& out, SimRequest request) const;

    const Responder& m_responder;
    quint32 m_scaleNumber;
};

} // namespace sim
