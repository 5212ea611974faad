// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/comm/CommThread.h"

#include "core/comm/CommError.h"
#include "core/lang/UiText.h"

#include <QDir>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace comm {

namespace {

struct HandOff
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    QString failure;
};

} // namespace

CommThread::CommThread(QString homePath, QObject* parent)
    : QObject(parent)
    , m_home(std::move(homePath))
    , m_executor(m_home, *this, m_log, m_cancel)
    , m_thread(QThread::create([this] { run(); }))
{
    m_thread->start();
}

CommThread::~CommThread()
{
    {
        QMutexLocker lock(&m_mutex);
        m_quit.store(true);
        m_cancel.store(true);
        m_wake.wakeAll();
    }
    m_thread->wait();
}

QString CommThread::errorString() const
{
    QMutexLocker lock(&m_textMutex);
    return m_errorString;
}

QString CommThread::resultText() const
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
    return JobExecutor::usbFolder(m_home);
}

QString CommThread::usbFilePath(int scaleNo, quint8 cmd) const
{
    return JobExecutor::usbFilePath(m_home, scaleNo, cmd);
}

QString CommThread::receiveFolder() const
{
    return JobExecutor::receiveFolder(m_home);
}

bool CommThread::start(TransferJob job, const LinkSettings& link)
{
    switch (job.kind) {
    case JobKind::LinkTest:
    case JobKind::Upload:
    case JobKind::Download:
    case JobKind::HashSize:
    case JobKind::UsbUpload:
        break;
    default:
        return false;
    }
    QMutexLocker lock(&m_mutex);
    if (m_busy.load() || m_quit.load())
        return false;
    m_work.store(int(job.kind));
    m_job = std::move(job);
    m_link = link;
    // The flag is cleared here rather than when the link opens, so that a cancel given
    // right after the start is not lost.
    m_cancel.store(false);
    m_errNo.store(0);
    m_noData.store(false);
    m_repeatedBlocks.store(0);
    {
        QMutexLocker textLock(&m_textMutex);
        m_errorString.clear();
        m_resultText.clear();
    }
    {
        QMutexLocker journalLock(&m_journalMutex);
        m_journalRecords.clear();
    }
    m_busy.store(true);
    m_pending = true;
    m_wake.wakeAll();
    return true;
}

std::optional<JobKind> CommThread::runningJob() const
{
    const int work = m_work.load();
    return work == 0 ? std::nullopt : std::optional<JobKind>(JobKind(work));
}

void CommThread::queueJournalRecords(QList<TableTransfer> records)
{
    QMutexLocker lock(&m_journalMutex);
    m_journalRecords = std::move(records);
}

void CommThread::stopComm()
{
    m_cancel.store(true);
}

void CommThread::run()
{
    TransferJob job;
    LinkSettings link;
    for (;;) {
        {
            QMutexLocker lock(&m_mutex);
            while (!m_pending && !m_quit.load())
                m_wake.wait(&m_mutex);
            if (m_quit.load())
                return;
            m_pending = false;
            job = std::exchange(m_job, {});
            link = m_link;
        }
        runJob(job, link);
    }
}

void CommThread::runJob(const TransferJob& job, const LinkSettings& link)
{
    m_log.clear();
    m_startTime = QDateTime::currentDateTime();
    m_executor.run(job, link);
    m_stopTime = QDateTime::currentDateTime();
    m_usedMilliseconds.store(m_startTime.msecsTo(m_stopTime));

    if (const codec::Result<void> saved = m_log.save(debugLogPath()); !saved)
        qWarning("Cannot write %s: %s", qUtf8Printable(debugLogPath()), qUtf8Printable(saved.error()));
    m_log.clear();

    const int errNo = m_errNo.load();
    const QString errorText = errorString();
    m_work.store(0);
    m_busy.store(false);
    const JobKind kind = job.kind;
    post([this, kind, errNo, errorText] {
        if (errNo != 0)
            emit jobFailed(kind, errNo, errorText);
        else
            emit jobFinished(kind);
    });
}

void CommThread::post(std::function<void()> call)
{
    bool first = false;
    {
        std::lock_guard lock(m_postMutex);
        first = m_posted.empty();
        m_posted.push_back(std::move(call));
    }
    // One wake-up of the main thread carries every call posted until it runs.
    if (first)
        QMetaObject::invokeMethod(this, &CommThread::runPosted, Qt::QueuedConnection);
}

void CommThread::runPosted()
{
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard lock(m_postMutex);
        calls.swap(m_posted);
    }
    for (const std::function<void()>& call : calls)
        call();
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

// JobEvents ------------------------------------------------------------------------------

void CommThread::prompt(const QString& text)
{
    post([this, text] { emit promptChanged(text); });
}

void CommThread::tableStarted(const QString& label, qint64 total, int blocks)
{
    post([this, label, total, blocks] { emit progressStarted(label, total, blocks); });
}

void CommThread::tableCompleted()
{
    post([this] { emit progressCompleted(); });
}

void CommThread::transferEnded(const QString& label, bool closeWindow)
{
    post([this, label, closeWindow] { emit progressEnded(label, closeWindow); });
}

void CommThread::blockReceived(int bytes, const QByteArray& reply, int payloadLength, bool decodeIt)
{
    const bool handedOver = runOnMainThread([this, bytes, reply, payloadLength, decodeIt] {
        emit blockTransferred(bytes);
        if (decodeIt)
            m_dispatcher.dispatch(reply, payloadLength);
    });
    if (!handedOver)
        throw CommError(CommError::Kind::UserCancel, lang::uiText(lang::key::STR_USER_CANCEL));
}

void CommThread::blockSent(int bytes)
{
    // Nothing waits for a sent block's progress: the bar follows in order, and the next
    // block goes out at once.
    post([this, bytes] { emit blockTransferred(bytes); });
}

void CommThread::decode(const QByteArray& reply, int payloadLength)
{
    if (!runOnMainThread([this, reply, payloadLength] { m_dispatcher.dispatch(reply, payloadLength); }))
        throw CommError(CommError::Kind::UserCancel, lang::uiText(lang::key::STR_USER_CANCEL));
}

void CommThread::showInformation(const QString& title, const QString& text)
{
    if (!runOnMainThread([this, title, text] { emit information(title, text); }))
        throw CommError(CommError::Kind::UserCancel, lang::uiText(lang::key::STR_USER_CANCEL));
}

void CommThread::uploadSaved(int command, const QString& path, qint64 bytes)
{
    post([this, command, path, bytes] { emit uploadStored(command, path, bytes); });
}

void CommThread::frameRepeated()
{
    const int repeated = ++m_repeatedBlocks;
    post([this, repeated] { emit blocksRepeated(repeated); });
}

void CommThread::transferDone(JobKind kind, bool empty, const QString& result)
{
    {
        QMutexLocker lock(&m_textMutex);
        m_resultText = result;
    }
    post([this, kind, empty, result] {
        if (empty)
            emit noData(kind, result);
        else
            emit transferFinished(kind, result);
    });
}

void CommThread::failed(int errNo, const QString& text)
{
    m_errNo.store(errNo);
    QMutexLocker lock(&m_textMutex);
    m_errorString = text;
}

bool CommThread::noDataFound() const
{
    return m_noData.load();
}

void CommThread::hashSizes(quint32 plu, quint32 batch)
{
    setHashSizes(plu, batch);
}

QList<TableTransfer> CommThread::takeJournalRecords()
{
    QMutexLocker lock(&m_journalMutex);
    return std::exchange(m_journalRecords, {});
}

} // namespace comm
