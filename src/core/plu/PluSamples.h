// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/PluRecord.h"

namespace plu {

/// The range of the sample count the rebuild command accepts.
inline constexpr int MinSampleCount = 1;
inline constexpr int MaxSampleCount = 60000;

/// The numbered sample PLU k: barcode and article number k, name STR_PLU followed by k
/// ("商品1"), prices 100 × k, WARNSTOCK 1000 and PSTOCK 2000, department 1, flags 7,
/// tax item 1, 3 decimals, ExtraCode "0".
PluRecord samplePlu(int k);

/// AddActExecute: empties every record of table and fills rows 1 to count with the sample
/// PLUs. count is clamped to MinSampleCount..MaxSampleCount; returns the count used.
int rebuildSamplePlus(PluTable& table, int count);

} // namespace plu
