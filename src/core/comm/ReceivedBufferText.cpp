// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/comm/ReceivedBufferText.h"

using namespace Qt::StringLiterals;

namespace comm {

namespace {
// Renders received bytes as a hex dump, one line per 16 bytes. The local hex helper zero-pads
// lower-case hexadecimal digits. formatReceivedBuffer uses it for the split address column and the
// byte column, then appends a character column.
QString hex(quint32 value, int digits)
{
    return QString::number(value, 16).rightJustified(digits, u'0');
}
} // namespace

QStringList formatReceivedBuffer(QByteArrayView bytes, quint32 readPos)
{
    QStringList lines;
    for (qsizetype start = 0; start < bytes.size(); start += 16) {
        const quint32 address = readPos + quint32(start);
        QString line = hex(address >> 16, 4) + u'-' + hex(address & 0xFFFF, 4) + u"  "_s;
        QString text;
        for (int i = 0; i < 16; ++i) {
            const qsizetype index = start + i;
            if (index < bytes.size()) {
                const quint8 byte = quint8(bytes[index]);
                line += hex(byte, 2) + u' ';
                // Bytes above 0x20 are shown as the Latin-1 character of the same code; control
                // bytes and the space itself become blanks.
                text += byte > 0x20 ? QChar(char16_t(byte)) : QChar(u' ');
            } else {
                line += u"   "_s;
            }
            if (i == 7)
                line += u' ';
        }
        lines << line + u"  ;"_s + text;
    }
    return lines;
}

} // namespace comm
