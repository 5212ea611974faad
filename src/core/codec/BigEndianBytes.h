// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Money.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace codec {

/// Reads the first count bytes as an unsigned number, most significant byte first.
/// At most 8 bytes are read, and never more than the view holds.
quint64 BytesToInt64(QByteArrayView bytes, qsizetype count);

/// The decimal text of BytesToInt64(bytes, count).
QString BytesToDecimal(QByteArrayView bytes, qsizetype count);

/// Reads the first 4 bytes (most significant first, fewer if the view is shorter) as a
/// count of hundredths, the way the scale sends amounts of money.
Money BytesToMoney(QByteArrayView bytes);

} // namespace codec
