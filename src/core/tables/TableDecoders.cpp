// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tables/TableDecoders.h"

#include "core/codec/BigEndianBytes.h"
#include "core/codec/FixedText.h"
#include "core/comm/ReplyDispatcher.h"
#include "core/tables/TableDescriptions.h"
#include "core/tables/TableImages.h"

#include <QStringDecoder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tables {

namespace {

// The header that comes before every reply's payload; bytes 4 and 5 hold the block number.
constexpr int HeaderSize = 16;

/// Where the records of a table lie in its blocks.
struct BlockLayout
{
    int recordSize;
    int recordsPerBlock;
    // Rows beyond this are never written, even if the payload holds more records.
    int lastRow; ///< the highest row a block may fill
};

/// Reads the text fields of one block in the code page.
class TextReader
{
public:
    explicit TextReader(const QString& codePage)
        : m_codePage(codePage)
    {}

    // Bytes the code page cannot decode give an empty string. decodeBlock has already refused a
    // code page that does not exist.
    QString text(const quint8* bytes, int size) const
    {
        return codec::bytesToStr(QByteArrayView(bytes, size), m_codePage).valueOr({});
    }

private:
    QString m_codePage;
};

// A zero byte means no ID, so 0 gives "" and 5 gives "5".
QString numberText(quint8 value)
{
    return value == 0 ? QString() : QString::number(value);
}

/// Checks a reply and decodes its whole records with decode(row, bytes); clear() empties the
/// table when block 1 is accepted.
template <typename Decode, typename Clear>
TableDecodeResult decodeBlock(QByteArrayView reply, int payloadLength, const QString& codePage,
                              const BlockLayout& layout, Clear clear, Decode decode)
{
    // The checks run in order: header length, code page, block number, first row, payload length.
    // Each early return happens before clear() and decode, so the table is untouched.
    TableDecodeResult result;
    if (reply.size() < HeaderSize) {
        result.error =
            u"The reply holds %1 bytes, fewer than its %2-byte header"_s.arg(reply.size()).arg(HeaderSize);
        return result;
    }
    if (!QStringDecoder(codePage.toLatin1().constData()).isValid()) {
        result.error = u"Unknown code page \"%1\""_s.arg(codePage);
        return result;
    }
    const auto* header = reinterpret_cast<const quint8*>(reply.data());
    // The block number is stored low byte first, so bytes 4-5 of 02 00 give block 2.
    const int block = header[4] | header[5] << 8;
    result.blockNumber = block;
    if (block == 0) {
        result.error = u"Block number 0 is not a block of the table; the block is ignored"_s;
        return result;
    }
    // With 16 records a block, block 7 starts at row 97, and block 8 would start at row 113, which
    // is beyond 99 and refused. qint64 keeps the product from overflowing for block numbers up to
    // 65535.
    const qint64 firstRow = qint64(block - 1) * layout.recordsPerBlock + 1;
    if (firstRow > layout.lastRow) {
        result.error =
            u"Block %1 would start at row %2, beyond the table's %3 rows; the block is ignored"_s.arg(block)
                .arg(firstRow)
                .arg(layout.lastRow);
        return result;
    }
    const qsizetype received = reply.size() - HeaderSize;
    // A payload length beyond the received bytes is reported, but decoding goes on with the length
    // clamped to the bytes that arrived. A negative length becomes 0.
    if (payloadLength < 0 || payloadLength > received) {
        result.error =
            u"Block %1 announces %2 bytes but %3 arrived"_s.arg(block).arg(payloadLength).arg(received);
        payloadLength = int(std::clamp<qsizetype>(payloadLength, 0, received));
    }
    const QByteArrayView payload = reply.sliced(HeaderSize, payloadLength);
    const auto* bytes = reinterpret_cast<const quint8*>(payload.data());
    // A block marked FF FF FF FF has no records. Block 1 marked this way empties the table; any
    // later block marked this way changes nothing.
    if (payload.size() >= 4 && bytes[0] == 0xFF && bytes[1] == 0xFF && bytes[2] == 0xFF && bytes[3] == 0xFF) {
        result.noData = true;
        if (block == 1)
            clear();
        return result;
    }
    // The error from a clamped length, if any, is kept instead of this one.
    if (payload.size() < layout.recordSize) {
        if (result.error.isEmpty())
            result.error =
                u"Block %1 holds %2 bytes, not one whole record of %3 bytes; the block is ignored"_s
                    .arg(block)
                    .arg(payload.size())
                    .arg(layout.recordSize);
        return result;
    }
    // The table is cleared only here, after the block has passed every check, so a refused block 1
    // keeps the old rows.
    if (block == 1)
        clear();
    const TextReader reader(codePage);
    qsizetype at = 0;
    int row = int(firstRow);
    // Example: block 7 of departments with 256 bytes decodes rows 97 to 99 and stops at row 100.
    // The 208 bytes left over raise no error, because the table is full.
    for (; at + layout.recordSize <= payload.size() && row <= layout.lastRow;
         at += layout.recordSize, ++row) {
        decode(row, bytes + at, reader);
        if (result.firstRow == 0)
            result.firstRow = row;
        result.lastRow = row;
    }
    const qsizetype rest = payload.size() - at;
    // A partial record at the end is reported only when the table still had room for it and no
    // earlier error was set.
    if (row <= layout.lastRow && rest > 0 && rest < layout.recordSize && result.error.isEmpty())
        result.error =
            u"Block %1 ends inside the record of row %2 (%3 of %4 bytes); that record is ignored"_s.arg(block)
                .arg(row)
                .arg(rest)
                .arg(layout.recordSize);
    return result;
}

} // namespace

TableDecodeResult decodeClerkReply(ClerkTable& clerks, QByteArrayView reply, int payloadLength,
                                   const QString& codePage)
{
    const BlockLayout layout{ClerkRecordSize, 8, ClerkTable::LastRecord};
    return decodeBlock(
        reply, payloadLength, codePage, layout, [&] { clerks.clear(); },
        [&](int row, const quint8* p, const TextReader& reader) {
            ClerkRecord& clerk = clerks[row];
            // Clerk record bytes: ID byte 0, name 2-11, password 12-19, purview 20-21 low byte
            // first, so 34 12 gives 0x1234.
            clerk.id = numberText(p[0]);
            clerk.name = reader.text(p + 2, 10);
            clerk.password = reader.text(p + 12, 8);
            clerk.purview = quint16(p[20] | p[21] << 8);
        });
}

TableDecodeResult decodeDeptReply(DeptTable& departments, QByteArrayView reply, int payloadLength,
                                  const QString& codePage)
{
    const BlockLayout layout{DeptRecordSize, 16, DeptTable::ShownRows};
    return decodeBlock(
        reply, payloadLength, codePage, layout, [&] { departments.clear(); },
        [&](int row, const quint8* p, const TextReader& reader) {
            DeptRecord& dept = departments[row];
            // The ID byte is accepted only when it is a row number from 1 to 99; any other value
            // gives an empty ID.
            dept.id = p[0] >= 1 && p[0] <= DeptTable::ShownRows ? QString::number(p[0]) : QString();
            dept.name = reader.text(p + 1, 10);
            dept.reserved = reader.text(p + 11, 5);
        });
}

TableDecodeResult decodeDivisionReply(DivisionTable& divisions, QByteArrayView reply, int payloadLength,
                                      const QString& codePage)
{
    const BlockLayout layout{DivisionRecordSize, 4, DivisionTable::ShownRows};
    return decodeBlock(
        reply, payloadLength, codePage, layout, [&] { divisions.clear(); },
        [&](int row, const quint8* p, const TextReader& reader) {
            DivisionRecord& division = divisions[row];
            // The price arrives as a big-endian count of hundredths and is scaled up to PriceScale
            // units, so 1250 hundredths becomes 1250 × (PriceScale / 100).
            const quint32 hundredths = codec::readBigEndian32(p);
            division.unitPrice = qint64(hundredths) * (PriceScale / 100);
            division.name = reader.text(p + 4, 20);
            // Byte 24 is the DeptNum, and 0 leaves it empty.
            division.number = numberText(p[24]);
            division.fiscalItem = p[25];
            division.flags = p[26];
            division.decimals = p[27];
            division.reserve = reader.text(p + 28, 36);
        });
}

TableDecodeResult decodePromoterReply(PromoterTable& promoters, QByteArrayView reply, int payloadLength,
                                      const QString& codePage)
{
    const BlockLayout layout{PromoterRecordSize, 16, PromoterTable::ShownRows};
    return decodeBlock(
        reply, payloadLength, codePage, layout, [&] { promoters.clear(); },
        [&](int row, const quint8* p, const TextReader& reader) {
            PromoterRecord& promoter = promoters[row];
            promoter.id = numberText(p[0]);
            promoter.name = reader.text(p + 1, 10);
            promoter.reserve = reader.text(p + 11, 5);
        });
}

TableDecodeResult decodeDefaultReply(DefaultTable& entries, QByteArrayView reply, int payloadLength,
                                     const QString& codePage)
{
    const BlockLayout layout{DefaultRecordSize, 8, DefaultTable::ShownRows};
    return decodeBlock(
        reply, payloadLength, codePage, layout, [&] { entries.clear(); },
        [&](int row, const quint8* p, const TextReader& reader) {
            DefaultRecord& entry = entries[row];
            // The name is read from bytes 0-19 unless byte 20 is FF. The entry's ID is not written
            // here.
            entry.name = p[20] == 0xFF ? QString() : reader.text(p, 20);
            entry.reserved = reader.text(p + 21, 11);
        });
}

void registerTableDecoders(comm::ReplyDispatcher& dispatcher, SettingsTables& tables, const QString& codePage,
                           const TableDecodedHandler& onDecoded)
{
    // Each closure holds its kind, its decoder, a copy of codePage and onDecoded. onDecoded hears
    // about every block, including refused ones.
    const auto add = [&](TableKind kind, auto decode) {
        dispatcher.registerDecoder(
            describe(kind).uploadCommand,
            [kind, decode, codePage, onDecoded](const QByteArray& reply, int payloadLength) {
                const TableDecodeResult result = decode(reply, payloadLength, codePage);
                if (onDecoded)
                    onDecoded(kind, result);
            });
    };
    // tables is captured by pointer, which is why it must outlive the registration.
    SettingsTables* t = &tables;
    add(TableKind::Clerk,
        [t](const QByteArray& r, int l, const QString& c) { return decodeClerkReply(t->clerks, r, l, c); });
    add(TableKind::Dept, [t](const QByteArray& r, int l, const QString& c) {
        return decodeDeptReply(t->departments, r, l, c);
    });
    add(TableKind::Division, [t](const QByteArray& r, int l, const QString& c) {
        return decodeDivisionReply(t->divisions, r, l, c);
    });
    add(TableKind::Promoter, [t](const QByteArray& r, int l, const QString& c) {
        return decodePromoterReply(t->promoters, r, l, c);
    });
    add(TableKind::Default1, [t](const QByteArray& r, int l, const QString& c) {
        return decodeDefaultReply(t->defaults1, r, l, c);
    });
    add(TableKind::Default2, [t](const QByteArray& r, int l, const QString& c) {
        return decodeDefaultReply(t->defaults2, r, l, c);
    });
}

void unregisterTableDecoders(comm::ReplyDispatcher& dispatcher)
{
    // Registers an empty function for each table's upload command, in place of the decoder.
    for (const TableDescription& table : tableDescriptions())
        dispatcher.registerDecoder(table.uploadCommand, {});
}

} // namespace tables
