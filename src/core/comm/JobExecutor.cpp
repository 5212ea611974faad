// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/comm/JobExecutor.h"

#include "core/comm/CommError.h"
#include "core/comm/Frame.h"
#include "core/comm/FrameSource.h"
#include "core/comm/LinkSession.h"
#include "core/comm/Protocol.h"
#include "core/comm/SerialLink.h"
#include "core/comm/UdpLink.h"
#include "core/lang/UiText.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace comm {

namespace {

/// Bar total of an upload, whose length only the scale knows.
constexpr qint64 UploadBarTotal = 640000;
// How many times each request is tried on the link before it fails.
constexpr int RequestTries = 3;
/// Reserved for the replies of one uploaded table: most tables fit, larger ones grow.
constexpr qsizetype ReplyReserve = qsizetype(64) * 1024;
/// Length handed to the report decoders with the joined first 304 report bytes.
constexpr int JoinedReportLength = 320;
// P1 of the $0B download that sets the PLU count.
constexpr quint32 PluCountP1 = 0x05000000;
// P1 of the $0B request for the hash-table sizes.
constexpr quint32 HashSizeP1 = 0x06FFFFFF;

// Reads 4 bytes least significant first; bytes past the end count as 0. For example, payload 01 02
// read at 0 gives 0x00000201.
quint32 littleEndian32(QByteArrayView bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | (at + i < bytes.size() ? quint8(bytes[at + i]) : 0u);
    return value;
}

// Most significant byte first: 0x00001234 gives 00 00 12 34, the form FileFrameReader compares
// with payload bytes 8-11.
QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * (3 - i))) & 0xFF);
    return bytes;
}

bool isReport(quint8 cmd)
{
    return cmd == Cmd::DailyReport || cmd == Cmd::ClearingReport;
}

/// Whether an upload goes on after this reply: a full block whose block number is not 0.
bool moreBlocks(qsizetype size, const QByteArray& reply)
{
    // For example, size 256 with block 3 goes on, while size 100 stops. A full reply with block 0
    // also stops, so the loop ends even when a table fills its last block exactly.
    return size >= BlockSize && FrameHeader(reply).block() != 0;
}

/// The report decoders' one reply of the first two.
QByteArray joinedReport(const QByteArray& replies)
{
    // The first reply's header and 256 payload bytes, then the first 48 payload bytes of
    // the second reply: the 304 report bytes behind one header.
    QByteArray joined = replies.left(HeaderSize + BlockSize);
    // Takes the second reply's payload, which starts at 16 + 256 + 16 = 288. The result is 16 +
    // 256 + 48 = 320 bytes, so the resize only pads with zeros. For example, a single reply with
    // 100 payload bytes (116 bytes in all) is padded to 320.
    joined.append(replies.mid(HeaderSize + BlockSize + HeaderSize, 48));
    joined.resize(JoinedReportLength, '\0');
    return joined;
}

} // namespace

JobExecutor::JobExecutor(QString homePath, JobEvents& events, DebugLog& log, const std::atomic<bool>& cancel)
    : m_home(std::move(homePath))
    , m_events(events)
    , m_log(log)
    , m_cancel(cancel)
{}

JobExecutor::~JobExecutor() = default;

QString JobExecutor::usbFolder(const QString& home)
{
    return QDir(home).filePath(u"Data/USBData"_s);
}

QString JobExecutor::usbFilePath(const QString& home, int scaleNo, quint8 cmd)
{
    // The scale number as 8 upper-case hex digits, then ".M" and the command as 2 hex digits. For
    // example, scale 5 and command 0x95 give "00000005.M95".
    const QString name = QString::number(quint32(scaleNo), 16).toUpper().rightJustified(8, u'0') + u".M"_s +
                         QString::number(cmd, 16).toUpper().rightJustified(2, u'0');
    return QDir(usbFolder(home)).filePath(name);
}

QString JobExecutor::receiveFolder(const QString& home)
{
    return QDir(home).filePath(u"Data/Receive"_s);
}

void JobExecutor::run(const TransferJob& job, const LinkSettings& link)
{
    // Kept for openSession(), pause() and the file names that the job's steps read.
    m_link = link;
    try {
        switch (job.kind) {
        case JobKind::LinkTest:
            jobLinkTest();
            break;
        case JobKind::Upload:
        case JobKind::UsbUpload:
            jobUpload(job);
            break;
        case JobKind::Download:
            jobDownload(job);
            break;
        case JobKind::HashSize:
            jobHashSize();
            break;
        }
    } catch (...) {
        // Every job catches its own failures; this only guards the thread.
        m_events.failed(2, u"未知的错误"_s);
    }
    // Runs after every job, even one that threw. Each job closes its own session as well, and that
    // second call finds no session and does nothing.
    closeSession();
}

LinkSession& JobExecutor::openSession()
{
    std::unique_ptr<Link> link;
    // useUdp decides whether the session talks to a UDP host and port or to a serial port.
    if (m_link.useUdp)
        link = std::make_unique<UdpLink>(m_link.udpHost, m_link.udpPort);
    else
        link = std::make_unique<SerialLink>(m_link.serialPort);
    LinkSession::Options options;
    options.timeoutMs = m_link.timeoutMs;
    options.settleMs = m_link.settleMs;
    // At least one try, even when the settings hold 0 or less.
    options.speedChangeTries = qMax(1, m_link.downloadTries);
    options.errMsgIniPath = QDir(m_home).filePath(u"ErrMsg.ini"_s);
    LinkSession::Hooks hooks;
    hooks.showPrompt = [this](const QString& text) {
        m_events.prompt(text);
    };
    hooks.closeProgress = [this] {
        m_events.transferEnded(QString(), true);
    };
    // Replaces any earlier session. The hooks call back into m_events from the worker's thread.
    m_session = std::make_unique<LinkSession>(std::move(link), options, m_log, m_cancel, hooks);
    return *m_session;
}

void JobExecutor::closeSession()
{
    // Without a session this does nothing, so any number of calls after the first are harmless.
    if (!m_session)
        return;
    m_session->closeLink();
    m_session.reset();
}

void JobExecutor::pause(int ms) const
{
    // A negative wait counts as 0 and ends at once.
    QDeadlineTimer deadline(qMax(0, ms));
    while (!deadline.hasExpired() && !m_cancel.load())
        QThread::msleep(quint64(std::clamp<qint64>(deadline.remainingTime(), 1, 20)));
}

void JobExecutor::jobLinkTest()
{
    bool ok = false;
    QString cause;
    try {
        LinkSession& session = openSession();
        QString text;
        if (m_link.useUdp) {
            m_events.prompt(
                lang::UiText::format(lang::key::STR_DETECTING, m_link.udpHost, int(m_link.udpPort)));
            // Over UDP, opening the link is the whole test; there is no speed to set back.
            session.openLink(m_link.maxBaudRate);
            text = lang::UiText::format(lang::key::STR_COMMU_OK, m_link.udpHost, int(m_link.udpPort));
        } else {
            m_events.prompt(lang::uiText(lang::key::STR_DETECTING2) + m_link.serialPort);
            session.openLink(m_link.maxBaudRate);
            // On serial the link opens at maxBaudRate and then returns the scale to 9600, as every
            // serial job does at its end.
            session.setLinkBaudRate(9600);
            text = m_link.serialPort + lang::uiText(lang::key::STR_OK);
        }
        m_events.prompt(text);
        const QString title = lang::uiText(lang::key::STR_SYSTEM_MSG);
        m_events.showInformation(title, text);
        ok = true;
    } catch (const CommError& e) {
        // A port that cannot be opened says why (rights, busy), which the user can fix.
        if (e.kind() == CommError::Kind::OpenPort)
            cause = e.text();
    } catch (...) {
    }
    // The session is closed before the failure is reported, so the port is already free when the
    // user sees the error.
    closeSession();
    if (!ok) {
        const QString text = lang::uiText(lang::key::STR_DETECT_ERR);
        // Code 1 carries the detection error, with the port's own reason on a second line when
        // there is one.
        m_events.failed(1, cause.isEmpty() ? text : text + u'\n' + cause);
        m_events.prompt(text);
    }
}

void JobExecutor::jobUpload(const TransferJob& job)
{
    // A USB upload reads the command files under the home folder and opens no link at all.
    const bool fromUsb = job.kind == JobKind::UsbUpload;
    try {
        std::unique_ptr<FrameSource> source;
        if (fromUsb) {
            source = std::make_unique<UsbFrameSource>(
                [this](quint8 cmd) { return usbFilePath(m_home, m_link.scaleNo, cmd); }, usbFolder(m_home),
                m_cancel);
        } else {
            // The link must be open at full speed before LinkFrameSource sends its first request.
            openSession().openLink(m_link.maxBaudRate);
            source = std::make_unique<LinkFrameSource>(*m_session);
        }
        for (const TableTransfer& table : job.tables)
            uploadTable(*source, table);
        // The journal pass runs only when the last table is the journal index ($98); its records
        // are taken from m_events.
        if (!job.tables.isEmpty() && job.tables.last().command == Cmd::JournalIndex)
            journalPass(*source);
        // Only a link upload changes the speed, so only it sets the scale back to 9600.
        if (!fromUsb)
            m_session->setLinkBaudRate(9600);
        const QString done = lang::uiText(lang::key::STR_UP_OK);
        m_events.transferEnded(done, true);
        m_events.prompt(done);
        // noDataFound() chooses between the "no data" text and the success text.
        const bool empty = m_events.noDataFound();
        m_events.transferDone(job.kind, empty, empty ? lang::uiText(lang::key::STR_NODATA) : done);
    } catch (const CommError& e) {
        m_events.failed(1, e.text());
        m_events.transferEnded(QString(), true);
    } catch (...) {
        m_events.failed(2, u"未知的错误"_s);
        m_events.transferEnded(QString(), true);
    }
    closeSession();
}

void JobExecutor::uploadTable(FrameSource& source, const TableTransfer& table)
{
    const quint8 cmd = table.command;
    // The bar uses a fixed total because only the scale knows the table's length; -1 is passed as
    // the block count.
    m_events.tableStarted(lang::uiText(lang::key::STR_UPLOADING) + table.label + u"..........."_s,
                          UploadBarTotal, -1);
    if (!source.beginTable(cmd)) {
        // No file, no block: nothing is decoded or stored for this command.
        m_events.tableCompleted();
        // The pause between tables is kept even for a skipped table.
        pause(m_link.uploadPauseMs);
        return;
    }
    QByteArray replies;
    replies.reserve(ReplyReserve);
    QByteArray reply;
    qsizetype size = 0;
    // p1 goes up by one per block, so the block number in bits 0-15 counts up from the table's
    // first address.
    quint32 p1 = table.firstAddress;
    do {
        reply = source.block(cmd, p1, {});
        size = source.countedSize(reply);
        ++p1;
        replies.append(reply);
        // Reports are not decoded block by block; they are joined and decoded once the table is
        // complete.
        m_events.blockReceived(int(size), reply, int(reply.size() - HeaderSize), !isReport(cmd));
    } while (moreBlocks(size, reply));
    // Decoding of the blocks already received must finish before the report is decoded and the
    // table is stored.
    m_events.waitForDecoding();
    const QByteArray stored = source.storedBytes(replies);
    if (isReport(cmd))
        m_events.decode(joinedReport(stored), JoinedReportLength);
    m_events.tableCompleted();
    pause(m_link.uploadPauseMs);
    // The stored file is named after the last reply's command echo and part, so it stays
    // empty-safe: an empty reply reads as command 0 and part 0.
    const FrameHeader last(reply);
    storeUpload(stored, last.command(), last.part(), source.fromUsb());
}

void JobExecutor::journalPass(FrameSource& source)
{
    const QList<TableTransfer> records = m_events.takeJournalRecords();
    if (records.isEmpty())
        return;
    const bool fromUsb = source.fromUsb();
    // The journal file is chosen by the first record's command; every later record is searched in
    // that same file.
    source.beginJournal(records.front().command);
    // Every record's replies are kept, so the stored file holds the whole journal read.
    QByteArray passReplies;
    QByteArray lastReply;
    for (const TableTransfer& record : std::as_const(records)) {
        // An entry without a record number (the index had no payload) has nothing to read.
        if (!record.recordNumber)
            continue;
        const quint8 cmd = record.command;
        quint32 p1 = record.firstAddress;
        m_events.tableStarted(lang::uiText(lang::key::STR_UPLOADING) + record.label + u"..........."_s,
                              UploadBarTotal, -1);
        // In the same 4-byte form that the file search matches against payload bytes 8-11.
        const QByteArray number = bigEndian32(*record.recordNumber);
        QByteArray replies;
        QByteArray recordBuffer;
        qsizetype collected = 0;
        QByteArray reply;
        qsizetype size = 0;
        do {
            reply = source.block(cmd, p1, number);
            size = source.countedSize(reply);
            ++p1;
            if (fromUsb) {
                // USB: block 1 starts the record buffer with its whole frame. Each later block
                // adds its bytes from offset 80, which skips its 16-byte header and the first 64
                // payload bytes.
                m_events.blockSent(int(size));
                if (size > HeaderSize && FrameHeader(reply).block() == 1)
                    recordBuffer = reply;
                else if (size > 80 && !recordBuffer.isEmpty())
                    recordBuffer.append(reply.mid(80));
            } else {
                // Link replies are kept so that they can be stored after the pass.
                replies.append(reply);
                // Journal records and reports are decoded after their loop, not block by block.
                const bool decodeNow = !isReport(cmd) && cmd != Cmd::JournalRecord;
                m_events.blockReceived(int(size), reply, int(size), decodeNow);
                if (cmd == Cmd::JournalRecord && size > 0) {
                    if (FrameHeader(reply).block() == 1) {
                        recordBuffer = reply;
                        collected = size;
                    } else if (size > 64 && !recordBuffer.isEmpty()) {
                        // The resize cuts back to the collected payload before appending. For
                        // example, block 1 with 256 bytes gives collected = 256; block 2 with 256
                        // bytes adds 192 bytes from offset 80, giving collected = 448.
                        recordBuffer.resize(HeaderSize + collected);
                        recordBuffer.append(reply.mid(80));
                        collected += size - 64;
                    }
                } else if (cmd != Cmd::JournalRecord) {
                    // Other commands only add up their sizes.
                    collected += size;
                }
            }
            // Kept so that the stored file is named after the last reply of the whole pass.
            lastReply = reply;
        } while (moreBlocks(size, reply));
        m_events.waitForDecoding();

        if (isReport(cmd)) {
            m_events.decode(joinedReport(source.storedBytes(replies)), JoinedReportLength);
        } else if (cmd == Cmd::JournalRecord) {
            // With no block 1, only the last reply's header is decoded: it has no payload in USB
            // mode and a collected payload of 0 on the link.
            if (recordBuffer.isEmpty())
                recordBuffer = reply.left(HeaderSize);
            // USB takes its payload length from the buffer; the link takes it from collected,
            // which leaves out bytes past the record.
            const qsizetype payload = fromUsb ? recordBuffer.size() - HeaderSize : collected;
            m_events.decode(recordBuffer.left(HeaderSize + payload), int(qMax<qsizetype>(0, payload)));
        }
        m_events.tableCompleted();
        pause(m_link.uploadPauseMs);
        // For USB, replies stays empty and storedBytes() returns the loaded file, so the pass
        // still stores the journal file.
        passReplies.append(replies);
    }
    // When every record was skipped, nothing was read and no file is stored.
    if (lastReply.size() >= HeaderSize) {
        const FrameHeader last(lastReply);
        storeUpload(source.storedBytes(passReplies), last.command(), last.part(), fromUsb);
    }
}

void JobExecutor::storeUpload(const QByteArray& bytes, quint8 replyCmd, quint8 part, bool fromUsb)
{
    const QString folder = receiveFolder(m_home);
    // The whole path is made: a home without Data/ would otherwise lose a finished upload.
    if (!QDir().mkpath(folder))
        throw CommError(CommError::Kind::File, folder + u": cannot create the folder"_s);
    const QString path = QDir(folder).filePath(uploadFileName(replyCmd, part, fromUsb));
    // QSaveFile writes to a temporary file and replaces path only on commit(), so a failed write
    // leaves any earlier upload as it was.
    QSaveFile file(path);
    // A failure to open, a short write or a failed commit each raise a File error.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw CommError(CommError::Kind::File, path + u": "_s + file.errorString());
    // The event carries the reply command, the saved path and the number of bytes stored.
    m_events.uploadSaved(replyCmd, path, bytes.size());
}

void JobExecutor::jobDownload(const TransferJob& job)
{
    try {
        LinkSession& session = openSession();
        session.openLink(m_link.maxBaudRate);
        // With P1 all ones, erasing comes before any table is sent.
        if (job.eraseFirst)
            sendDownloadFrame(Cmd::Erase, 0xFFFFFFFF, {});
        for (const TableTransfer& table : job.tables)
            downloadTable(table);
        if (job.pluCount)
            sendDownloadFrame(Cmd::PluCountOrHashSizes, PluCountP1, bigEndian32(*job.pluCount));
        session.setLinkBaudRate(9600);
        const QString done = lang::uiText(lang::key::STR_DL_OK);
        m_events.prompt(done);
        m_events.transferEnded(done, true);
        // A job without tables only erased the scale's PLUs.
        m_events.transferDone(JobKind::Download, false,
                              job.tables.isEmpty() ? lang::uiText(lang::key::STR_ERASE_OK) : done);
    } catch (const CommError& e) {
        m_events.failed(1, e.text());
        // Unlike an upload, a failed download ends the transfer with false.
        m_events.transferEnded(QString(), false);
    } catch (...) {
        m_events.failed(2, lang::uiText(lang::key::STR_SYSTEM_ERR));
        m_events.transferEnded(QString(), false);
    }
    closeSession();
}

void JobExecutor::downloadTable(const TableTransfer& table)
{
    QByteArray bytes;
    // An image held in memory takes the place of the table's file.
    if (table.image) {
        bytes = *table.image;
    } else {
        if (!QFileInfo(table.file).isFile())
            throw CommError(CommError::Kind::File, u"文件"_s + table.file + u"不存在"_s);
        bytes = readWholeFile(table.file);
    }
    const bool hashTable = table.kind == TableKind::HashTable;
    const qsizetype size = bytes.size();
    // Rounds up: 600 bytes make 3 blocks.
    int blocks = int((size + BlockSize - 1) / BlockSize);
    if (hashTable) {
        blocks = 0;
        // A hash table counts only the blocks whose first byte is not 0xFF.
        for (qsizetype at = 0; at < size; at += BlockSize)
            blocks += quint8(bytes[at]) != 0xFF ? 1 : 0;
    }
    // For example, 3 non-empty hash blocks give a total of (3 + 1) * 256 = 1024.
    const qint64 total = hashTable ? qint64(blocks + 1) * BlockSize : size;
    m_events.tableStarted(lang::uiText(lang::key::STR_DOWNLOADING) + table.label + u"..."_s, total, blocks);
    quint32 p1 = table.firstAddress;
    // p1 also goes up for skipped blocks, so every block keeps the address of its place in the
    // file.
    for (qsizetype at = 0; at < size; at += BlockSize, ++p1) {
        // The last block may be short: 600 bytes are sent as 256, 256 and 88.
        const QByteArrayView block = QByteArrayView(bytes).sliced(at, qMin<qsizetype>(BlockSize, size - at));
        // Empty blocks of a hash table stay at their 0xFF filling on the scale.
        if (hashTable && quint8(block[0]) == 0xFF)
            continue;
        sendDownloadFrame(table.command, p1, block);
        m_events.blockSent(int(block.size()));
    }
}

void JobExecutor::sendDownloadFrame(quint16 cmd, quint32 p1, QByteArrayView payload)
{
    // When sendFrame() returns more than 1, the frame is reported as repeated.
    if (m_session->sendFrame(cmd, p1, 0, payload, qMax(1, m_link.downloadTries)) > 1)
        m_events.frameRepeated();
}

void JobExecutor::jobHashSize()
{
    try {
        LinkSession& session = openSession();
        session.openLink(m_link.maxBaudRate);
        // The request is sent at 9600, after the link has been opened at maxBaudRate.
        session.setLinkBaudRate(9600);
        const QByteArray reply =
            session.requestFrame(Cmd::PluCountOrHashSizes, HashSizeP1, 0, {}, RequestTries);
        m_log.addString(u"Get Hash Size"_s);
        // A reply too short for the three values reads the missing bytes as 0.
        const QByteArray payload = reply.mid(HeaderSize);
        // The payload holds three little-endian words: a flag, the PLU hash size and the batch
        // hash size.
        const quint32 flag = littleEndian32(payload, 0);
        const quint32 plu = littleEndian32(payload, 4);
        const quint32 batch = littleEndian32(payload, 8);
        const auto hex8 = [](quint32 value) {
            return QString::number(value, 16).rightJustified(8, u'0');
        };
        m_log.addString(u"Flag=%1 PluHashSize=%2 BatchHashSize=%3"_s.arg(hex8(flag), hex8(plu), hex8(batch)));
        // The sizes are first reported as 0 and 0; only a flag of 0 then reports the values read.
        m_events.hashSizes(0, 0);
        if (flag == 0)
            m_events.hashSizes(plu, batch);
    } catch (const CommError& e) {
        // Code 1 carries the link's error text.
        m_events.failed(1, e.text());
    } catch (...) {
        m_events.failed(2, u"未知的错误"_s);
    }
    closeSession();
}

} // namespace comm
