// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/PluDecoder.h"

#include "core/codec/BigEndianBytes.h"
#include "core/codec/FixedText.h"
#include "core/lang/UiText.h"
#include "core/plu/PluImage.h"

#include <QStringDecoder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace plu {

namespace {

// Upper bound for a payload's count; sourceOf clamps to it.
constexpr int WorkBufferSize = 4096;

/// The payload to decode and the row of its first record.
struct Source
{
    QByteArrayView bytes;
    qint64 firstRow = 0; ///< may be below 1 for a block numbered 0
    int blockNumber = 0;
};

// With start 0, data is a reply: a header whose bytes 4 and 5 hold the block number, low byte
// first, followed by the payload. With 4 records per block, block 3 starts at row 9, and block 0
// gives row -3, whose records the callers skip. Otherwise data holds bare records from row start.
// In both cases count is cut to the bytes actually present.
Source sourceOf(QByteArrayView data, int start, int count, int recordsPerBlock)
{
    Source source;
    count = std::clamp(count, 0, WorkBufferSize);
    if (start == 0) {
        // A reply shorter than its header gives no bytes and block number 0.
        if (data.size() < ReplyHeaderSize)
            return source;
        const auto* header = reinterpret_cast<const quint8*>(data.data());
        source.blockNumber = header[4] | header[5] << 8;
        source.firstRow = qint64(recordsPerBlock) * (source.blockNumber - 1) + 1;
        source.bytes =
            data.sliced(ReplyHeaderSize, std::min<qsizetype>(count, data.size() - ReplyHeaderSize));
    } else {
        source.firstRow = start;
        source.bytes = data.first(std::min<qsizetype>(count, data.size()));
    }
    return source;
}

/// BATCHNO from 3 packed BCD bytes; nothing when a digit is not decimal.
std::optional<quint32> bcdToBatchNo(const quint8* p)
{
    // Three bytes hold six digits, high digit first: 12 34 56 gives 123456.
    quint32 value = 0;
    for (int i = 0; i < 3; ++i) {
        const int high = p[i] >> 4;
        const int low = p[i] & 0x0F;
        if (high > 9 || low > 9)
            return std::nullopt;
        value = value * 100 + quint32(high * 10 + low);
    }
    return value;
}

void noteRow(DecodeResult& result, int row)
{
    if (result.firstRow == 0)
        result.firstRow = row;
    result.lastRow = row;
}

} // namespace

DecodeResult decodePluRecords(PluTable& table, QByteArrayView data, int start, int count,
                              const QString& codePage)
{
    DecodeResult result;
    const Source source = sourceOf(data, start, count, 4);
    // An empty payload for block 1 is reported as noData before anything is decoded.
    if (start == 0 && count == 0 && source.blockNumber == 1) {
        result.noData = true;
        return result;
    }
    // The code page name picks the name decoder; when the name is not known, names are read as
    // Latin-1.
    QStringDecoder decoder(codePage.toLatin1().constData());
    const auto* bytes = reinterpret_cast<const quint8*>(source.bytes.data());
    const qsizetype size = source.bytes.size();
    qint64 row = source.firstRow;
    // Only whole records are read; trailing bytes shorter than a record are ignored.
    for (qsizetype offset = 0; offset + PluDataRecordSize <= size; offset += PluDataRecordSize, ++row) {
        if (row < 1)
            continue;
        // Rows from PluTableSize on have no place in the table, so decoding stops there.
        if (row >= PluTableSize)
            break;
        const quint8* p = bytes + offset;
        const auto batchNo = bcdToBatchNo(p + 50);
        // Decoding stops at the first bad BATCHNO; rows already decoded stay in the table and in
        // the result's row range.
        if (!batchNo) {
            result.error =
                describeProblem(int(row), u"BATCHNO",
                                u"%1"_s.arg(QString::fromLatin1(
                                    QByteArray(reinterpret_cast<const char*>(p + 50), 3).toHex().toUpper())),
                                ValueProblem::NotANumber);
            break;
        }
        PluRecord& record = table[int(row)];
        // The record layout: prices at 0 and 4, warning stock as raw packed bits at 8, discount at
        // 12, name at 14, barcode at 34, BCD batch number at 50, one byte each for DEPTNO,
        // FISITEM, FLAGS and DECIMAL at 53 to 56, ExtraCode at 57, ExtraNumber at 62.
        record.UNITPRICE = codec::readBigEndian32(p);
        record.INCOMINGPRICE = codec::readBigEndian32(p + 4);
        record.WARNSTOCK = codec::PackedNumber::fromRaw(codec::readBigEndian32(p + 8));
        const quint16 discount = codec::readBigEndian16(p + 12);
        // The flag bit chooses the discount type and is removed from the stored amount.
        if (discount & DiscountRateBit) {
            record.DISCOUNT = discount & ~DiscountRateBit;
            record.DISCOUNTTYPE = DiscountRate;
        } else {
            record.DISCOUNT = discount;
            record.DISCOUNTTYPE = DiscountPeriod;
        }
        const auto nameBytes = QByteArrayView(p + 14, NameBytes);
        // The name ends at its first NUL, or fills all NameBytes when there is none.
        const qsizetype nameEnd = nameBytes.indexOf('\0');
        QString name = decoder.isValid()
                           ? decoder.decode(nameEnd < 0 ? nameBytes : nameBytes.first(nameEnd))
                           : QString::fromLatin1(nameBytes.first(nameEnd < 0 ? NameBytes : nameEnd));
        // Reset between records so that an unfinished multibyte sequence at the end of one name
        // does not run into the next.
        decoder.resetState();
        record.setName(name);
        // Barcode bytes are widened one per character, each byte's value becoming the character
        // code.
        for (int i = 0; i < BarcodeChars; ++i)
            record.BARCODE[size_t(i)] = p[34 + i];
        record.BATCHNO = *batchNo;
        record.DEPTNO = p[53];
        record.FISITEM = p[54];
        record.FLAGS = p[55];
        record.DECIMAL = p[56];
        for (int i = 0; i < ExtraCodeChars; ++i)
            record.ExtraCode[size_t(i)] = p[57 + i];
        // FFFF is how an unset ExtraNumber (0) travels; read it back as unset.
        const quint16 extra = codec::readBigEndian16(p + 62);
        record.ExtraNumber = extra == 0xFFFF ? 0 : extra;
        noteRow(result, int(row));
    }
    return result;
}

DecodeResult decodePluStockRecords(PluTable& table, QByteArrayView data, int start, int count)
{
    DecodeResult result;
    const Source source = sourceOf(data, start, count, 32);
    if (start == 0 && count == 0 && source.blockNumber == 1) {
        result.noData = true;
        return result;
    }
    const auto* bytes = reinterpret_cast<const quint8*>(source.bytes.data());
    qint64 row = source.firstRow;
    for (qsizetype offset = 0; offset + PluStockRecordSize <= source.bytes.size();
         offset += PluStockRecordSize, ++row) {
        if (row < 1)
            continue;
        if (row >= PluTableSize)
            break;
        // Each stock record begins with the 4 big-endian bytes of the raw packed stock.
        table[int(row)].PSTOCK = codec::PackedNumber::fromRaw(codec::readBigEndian32(bytes + offset));
        noteRow(result, int(row));
    }
    return result;
}

DecodeResult decodePluReply(PluTable& table, QByteArrayView reply, int payloadLength, const QString& codePage)
{
    if (reply.size() < ReplyHeaderSize)
        return {};
    // Byte 7 of the header says which part the reply carries; a short reply or an unknown part
    // gives an empty result.
    switch (quint8(reply[7])) {
    case PluTablePart:
        return decodePluRecords(table, reply, 0, payloadLength, codePage);
    case PluStockPart:
        return decodePluStockRecords(table, reply, 0, payloadLength);
    default:
        return {};
    }
}

namespace {

template <typename Decode>
DecodeResult decodeChunks(QByteArrayView image, int chunkBytes, int recordSize, Decode decode)
{
    DecodeResult total;
    // Each chunk's first row follows from the records the chunks before it held: with n records
    // per chunk they start at rows 1, 1 + n, 1 + 2n and so on. Both chunk sizes stay below
    // WorkBufferSize, so sourceOf never cuts a whole chunk.
    const int recordsPerChunk = chunkBytes / recordSize;
    int start = 1;
    for (qsizetype offset = 0; offset < image.size(); offset += chunkBytes, start += recordsPerChunk) {
        const QByteArrayView chunk =
            image.sliced(offset, std::min<qsizetype>(chunkBytes, image.size() - offset));
        const DecodeResult part = decode(chunk, start, int(chunk.size()));
        // The total's firstRow comes from the first chunk that decoded a row, and its lastRow from
        // the latest such chunk.
        if (part.firstRow != 0 && total.firstRow == 0)
            total.firstRow = part.firstRow;
        if (part.lastRow != 0)
            total.lastRow = part.lastRow;
        // The first chunk error ends decoding and becomes the total's error.
        if (!part.error.isEmpty()) {
            total.error = part.error;
            break;
        }
        // Stops once the next chunk would begin at or past the table's end.
        if (start + recordsPerChunk >= PluTableSize)
            break;
    }
    return total;
}

} // namespace

DecodeResult decodePluDataImage(PluTable& table, QByteArrayView image, const QString& codePage)
{
    return decodeChunks(image, 3200, PluDataRecordSize, [&](QByteArrayView chunk, int start, int count) {
        return decodePluRecords(table, chunk, start, count, codePage);
    });
}

DecodeResult decodePluStockImage(PluTable& table, QByteArrayView image)
{
    return decodeChunks(image, 4000, PluStockRecordSize, [&](QByteArrayView chunk, int start, int count) {
        return decodePluStockRecords(table, chunk, start, count);
    });
}

} // namespace plu
