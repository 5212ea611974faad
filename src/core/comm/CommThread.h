// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/comm/DebugLog.h"
#include "core/comm/JobExecutor.h"
#include "core/comm/LinkSettings.h"
#include "core/comm/ReplyDispatcher.h"
#include "core/comm/TransferJob.h"

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace comm {

/// CommThread: the one worker thread for all traffic with a scale, and its front-end API.
/// It runs one job at a time and knows nothing of windows: the GUI and the CLI are two
/// front-ends of it. The job code is JobExecutor's, on the worker thread; this class only
/// hands jobs over and turns what they report (JobEvents) into state and signals.
///
/// A front-end connects to the signals and calls start() with a TransferJob and the link
/// settings of the job. The worker opens the link, exchanges frames and hands each received
/// block to dispatcher() on the thread that created it (the main thread) without waiting:
/// the next request goes out while the main thread decodes, one block at a time and in
/// order. At most MaxTasksInFlight blocks wait to be decoded. The worker waits for the
/// decoders to catch up at the end of each table, before the journal pass reads the records
/// the index decoder queued and before the job's end is reported; a decoder that throws
/// fails the job there (or at the next block). At the end it writes "debug.log" into the
/// home folder and emits jobFinished() or jobFailed(), after the last decoding.
///
/// Signals are emitted on the thread that created the object (the main thread), in the
/// order the job reported them: the worker posts them and goes on, except for information()
/// and a report's joined decoding, which it waits for.
class CommThread : public QObject, private JobEvents
{
    Q_OBJECT

public:
    /// Received blocks handed to the main thread and not decoded yet, at most: a main thread
    /// that falls behind holds the worker up rather than the memory.
    static constexpr int MaxTasksInFlight = 256;

    /// Tries of the sendFrame exchanges that do not give their own count. A download's
    /// blocks, erase, PLU count and speed change take LinkSettings::downloadTries instead.
    static constexpr int RetryCount = 1;

    /// homePath: the folder of ErrMsg.ini, debug.log and Data/. The object belongs to the
    /// calling (main) thread; the worker thread starts at once and waits for work.
    explicit CommThread(QString homePath, QObject* parent = nullptr);
    /// Cancels a running job and ends the thread.
    ~CommThread() override;

    /// the dispatcher's registry; decoders run on the main thread.
    ReplyDispatcher& dispatcher() { return m_dispatcher; }

    /// Starts job with link; returns false (and does nothing) while a job runs or for a kind
    /// of work the worker does not know. Clears the cancel flag and the last result.
    bool start(TransferJob job, const LinkSettings& link);
    /// The journal pass of the running upload: the journal-index decoder queues one entry
    /// per journal record; the pass runs when the job's last table is the journal index,
    /// after every block of it has been decoded.
    void queueJournalRecords(QList<TableTransfer> records);
    /// Cancels the running exchange: it ends with STR_USER_CANCEL within one wait slice.
    void stopComm();
    /// CommCancel: whether stopComm() was called since the last start() or
    /// clearCancel(). Work done for a job before it starts (building its images) reads it.
    bool cancelRequested() const { return m_cancel.load(); }
    /// Clears CommCancel before such work; start() clears it too.
    void clearCancel() { m_cancel.store(false); }
    /// Whether a job runs (from start() until its end signal is emitted).
    bool isBusy() const { return m_busy.load(); }
    /// The kind of the running job; nothing while idle.
    std::optional<JobKind> runningJob() const;

    /// Result of the last job: 0 success, 1 failure with errorString(), 2 failure without text.
    int errNo() const { return m_errNo.load(); }
    QString errorString() const;
    /// The message of the last upload or download (STR_UP_OK, STR_DL_OK, STR_NODATA, ...).
    QString resultText() const;
    qint64 usedMillSecond() const { return m_usedMilliseconds.load(); }
    /// Frames of the running or last download (blocks, erase, PLU count) that had to be sent
    /// again because their acknowledgement did not come.
    int repeatedBlocks() const { return m_repeatedBlocks.load(); }

    /// Set by a decoder that finds an uploaded table or report empty.
    bool noDataFlag() const { return m_noData.load(); }
    void setNoDataFlag(bool set) { m_noData.store(set); }

    /// The scale's hash-table sizes; both start at 10, job 6 fills them (0 when it failed).
    quint32 pluHashSize() const { return m_pluHashSize.load(); }
    quint32 batchHashSize() const { return m_batchHashSize.load(); }
    void setHashSizes(quint32 plu, quint32 batch);

    QString homePath() const { return m_home; }
    QString debugLogPath() const;
    /// The folder of the USB command files, and the file of a command for a scale.
    QString usbFolder() const;
    QString usbFilePath(int scaleNo, quint8 cmd) const;
    /// Where uploads are stored.
    QString receiveFolder() const;

signals:
    /// A progress text for the status bar (0x401).
    void promptChanged(const QString& text);
    /// The job ended without error (0x402), after debug.log was written.
    void jobFinished(comm::JobKind kind);
    /// The job ended with an error (0x403): errNo 1 with a text, 2 without.
    void jobFailed(comm::JobKind kind, int errNo, const QString& errorText);
    /// An upload or download finished; resultText is resultText() (0x404).
    void transferFinished(comm::JobKind kind, const QString& resultText);
    /// An upload found no data; resultText is STR_NODATA (0x406).
    void noData(comm::JobKind kind, const QString& resultText);
    /// One block was transferred (0x405): bytes of the block. An uploaded block's signal comes
    /// just before its decoding; neither holds up the next block.
    void blockTransferred(int bytes);
    /// A download frame had to be sent again; repeated is repeatedBlocks() so far.
    void blocksRepeated(int repeated);
    /// A table starts: the progress label, the bar total (bytes) and the number of blocks
    /// when known (-1 for uploads, whose length the scale decides).
    void progressStarted(const QString& label, qint64 total, int blocks);
    /// A table is complete: the bar goes to its total.
    void progressCompleted();
    /// The transfer ended: the progress timer stops; label, when not empty, is the final
    /// text; closeWindow says whether the progress window closes.
    void progressEnded(const QString& label, bool closeWindow);
    /// Job 1's report, shown in an information box titled STR_SYSTEM_MSG. Emitted on the
    /// main thread; the job waits until the box is closed (the slot returns).
    void information(const QString& title, const QString& text);
    /// An upload was stored: the reply's command, the file and its size.
    void uploadStored(int command, const QString& path, qint64 bytes);

private:
    /// Whether a posted call wakes the main thread at once or may wait for the next wake-up
    /// (at most WakeInterval after the last one).
    enum class Wake
    {
        Now,
        Later
    };
    /// The worker thread's loop: waits for a job, runs it, reports it.
    void run();
    void runJob(const TransferJob& job, const LinkSettings& link);
    /// Queues task for the main thread without waiting, after every call posted before it.
    /// Waits while MaxTasksInFlight tasks are queued; throws the failure of an earlier task
    /// (std::runtime_error), or CommError UserCancel when cancelled or ending while it waits.
    void handToMainThread(std::function<void()> task, Wake wake);
    /// The barrier: waits until the main thread has run every task handed over, then throws
    /// the failure of one of them, if any; CommError UserCancel when the thread must end.
    void waitForMainThread();
    /// handToMainThread() and waitForMainThread().
    void runOnMainThread(std::function<void()> task);
    /// Waits until the tasks handed over have run, without throwing (the end of a job).
    void drainMainThreadTasks();
    /// Runs call on the main thread after every call posted before it, without waiting.
    void post(std::function<void()> call, Wake wake = Wake::Now);
    /// Wakes the main thread for the calls posted so far, unless a wake-up is on its way.
    void wakeMainThread();
    /// The calls posted so far, on the main thread.
    void runPosted();

    // JobEvents: what the running job reports, turned into signals and state.
    void prompt(const QString& text) override;
    void tableStarted(const QString& label, qint64 total, int blocks) override;
    void tableCompleted() override;
    void transferEnded(const QString& label, bool closeWindow) override;
    void blockReceived(int bytes, const QByteArray& reply, int payloadLength, bool decodeIt) override;
    void blockSent(int bytes) override;
    void decode(const QByteArray& reply, int payloadLength) override;
    void waitForDecoding() override;
    void showInformation(const QString& title, const QString& text) override;
    void uploadSaved(int command, const QString& path, qint64 bytes) override;
    void frameRepeated() override;
    void transferDone(JobKind kind, bool empty, const QString& result) override;
    void failed(int errNo, const QString& text) override;
    bool noDataFound() const override;
    void hashSizes(quint32 plu, quint32 batch) override;
    QList<TableTransfer> takeJournalRecords() override;

    const QString m_home;
    ReplyDispatcher m_dispatcher;
    /// Journal records queued by the journal-index decoder during the running upload.
    QMutex m_journalMutex;
    QList<TableTransfer> m_journalRecords;
    DebugLog m_log;

    // Hand-over of a job from start() to the worker.
    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_pending = false;
    TransferJob m_job;
    LinkSettings m_link;

    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_busy{false};
    std::atomic<int> m_work{0};
    std::atomic<int> m_errNo{0};
    std::atomic<bool> m_noData{false};
    std::atomic<quint32> m_pluHashSize{10};
    std::atomic<quint32> m_batchHashSize{10};
    std::atomic<qint64> m_usedMilliseconds{0};
    std::atomic<int> m_repeatedBlocks{0};
    mutable QMutex m_textMutex;
    QString m_errorString;
    QString m_resultText;
    QDateTime m_startTime;
    QDateTime m_stopTime;
    /// Calls posted to the main thread and not run yet.
    std::mutex m_postMutex;
    std::deque<std::function<void()>> m_posted;
    /// Whether a wake-up of the main thread is queued and has not taken the calls yet.
    bool m_wakePending = false;
    std::chrono::steady_clock::time_point m_lastWake;
    static constexpr std::chrono::milliseconds WakeInterval{5};
    /// Whether a handed-over task (a block's decoding, information()) is running (main
    /// thread only).
    bool m_runningHandOff = false;
    static constexpr std::chrono::milliseconds HandOffWaitSlice{20};
    std::mutex m_handOffMutex;
    std::condition_variable m_mainThreadCaughtUp;
    int m_tasksInFlight = 0;
    /// A task threw during the running job: later tasks are skipped.
    bool m_taskFailed = false;
    /// Its text, until the worker has thrown it.
    std::optional<QString> m_taskFailure;
    /// The job code; runs on the worker thread only.
    JobExecutor m_executor;
    std::unique_ptr<QThread> m_thread;
};

} // namespace comm
