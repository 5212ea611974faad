// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QStringList>

namespace comm {

/// ShowReceivedBuffer as text: the lines the raw display shows for bytes that arrive while
/// no job runs. Each 16 bytes make one line: the address readPos + the offset of the
/// line's first byte as "%4.4x-%4.4x  " (bits 16-31, bits 0-15), each byte as "%2.2x "
/// with one extra blank after the eighth, then "  ;" and the bytes as characters (bytes up
/// to 0x20 as blanks). A short last line is padded so its character column lines up.
QStringList formatReceivedBuffer(QByteArrayView bytes, quint32 readPos);

} // namespace comm
