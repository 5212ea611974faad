// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"
#include "core/plu/PluRecord.h"

#include <QString>
#include <QStringList>

#include <span>

namespace plu {

/// The largest number of different article numbers one key may carry, and of different
/// key values one article number may carry.
inline constexpr int MaxKeyShare = 4;

/// checkPluUnique: the rules the scale's lookup needs, over rows (PLU row r = index + 1).
/// Returns the report lines (empty when the list passes): duplicate PLUs (same key and
/// article number), keys with more than maxCount article numbers, rows without article
/// number, in key order; then article numbers with more than maxCount different key
/// values, in article order. Keys compare exactly; "0000000000000" and article number 0
/// are exempt as the scale has them.
QStringList checkPluUnique(std::span<const PluRecord> rows, int maxCount = MaxKeyShare);

/// Writes the report to path (the home's "CheckPluUnique.txt"), one CR LF line each, in
/// the code page, replacing an older file.
codec::Result<void> writeCheckPluUnique(const QString& path, const QStringList& lines,
                                        const QString& codePage);

} // namespace plu
