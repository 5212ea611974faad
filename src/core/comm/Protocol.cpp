// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/comm/Protocol.h"

#include "core/comm/Frame.h"
#include "core/lang/UiText.h"
#include "core/storage/IniFile.h"

using namespace Qt::StringLiterals;

namespace comm {

// Helpers shared by the link code. They parse the numbers that iap.ini and the command line write,
// format command codes and look up the texts of error numbers in ErrMsg.ini. They also choose the
// file an upload is stored under and tell which frame bytes hold clerk passwords. readIniAddress
// is built on parseListValue, and uploadFileName uses commandText for replies without a table. No
// function keeps state between calls.
std::optional<quint32> parseListValue(QStringView text)
{
    QStringView t = text.trimmed();
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t = t.sliced(1);
    }
    int base = 10;
    if (t.startsWith(u'$')) {
        base = 16;
        t = t.sliced(1);
    } else if (t.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        t = t.sliced(2);
    }
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qulonglong value = t.toULongLong(&ok, base);
    if (!ok || value > 0xFFFFFFFFull)
        return std::nullopt;
    if (negative) {
        // Decimal negatives go down to -2147483648 (value 0x80000000) and wrap to two's
        // complement: "-1" gives 0xFFFFFFFF. A hexadecimal magnitude may use all 32 bits, so "-$1"
        // also gives 0xFFFFFFFF.
        if (base == 10 && value > 0x80000000ull)
            return std::nullopt;
        return quint32(0u - quint32(value));
    }
    // Positive decimal stops at 2147483647 while "$FFFFFFFF" passes, so values above the signed
    // range must be written in hexadecimal.
    if (base == 10 && value > 0x7FFFFFFFull)
        return std::nullopt;
    return quint32(value);
}

codec::Result<quint32> readIniAddress(const app::IniFile& ini, QStringView section, QStringView key)
{
    const QString text = ini.value(section, key, u"0"_s);
    if (const std::optional<quint32> value = parseListValue(text))
        return codec::Result<quint32>::success(*value);
    return codec::Result<quint32>::failure(
        lang::UiText::format(lang::key::STR_INI_BAD_ADDRESS, section.toString(), key.toString(), text));
}

QString commandText(quint8 cmd)
{
    return u"$"_s + QString::number(cmd, 16).toUpper().rightJustified(2, u'0');
}

QString getErrorMsg(const QString& errMsgIniPath, quint8 errorNumber)
{
    // The file is read afresh on every call, once per error reply.
    app::IniFile ini(errMsgIniPath);
    ini.load();
    const QString key = QString::number(errorNumber, 16).toUpper().rightJustified(2, u'0');
    const QString text = ini.value(u"Error", key);
    return text.isEmpty() ? u"无法下载!"_s : text;
}

QString uploadFileName(quint8 replyCmd, quint8 part, bool fromUsb)
{
    switch (replyCmd) {
    case 0x80:
        return u"ECRStyle.hex"_s;
    case 0x81:
        return u"ECRParameter.hex"_s;
    case 0x82:
        return !fromUsb && part == 2 ? u"PluStock.hex"_s : u"PluData.hex"_s;
    case 0x83:
        return u"DeptData.hex"_s;
    case 0x91:
        return u"DptTypeData.hex"_s;
    case 0x93:
        return u"DisTimeData.hex"_s;
    case 0x95:
        return u"ClerkData.hex"_s;
    case 0x96:
        return u"BusinData.hex"_s;
    case 0x97:
        return u"KeySet.hex"_s;
    case Cmd::JournalIndex:
        return u"WasteIndexData.hex"_s;
    case Cmd::JournalRecord:
        return u"WasteData.hex"_s;
    default:
        // Unknown codes reuse commandText without its "$": 0x9A gives "Reply9A.hex".
        return u"Reply"_s + commandText(replyCmd).sliced(1) + u".hex"_s;
    }
}

bool isClerkPasswordByte(qsizetype index, qsizetype payloadLength)
{
    constexpr int RecordSize = 32;
    constexpr int PasswordOffset = 12;
    constexpr int PasswordSize = 8;
    // Header bytes and anything past the payload are never password bytes, whatever their offset.
    if (index < HeaderSize || index >= HeaderSize + payloadLength)
        return false;
    // The offset inside the current 32-byte record. For example, index 16 + 32 + 12 = 60 gives 12,
    // the first password byte of the second record.
    const qsizetype inRecord = (index - HeaderSize) % RecordSize;
    return inRecord >= PasswordOffset && inRecord < PasswordOffset + PasswordSize;
}

} // namespace comm
