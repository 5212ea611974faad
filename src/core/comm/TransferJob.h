// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace comm {

/// The kind of work a job of the worker does. The values are the old program's work codes,
/// which the debug output and the tests still name.
enum class JobKind : int
{
    LinkTest = 1,  ///< Open the link, prove it with the link test and report it.
    Upload = 2,    ///< Read the tables or reports of the job's tables from the scale.
    Download = 3,  ///< Send the job's tables to the scale.
    HashSize = 6,  ///< Read the scale's hash-table sizes.
    UsbUpload = 7, ///< As Upload, from the USB command files instead of the link.
};

/// How the blocks of a table are sent.
enum class TableKind
{
    /// Every block is sent.
    Plain,
    /// A hash table: a block whose first byte is 0xFF is empty and not sent (the scale keeps
    /// it at its 0xFF filling); the block number still counts it.
    HashTable,
};

/// One table of a job: what goes to or comes from the scale under one command.
struct TableTransfer
{
    quint8 command = 0;       ///< Wire command ($0F, $82, ...).
    quint32 firstAddress = 0; ///< P1 of the first block; each further block takes the next.
    TableKind kind = TableKind::Plain;
    QString label; ///< The table's name in the progress window and on the terminal.
    /// Download: the bytes sent. When absent, file is read as the job runs (a missing file
    /// fails the job).
    std::optional<QByteArray> image;
    QString file;
    /// Journal pass: the record asked for (sent as 4 payload bytes, most significant first).
    /// A journal entry without one has nothing to read and is skipped.
    std::optional<quint32> recordNumber;

    /// A download of image.
    static TableTransfer download(quint8 command, quint32 firstAddress, QString label, QByteArray image,
                                  TableKind kind = TableKind::Plain);
    /// A download of the file at path, read when the job sends it.
    static TableTransfer downloadFile(quint8 command, quint32 firstAddress, QString label, QString path,
                                      TableKind kind = TableKind::Plain);
    /// An upload (the scale decides the length).
    static TableTransfer upload(quint8 command, quint32 firstAddress, QString label);
    /// A journal record of the journal pass.
    static TableTransfer journalRecord(quint8 command, quint32 firstAddress, QString label,
                                       std::optional<quint32> recordNumber);
};

/// One job of the worker: its kind, its tables, and for a PLU download the steps around
/// them. Nothing in it is inferred from a label.
struct TransferJob
{
    JobKind kind = JobKind::LinkTest;
    QList<TableTransfer> tables;
    /// Download: erase the scale's PLUs ($0A) before the first table.
    bool eraseFirst = false;
    /// Download: the PLU count sent with $0B after the tables (nothing when absent).
    std::optional<quint32> pluCount;

    static TransferJob linkTest();
    static TransferJob hashSize();
    static TransferJob upload(QList<TableTransfer> tables);
    static TransferJob usbUpload(QList<TableTransfer> tables);
    static TransferJob download(QList<TableTransfer> tables);
    /// The PLU download: the erase, the tables, then the count. Without tables only the
    /// erase is sent (and no count).
    static TransferJob pluDownload(QList<TableTransfer> tables, quint32 pluCount);
};

} // namespace comm

Q_DECLARE_METATYPE(comm::JobKind)
