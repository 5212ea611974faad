// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/PluRecord.h"

#include <QByteArrayView>
#include <QString>

namespace plu {

/// Bytes of a reply's header; the payload follows it.
inline constexpr int ReplyHeaderSize = 16;
/// Reply byte 7 of a $82 reply: which table the block belongs to.
inline constexpr quint8 PluTablePart = 1;
inline constexpr quint8 PluStockPart = 2;

/// What decoding one block did.
struct DecodeResult
{
    /// The scale holds no PLU: the first block of the table was empty (noDataFlag).
    bool noData = false;
    /// Rows written, first and last (0 when none).
    int firstRow = 0;
    int lastRow = 0;
    /// Why decoding stopped early (an article number that is not decimal); the rows before
    /// the bad record are kept.
    QString error;
};

/// decodePluReply: decodes a reply to the PLU command $82 (16 header bytes, then payloadLength
/// bytes) into table by reply byte 7: 1 the PLU table, 2 the stock table, else nothing.
DecodeResult decodePluReply(PluTable& table, QByteArrayView reply, int payloadLength,
                            const QString& codePage);

/// decodePluRecords: PLU records of 64 bytes into table. start 0: data is a reply, its block
/// number (bytes 4-5, low byte first) b places the first record in row 4(b - 1) + 1, and
/// count payload bytes follow the header. start > 0: data is a raw chunk of count bytes
/// whose first record is row start. At most 4096 bytes are decoded; rows beyond the table
/// and records that would land before row 1 are left out. The discount word's bit 15 marks
/// a rate (DISCOUNTTYPE 0), else a period discount; ExtraNumber FFFF is read as 0
/// (unset), the value it stands for on the wire.
DecodeResult decodePluRecords(PluTable& table, QByteArrayView data, int start, int count,
                              const QString& codePage);

/// decodePluStockRecords: stock records of 8 bytes, 32 a block (rows 32(b - 1) + 1 on), PSTOCK
/// from the first 4 bytes; otherwise as decodePluRecords().
DecodeResult decodePluStockRecords(PluTable& table, QByteArrayView data, int start, int count);

/// Decodes a whole PLU table image (the copies PLUDATA.HEX or a stored upload) into table,
/// in chunks of 3200 bytes (50 records) numbered from row 1, as the copies are read.
DecodeResult decodePluDataImage(PluTable& table, QByteArrayView image, const QString& codePage);
/// Decodes a whole stock image in chunks of 4000 bytes (500 records).
DecodeResult decodePluStockImage(PluTable& table, QByteArrayView image);

} // namespace plu
