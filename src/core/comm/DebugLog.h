// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace comm {

/// The debug log of one job (DebugList): every frame sent and received as a hexadecimal
/// dump, with the opening and closing of the serial port. Written to "debug.log" in the
/// home folder, replacing the file, when the job ends.
///
/// Line forms: "发送%d字节数据" or "接收到%d字节数据" followed by the time stamp
/// " yy-mm-dd hh:nn:ss zzz ", then dump lines of 16 bytes: four blanks, each byte as "%2.2x ",
/// three more blanks after the eighth byte, four blanks, ";" and the bytes as characters
/// (bytes up to 0x20 as blanks). A short last line is padded to the width of a full one.
class DebugLog
{
public:
    /// Tells which bytes of a dump to hide (by index in the dumped bytes).
    using Mask = std::function<bool(qsizetype index)>;
    /// Where the time stamps come from; tests fix it.
    using Clock = std::function<QDateTime()>;

    DebugLog();

    /// " yy-mm-dd hh:nn:ss zzz " of time.
    static QString timeStamp(const QDateTime& time);
    /// The dump lines of bytes; bytes for which mask says true are shown as "**" and "*".
    static QStringList dumpLines(QByteArrayView bytes, const Mask& mask = {});

    void setClock(Clock clock) { m_clock = std::move(clock); }
    /// DebugAddString: one line as it stands.
    void addString(const QString& text);
    /// DebugAddBuffer: the dump lines of bytes.
    void addBuffer(QByteArrayView bytes, const Mask& mask = {});
    /// "发送%d字节数据" with the time stamp, then the dump.
    void addSent(QByteArrayView frame, const Mask& mask = {});
    /// "接收到%d字节数据" with the time stamp, then the dump.
    void addReceived(QByteArrayView bytes, const Mask& mask = {});
    /// "打开" + port + time stamp.
    void addOpened(const QString& port);
    /// "关闭" + port + time stamp.
    void addClosed(const QString& port);

    /// The log's lines, formatted.
    QStringList lines() const;
    void clear()
    {
        m_entries.clear();
        m_bytes.clear();
    }
    bool isEmpty() const { return m_entries.empty(); }
    /// Writes the lines to path as UTF-8, one per line, replacing the file atomically.
    codec::Result<void> save(const QString& path) const;

private:
    /// One entry as recorded; the text is formatted only when the log is read or saved,
    /// so that a transfer does not pay for it block by block.
    struct Entry
    {
        enum class Kind
        {
            Text,
            Sent,
            Received,
            Opened,
            Closed,
            Dump
        } kind = Kind::Text;
        QString text;         ///< Text, or the port of Opened and Closed.
        qsizetype offset = 0; ///< Where the bytes of a dump start in m_bytes.
        qsizetype length = 0; ///< How many bytes the dump has.
        QList<bool> hidden;   ///< Per byte: shown as "**" (empty: nothing hidden).
        QDateTime time;
    };

    void addDump(Entry::Kind kind, QByteArrayView bytes, const Mask& mask);
    /// The line that begins an entry (its text, or what was sent or received and when);
    /// nothing for a bare dump.
    std::optional<QString> headLine(const Entry& entry, int utcOffset) const;
    static bool hasDump(const Entry& entry);
    void appendLines(const Entry& entry, int utcOffset, QStringList& out) const;
    /// The dump lines of bytes as UTF-8, each with its line end, as dumpLines() forms them.
    static void appendDumpUtf8(QByteArray& out, QByteArrayView bytes, const QList<bool>& hidden);

    std::vector<Entry> m_entries;
    /// The bytes of every dump one after the other: one growing buffer rather than an
    /// allocation per frame.
    QByteArray m_bytes;
    Clock m_clock;
};

} // namespace comm
