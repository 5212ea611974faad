// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace app {
class IniFile;
}

namespace comm {

/// Reads a command code or an address as iap.ini (POS, ADDR) and the command line write
/// them, as a 32-bit value: decimal ("129", "-1"), or hexadecimal after "$" or "0x" ("$81",
/// "$FF000001", "0x1A"). Blanks around it are ignored. Empty when the text is not such a number or does not
/// fit in 32 bits.
std::optional<quint32> parseListValue(QStringView text);

/// The address (first P1) that key of section holds in iap.ini, read as parseListValue()
/// reads it: "$01000001" or "0x01000001" hexadecimal, digits alone decimal; a missing key is 0.
/// Any other text fails with STR_INI_BAD_ADDRESS naming the section, the key and the text,
/// so a download stops before it erases anything.
codec::Result<quint32> readIniAddress(const app::IniFile& ini, QStringView section, QStringView key);

/// The "$xx" text of a command code ("$0E", "$95"), as iap.ini writes it and the command
/// line prints it.
QString commandText(quint8 cmd);

/// The text of a scale's error number: the key of two upper-case hexadecimal digits
/// ("0A") in section [Error] of the ErrMsg.ini at errMsgIniPath; "无法下载!" when the file
/// or the key is missing (getErrorMsg).
QString getErrorMsg(const QString& errMsgIniPath, quint8 errorNumber);

/// The file an upload is stored as under Data/Receive/, chosen by the last reply's byte 2
/// (and for $82 by byte 7: 2 is the stock, anything else the PLU table). Commands without
/// a table of their own (reports, the defaults, unknown replies) are stored as
/// "Reply<XX>.hex". fromUsb: a USB upload of $82 always gives "PluData.hex".
QString uploadFileName(quint8 replyCmd, quint8 part, bool fromUsb = false);

/// The clerk table travels with each clerk's password in clear: 32-byte records, the
/// password at offset 12, 8 bytes. Whether byte index of a frame (16-byte header, then a
/// payload of payloadLength bytes of whole records) is a password byte.
bool isClerkPasswordByte(qsizetype index, qsizetype payloadLength);

} // namespace comm
