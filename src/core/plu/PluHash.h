// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"
#include "core/plu/PluRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <span>

namespace plu {

/// Bytes of a hash-table bucket; entries fill the first 252, the last 4 hold the overflow link.
inline constexpr int HashBucketSize = 256;
/// The largest bucket number the 3-byte link can name.
inline constexpr quint32 MaxHashBucket = 0xFFFFFF;

/// A built hash table: the file image (buckets 0 to lastBucket, 256 bytes each) and the
/// number of buckets that hold entries, which the download's progress counts.
struct HashTableImage
{
    QByteArray bytes;
    quint32 lastBucket = 0;
    int nonEmptyBuckets = 0;
};

/// The 16-byte barcode key of a PLU: the low byte of each character of its barcode, or of
/// the decimal text of its article number when the barcode is empty, zeros after the text.
std::array<quint8, 16> barcodeKey(const PluRecord& record);

/// barcodeHash: the primary bucket of a key given as hex text (KeyHex, 32 digits): the sum
/// of its 4-digit groups modulo tableSize. A text shorter than 32 digits is filled with
/// "0". Fails ("数据转换出错！") on a group that is not hexadecimal, and for tableSize 0.
codec::Result<quint32> barcodeHash(QStringView keyHex, quint32 tableSize);

/// batchNoHash: the primary bucket of an article number (at most 999999): its 6-digit text
/// read as hexadecimal digits, the first four plus the last two, modulo tableSize.
quint32 batchNoHash(quint32 batchNo, quint32 tableSize);

/// buildBarcodeHash: the barcode table of rows (PLU row r = index + 1): 14 entries of 18
/// bytes a bucket (key, row big-endian), a full bucket continuing in overflow buckets
/// numbered from tableSize up. Fails for tableSize 0 and when the overflow numbering could
/// pass the 3-byte link (tableSize + rows / 14 > 0x1000000).
codec::Result<HashTableImage> buildBarcodeHash(std::span<const PluRecord> rows, quint32 tableSize);

/// buildBatchNoHash: the article-number table: rows with BATCHNO 0 left out, 42 entries of
/// 6 bytes a bucket (BCD digits, 00, row big-endian). Fails as buildBarcodeHash(), and for
/// an article number above 999999.
codec::Result<HashTableImage> buildBatchNoHash(std::span<const PluRecord> rows, quint32 tableSize);

} // namespace plu
