// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/comm/DebugLog.h"

#include <QSaveFile>

#include <array>

using namespace Qt::StringLiterals;

namespace comm {

namespace {

// Each dump line shows 16 bytes, so a 40-byte frame gives three lines, the last holding 8 bytes.
constexpr int BytesPerLine = 16;
/// Columns of a dump line: four blanks, 16 x "xx " with three more blanks after the
/// eighth, four blanks and ";", then 16 characters.
constexpr int HexColumn = 4;
// 4 + 16 * 3 + 3 + 4 = 59: the byte at i = 15 ends at column 53, and the four blanks after it lead
// to ';' at 59. That makes TextColumn 60 and LineWidth 76.
constexpr int Separator = HexColumn + BytesPerLine * 3 + 3 + 4;
constexpr int TextColumn = Separator + 1;
constexpr int LineWidth = TextColumn + BytesPerLine;

constexpr char16_t HexDigits[] = u"0123456789abcdef";

/// The size of the pieces the file is written in: while a job runs, one takes a few
/// microseconds, well within the wait for a reply.
constexpr qsizetype WritePiece = qsizetype(64) * 1024;

/// Writes value with digits decimal digits at out.
void putNumber(char16_t* out, int value, int digits)
{
    // Fills from the right with leading zeros: 7 with two digits gives "07". A value too wide for
    // digits keeps only its low digits.
    for (int i = digits - 1; i >= 0; --i, value /= 10)
        out[i] = char16_t(u'0' + value % 10);
}

} // namespace

// The clock stamps only opened, closed, sent and received entries; a Dump entry gets no time.
DebugLog::DebugLog()
    // UTC is cheap to take; the stamps are written in local time.
    : m_clock([] { return QDateTime::currentDateTimeUtc(); })
{}

DebugLog::~DebugLog() = default;

QString DebugLog::timeStamp(const QDateTime& time)
{
    // " yy-mm-dd hh:nn:ss zzz ", written out by hand: it is taken twice per frame.
    const QDate date = time.date();
    const QTime clock = time.time();
    // Layout by index: a blank at 0, yy at 1, mm at 4, dd at 7, hh at 10, nn at 13, ss at 16 and
    // zzz at 19, with the blanks at 9, 18 and 22 left from the fill.
    QString stamp(23, u' ');
    char16_t* out = reinterpret_cast<char16_t*>(stamp.data());
    // The added 100 keeps a negative year at two digits: 2024 gives 24, and -5 gives (-5 + 100) %
    // 100 = 95.
    putNumber(out + 1, ((date.year() % 100) + 100) % 100, 2);
    out[3] = u'-';
    putNumber(out + 4, date.month(), 2);
    out[6] = u'-';
    putNumber(out + 7, date.day(), 2);
    putNumber(out + 10, clock.hour(), 2);
    out[12] = u':';
    putNumber(out + 13, clock.minute(), 2);
    out[15] = u':';
    putNumber(out + 16, clock.second(), 2);
    putNumber(out + 19, clock.msec(), 3);
    return stamp;
}

QStringList DebugLog::dumpLines(QByteArrayView bytes, const Mask& mask)
{
    QStringList lines;
    lines.reserve((bytes.size() + BytesPerLine - 1) / BytesPerLine);
    for (qsizetype start = 0; start < bytes.size(); start += BytesPerLine) {
        // Blanks everywhere first: that is also the padding of a short last line.
        QString line(LineWidth, u' ');
        char16_t* out = reinterpret_cast<char16_t*>(line.data());
        out[Separator] = u';';
        // Only the last line can be short. For 20 bytes the second line has count 4, and the rest
        // of it stays blank.
        const qsizetype count = qMin<qsizetype>(BytesPerLine, bytes.size() - start);
        for (int i = 0; i < count; ++i) {
            const qsizetype index = start + i;
            const quint8 byte = quint8(bytes[index]);
            // The three extra blanks after the eighth byte move byte 8 from column 28 to column
            // 31.
            const int at = HexColumn + i * 3 + (i >= 8 ? 3 : 0);
            // A masked byte shows as "**" and '*', so its value never reaches the log.
            if (mask && mask(index)) {
                out[at] = out[at + 1] = u'*';
                out[TextColumn + i] = u'*';
                continue;
            }
            out[at] = HexDigits[byte >> 4];
            out[at + 1] = HexDigits[byte & 0x0F];
            // Control characters and the blank stay blank in the text column. A byte from 0x80 up
            // is shown as the character of the same code.
            if (byte > 0x20)
                out[TextColumn + i] = char16_t(byte);
        }
        lines << line;
    }
    return lines;
}

void DebugLog::addString(const QString& text)
{
    m_entries.push_back({Entry::Kind::Text, text, 0, 0, {}, {}});
}

void DebugLog::addDump(Entry::Kind kind, QByteArrayView bytes, const Mask& mask)
{
    // The entry holds no copy of its bytes, only an offset and length into the shared m_bytes. The
    // field order is kind, text, offset, length, hidden and time.
    Entry entry{kind,         {}, m_bytes.size(),
                bytes.size(), {}, kind == Entry::Kind::Dump ? QDateTime() : m_clock()};
    m_bytes.append(bytes);
    if (mask) {
        // One flag per byte, indexed from the start of this entry and not from m_bytes.
        entry.hidden.resize(bytes.size());
        bool any = false;
        for (qsizetype i = 0; i < bytes.size(); ++i)
            any |= (entry.hidden[i] = mask(i));
        // An empty hidden list means nothing is masked. headLine's callers rely on this, so an
        // unmasked frame stores no flags.
        if (!any)
            entry.hidden.clear();
    }
    m_entries.push_back(std::move(entry));
}

void DebugLog::addBuffer(QByteArrayView bytes, const Mask& mask)
{
    addDump(Entry::Kind::Dump, bytes, mask);
}

void DebugLog::addSent(QByteArrayView frame, const Mask& mask)
{
    addDump(Entry::Kind::Sent, frame, mask);
}

void DebugLog::addReceived(QByteArrayView bytes, const Mask& mask)
{
    addDump(Entry::Kind::Received, bytes, mask);
}

void DebugLog::addOpened(const QString& port)
{
    m_entries.push_back({Entry::Kind::Opened, port, 0, 0, {}, m_clock()});
}

void DebugLog::addClosed(const QString& port)
{
    m_entries.push_back({Entry::Kind::Closed, port, 0, 0, {}, m_clock()});
}

std::optional<QString> DebugLog::headLine(const Entry& entry, int utcOffset) const
{
    // Times taken in UTC are shown in local time, with the offset looked up once per
    // writing rather than once per frame.
    const auto stamp = [&entry, utcOffset] {
        // A time already in local time is used as it is. A UTC stamp from m_clock is shifted by
        // the offset the caller took once, so every entry of one writing uses the same offset.
        return timeStamp(entry.time.timeSpec() == Qt::LocalTime ? entry.time
                                                                : entry.time.toOffsetFromUtc(utcOffset));
    };
    switch (entry.kind) {
    case Entry::Kind::Text:
        return entry.text;
    case Entry::Kind::Opened:
        return u"打开"_s + entry.text + stamp();
    case Entry::Kind::Closed:
        return u"关闭"_s + entry.text + stamp();
    case Entry::Kind::Sent:
        return u"发送"_s + QString::number(entry.length) + u"字节数据"_s + stamp();
    case Entry::Kind::Received:
        return u"接收到"_s + QString::number(entry.length) + u"字节数据"_s + stamp();
    // A plain buffer has no head line, only its dump lines.
    case Entry::Kind::Dump:
        break;
    }
    return std::nullopt;
}

bool DebugLog::hasDump(const Entry& entry)
{
    return entry.kind == Entry::Kind::Sent || entry.kind == Entry::Kind::Received ||
           entry.kind == Entry::Kind::Dump;
}

void DebugLog::appendLines(const Entry& entry, int utcOffset, QStringList& out) const
{
    if (const std::optional<QString> head = headLine(entry, utcOffset))
        out << *head;
    if (!hasDump(entry))
        return;
    const QList<bool>& hidden = entry.hidden;
    // The mask is rebuilt from the stored flags. value(i) gives false past the end, so a short
    // list can never read out of range.
    out << dumpLines(QByteArrayView(m_bytes).sliced(entry.offset, entry.length),
                     hidden.isEmpty() ? Mask() : Mask([&hidden](qsizetype i) { return hidden.value(i); }));
}

void DebugLog::appendDumpUtf8(QByteArray& out, QByteArrayView bytes, const QList<bool>& hidden)
{
    // The lines of dumpLines() written straight as UTF-8: the columns before the
    // characters are ASCII, a character from 0x80 up takes two bytes.
    static constexpr char Hex[] = "0123456789abcdef";
    for (qsizetype start = 0; start < bytes.size(); start += BytesPerLine) {
        std::array<char, TextColumn> columns;
        columns.fill(' ');
        columns[Separator] = ';';
        // Sixteen characters of at most two UTF-8 bytes each: 32 bytes are enough.
        std::array<char, std::size_t(BytesPerLine) * 2> text{};
        qsizetype textLength = 0;
        const qsizetype count = qMin<qsizetype>(BytesPerLine, bytes.size() - start);
        for (int i = 0; i < BytesPerLine; ++i) {
            // The text part of a short line is padded with blanks, the same as the fixed-width
            // QString of dumpLines().
            if (i >= count) {
                text[textLength++] = ' ';
                continue;
            }
            const qsizetype index = start + i;
            const quint8 byte = quint8(bytes[index]);
            const int at = HexColumn + i * 3 + (i >= 8 ? 3 : 0);
            if (hidden.value(index)) {
                columns[at] = columns[at + 1] = '*';
                text[textLength++] = '*';
                continue;
            }
            columns[at] = Hex[byte >> 4];
            columns[at + 1] = Hex[byte & 0x0F];
            if (byte <= 0x20) {
                text[textLength++] = ' ';
            } else if (byte < 0x80) {
                text[textLength++] = char(byte);
            } else {
                // The two-byte UTF-8 form of U+0080 to U+00FF matches dumpLines(), which shows the
                // byte as that character: 0xE9 becomes C3 A9.
                text[textLength++] = char(0xC0 | (byte >> 6));
                text[textLength++] = char(0x80 | (byte & 0x3F));
            }
        }
        out.append(columns.data(), columns.size());
        out.append(text.data(), textLength);
        out.append('\n');
    }
}

QStringList DebugLog::lines() const
{
    QStringList out;
    // The offset is the current one, so every stamp is shown with today's offset, even a stamp
    // taken before a change of daylight time.
    const int utcOffset = QDateTime::currentDateTime().offsetFromUtc();
    for (const Entry& entry : m_entries)
        appendLines(entry, utcOffset, out);
    return out;
}

void DebugLog::clear()
{
    m_entries.clear();
    m_bytes.clear();
    // Cancelling the save file leaves the target file as it was; a half-written log never replaces
    // it.
    if (m_file)
        m_file->cancelWriting();
    m_file.reset();
    m_text.clear();
    m_written = false;
}

void DebugLog::writeEntriesUtf8(QByteArray& out, int utcOffset, QIODevice& file) const
{
    for (const Entry& entry : m_entries) {
        if (const std::optional<QString> head = headLine(entry, utcOffset)) {
            out.append(head->toUtf8());
            out.append('\n');
        }
        if (hasDump(entry))
            appendDumpUtf8(out, QByteArrayView(m_bytes).sliced(entry.offset, entry.length), entry.hidden);
        // Only whole pieces of at least WritePiece bytes are written here. The tail stays in out,
        // and the caller must write it before committing.
        if (out.size() >= WritePiece) {
            file.write(out);
            out.resize(0);
        }
    }
}

codec::Result<void> DebugLog::startWriting(const QString& path)
{
    // Any entries gathered before this call are dropped, not written to the new file.
    clear();
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        return codec::Result<void>::failure(file->errorString());
    m_file = std::move(file);
    m_text.reserve(WritePiece + 4096);
    // The offset is fixed for the whole streamed file, so stamps written at different times stay
    // consistent.
    m_fileUtcOffset = QDateTime::currentDateTime().offsetFromUtc();
    return codec::Result<void>::success();
}

void DebugLog::writePending()
{
    // Does nothing until startWriting() has opened a file, so entries just accumulate in memory.
    if (!m_file || m_entries.empty())
        return;
    // Entries go to the file as they come, and only the tail below WritePiece stays in m_text.
    // Memory therefore stays bounded over a long transfer.
    writeEntriesUtf8(m_text, m_fileUtcOffset, *m_file);
    m_written = true;
    // The buffers keep their room for the next frames.
    m_entries.clear();
    m_bytes.resize(0);
}

codec::Result<void> DebugLog::save(const QString& path)
{
    // The file that startWriting() opened is finished only when save() is given the same path. It
    // gets the pending entries and the buffered tail, then commits.
    if (m_file && m_file->fileName() == path) {
        writePending();
        m_file->write(m_text);
        m_text.clear();
        // Moving the file out first means m_file is empty afterwards, even when the commit fails.
        const std::unique_ptr<QSaveFile> file = std::move(m_file);
        if (!file->commit())
            return codec::Result<void>::failure(file->errorString());
        return codec::Result<void>::success();
    }
    // Without a streamed file, or with a different path, all entries held in memory are written in
    // one pass. They stay in memory afterwards.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return codec::Result<void>::failure(file.errorString());
    // Written in pieces as UTF-8, without a QString per dump line: a long transfer has
    // hundreds of thousands of them.
    QByteArray text;
    text.reserve(WritePiece + 4096);
    writeEntriesUtf8(text, QDateTime::currentDateTime().offsetFromUtc(), file);
    // Writes the tail that writeEntriesUtf8() left below WritePiece.
    file.write(text);
    if (!file.commit())
        return codec::Result<void>::failure(file.errorString());
    return codec::Result<void>::success();
}

} // namespace comm
