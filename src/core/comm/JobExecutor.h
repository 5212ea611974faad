// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/comm/DebugLog.h"
#include "core/comm/LinkSettings.h"
#include "core/comm/TransferJob.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>

namespace comm {

class FrameSource;
class LinkSession;

/// What a running job tells its front-end, called on the worker thread. CommThread turns
/// each into its signals and state; the calls that say so wait for the main thread.
class JobEvents
{
public:
    /// A progress text for the status bar.
    virtual void prompt(const QString& text) = 0;
    /// A table starts: label, bar total (bytes), blocks (-1 when the scale decides).
    virtual void tableStarted(const QString& label, qint64 total, int blocks) = 0;
    virtual void tableCompleted() = 0;
    /// The transfer ended: the final label (may be empty), whether the window closes.
    virtual void transferEnded(const QString& label, bool closeWindow) = 0;
    /// A block received: its progress, then (decodeIt) its decoding, both on the main
    /// thread, in order; returns without waiting for them. Throws the failure of an earlier
    /// block's decoding.
    virtual void blockReceived(int bytes, const QByteArray& reply, int payloadLength, bool decodeIt) = 0;
    /// A block sent: its progress, not waited for.
    virtual void blockSent(int bytes) = 0;
    /// Decodes reply on the main thread and waits for it (and every block before it).
    virtual void decode(const QByteArray& reply, int payloadLength) = 0;
    /// Waits until every received block has been decoded; throws when a decoder failed.
    virtual void waitForDecoding() = 0;
    /// Shows an information box on the main thread and waits until it is closed.
    virtual void showInformation(const QString& title, const QString& text) = 0;
    /// An upload was stored.
    virtual void uploadSaved(int command, const QString& path, qint64 bytes) = 0;
    /// A download frame went out again.
    virtual void frameRepeated() = 0;
    /// An upload or download finished: its result text (noData: the upload found none).
    virtual void transferDone(JobKind kind, bool noData, const QString& result) = 0;
    /// The job failed: 1 with a text, 2 without.
    virtual void failed(int errNo, const QString& text) = 0;
    /// Whether a decoder found the upload empty (read after waitForDecoding()).
    virtual bool noDataFound() const = 0;
    virtual void hashSizes(quint32 plu, quint32 batch) = 0;
    /// The journal records queued for the journal pass (taken: the queue is empty after),
    /// once every received block has been decoded.
    virtual QList<TableTransfer> takeJournalRecords() = 0;

protected:
    ~JobEvents() = default;
};

/// Runs the jobs on the worker thread: opens the link, exchanges the frames of each job
/// and reports through JobEvents. Knows nothing of threads or signals; CommThread hands
/// it one job at a time.
class JobExecutor
{
public:
    /// events, log and cancel outlive the executor.
    JobExecutor(QString homePath, JobEvents& events, DebugLog& log, const std::atomic<bool>& cancel);
    ~JobExecutor();

    /// Runs job over link to its end; failures are reported, never thrown.
    void run(const TransferJob& job, const LinkSettings& link);

    /// The folder of the USB command files, and the file of a command for a scale.
    static QString usbFolder(const QString& home);
    static QString usbFilePath(const QString& home, int scaleNo, quint8 cmd);
    /// Where uploads are stored.
    static QString receiveFolder(const QString& home);

private:
    void jobLinkTest();
    void jobUpload(const TransferJob& job);
    void jobDownload(const TransferJob& job);
    void jobHashSize();

    /// One table of an upload, block by block from source.
    void uploadTable(FrameSource& source, const TableTransfer& table);
    /// The journal pass over the records the journal-index decoder queued.
    void journalPass(FrameSource& source);
    void downloadTable(const TableTransfer& table);
    /// sendFrame with the download's tries, counting a frame that went out again.
    void sendDownloadFrame(quint16 cmd, quint32 p1, QByteArrayView payload);
    void storeUpload(const QByteArray& bytes, quint8 replyCmd, quint8 part, bool fromUsb);

    LinkSession& openSession();
    void closeSession();
    /// Waits ms, or less when cancelled.
    void pause(int ms) const;

    const QString m_home;
    JobEvents& m_events;
    DebugLog& m_log;
    const std::atomic<bool>& m_cancel;
    LinkSettings m_link;
    std::unique_ptr<LinkSession> m_session;
};

} // namespace comm
