// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/PluSamples.h"

#include "core/lang/UiText.h"

#include <algorithm>

namespace plu {

PluRecord samplePlu(int k)
{
    PluRecord record;
    // clear() instead of the default state, so DECIMAL starts at 3 like an emptied grid row.
    record.clear();
    record.setBarcode(QString::number(k));
    record.BATCHNO = quint32(k);
    record.setName(lang::UiText::text(lang::key::STR_PLU) + QString::number(k));
    record.UNITPRICE = 100u * quint32(k);
    record.INCOMINGPRICE = 100u * quint32(k);
    record.WARNSTOCK = codec::PackedNumber::fromParts(1000, 0, false);
    record.PSTOCK = codec::PackedNumber::fromParts(2000, 0, false);
    record.DEPTNO = 1;
    record.FLAGS = 7;
    record.FISITEM = 1;
    record.DECIMAL = 3;
    record.setExtraCode(u"0");
    return record;
}

int rebuildSamplePlus(PluTable& table, int count)
{
    // Clamping turns 0 into 1 and 70000 into 60000; clearAll() then empties every row, so rows
    // after count keep nothing from before.
    count = std::clamp(count, MinSampleCount, MaxSampleCount);
    table.clearAll();
    for (int k = 1; k <= count; ++k)
        table[k] = samplePlu(k);
    return count;
}

} // namespace plu
