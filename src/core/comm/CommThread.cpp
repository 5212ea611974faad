// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/comm/CommThread.h"

#include "core/comm/CommError.h"
#include "core/lang/UiText.h"

#include <QDir>

#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace comm {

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
    // The log goes to its file while the job waits for replies. Without the file it is
    // kept in memory, and saving it at the end says why the file could not be written.
    static_cast<void>(m_log.startWriting(debugLogPath()));
    {
        std::lock_guard lock(m_handOffMutex);
        m_taskFailed = false;
        m_taskFailure.reset();
    }
    m_startTime = QDateTime::currentDateTime();
    m_executor.run(job, link);
    // A job that failed half-way may leave blocks queued: they are decoded before the
    // job's end is reported.
    drainMainThreadTasks();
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

void CommThread::post(std::function<void()> call, Wake wake)
{
    {
        std::lock_guard lock(m_postMutex);
        m_posted.push_back(std::move(call));
        // A block's progress or decoding does not wake the main thread by itself (a wake-up
        // per block costs a thread switch per block): it rides with the next wake-up, which
        // comes with any other call, or at the latest with a block WakeInterval later.
        const auto now = std::chrono::steady_clock::now();
        if (m_wakePending || (wake == Wake::Later && now - m_lastWake < WakeInterval))
            return;
        m_wakePending = true;
        m_lastWake = now;
    }
    // One wake-up of the main thread carries every call posted until it runs.
    QMetaObject::invokeMethod(this, &CommThread::runPosted, Qt::QueuedConnection);
}

void CommThread::wakeMainThread()
{
    {
        std::lock_guard lock(m_postMutex);
        if (m_wakePending || m_posted.empty())
            return;
        m_wakePending = true;
        m_lastWake = std::chrono::steady_clock::now();
    }
    QMetaObject::invokeMethod(this, &CommThread::runPosted, Qt::QueuedConnection);
}

void CommThread::runPosted()
{
    // A handed-over block's decoding (or information()) that spins an event loop, say for a
    // message box, does not have the calls after it run inside it: they wait until it
    // returns, so blocks are decoded one at a time and in order.
    if (m_runningHandOff)
        return;
    // Otherwise the calls are taken one at a time from the shared queue, not as a batch: a
    // call that spins an event loop (jobFinished() opening the next job's modal progress
    // window) lets the runPosted() inside that loop go on with the calls after it, in order,
    // and the worker, which wakes the main thread before any wait, never waits for a call
    // that only the outer loop would run.
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard lock(m_postMutex);
            m_wakePending = false;
            if (m_posted.empty())
                return;
            call = std::move(m_posted.front());
            m_posted.pop_front();
        }
        call();
    }
}

void CommThread::handToMainThread(std::function<void()> task, Wake wake)
{
    {
        std::unique_lock lock(m_handOffMutex);
        // Back-pressure: a main thread that falls behind holds the worker up here instead
        // of letting the queue of received blocks grow without bound.
        if (m_tasksInFlight >= MaxTasksInFlight)
            wakeMainThread();
        while (m_tasksInFlight >= MaxTasksInFlight) {
            // The main thread may be waiting for this thread to end; then nobody runs the
            // queue, and the job gives up. A cancel is seen here as in a wait for a reply.
            if (m_quit.load() || m_cancel.load())
                throw CommError(CommError::Kind::UserCancel, lang::uiText(lang::key::STR_USER_CANCEL));
            m_mainThreadCaughtUp.wait_for(lock, HandOffWaitSlice);
        }
        // A task that failed ends the job at the next hand-off rather than after the table.
        if (m_taskFailure)
            throw std::runtime_error(std::exchange(m_taskFailure, std::nullopt)->toStdString());
        ++m_tasksInFlight;
    }
    post(
        [this, task = std::move(task)] {
            {
                // Once a task has failed, the blocks queued after it are neither shown nor
                // decoded: the job has ended at that block.
                std::lock_guard lock(m_handOffMutex);
                if (m_taskFailed) {
                    --m_tasksInFlight;
                    m_mainThreadCaughtUp.notify_all();
                    return;
                }
            }
            std::optional<QString> failure;
            m_runningHandOff = true;
            try {
                task();
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            } catch (...) {
                failure = u"?"_s;
            }
            m_runningHandOff = false;
            std::lock_guard lock(m_handOffMutex);
            if (failure) {
                m_taskFailed = true;
                m_taskFailure = failure;
            }
            --m_tasksInFlight;
            m_mainThreadCaughtUp.notify_all();
        },
        wake);
}

void CommThread::waitForMainThread()
{
    wakeMainThread();
    std::unique_lock lock(m_handOffMutex);
    while (m_tasksInFlight > 0) {
        if (m_quit.load())
            throw CommError(CommError::Kind::UserCancel, lang::uiText(lang::key::STR_USER_CANCEL));
        m_mainThreadCaughtUp.wait_for(lock, HandOffWaitSlice);
    }
    if (m_taskFailure)
        throw std::runtime_error(std::exchange(m_taskFailure, std::nullopt)->toStdString());
}

void CommThread::runOnMainThread(std::function<void()> task)
{
    handToMainThread(std::move(task), Wake::Now);
    waitForMainThread();
}

void CommThread::drainMainThreadTasks()
{
    wakeMainThread();
    std::unique_lock lock(m_handOffMutex);
    while (m_tasksInFlight > 0 && !m_quit.load())
        m_mainThreadCaughtUp.wait_for(lock, HandOffWaitSlice);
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
    // Not waited for: the next request goes out while the main thread decodes this block.
    handToMainThread(
        [this, bytes, reply, payloadLength, decodeIt] {
            emit blockTransferred(bytes);
            if (decodeIt)
                m_dispatcher.dispatch(reply, payloadLength);
        },
        Wake::Later);
}

void CommThread::blockSent(int bytes)
{
    // Nothing waits for a sent block's progress: the bar follows in order, and the next
    // block goes out at once.
    post([this, bytes] { emit blockTransferred(bytes); }, Wake::Later);
}

void CommThread::decode(const QByteArray& reply, int payloadLength)
{
    runOnMainThread([this, reply, payloadLength] { m_dispatcher.dispatch(reply, payloadLength); });
}

void CommThread::waitForDecoding()
{
    waitForMainThread();
}

void CommThread::showInformation(const QString& title, const QString& text)
{
    runOnMainThread([this, title, text] { emit information(title, text); });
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
    // The journal-index decoder queues the records: every block handed over must be
    // decoded first.
    waitForMainThread();
    QMutexLocker lock(&m_journalMutex);
    return std::exchange(m_journalRecords, {});
}

} // namespace comm
