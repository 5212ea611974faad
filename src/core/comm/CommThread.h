// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/comm/DebugLog.h"
#include "core/comm/LinkSettings.h"
#include "core/comm/ReplyDispatcher.h"

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

namespace comm {

class LinkSession;

/// The work codes of StartWork.
enum WorkCode : int
{
    WorkLinkTest = 1,  ///< Link test and report.
    WorkUpload = 2,    ///< Upload the tables or reports of CmdList from the scale.
    WorkDownload = 3,  ///< Download the files of FileList to the scale.
    WorkHashSize = 6,  ///< Read the scale's hash-table sizes.
    WorkUsbUpload = 7, ///< Upload from the USB folder instead of the link.
};

/// The four job lists, one entry per table: command ("$95"), first P1 ("$1000001"),
/// the name shown while it runs, and the file (download: its path; journal pass: the
/// record number as "$" + hexadecimal digits).
struct JobLists
{
    QStringList CmdList;
    QStringList ParaList;
    QStringList PromptList;
    QStringList FileList;

    void clear();
    void add(const QString& cmd, const QString& para, const QString& prompt, const QString& file = {});
    qsizetype size() const { return CmdList.size(); }
};

/// CommThread: the one worker thread for all traffic with a scale. It runs one job at a
/// time and knows nothing of windows: the GUI and the CLI are two front-ends of it.
///
/// A front-end fills lists(), connects to the signals and calls StartWork() with a work
/// code and the link settings of the job. The worker opens the link, exchanges frames,
/// hands each received block to dispatcher() on the thread that created it (the main
/// thread) and waits until the decoder returns before it asks for the next block; the
/// per-block signal blockTransferred() is delivered the same way. At the end it writes
/// "debug.log" into the home folder and emits jobFinished() or jobFailed().
///
/// Signals are emitted from the worker thread unless said otherwise: connect with the
/// default (automatic) connection type so that they reach the main thread queued.
class CommThread : public QThread
{
    Q_OBJECT

public:
    /// Tries of the SendFrame exchanges that do not give their own count. A download's
    /// blocks, erase, PLU count and speed change take LinkSettings::downloadTries instead.
    static constexpr int RetryCount = 1;

    /// homePath: the folder of ErrMsg.ini, debug.log and Data/. The object belongs to the
    /// calling (main) thread; the worker thread starts at once and waits for work.
    explicit CommThread(QString homePath, QObject* parent = nullptr);
    /// Cancels a running job and ends the thread.
    ~CommThread() override;

    /// Decorde's registry; decoders run on the main thread.
    ReplyDispatcher& dispatcher() { return m_dispatcher; }

    /// The job lists. Filled before StartWork() and left alone until the job has ended,
    /// except by a decoder, which runs while the worker waits (the journal-index decoder
    /// refills them for the journal pass).
    JobLists& lists() { return m_lists; }
    QStringList& CmdList() { return m_lists.CmdList; }
    QStringList& ParaList() { return m_lists.ParaList; }
    QStringList& PromptList() { return m_lists.PromptList; }
    QStringList& FileList() { return m_lists.FileList; }

    /// Starts job work with the lists as filled; returns false (and does nothing) while a
    /// job runs or for an unknown work code. Clears the cancel flag, ErrNo and ErrorString.
    bool StartWork(int work, const LinkSettings& link, int para1 = 0, int para2 = 0);
    /// Cancels the running exchange: it ends with STR_USER_CANCEL within one wait slice.
    void StopComm();
    /// CommCancel: whether StopComm() was called since the last StartWork() or
    /// clearCancel(). Work done for a job before it starts (building its images) reads it.
    bool cancelRequested() const { return m_cancel.load(); }
    /// Clears CommCancel before such work; StartWork() clears it too.
    void clearCancel() { m_cancel.store(false); }
    /// Whether a job runs (from StartWork() until its end signal is emitted).
    bool isBusy() const { return m_busy.load(); }
    /// The work code of the running job, 0 while idle.
    int Work() const { return m_work.load(); }

    /// Result of the last job: 0 success, 1 failure with ErrorString(), 2 failure without text.
    int ErrNo() const { return m_errNo.load(); }
    QString ErrorString() const;
    /// The message of the last upload or download (STR_UP_OK, STR_DL_OK, STR_NODATA, ...).
    QString ResultText() const;
    qint64 UsedMillSecond() const { return m_usedMilliseconds.load(); }
    /// Frames of the running or last download (blocks, erase, PLU count) that had to be sent
    /// again because their acknowledgement did not come.
    int RepeatedBlocks() const { return m_repeatedBlocks.load(); }

    /// Set by a decoder that finds an uploaded table or report empty.
    bool NoDataFlag() const { return m_noData.load(); }
    void setNoDataFlag(bool set) { m_noData.store(set); }

    /// The scale's hash-table sizes; both start at 10, job 6 fills them (0 when it failed).
    quint32 PluHashSize() const { return m_pluHashSize.load(); }
    quint32 BatchHashSize() const { return m_batchHashSize.load(); }
    void setHashSizes(quint32 plu, quint32 batch);

    /// The PLU count sent with $0B after a PLU download; -1 (the default) counts the
    /// 64-byte records of the first file.
    void setPluRecordCount(int count) { m_pluRecordCount.store(count); }

    /// Mem1: the memory stream of table images; use it only while idle.
    QByteArray& Mem1() { return m_mem1; }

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
    void jobFinished(int work);
    /// The job ended with an error (0x403): errNo 1 with a text, 2 without.
    void jobFailed(int work, int errNo, const QString& errorText);
    /// An upload or download finished; resultText is ResultText() (0x404).
    void transferFinished(int work, const QString& resultText);
    /// An upload found no data; resultText is STR_NODATA (0x406).
    void noData(int work, const QString& resultText);
    /// One block was transferred (0x405): bytes of the block. Emitted on the main thread;
    /// the worker waits until every slot has returned.
    void blockTransferred(int bytes);
    /// A download frame had to be sent again; repeated is RepeatedBlocks() so far.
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

protected:
    void run() override;

private:
    void runJob();
    void jobLinkTest();
    void jobUpload(bool fromUsb);
    void jobDownload();
    void jobHashSize();

    void uploadFromLink(quint8 cmd, quint32 p1);
    void uploadFromUsb(quint8 cmd, quint32 p1);
    void journalPass(bool fromUsb);
    /// SendFrame with the download's tries, counting a frame that went out again.
    void sendDownloadFrame(quint16 cmd, quint32 p1, QByteArrayView payload);
    QByteArray joinedReport() const;
    void storeUpload(const QByteArray& bytes, quint8 replyCmd, quint8 part, bool fromUsb);

    LinkSession& openSession();
    void closeSession();
    void setError(int errNo, const QString& text);
    void showPrompt(const QString& text);
    void startTable(const QString& label, qint64 total, int blocks);
    /// 0x405 for a block, then (when reply is not null) Decorde, on the main thread.
    void blockDone(int bytes, const QByteArray& reply = {}, int payloadLength = 0, bool decode = false);
    void decode(const QByteArray& reply, int payloadLength);
    /// Runs task on the main thread and waits for it; false when the thread must end.
    bool runOnMainThread(std::function<void()> task);
    void pause(int ms) const;

    const QString m_home;
    ReplyDispatcher m_dispatcher;
    JobLists m_lists;
    QByteArray m_mem1;
    DebugLog m_log;
    std::unique_ptr<LinkSession> m_session;

    // Hand-over of a job from StartWork to the worker.
    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_pending = false;
    LinkSettings m_link;
    int m_para1 = 0;
    int m_para2 = 0;

    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_busy{false};
    std::atomic<int> m_work{0};
    std::atomic<int> m_errNo{0};
    std::atomic<bool> m_noData{false};
    std::atomic<quint32> m_pluHashSize{10};
    std::atomic<quint32> m_batchHashSize{10};
    std::atomic<int> m_pluRecordCount{-1};
    std::atomic<qint64> m_usedMilliseconds{0};
    std::atomic<int> m_repeatedBlocks{0};
    mutable QMutex m_textMutex;
    QString m_errorString;
    QString m_resultText;
    QDateTime m_startTime;
    QDateTime m_stopTime;
};

} // namespace comm
