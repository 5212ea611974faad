// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/JobState.h"
#include "core/app/Workspace.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

/// The state of the workspace's running job: which action it serves, its phase and its
/// error text, through the steps the PLU actions take.
class TestJobState : public QObject
{
    Q_OBJECT

private slots:
    void lifeOfAJob_data();
    void lifeOfAJob();
    void oneJobAtATime();
    void earlyErrorIsKept();
    void workspaceOwnsOne();
};

// Each row runs one job from begin to end. reachesWorker says whether setRunning is called first.
// kind is the transfer kind that begin derives from the action, so erase and table download both
// count as downloads. phase is the end result: Finished when ok, Cancelled when cancelled, and
// Failed otherwise.
void TestJobState::lifeOfAJob_data()
{
    QTest::addColumn<app::JobAction>("action");
    QTest::addColumn<bool>("reachesWorker"); // setRunning() before the end
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("error");
    QTest::addColumn<comm::JobKind>("kind");
    QTest::addColumn<app::JobPhase>("phase");

    QTest::newRow("download ends well") << app::JobAction::PluDownload << true << true << false << QString()
                                        << comm::JobKind::Download << app::JobPhase::Finished;
    QTest::newRow("erase fails") << app::JobAction::PluErase << true << false << false << u"no reply"_s
                                 << comm::JobKind::Download << app::JobPhase::Failed;
    QTest::newRow("download cancelled while preparing")
        << app::JobAction::PluDownload << false << false << true << u"cancelled"_s << comm::JobKind::Download
        << app::JobPhase::Cancelled;
    QTest::newRow("upload cancelled") << app::JobAction::PluUpload << true << false << true << u"cancelled"_s
                                      << comm::JobKind::Upload << app::JobPhase::Cancelled;
    QTest::newRow("upload ends well") << app::JobAction::PluUpload << true << true << false << QString()
                                      << comm::JobKind::Upload << app::JobPhase::Finished;
    QTest::newRow("table download fails to start")
        << app::JobAction::TableDownload << false << false << false << u"system error"_s
        << comm::JobKind::Download << app::JobPhase::Failed;
}

void TestJobState::lifeOfAJob()
{
    QFETCH(app::JobAction, action);
    QFETCH(bool, reachesWorker);
    QFETCH(bool, ok);
    QFETCH(bool, cancelled);
    QFETCH(QString, error);
    QFETCH(comm::JobKind, kind);
    QFETCH(app::JobPhase, phase);

    app::JobState state;
    QCOMPARE(state.phase(), app::JobPhase::Idle);
    QCOMPARE(state.action(), app::JobAction::None);
    QVERIFY(!state.isBusy());

    // begin succeeds only when no job is busy, and it puts the job in Preparing, which counts as
    // busy but not as running.
    QVERIFY(state.begin(action));
    QCOMPARE(state.phase(), app::JobPhase::Preparing);
    QCOMPARE(state.action(), action);
    QCOMPARE(state.kind(), kind);
    QVERIFY(state.isBusy());
    QVERIFY(state.isBusyWith(action));
    QVERIFY(!state.isRunning(action));
    // Rows that end while still Preparing, such as a cancel before the worker starts or a start
    // failure, never pass through Running.
    if (reachesWorker) {
        state.setRunning();
        QCOMPARE(state.phase(), app::JobPhase::Running);
        QVERIFY(state.isRunning(action));
    }

    state.end(ok, cancelled, error);
    QCOMPARE(state.phase(), phase);
    // A job that did not end well keeps the text passed to end.
    QCOMPARE(state.errorText(), ok ? QString() : error);
    // The last job's action stays to be read; nothing is busy any more.
    QCOMPARE(state.action(), action);
    QVERIFY(!state.isBusy());
    QVERIFY(!state.isBusyWith(action));
    // A second end (a late signal) changes nothing.
    state.end(!ok, !cancelled, u"late"_s);
    QCOMPARE(state.phase(), phase);
}

// A second begin while busy returns false and leaves the first job's action in place. end(true),
// with its other arguments left at their defaults, frees the state for the next job.
void TestJobState::oneJobAtATime()
{
    app::JobState state;
    QVERIFY(state.begin(app::JobAction::PluUpload));
    QVERIFY(!state.begin(app::JobAction::PluDownload));
    QCOMPARE(state.action(), app::JobAction::PluUpload);
    QVERIFY(!state.isBusyWith(app::JobAction::PluDownload));
    state.end(true);
    QVERIFY(state.begin(app::JobAction::PluDownload));
    QCOMPARE(state.action(), app::JobAction::PluDownload);
}

// setError has effect only while a job is busy. A text set before begin is dropped, and one set
// during the job is kept through end(false) without text. The next begin clears it.
void TestJobState::earlyErrorIsKept()
{
    app::JobState state;
    state.setError(u"ignored while idle"_s);
    QVERIFY(state.errorText().isEmpty());
    QVERIFY(state.begin(app::JobAction::PluDownload));
    state.setError(u"hash sizes unavailable"_s);
    QVERIFY(state.isBusy()); // busy until its end
    QCOMPARE(state.errorText(), u"hash sizes unavailable"_s);
    state.end(false);
    QCOMPARE(state.phase(), app::JobPhase::Failed);
    QCOMPARE(state.errorText(), u"hash sizes unavailable"_s);
    // The next job starts without it.
    QVERIFY(state.begin(app::JobAction::PluDownload));
    QVERIFY(state.errorText().isEmpty());
}

// A job begun through the workspace is also seen through a const reference to it, so read-only
// callers share the same state.
void TestJobState::workspaceOwnsOne()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    app::Workspace workspace(app::AppHome(dir.path(), app::AppHome::Source::Option), u"jobstate"_s);
    QVERIFY(workspace.jobState().begin(app::JobAction::PluUpload));
    const app::Workspace& shown = workspace;
    QVERIFY(shown.jobState().isBusyWith(app::JobAction::PluUpload));
}

QTEST_GUILESS_MAIN(TestJobState)
#include "tst_jobstate.moc"
