// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/comm/TransferJob.h"

#include <QString>

namespace app {

/// What a job of the workspace does for the user: the action that started it.
enum class JobAction
{
    None,
    PluDownload,   ///< The PLU download of the list (erase, tables, PLU count).
    PluErase,      ///< The download of an empty list: the scale's PLUs are erased.
    PluUpload,     ///< The scale's PLU table and stock read into the list.
    TableDownload, ///< The tables that section DATA of iap.ini lists.
};

/// Where a job is.
enum class JobPhase
{
    Idle,      ///< No job has started yet.
    Preparing, ///< Started; its worker job does not run yet (hash sizes, images).
    Running,   ///< Its worker job runs.
    Finished,  ///< Ended well.
    Failed,    ///< Ended with errorText().
    Cancelled, ///< Stopped by the user.
};

/// The state of the workspace's running (or last) job, kept by the front-end that runs it
/// and read by every front-end: which action it serves, the worker's kind of job, its
/// phase and its error text. One job runs at a time.
class JobState
{
public:
    JobAction action() const { return m_action; }
    /// The kind of the worker job the action runs (Download for a table download, ...).
    comm::JobKind kind() const { return m_kind; }
    JobPhase phase() const { return m_phase; }
    /// The failure of the job: set by end(), or earlier by setError().
    const QString& errorText() const { return m_errorText; }

    /// Whether a job has started and not ended.
    bool isBusy() const { return m_phase == JobPhase::Preparing || m_phase == JobPhase::Running; }
    /// Whether the job of action has started and not ended.
    bool isBusyWith(JobAction action) const { return isBusy() && m_action == action; }
    /// Whether the worker job of action runs.
    bool isRunning(JobAction action) const { return m_phase == JobPhase::Running && m_action == action; }

    /// A job for action starts (Preparing, no error text). False, and nothing changes, while
    /// another job is busy.
    bool begin(JobAction action);
    /// The job's worker job runs.
    void setRunning();
    /// A failure known (and shown) before the job ends; the job stays busy until end().
    void setError(const QString& text);
    /// The job ended: Finished when ok, else Cancelled when cancelled, else Failed with
    /// errorText (an empty one keeps the text of setError()).
    void end(bool ok, bool cancelled = false, const QString& errorText = {});

private:
    JobAction m_action = JobAction::None;
    comm::JobKind m_kind = comm::JobKind::LinkTest;
    JobPhase m_phase = JobPhase::Idle;
    QString m_errorText;
};

} // namespace app
