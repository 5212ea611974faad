// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/comm/LinkSettings.h"
#include "core/comm/TransferJob.h"

#include <QObject>
#include <QTimer>

namespace comm {

class CommThread;

/// getEcrHashSize: makes sure the scale's hash-table sizes are known before the PLU hash
/// tables are built. Runs on the main thread and never blocks it: the answer comes as the
/// finished() signal once job 6 has ended, or after at most 15 seconds.
class EcrHashSize : public QObject
{
    Q_OBJECT

public:
    /// Flag bit 0: ask the scale again even when the sizes are known.
    static constexpr int ForceRequest = 0x01;
    /// Flag bit 7: report the sizes in an information box when they arrive.
    static constexpr int ShowSizes = 0x80;
    static constexpr int DefaultWaitMs = 15000;

    explicit EcrHashSize(CommThread& worker, QObject* parent = nullptr);

    /// Starts the check. Sizes already known and no ForceRequest: finished(0) follows at
    /// once, without traffic. Otherwise both sizes are set to 0 and job 6 starts with link.
    void getEcrHashSize(int flags, const LinkSettings& link);

    /// Whether the sizes were learned (process-wide flag, false at start).
    bool sizesKnown() const { return m_known; }
    /// Whether a request is running.
    bool isWaiting() const { return m_waiting; }
    /// The failure text of the last request: "%s %s %s" of STR_DETECT_ERR, STR_STRING_OR
    /// and STR_REPORT_NOTCLEAR.
    QString errorText() const { return m_errorText; }
    /// The longest wait for the sizes; 15000 ms unless a test shortens it.
    void setWaitLimit(int ms) { m_waitLimit = ms; }

signals:
    /// showProcessMessage: STR_GETHASHSIZE while waiting, STR_GETHASHSIZE2 once the sizes are there.
    void messageShown(const QString& text);
    /// The message panel hides.
    void messageHidden();
    /// The sizes could not be learned: the progress timer stops and text is shown in an
    /// error box.
    void failed(const QString& text);
    /// Flag bit 7: "Ecr HashSize: PLU-HASH=%u BATCH-HASH=%u".
    void information(const QString& text);
    /// The result of getEcrHashSize: 0 the sizes are known, 1 failure.
    void finished(int result);

private:
    void jobEnded(JobKind kind);
    void timedOut();
    void conclude();

    CommThread& m_worker;
    QTimer m_timer;
    int m_flags = 0;
    int m_waitLimit = DefaultWaitMs;
    bool m_known = false;
    bool m_waiting = false;
    QString m_errorText;
};

} // namespace comm
