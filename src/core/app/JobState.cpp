// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/JobState.h"

namespace app {

namespace {

// PluUpload is the only action that maps to Upload. Erase and both downloads map to Download, and
// None falls out to LinkTest, the same as the initial m_kind.
comm::JobKind kindOf(JobAction action)
{
    switch (action) {
    case JobAction::PluUpload:
        return comm::JobKind::Upload;
    case JobAction::PluDownload:
    case JobAction::PluErase:
    case JobAction::TableDownload:
        return comm::JobKind::Download;
    case JobAction::None:
        break;
    }
    return comm::JobKind::LinkTest;
}

} // namespace

bool JobState::begin(JobAction action)
{
    // A new job is refused while one is Preparing or Running, so its action, kind and error stay
    // untouched.
    if (isBusy())
        return false;
    m_action = action;
    m_kind = kindOf(action);
    m_phase = JobPhase::Preparing;
    m_errorText.clear();
    return true;
}

void JobState::setRunning()
{
    // Outside a busy job this does nothing. An ended or idle job cannot be moved back to Running.
    if (isBusy())
        m_phase = JobPhase::Running;
}

void JobState::setError(const QString& text)
{
    if (isBusy())
        m_errorText = text;
}

void JobState::end(bool ok, bool cancelled, const QString& errorText)
{
    // Only the first end() of a job counts. A second call keeps the phase and text it set.
    if (!isBusy())
        return;
    if (ok) {
        m_phase = JobPhase::Finished;
        // A successful end clears the text even when setError() had set one.
        m_errorText.clear();
        return;
    }
    m_phase = cancelled ? JobPhase::Cancelled : JobPhase::Failed;
    // An empty errorText keeps whatever setError() stored earlier.
    if (!errorText.isEmpty())
        m_errorText = errorText;
}

} // namespace app
