// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/tables/TableRecords.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

namespace comm {
class ReplyDispatcher;
}

namespace tables {

/// The reply bytes of the six table uploads.
inline constexpr quint8 ClerkReply = 0x95;
inline constexpr quint8 DeptReply = 0x83;
inline constexpr quint8 DivisionReply = 0x91;
inline constexpr quint8 PromoterReply = 0x96;
inline constexpr quint8 Default1Reply = 0xB0;
inline constexpr quint8 Default2Reply = 0xB1;

/// What decoding one uploaded block did.
struct TableDecodeResult
{
    int blockNumber = 0;
    /// The block starts with FF FF FF FF: it holds no records.
    bool noData = false;
    /// Rows written, first and last (0 when none).
    int firstRow = 0;
    int lastRow = 0;
    /// Why the block, or its tail, was not decoded; the table keeps every row the block
    /// did not reach. Empty when the whole block was decoded.
    QString error;
};

// Each decoder takes a reply as the dispatcher hands it: the 16 header bytes (block number
// n in bytes 4-5, low byte first), then payloadLength bytes. Nothing the scale sends is
// trusted: a reply shorter than its header, block number 0, a block whose first record lies
// beyond the table, or a payload length beyond the bytes received is reported in error; only
// whole records inside the bytes actually received are decoded, and a block that is refused
// changes nothing (block 1 empties the table only once it is accepted). Texts are decoded in
// codePage, the code page the images are written in.

/// $95: eight 32-byte clerks a block, block n from clerk 8(n - 1) + 1, up to clerk 100.
TableDecodeResult decodeClerkReply(ClerkTable& clerks, QByteArrayView reply, int payloadLength,
                                   const QString& codePage);
/// $83: sixteen 16-byte departments a block, block n from row 16(n - 1) + 1, up to row 99.
/// A number byte outside 1 to 99 gives an empty ID.
TableDecodeResult decodeDeptReply(DeptTable& departments, QByteArrayView reply, int payloadLength,
                                  const QString& codePage);
/// $91: four 64-byte divisions a block, block n from row 4(n - 1) + 1, up to row 6.
TableDecodeResult decodeDivisionReply(DivisionTable& divisions, QByteArrayView reply, int payloadLength,
                                      const QString& codePage);
/// $96: sixteen 16-byte promoters a block, block n from row 16(n - 1) + 1, up to row 50.
TableDecodeResult decodePromoterReply(PromoterTable& promoters, QByteArrayView reply, int payloadLength,
                                      const QString& codePage);
/// $B0 / $B1: eight 32-byte entries a block, block n from row 8(n - 1) + 1, up to row 70.
/// The entry number is not sent; a name flagged empty (byte 20 is FF) reads as empty.
TableDecodeResult decodeDefaultReply(DefaultTable& entries, QByteArrayView reply, int payloadLength,
                                     const QString& codePage);

/// Told after every block of a table upload: which table, and what the block did (the GUI
/// refreshes an open window's grid; an upload keeps the first error to report it).
using TableDecodedHandler = std::function<void(TableKind kind, const TableDecodeResult& result)>;

/// Registers the six decoders ($95, $83, $91, $96, $B0, $B1) with dispatcher, decoding into
/// tables on the main thread as the blocks arrive. tables must outlive the registration;
/// unregisterTableDecoders() takes the decoders back.
void registerTableDecoders(comm::ReplyDispatcher& dispatcher, SettingsTables& tables, const QString& codePage,
                           const TableDecodedHandler& onDecoded = {});
void unregisterTableDecoders(comm::ReplyDispatcher& dispatcher);

} // namespace tables
