// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace sim {

/// Everything the simulated scale holds, kept as plain files in one folder so that tests
/// and users can read and prepare it:
/// - dl-CC-PP.bin: what was downloaded with command CC and P1 part PP (blocks in order);
/// - up-CC.bin: data served for upload command CC instead of the stored download;
/// - plu-count.txt, baud.txt: the last PLU count and speed code, in decimal;
/// - erase.log, clear.log: one line per PLU erase and per clearing report request;
/// - journal/: the transaction journal (see JournalStore).
class ScaleState
{
public:
    /// dir: the state folder; pluCommand: the command that carries the PLU table, the
    /// stock and the two hash tables (parts 1 to 4).
    ScaleState(QString dir, quint8 pluCommand);

    /// Creates the folder when missing; a failure says why.
    codec::Result<void> prepare() const;

    QString dir() const { return m_dir; }
    QString filePath(const QString& name) const;
    quint8 pluCommand() const { return m_pluCommand; }

    /// "dl-CC-PP.bin" for a command and a part.
    static QString downloadFileName(quint8 command, quint8 part);
    /// "up-CC.bin" for a command.
    static QString overrideFileName(quint8 command);

    /// Writes one downloaded block: block n lands at offset (n - 1) * 256 (block 0 like
    /// block 1). Block 1 starts the file afresh; a gap left by blocks that were not sent
    /// (empty hash-table blocks) reads as 0xFF, like erased memory.
    bool storeDownloadBlock(quint8 command, quint8 part, quint16 block, QByteArrayView payload) const;
    /// Closes the download file kept open between the blocks of a table; any request other
    /// than a download block ends the table, so a file a test changes between transfers is
    /// opened afresh.
    void closeWriting() const;
    /// Erases the PLUs: removes the PLU table, stock and hash tables (parts 1 to 4 of the
    /// PLU command) and appends a line to erase.log.
    bool erasePlu() const;
    bool storePluCount(quint32 count) const;
    bool storeSpeedCode(quint32 code) const;
    /// Appends the command of a clearing report request to clear.log.
    bool logClear(quint8 command) const;

    /// The contents of up-CC.bin, when that file exists.
    std::optional<QByteArray> overrideData(quint8 command) const;
    /// The stored download that an upload command reads back (empty when none).
    QByteArray storedTable(quint8 command, quint8 part) const;
    /// Commands that have an up-CC.bin file, ascending.
    QList<quint8> overrideCommands() const;

private:
    bool writeText(const QString& name, const QByteArray& text) const;
    bool appendLine(const QString& name, const QByteArray& line) const;
    QByteArray readFile(const QString& name) const;

    /// A file as last read: served tables are read once, not once per 256-byte block.
    struct CachedFile
    {
        qint64 size = -1;
        QDateTime modified;
        QByteArray data;
    };

    QString m_dir;
    quint8 m_pluCommand;
    mutable QHash<QString, CachedFile> m_cache;
    /// The download file whose blocks are arriving, kept open from block to block instead of
    /// opened for each one. Unbuffered: every block is in the file when it is acknowledged.
    mutable std::unique_ptr<QFile> m_writing;
    mutable QString m_writingName;
    /// The open file's command and part, (command << 8) | part; -1 when none is open.
    mutable int m_writingKey = -1;
    /// The open file's size as the blocks written made it; -1 until asked.
    mutable qint64 m_writingSize = -1;
};

} // namespace sim
