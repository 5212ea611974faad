// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/comm/CommThread.h"

#include "core/comm/CommError.h"
#include "core/comm/FileFrameReader.h"
#include "core/comm/Frame.h"
#include "core/comm/LinkSession.h"
#include "core/comm/Protocol.h"
#include "core/comm/SerialLink.h"
#include "core/comm/UdpLink.h"
#include "core/lang/UiText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace comm {

namespace {

/// Bar total of an upload, whose length only the scale knows.
constexpr qint64 UploadBarTotal = 640000;
constexpr int RequestTries = 3;
/// Length handed to the report decoders with the joined first 304 report bytes.
constexpr int JoinedReportLength = 320;
constexpr quint32 PluCountP1 = 0x05000000;
constexpr quint32 HashSizeP1 = 0x06FFFFFF;

QString ui(QStringView key)
{
    return lang::UiText::text(key);
}

quint32 listValue(const QStringList& list, qsizetype index)
{
    const QString text = list.value(index);
    const std::optional<quint32> value = parseListValue(text);
    if (!value)
        throw CommError(CommError::Kind::Conversion, u"'%1' is not a valid integer value"_s.arg(text));
    return *value;
}

quint32 littleEndian32(QByteArrayView bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | (at + i < bytes.size() ? quint8(bytes[at + i]) : 0u);
    return value;
}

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
    return size >= BlockSize && FrameHeader(reply).block() != 0;
}

QByteArray readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CommError(CommError::Kind::File, path + u": "_s + file.errorString());
    return file.readAll();
}

struct HandOff
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    QString failure;
};

} // namespace

void JobLists::clear()
{
    CmdList.clear();
    ParaList.clear();
    PromptList.clear();
    FileList.clear();
}

void JobLists::add(const QString& cmd, const QString& para, const QString& prompt, const QString& file)
{
    CmdList << cmd;
    ParaList << para;
    PromptList << prompt;
    FileList << file;
}

CommThread::CommThread(QString homePath, QObject* parent)
    : QThread(parent)
    , m_home(std::move(homePath))
{
    start();
}

CommThread::~CommThread()
{
    {
        QMutexLocker lock(&m_mutex);
        m_quit.store(true);
        m_cancel.store(true);
        m_wake.wakeAll();
    }
    wait();
}

QString CommThread::ErrorString() const
{
    QMutexLocker lock(&m_textMutex);
    return m_errorString;
}

QString CommThread::ResultText() const
{
    QMutexLocker lock(&m_textMutex);
    return m_resultText;
}

void CommThread::setHashSizes(quint32 plu, quint32 batch)
{
    m_pluHashSize.store(plu);
    m_batchHashSize.store(batch);
}

QString CommThread::debugLogPath() const
{
    return QDir(m_home).filePath(u"debug.log"_s);
}

QString CommThread::usbFolder() const
{
    return QDir(m_home).filePath(u"Data/USBData"_s);
}

QString CommThread::usbFilePath(int scaleNo, quint8 cmd) const
{
    const QString name = QString::number(quint32(scaleNo), 16).toUpper().rightJustified(8, u'0') + u".M"_s +
                         QString::number(cmd, 16).toUpper().rightJustified(2, u'0');
    return QDir(usbFolder()).filePath(name);
}

QString CommThread::receiveFolder() const
{
    return QDir(m_home).filePath(u"Data/Receive"_s);
}

bool CommThread::StartWork(int work, const LinkSettings& link, int para1, int para2)
{
    if (work != WorkLinkTest && work != WorkUpload && work != WorkDownload && work != WorkHashSize &&
        work != WorkUsbUpload)
        return false;
    QMutexLocker lock(&m_mutex);
    if (m_busy.load() || m_quit.load())
        return false;
    m_link = link;
    m_para1 = para1;
    m_para2 = para2;
    // The flag is cleared here rather than when the link opens, so that a cancel given
    // right after the start is not lost.
    m_cancel.store(false);
    m_errNo.store(0);
    m_repeatedBlocks.store(0);
    {
        QMutexLocker textLock(&m_textMutex);
        m_errorString.clear();
        m_resultText.clear();
    }
    m_work.store(work);
    m_busy.store(true);
    m_pending = true;
    m_wake.wakeAll();
    return true;
}

void CommThread::StopComm()
{
    m_cancel.store(true);
}

void CommThread::run()
{
    for (;;) {
        {
            QMutexLocker lock(&m_mutex);
            while (!m_pending && !m_quit.load())
                m_wake.wait(&m_mutex);
            if (m_quit.load())
                return;
            m_pending = false;
        }
        runJob();
    }
}

void CommThread::runJob()
{
    m_log.clear();
    m_mem1.clear();
    const int work = m_work.load();
    m_startTime = QDateTime::currentDateTime();
    try {
        switch (work) {
        case WorkLinkTest:
            jobLinkTest();
            break;
        case WorkUpload:
            jobUpload(false);
            break;
        case WorkDownload:
            jobDownload();
            break;
        case WorkHashSize:
            jobHashSize();
            break;
        case WorkUsbUpload:
            jobUpload(true);
            break;
        default:
            break;
        }
    } catch (...) {
        // Every job catches its own failures; this only guards the thread.
        setError(2, u"未知的错误"_s);
    }
    closeSession();
    m_stopTime = QDateTime::currentDateTime();
    m_usedMilliseconds.store(m_startTime.msecsTo(m_stopTime));

    QString error;
    if (!m_log.save(debugLogPath(), &error))
        qWarning("Cannot write %s: %s", qUtf8Printable(debugLogPath()), qUtf8Printable(error));
    m_log.clear();
    m_mem1.clear();

    const int errNo = m_errNo.load();
    const QString errorText = ErrorString();
    m_work.store(0);
    m_busy.store(false);
    if (errNo != 0)
        emit jobFailed(work, errNo, errorText);
    else
        emit jobFinished(work);
}

void CommThread::setError(int errNo, const QString& text)
{
    m_errNo.store(errNo);
    QMutexLocker lock(&m_textMutex);
    m_errorString = text;
}

void CommThread::showPrompt(const QString& text)
{
    emit promptChanged(text);
}

LinkSession& CommThread::openSession()
{
    std::unique_ptr<Link> link;
    if (m_link.useUdp)
        link = std::make_unique<UdpLink>(m_link.udpHost, m_link.udpPort);
    else
        link = std::make_unique<SerialLink>(m_link.serialPort);
    LinkSession::Options options;
    options.timeoutMs = m_link.timeoutMs;
    options.settleMs = m_link.settleMs;
    options.speedChangeTries = qMax(1, m_link.downloadTries);
    options.errMsgIniPath = QDir(m_home).filePath(u"ErrMsg.ini"_s);
    LinkSession::Hooks hooks;
    hooks.showPrompt = [this](const QString& text) {
        showPrompt(text);
    };
    hooks.closeProgress = [this] {
        emit progressEnded(QString(), true);
    };
    m_session = std::make_unique<LinkSession>(std::move(link), options, m_log, m_cancel, hooks);
    return *m_session;
}

void CommThread::closeSession()
{
    if (!m_session)
        return;
    m_session->CloseLink();
    m_session.reset();
}

void CommThread::pause(int ms) const
{
    QDeadlineTimer deadline(qMax(0, ms));
    while (!deadline.hasExpired() && !m_cancel.load())
        QThread::msleep(quint64(std::clamp<qint64>(deadline.remainingTime(), 1, 20)));
}

bool CommThread::runOnMainThread(std::function<void()> task)
{
    auto state = std::make_shared<HandOff>();
    QMetaObject::invokeMethod(
        this,
        [state, task = std::move(task)] {
            QString failure;
            try {
                task();
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            } catch (...) {
                failure = u"?"_s;
            }
            std::lock_guard lock(state->mutex);
            state->failure = failure;
            state->finished = true;
            state->done.notify_one();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(state->mutex);
    while (!state->finished) {
        // The main thread may be waiting for this thread to end; then nobody will run
        // the task, and the job gives up.
        if (m_quit.load())
            return false;
        state->done.wait_for(lock, std::chrono::milliseconds(20));
    }
    if (!state->failure.isEmpty())
        throw std::runtime_error(state->failure.toStdString());
    return true;
}

void CommThread::startTable(const QString& label, qint64 total, int blocks)
{
    emit progressStarted(label, total, blocks);
}

void CommThread::blockDone(int bytes, const QByteArray& reply, int payloadLength, bool decodeIt)
{
    const bool handedOver = runOnMainThread([this, bytes, reply, payloadLength, decodeIt] {
        emit blockTransferred(bytes);
        if (decodeIt)
            m_dispatcher.Decorde(reply, payloadLength);
    });
    if (!handedOver)
        throw CommError(CommError::Kind::UserCancel, ui(u"STR_USER_CANCEL"));
}

void CommThread::decode(const QByteArray& reply, int payloadLength)
{
    if (!runOnMainThread([this, reply, payloadLength] { m_dispatcher.Decorde(reply, payloadLength); }))
        throw CommError(CommError::Kind::UserCancel, ui(u"STR_USER_CANCEL"));
}

// Job 1 ---------------------------------------------------------------------------------

void CommThread::jobLinkTest()
{
    m_errNo.store(0);
    bool ok = false;
    QString cause;
    try {
        LinkSession& session = openSession();
        QString text;
        if (m_link.useUdp) {
            showPrompt(lang::UiText::format(u"STR_DETECTING", m_link.udpHost, int(m_link.udpPort)));
            session.OpenLink(m_link.maxBaudRate);
            text = lang::UiText::format(u"STR_COMMU_OK", m_link.udpHost, int(m_link.udpPort));
        } else {
            showPrompt(ui(u"STR_DETECTING2") + m_link.serialPort);
            session.OpenLink(m_link.maxBaudRate);
            session.SetLinkBaudRate(9600);
            text = m_link.serialPort + ui(u"STR_OK");
        }
        showPrompt(text);
        const QString title = ui(u"STR_SYSTEM_MSG");
        if (!runOnMainThread([this, title, text] { emit information(title, text); }))
            throw CommError(CommError::Kind::UserCancel, ui(u"STR_USER_CANCEL"));
        ok = true;
    } catch (const CommError& e) {
        // A port that cannot be opened says why (rights, busy), which the user can fix.
        if (e.kind() == CommError::Kind::OpenPort)
            cause = e.text();
    } catch (...) {
    }
    closeSession();
    if (!ok) {
        const QString text = ui(u"STR_DETECT_ERR");
        setError(1, cause.isEmpty() ? text : text + u'\n' + cause);
        showPrompt(text);
    }
}

// Jobs 2 and 7 --------------------------------------------------------------------------

void CommThread::jobUpload(bool fromUsb)
{
    m_errNo.store(0);
    m_noData.store(false);
    try {
        if (!fromUsb)
            openSession().OpenLink(m_link.maxBaudRate);
        // The first pass runs over the lists as the front-end filled them; a decoder may
        // refill them for the journal pass meanwhile.
        const JobLists lists = m_lists;
        int lastCmd = -1;
        for (qsizetype i = 0; i < lists.size(); ++i) {
            const quint8 cmd = quint8(listValue(lists.CmdList, i));
            const quint32 p1 = listValue(lists.ParaList, i);
            m_mem1.clear();
            startTable(ui(u"STR_UPLOADING") + lists.PromptList.value(i) + u"..........."_s, UploadBarTotal,
                       -1);
            if (fromUsb)
                uploadFromUsb(cmd, p1);
            else
                uploadFromLink(cmd, p1);
            lastCmd = cmd;
        }
        if (lastCmd == Cmd::JournalIndex)
            journalPass(fromUsb);
        if (!fromUsb)
            m_session->SetLinkBaudRate(9600);
        const QString done = ui(u"STR_UP_OK");
        emit progressEnded(done, true);
        showPrompt(done);
        const bool empty = m_noData.load();
        const QString result = empty ? ui(u"STR_NODATA") : done;
        {
            QMutexLocker lock(&m_textMutex);
            m_resultText = result;
        }
        if (empty)
            emit noData(m_work.load(), result);
        else
            emit transferFinished(m_work.load(), result);
    } catch (const CommError& e) {
        setError(1, e.text());
        emit progressEnded(QString(), true);
    } catch (...) {
        setError(2, u"未知的错误"_s);
        emit progressEnded(QString(), true);
    }
    closeSession();
}

void CommThread::uploadFromLink(quint8 cmd, quint32 p1)
{
    QByteArray reply;
    qsizetype length = 0;
    do {
        reply = m_session->RequestFrame(cmd, p1, 0, {}, RequestTries);
        length = reply.size() - HeaderSize;
        ++p1;
        m_mem1.append(reply);
        blockDone(int(length), reply, int(length), !isReport(cmd));
    } while (moreBlocks(length, reply));
    if (isReport(cmd))
        decode(joinedReport(), JoinedReportLength);
    emit progressCompleted();
    pause(m_link.uploadPauseMs);
    const FrameHeader last(reply);
    storeUpload(m_mem1, last.command(), last.part(), false);
}

void CommThread::uploadFromUsb(quint8 cmd, quint32 p1)
{
    const QString path = usbFilePath(m_link.scaleNo, cmd);
    QDir().mkpath(usbFolder());
    if (!QFileInfo::exists(path)) {
        // No file, no block: nothing is decoded or stored for this command.
        emit progressCompleted();
        pause(m_link.uploadPauseMs);
        return;
    }
    m_mem1 = readWholeFile(path);
    FileFrameReader reader(m_mem1);
    QByteArray frame;
    qsizetype size = 0;
    do {
        // Every block is searched from the start of the file.
        reader.setPosition(0);
        const FileFrameReader::Result found = reader.read(cmd, p1, {}, &m_cancel);
        if (found.status == FileFrameReader::Status::Cancelled)
            throw CommError(CommError::Kind::UserCancel, ui(u"STR_USER_CANCEL"));
        if (!found.ok())
            throw CommError(CommError::Kind::Communication, ui(u"STR_COMMUNICATE_FAIL"));
        frame = found.frame;
        size = frame.size();
        ++p1;
        blockDone(int(size), frame, int(size - HeaderSize), !isReport(cmd));
    } while (moreBlocks(size, frame));
    if (isReport(cmd))
        decode(joinedReport(), JoinedReportLength);
    emit progressCompleted();
    pause(m_link.uploadPauseMs);
    storeUpload(m_mem1, FrameHeader(frame).command(), FrameHeader(frame).part(), true);
}

QByteArray CommThread::joinedReport() const
{
    // The first reply's header and 256 payload bytes, then the first 48 payload bytes of
    // the second reply: the 304 report bytes behind one header.
    QByteArray joined = m_mem1.left(HeaderSize + BlockSize);
    joined.append(m_mem1.mid(HeaderSize + BlockSize + HeaderSize, 48));
    joined.resize(JoinedReportLength, '\0');
    return joined;
}

void CommThread::journalPass(bool fromUsb)
{
    const JobLists lists = m_lists;
    if (lists.size() == 0)
        return;
    QByteArray usbFile;
    bool usbFileExists = false;
    FileFrameReader reader;
    if (fromUsb) {
        const QString path = usbFilePath(m_link.scaleNo, quint8(listValue(lists.CmdList, 0)));
        usbFileExists = QFileInfo::exists(path);
        if (usbFileExists)
            usbFile = readWholeFile(path);
        reader.setData(usbFile);
    }
    // Every record's replies are kept, so the stored file holds the whole journal read.
    QByteArray passReplies;
    QByteArray lastReply;
    for (qsizetype i = 0; i < lists.size(); ++i) {
        const std::optional<quint32> record = parseListValue(lists.FileList.value(i));
        // An entry without a record number (the index had no payload) has nothing to read.
        if (!record)
            continue;
        const quint8 cmd = quint8(listValue(lists.CmdList, i));
        quint32 p1 = listValue(lists.ParaList, i);
        m_mem1.clear();
        startTable(ui(u"STR_UPLOADING") + lists.PromptList.value(i) + u"..........."_s, UploadBarTotal, -1);
        const QByteArray number = bigEndian32(*record);
        QByteArray recordBuffer;
        qsizetype collected = 0;
        QByteArray reply;
        qsizetype size = 0;
        do {
            if (fromUsb) {
                reply.clear();
                if (usbFileExists) {
                    const FileFrameReader::Result found = reader.read(cmd, p1, number, &m_cancel);
                    if (found.status == FileFrameReader::Status::Cancelled)
                        throw CommError(CommError::Kind::UserCancel, ui(u"STR_USER_CANCEL"));
                    if (!found.ok())
                        throw CommError(CommError::Kind::Communication, ui(u"STR_COMMUNICATE_FAIL"));
                    reply = found.frame;
                }
                size = reply.size();
                ++p1;
                blockDone(int(size));
                if (size > HeaderSize && FrameHeader(reply).block() == 1)
                    recordBuffer = reply;
                else if (size > 80 && !recordBuffer.isEmpty())
                    recordBuffer.append(reply.mid(80));
            } else {
                reply = m_session->RequestFrame(cmd, p1, 0, number, RequestTries);
                size = reply.size() - HeaderSize;
                ++p1;
                m_mem1.append(reply);
                const bool decodeNow = !isReport(cmd) && cmd != Cmd::JournalRecord;
                blockDone(int(size), reply, int(size), decodeNow);
                if (cmd == Cmd::JournalRecord && size > 0) {
                    if (FrameHeader(reply).block() == 1) {
                        recordBuffer = reply;
                        collected = size;
                    } else if (size > 64 && !recordBuffer.isEmpty()) {
                        recordBuffer.resize(HeaderSize + collected);
                        recordBuffer.append(reply.mid(80));
                        collected += size - 64;
                    }
                } else if (cmd != Cmd::JournalRecord) {
                    collected += size;
                }
            }
            lastReply = reply;
        } while (moreBlocks(size, reply));

        if (isReport(cmd)) {
            decode(joinedReport(), JoinedReportLength);
        } else if (cmd == Cmd::JournalRecord) {
            if (recordBuffer.isEmpty())
                recordBuffer = reply.left(HeaderSize);
            const qsizetype payload = fromUsb ? recordBuffer.size() - HeaderSize : collected;
            decode(recordBuffer.left(HeaderSize + payload), int(qMax<qsizetype>(0, payload)));
        }
        emit progressCompleted();
        pause(m_link.uploadPauseMs);
        if (!fromUsb)
            passReplies.append(m_mem1);
    }
    if (lastReply.size() >= HeaderSize) {
        const FrameHeader last(lastReply);
        storeUpload(fromUsb ? usbFile : passReplies, last.command(), last.part(), fromUsb);
    }
}

void CommThread::storeUpload(const QByteArray& bytes, quint8 replyCmd, quint8 part, bool fromUsb)
{
    const QString folder = receiveFolder();
    // The whole path is made: a home without Data/ would otherwise lose a finished upload.
    if (!QDir().mkpath(folder))
        throw CommError(CommError::Kind::File, folder + u": cannot create the folder"_s);
    const QString path = QDir(folder).filePath(uploadFileName(replyCmd, part, fromUsb));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw CommError(CommError::Kind::File, path + u": "_s + file.errorString());
    emit uploadStored(replyCmd, path, bytes.size());
}

// Job 3 ---------------------------------------------------------------------------------

void CommThread::jobDownload()
{
    m_errNo.store(0);
    try {
        LinkSession& session = openSession();
        session.OpenLink(m_link.maxBaudRate);
        const JobLists lists = m_lists;
        quint8 current = Cmd::Erase;
        const bool pluDownload = lists.PromptList.value(0) == ui(u"STR_PLU_DATA");
        if (pluDownload)
            sendDownloadFrame(Cmd::Erase, 0xFFFFFFFF, {});
        const QString barcodeHash = ui(u"STR_PLU_BARCODE_HASH");
        const QString batchHash = ui(u"STR_PLU_BATCHNO_HASH");
        qsizetype firstFileSize = -1;
        for (qsizetype i = 0; i < lists.FileList.size(); ++i) {
            const QString path = lists.FileList[i];
            if (!QFileInfo(path).isFile())
                throw CommError(CommError::Kind::File, u"文件"_s + path + u"不存在"_s);
            current = quint8(listValue(lists.CmdList, i));
            quint32 p1 = listValue(lists.ParaList, i);
            m_mem1 = readWholeFile(path);
            if (firstFileSize < 0)
                firstFileSize = m_mem1.size();
            const QString prompt = lists.PromptList.value(i);
            const bool hashTable = prompt == barcodeHash || prompt == batchHash;
            const qsizetype size = m_mem1.size();
            int blocks = int((size + BlockSize - 1) / BlockSize);
            if (hashTable) {
                blocks = 0;
                for (qsizetype at = 0; at < size; at += BlockSize)
                    blocks += quint8(m_mem1[at]) != 0xFF ? 1 : 0;
            }
            const qint64 total = hashTable ? qint64(blocks + 1) * BlockSize : size;
            startTable(ui(u"STR_DOWNLOADING") + prompt + u"..."_s, total, blocks);
            for (qsizetype at = 0; at < size; at += BlockSize, ++p1) {
                const QByteArrayView block =
                    QByteArrayView(m_mem1).sliced(at, qMin<qsizetype>(BlockSize, size - at));
                // Empty blocks of a hash table stay at their 0xFF filling on the scale.
                if (hashTable && quint8(block[0]) == 0xFF)
                    continue;
                sendDownloadFrame(current, p1, block);
                blockDone(int(block.size()));
            }
        }
        if (pluDownload && current != Cmd::Erase) {
            const int count = m_pluRecordCount.load() >= 0 ? m_pluRecordCount.load()
                                                           : int(qMax<qsizetype>(0, firstFileSize) / 64);
            sendDownloadFrame(Cmd::PluCountOrHashSizes, PluCountP1, bigEndian32(quint32(count)));
        }
        session.SetLinkBaudRate(9600);
        const QString done = ui(u"STR_DL_OK");
        showPrompt(done);
        emit progressEnded(done, true);
        const QString result = current == Cmd::Erase ? ui(u"STR_ERASE_OK") : done;
        {
            QMutexLocker lock(&m_textMutex);
            m_resultText = result;
        }
        emit transferFinished(WorkDownload, result);
    } catch (const CommError& e) {
        setError(1, e.text());
        emit progressEnded(QString(), false);
    } catch (...) {
        setError(2, ui(u"STR_SYSTEM_ERR"));
        emit progressEnded(QString(), false);
    }
    closeSession();
}

void CommThread::sendDownloadFrame(quint16 cmd, quint32 p1, QByteArrayView payload)
{
    if (m_session->SendFrame(cmd, p1, 0, payload, qMax(1, m_link.downloadTries)) > 1)
        emit blocksRepeated(++m_repeatedBlocks);
}

// Job 6 ---------------------------------------------------------------------------------

void CommThread::jobHashSize()
{
    m_errNo.store(0);
    try {
        LinkSession& session = openSession();
        session.OpenLink(m_link.maxBaudRate);
        session.SetLinkBaudRate(9600);
        const QByteArray reply =
            session.RequestFrame(Cmd::PluCountOrHashSizes, HashSizeP1, 0, {}, RequestTries);
        m_log.addString(u"Get Hash Size"_s);
        // A reply too short for the three values reads the missing bytes as 0.
        const QByteArray payload = reply.mid(HeaderSize);
        const quint32 flag = littleEndian32(payload, 0);
        const quint32 plu = littleEndian32(payload, 4);
        const quint32 batch = littleEndian32(payload, 8);
        const auto hex8 = [](quint32 value) {
            return QString::number(value, 16).rightJustified(8, u'0');
        };
        m_log.addString(u"Flag=%1 PluHashSize=%2 BatchHashSize=%3"_s.arg(hex8(flag), hex8(plu), hex8(batch)));
        setHashSizes(0, 0);
        if (flag == 0)
            setHashSizes(plu, batch);
    } catch (const CommError& e) {
        setError(1, e.text());
    } catch (...) {
        setError(2, u"未知的错误"_s);
    }
    closeSession();
}

} // namespace comm
