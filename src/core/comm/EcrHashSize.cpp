// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/comm/EcrHashSize.h"

#include "core/comm/CommThread.h"
#include "core/lang/UiText.h"

namespace comm {

EcrHashSize::EcrHashSize(CommThread& worker, QObject* parent)
    : QObject(parent)
    , m_worker(worker)
{
    // Each request gets one expiry. timedOut() also checks m_waiting, so an expiry arriving after
    // conclude() has run changes nothing.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &EcrHashSize::timedOut);
    // Both ways a job can end lead to jobEnded(), so a failed job 6 concludes just like a finished
    // one, judged by whatever sizes the worker holds.
    connect(&worker, &CommThread::jobFinished, this, &EcrHashSize::jobEnded);
    connect(&worker, &CommThread::jobFailed, this,
            [this](JobKind kind, int, const QString&) { jobEnded(kind); });
}

void EcrHashSize::getEcrHashSize(int flags, const LinkSettings& link)
{
    // A call made while a request runs is ignored and gets no finished() of its own; the running
    // request's finished() is the only answer.
    if (m_waiting)
        return;
    m_flags = flags;
    m_errorText.clear();
    if (m_known && !(flags & ForceRequest)) {
        // Queued, so finished(0) reaches the caller after getEcrHashSize() has returned, in the
        // same order as the answer to a real request.
        QMetaObject::invokeMethod(
            this, [this] { emit finished(0); }, Qt::QueuedConnection);
        return;
    }
    // Zeroing first lets conclude() tell from batchHashSize() == 0 that this request brought no
    // sizes. Values left over from an earlier request cannot pass for new ones.
    m_worker.setHashSizes(0, 0);
    m_waiting = true;
    if (!m_worker.start(TransferJob::hashSize(), link)) {
        // The worker is busy with another job: the sizes cannot be asked for now.
        QMetaObject::invokeMethod(
            this, [this] { conclude(); }, Qt::QueuedConnection);
        return;
    }
    emit messageShown(lang::UiText::text(lang::key::STR_GETHASHSIZE));
    m_timer.start(m_waitLimit);
}

void EcrHashSize::jobEnded(JobKind kind)
{
    if (m_waiting && kind == JobKind::HashSize)
        conclude();
}

void EcrHashSize::timedOut()
{
    // With the sizes there, the wait goes on until the worker is done with the job.
    if (m_waiting && m_worker.batchHashSize() == 0)
        conclude();
}

void EcrHashSize::conclude()
{
    m_timer.stop();
    m_waiting = false;
    // Success is judged by the batch size alone: a non-zero batch size with a PLU size of 0 still
    // counts as known.
    if (m_worker.batchHashSize() == 0) {
        emit messageHidden();
        m_errorText =
            lang::UiText::formatPattern(u"%s %s %s", {lang::UiText::text(lang::key::STR_DETECT_ERR),
                                                      lang::UiText::text(lang::key::STR_STRING_OR),
                                                      lang::UiText::text(lang::key::STR_REPORT_NOTCLEAR)});
        emit failed(m_errorText);
        emit finished(1);
        return;
    }
    // The second message is shown and hidden straight away, so it does not wait on any later
    // event.
    emit messageShown(lang::UiText::text(lang::key::STR_GETHASHSIZE2));
    emit messageHidden();
    m_known = true;
    if (m_flags & ShowSizes)
        emit information(lang::UiText::formatPattern(u"Ecr HashSize: PLU-HASH=%u BATCH-HASH=%u",
                                                     {m_worker.pluHashSize(), m_worker.batchHashSize()}));
    emit finished(0);
}

} // namespace comm
