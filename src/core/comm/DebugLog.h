// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;
class QSaveFile;

namespace comm {

/// The debug log of one job (DebugList): every frame sent and received as a hexadecimal
/// dump, with the opening and closing of the serial port. Written to "debug.log" in the
/// home folder, replacing the file, when the job ends.
///
/// A job's log is written as the job goes (startWriting, then writePending while the
/// worker waits for each reply), so the end of a long transfer does not wait for
/// the formatting of every frame at once.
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
    ~DebugLog();
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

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

    /// The log's lines, formatted; while the log is written as it goes, only the lines
    /// not yet written.
    QStringList lines() const;
    /// Forgets every entry, and a file begun by startWriting() with them.
    void clear();
    bool isEmpty() const { return m_entries.empty() && !m_written; }

    /// Begins the file that save(path) completes: from now on writePending() formats the
    /// entries added and writes them out in pieces, and the entries are dropped.
    codec::Result<void> startWriting(const QString& path);
    /// Formats the entries added since the last call into the file begun by
    /// startWriting() (nothing without one). Cheap enough for each frame sent.
    void writePending();
    /// Writes the lines to path as UTF-8, one per line, replacing the file atomically;
    /// completes the file begun by startWriting(path).
    codec::Result<void> save(const QString& path);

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
    /// Every entry's lines appended to out as UTF-8; out goes to file whenever it holds a
    /// piece's worth.
    void writeEntriesUtf8(QByteArray& out, int utcOffset, QIODevice& file) const;

    std::vector<Entry> m_entries;
    /// The bytes of every dump one after the other: one growing buffer rather than an
    /// allocation per frame.
    QByteArray m_bytes;
    Clock m_clock;

    /// The file begun by startWriting(), the text formatted for it and not yet written,
    /// and the UTC offset its time stamps are shown in.
    std::unique_ptr<QSaveFile> m_file;
    QByteArray m_text;
    int m_fileUtcOffset = 0;
    /// Entries have gone to the file.
    bool m_written = false;
};

} // namespace comm
