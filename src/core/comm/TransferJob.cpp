// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/comm/TransferJob.h"

namespace comm {

namespace {

/// A transfer of one table with what every kind of transfer names.
TableTransfer tableTransfer(quint8 command, quint32 firstAddress, QString label, TableKind kind)
{
    // The builder that every factory starts from: image and file stay empty and recordNumber stays
    // absent until a factory sets them.
    TableTransfer table;
    table.command = command;
    table.firstAddress = firstAddress;
    table.kind = kind;
    table.label = std::move(label);
    return table;
}

} // namespace

TableTransfer TableTransfer::download(quint8 command, quint32 firstAddress, QString label, QByteArray image,
                                      TableKind kind)
{
    // With image present, the job sends these bytes and never reads file.
    TableTransfer table = tableTransfer(command, firstAddress, std::move(label), kind);
    table.image = std::move(image);
    return table;
}

TableTransfer TableTransfer::downloadFile(quint8 command, quint32 firstAddress, QString label, QString path,
                                          TableKind kind)
{
    // image stays absent here, which is what makes the job read path when it sends this table.
    TableTransfer table = tableTransfer(command, firstAddress, std::move(label), kind);
    table.file = std::move(path);
    return table;
}

TableTransfer TableTransfer::upload(quint8 command, quint32 firstAddress, QString label)
{
    // An upload is always Plain, whatever table it reads.
    return tableTransfer(command, firstAddress, std::move(label), TableKind::Plain);
}

TableTransfer TableTransfer::journalRecord(quint8 command, quint32 firstAddress, QString label,
                                           std::optional<quint32> recordNumber)
{
    // A journal record is an upload plus the record number; passing std::nullopt gives an entry
    // the job skips.
    TableTransfer table = upload(command, firstAddress, std::move(label));
    table.recordNumber = recordNumber;
    return table;
}

TransferJob TransferJob::linkTest()
{
    // Every factory but pluDownload sets eraseFirst to false and leaves pluCount absent.
    return TransferJob{JobKind::LinkTest, {}, false, std::nullopt};
}

TransferJob TransferJob::hashSize()
{
    return TransferJob{JobKind::HashSize, {}, false, std::nullopt};
}

TransferJob TransferJob::upload(QList<TableTransfer> tables)
{
    return TransferJob{JobKind::Upload, std::move(tables), false, std::nullopt};
}

TransferJob TransferJob::usbUpload(QList<TableTransfer> tables)
{
    return TransferJob{JobKind::UsbUpload, std::move(tables), false, std::nullopt};
}

TransferJob TransferJob::download(QList<TableTransfer> tables)
{
    return TransferJob{JobKind::Download, std::move(tables), false, std::nullopt};
}

TransferJob TransferJob::pluDownload(QList<TableTransfer> tables, quint32 pluCount)
{
    // eraseFirst is always true here, but the count is kept only when there are tables: tables
    // with 500 PLUs give erase, tables, then $0B with 500; an empty list with 500 gives only the
    // erase.
    const bool withTables = !tables.isEmpty();
    return TransferJob{JobKind::Download, std::move(tables), true,
                       withTables ? std::optional<quint32>(pluCount) : std::nullopt};
}

} // namespace comm
