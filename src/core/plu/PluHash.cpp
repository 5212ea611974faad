// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/PluHash.h"

#include "core/codec/BigEndianBytes.h"
#include "core/lang/UiText.h"
#include "core/plu/PluImage.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace plu {

namespace {

// Bytes 0 to 251 of a bucket hold entries and 252 to 255 the link, so a bucket takes 252 / 18 = 14
// barcode entries or 252 / 6 = 42 article-number entries.
constexpr int EntryArea = 252;
constexpr int BarcodeEntrySize = 18;
constexpr int BatchEntrySize = 6;

/// The highest primary bucket a hash can give: 8 groups of 0xFFFF (the article-number hash
/// stays far below), so primary storage never needs more slots than this.
constexpr quint32 MaxPrimarySlots = 8 * 0xFFFF + 1;

/// The buckets of one table while it is built: entries written in place, 0xFF elsewhere.
/// Buckets are created when an entry or a link reaches them; primary buckets are found
/// through a slot per possible hash value, overflow buckets are numbered densely from the
/// table size.
class BucketStore
{
public:
    // Overflow numbering starts at tableSize, just past every primary bucket. m_primary holds -1
    // until a primary bucket is first used.
    BucketStore(quint32 tableSize, int entrySize, size_t rowCount)
        : m_entrySize(entrySize)
        , m_capacity(EntryArea / entrySize)
        , m_next(tableSize)
        , m_primary(std::min(tableSize, MaxPrimarySlots), -1)
    {
        // The reservation is only a hint. Buckets are always reached by index, so it stays correct
        // when overflow buckets make the vector reallocate.
        m_buckets.reserve(std::min<size_t>(rowCount, size_t(MaxPrimarySlots)) + 16);
    }

    /// Places one entry; returns false when an overflow bucket number would not fit the link.
    bool add(quint32 primary, const quint8* entry)
    {
        // The first entry for a primary number creates its bucket.
        const int first = slot(primary);
        if (m_buckets[size_t(first)].count < m_capacity) {
            put(first, entry);
            m_last = std::max(m_last, primary);
            return true;
        }
        // The primary bucket is full. Its first overflow link is created once; after that, new
        // entries go to the end of the chain, because every earlier bucket in the chain is full.
        if (!m_buckets[size_t(first)].linked && !link(first))
            return false;
        int end = m_buckets[size_t(first)].chainEnd;
        // With tableSize 100, the 15th barcode entry for bucket 3 goes to bucket 100. The 29th
        // finds bucket 100 full and links a new bucket from it. Only the primary bucket's chainEnd
        // is kept up to date.
        if (m_buckets[size_t(end)].count >= m_capacity) {
            if (!link(end))
                return false;
            m_buckets[size_t(first)].chainEnd = m_buckets[size_t(end)].chainEnd;
            end = m_buckets[size_t(first)].chainEnd;
        }
        put(end, entry);
        // An overflow number is always at least tableSize, so the image grows to include it.
        m_last = std::max(m_last, m_buckets[size_t(end)].number);
        return true;
    }

    /// Marks the highest bucket reached (the article-number table counts every hashed bucket).
    void touch(quint32 number) { m_last = std::max(m_last, number); }

    // The image runs from bucket 0 to m_last, filled with 0xFF. Every stored bucket is copied to
    // number * 256. With no rows the image is still one bucket of 0xFF.
    HashTableImage image() const
    {
        HashTableImage result;
        result.lastBucket = m_last;
        result.bytes = QByteArray(qsizetype(m_last + 1) * HashBucketSize, char(0xFF));
        auto* out = reinterpret_cast<quint8*>(result.bytes.data());
        for (const Bucket& b : m_buckets) {
            if (b.number > m_last)
                continue;
            std::memcpy(out + size_t(b.number) * HashBucketSize, b.bytes.data(), HashBucketSize);
            if (b.count > 0)
                ++result.nonEmptyBuckets;
        }
        return result;
    }

private:
    struct Bucket
    {
        std::array<quint8, HashBucketSize> bytes;
        quint32 number = 0;
        int count = 0;
        bool linked = false;
        int chainEnd = -1; ///< primary buckets: index of the last bucket of the chain
    };

    // Filling with 0xFF leaves unused entry slots and an unset link as 0xFF. The value returned is
    // the vector index, not the bucket number.
    int create(quint32 number)
    {
        Bucket& b = m_buckets.emplace_back();
        b.bytes.fill(0xFF);
        b.number = number;
        return int(m_buckets.size() - 1);
    }

    int slot(quint32 primary)
    {
        // This is a reference into m_primary, not into m_buckets, so create() growing m_buckets
        // does not invalidate it.
        int& index = m_primary[primary];
        if (index < 0)
            index = create(primary);
        return index;
    }

    void put(int index, const quint8* entry)
    {
        Bucket& b = m_buckets[size_t(index)];
        // The caller has already checked count < m_capacity. The third barcode entry (count 2)
        // lands at offset 36.
        std::memcpy(b.bytes.data() + std::ptrdiff_t(b.count) * m_entrySize, entry, size_t(m_entrySize));
        ++b.count;
    }

    /// Links bucket from to a new overflow bucket, which becomes from's chain end.
    bool link(int from)
    {
        // Numbers above 0xFFFFFF cannot be written in the 3-byte link.
        if (m_next > MaxHashBucket)
            return false;
        const quint32 number = m_next++;
        // The new bucket is created before the reference to from is taken, because emplace_back
        // may move every bucket.
        const int created = create(number);
        Bucket& b = m_buckets[size_t(from)];
        // The link is the overflow number in bytes 252 to 254, big-endian, followed by a zero in
        // byte 255.
        codec::writeBigEndian24(b.bytes.data() + 252, number);
        b.bytes[255] = 0;
        b.linked = true;
        b.chainEnd = created;
        return true;
    }

    int m_entrySize;
    int m_capacity;
    quint32 m_next;
    quint32 m_last = 0;
    std::vector<int> m_primary;
    std::vector<Bucket> m_buckets;
};

// When the sizes are acceptable this returns a failure with an empty message, and callers treat an
// empty error() as success. The check is made up front; add() still fails on its own if link
// numbers run out.
codec::Result<HashTableImage> sizeError(quint32 tableSize, size_t rows, int capacity)
{
    if (tableSize == 0)
        return codec::Result<HashTableImage>::failure(lang::UiText::text(lang::key::STR_PLUX_HASH_SIZE_ZERO));
    // For example, tableSize 16777206 with 1400 barcode rows gives 16777205 + 1400 / 14 =
    // 16777305, which is above 0xFFFFFF.
    const quint64 highest = quint64(tableSize) - 1 + rows / size_t(capacity);
    if (highest > MaxHashBucket)
        return codec::Result<HashTableImage>::failure(
            lang::UiText::format(lang::key::STR_PLUX_HASH_TOO_BIG, highest));
    return codec::Result<HashTableImage>::failure({});
}

// Adds the eight big-endian 16-bit words of the key. These are the 4-digit groups of the key's
// 32-digit hex text, so keySum(key) % tableSize equals barcodeHash() of that text.
quint32 keySum(const std::array<quint8, 16>& key)
{
    quint32 sum = 0;
    for (size_t i = 0; i < key.size(); i += 2)
        sum += codec::readBigEndian16(key.data() + i);
    return sum;
}

/// The 6-digit text of an article number read as hexadecimal digits, from its BCD bytes.
quint32 batchHashValue(const quint8* bcd)
{
    // Batch number 123456 is BCD 12 34 56, which gives 0x1234 + 0x56 = 4746.
    return quint32(codec::readBigEndian16(bcd)) + bcd[2];
}

quint32 batchHashValue(quint32 batchNo)
{
    quint8 bcd[3];
    batchNoToBcd(batchNo, bcd);
    return batchHashValue(bcd);
}

} // namespace

std::array<quint8, 16> barcodeKey(const PluRecord& record)
{
    std::array<quint8, 16> key{};
    // When the barcode is empty, BATCHNO 1234 gives the key bytes '1' '2' '3' '4' followed by
    // twelve zeros; BATCHNO 0 gives "0".
    if (record.BARCODE[0] != 0) {
        for (size_t i = 0; i < key.size(); ++i)
            key[i] = quint8(record.BARCODE[i] & 0xFF);
    } else {
        const QByteArray digits = QByteArray::number(record.BATCHNO);
        std::memcpy(key.data(), digits.constData(), size_t(std::min<qsizetype>(digits.size(), 16)));
    }
    return key;
}

codec::Result<quint32> barcodeHash(QStringView keyHex, quint32 tableSize)
{
    if (tableSize == 0)
        return codec::Result<quint32>::failure(lang::UiText::text(lang::key::STR_PLUX_HASH_SIZE_ZERO));
    QString text = keyHex.trimmed().toString();
    // Padding goes on the right, so "0001" hashes as 0x0001 followed by seven zero groups, giving
    // 1 % tableSize.
    while (text.size() < 32)
        text += u'0';
    // Groups of four hex digits are summed in 64 bits. A text longer than 32 digits adds all its
    // full groups and at most two digits after them.
    quint64 sum = 0;
    qsizetype i = 0;
    for (; i + 4 <= text.size(); i += 4) {
        bool ok = false;
        sum += text.mid(i, 4).toUInt(&ok, 16);
        if (!ok)
            return codec::Result<quint32>::failure(u"数据转换出错！"_s);
    }
    if (i < text.size()) {
        bool ok = false;
        sum += text.mid(i, 2).toUInt(&ok, 16);
        if (!ok)
            return codec::Result<quint32>::failure(u"数据转换出错！"_s);
    }
    return codec::Result<quint32>::success(quint32(sum % tableSize));
}

quint32 batchNoHash(quint32 batchNo, quint32 tableSize)
{
    // Unlike barcodeHash(), a tableSize of 0 yields bucket 0 here instead of a failure.
    return tableSize == 0 ? 0 : batchHashValue(batchNo) % tableSize;
}

codec::Result<HashTableImage> buildBarcodeHash(std::span<const PluRecord> rows, quint32 tableSize)
{
    const int capacity = EntryArea / BarcodeEntrySize;
    if (auto error = sizeError(tableSize, rows.size(), capacity); !error.error().isEmpty())
        return error;
    BucketStore store(tableSize, BarcodeEntrySize, rows.size());
    quint8 entry[BarcodeEntrySize];
    // Every record advances the 1-based row, which is written big-endian in entry bytes 16 and 17.
    quint32 row = 0;
    for (const PluRecord& record : rows) {
        ++row;
        const auto key = barcodeKey(record);
        std::memcpy(entry, key.data(), key.size());
        codec::writeBigEndian16(entry + 16, quint16(row));
        if (!store.add(keySum(key) % tableSize, entry))
            return codec::Result<HashTableImage>::failure(
                lang::UiText::format(lang::key::STR_PLUX_HASH_TOO_BIG, MaxHashBucket + 1));
    }
    return codec::Result<HashTableImage>::success(store.image());
}

codec::Result<HashTableImage> buildBatchNoHash(std::span<const PluRecord> rows, quint32 tableSize)
{
    const int capacity = EntryArea / BatchEntrySize;
    if (auto error = sizeError(tableSize, rows.size(), capacity); !error.error().isEmpty())
        return error;
    BucketStore store(tableSize, BatchEntrySize, rows.size());
    quint8 entry[BatchEntrySize];
    quint32 row = 0;
    for (const PluRecord& record : rows) {
        ++row;
        // A skipped row still counts, so later entries keep their own PLU row numbers.
        if (record.BATCHNO == 0)
            continue;
        if (record.BATCHNO > MaxBatchNo)
            return codec::Result<HashTableImage>::failure(describeProblem(
                int(row), u"BATCHNO", QString::number(record.BATCHNO), ValueProblem::DoesNotFit));
        batchNoToBcd(record.BATCHNO, entry);
        entry[3] = 0;
        codec::writeBigEndian16(entry + 4, quint16(row));
        // Reading the entry's BCD bytes gives the same bucket as batchNoHash(record.BATCHNO,
        // tableSize).
        const quint32 primary = batchHashValue(entry) % tableSize;
        store.touch(primary);
        if (!store.add(primary, entry))
            return codec::Result<HashTableImage>::failure(
                lang::UiText::format(lang::key::STR_PLUX_HASH_TOO_BIG, MaxHashBucket + 1));
    }
    return codec::Result<HashTableImage>::success(store.image());
}

} // namespace plu
