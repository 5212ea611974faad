// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/PluRecord.h"

#include "core/codec/FixedText.h"

#include <algorithm>

namespace plu {

QString PluRecord::fieldText(std::span<const char16_t> field)
{
    // A field filled to its width has no zero, so end is field.end() and the whole width is taken;
    // an all-zero field gives an empty string.
    const auto end = std::find(field.begin(), field.end(), u'\0');
    return QString(reinterpret_cast<const QChar*>(field.data()), qsizetype(end - field.begin()));
}

void PluRecord::setFieldText(std::span<char16_t> field, QStringView text)
{
    codec::strToFixedWide(field, text);
}

void PluRecord::clear()
{
    *this = PluRecord();
    // PluRecord() leaves DECIMAL 0, which means not yet set, while an emptied grid row carries 3.
    DECIMAL = 3;
}

QString PluRecord::key() const
{
    if (BARCODE[0] != 0)
        return barcode();
    // With an empty barcode the article number is the key, so every such row with BATCHNO 0 gets
    // the same key "0".
    return QString::number(BATCHNO);
}

PluTable::PluTable()
    : m_rows(size_t(PluTableSize))
{}

int PluTable::getRecordCount(int lastRow) const
{
    // Scans down from lastRow and stops at row 1, so the title row 0 never counts; names in rows 1
    // and 3 only give 3.
    for (int row = std::min(lastRow, PluTableSize - 1); row >= 1; --row) {
        if (m_rows[size_t(row)].NAME[0] != 0)
            return row;
    }
    return 0;
}

void PluTable::clearRows(int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, PluTableSize - 1);
    for (int row = from; row <= to; ++row)
        m_rows[size_t(row)].clear();
}

std::span<const PluRecord> PluTable::plus(int count) const
{
    count = std::clamp(count, 0, MaxPluCount);
    // Starts at row 1 to skip the title row; count of at most 65535 keeps 1 + count within the
    // 65537 rows.
    return std::span<const PluRecord>(m_rows).subspan(1, size_t(count));
}

void PluTable::assign(std::span<const PluRecord> rows)
{
    const size_t count = std::min(rows.size(), size_t(MaxPluCount));
    std::copy_n(rows.begin(), count, m_rows.begin() + 1);
    // Empties everything after the copied rows so no earlier PLU remains; 65535 rows make from
    // 65536, the last index.
    clearRows(int(count) + 1, PluTableSize - 1);
}

} // namespace plu
