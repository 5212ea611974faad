// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommTestSupport.h"
#include "TestHome.h"
#include "core/comm/EcrHashSize.h"
#include "core/lang/UiText.h"

using namespace Qt::StringLiterals;
using namespace comm;
using namespace commtest;

/// getEcrHashSize against scaledesk-sim: the wait for job 6 on the main thread.
class TestEcrHashSize : public QObject
{
    Q_OBJECT

private slots:
    void learnsSizesOnce();
    void forcedRequestAsksAgain();
    void failureReportsText();
    void waitLimitEndsTheWait();
    void showsSizesWithBit7();
};

namespace {
const QString failureText = u"无法侦测到可通讯的设备 OR 报表未清,不能下载数据!"_s;
}

void TestEcrHashSize::learnsSizesOnce()
{
    ScaleSim sim;
    // The simulator answers with the sizes 300 and 400. The checks below show that the first maps
    // to the PLU hash size and the second to the batch hash size.
    QVERIFY2(sim.start(ScaleSim::Udp, {u"--hash-sizes"_s, u"300,400"_s}), qPrintable(sim.error()));
    testsupport::TestHome home;
    CommThread worker(home.path());
    EcrHashSize request(worker);
    QSignalSpy finished(&request, &EcrHashSize::finished);
    QSignalSpy shown(&request, &EcrHashSize::messageShown);
    QSignalSpy hidden(&request, &EcrHashSize::messageHidden);
    // A fresh EcrHashSize knows no sizes. So the call below with flag 0 still goes to the scale,
    // and isWaiting is already true when it returns.
    QVERIFY(!request.sizesKnown());
    request.getEcrHashSize(0, linkTo(sim, u"udp"_s));
    QVERIFY(request.isWaiting());
    // The first argument of finished is the result code. It is 0 here and 1 in the failing tests
    // below.
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.front().at(0).toInt(), 0);
    QCOMPARE(worker.pluHashSize(), 300u);
    QCOMPARE(worker.batchHashSize(), 400u);
    QVERIFY(request.sizesKnown());
    // One wait shows two messages, STR_GETHASHSIZE and then STR_GETHASHSIZE2, in that order, and
    // hides once.
    QCOMPARE(shown.count(), 2);
    QCOMPARE(shown.at(0).at(0).toString(), lang::UiText::text(lang::key::STR_GETHASHSIZE));
    QCOMPARE(shown.at(1).at(0).toString(), lang::UiText::text(lang::key::STR_GETHASHSIZE2));
    QCOMPARE(hidden.count(), 1);
    // This count is polled rather than read once, so the check waits until the simulator has
    // counted the single $0B request.
    QTRY_COMPARE(sim.requestCount(u"$0B"_s), 1);

    // Known sizes and no flag: an answer at once, without traffic.
    finished.clear();
    // The sizes are known and no flag is given, so no job starts. finished still arrives only
    // later, inside finished.wait, and not during this call. If it were emitted during the call,
    // the spy would already hold it and the wait would time out.
    request.getEcrHashSize(0, linkTo(sim, u"udp"_s));
    QVERIFY(!request.isWaiting());
    QVERIFY(!worker.isBusy());
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.front().at(0).toInt(), 0);
    // The count is still 1, which proves the second answer came from the stored sizes.
    QCOMPARE(sim.requestCount(u"$0B"_s), 1);
}

void TestEcrHashSize::forcedRequestAsksAgain()
{
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp), qPrintable(sim.error()));
    testsupport::TestHome home;
    CommThread worker(home.path());
    EcrHashSize request(worker);
    QSignalSpy finished(&request, &EcrHashSize::finished);
    for (int round = 1; round <= 2; ++round) {
        // ForceRequest sends $0B even after round 1 has learned the sizes, so the request count
        // climbs to the round number: 1, then 2.
        request.getEcrHashSize(EcrHashSize::ForceRequest, linkTo(sim, u"udp"_s));
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.back().at(0).toInt(), 0);
        QTRY_COMPARE(sim.requestCount(u"$0B"_s), round);
    }
}

void TestEcrHashSize::failureReportsText()
{
    ScaleSim sim;
    // The simulator is told to drop $0B requests, so the job gets no answer and the request must
    // fail.
    QVERIFY2(sim.start(ScaleSim::Udp, {u"--drop"_s, u"0B=10"_s}), qPrintable(sim.error()));
    testsupport::TestHome home;
    CommThread worker(home.path());
    EcrHashSize request(worker);
    QSignalSpy finished(&request, &EcrHashSize::finished);
    QSignalSpy failed(&request, &EcrHashSize::failed);
    request.getEcrHashSize(EcrHashSize::ForceRequest, linkTo(sim, u"udp"_s, 100));
    QVERIFY(finished.wait(30000));
    // Failure gives code 1, exactly one failed signal, and the same text from errorText. The sizes
    // stay unknown.
    QCOMPARE(finished.front().at(0).toInt(), 1);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.front().at(0).toString(), failureText);
    QCOMPARE(request.errorText(), failureText);
    QVERIFY(!request.sizesKnown());
    // The worker starts with sizes of 10: the request cleared them before its job, and the
    // failed job left them cleared.
    QCOMPARE(worker.batchHashSize(), 0u);
}

void TestEcrHashSize::waitLimitEndsTheWait()
{
    // The scale answers only after the (shortened) wait has ended: failure, while the worker
    // finishes its job on its own.
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp), qPrintable(sim.error()));
    testsupport::TestHome home;
    CommThread worker(home.path());
    EcrHashSize request(worker);
    // The wait limit, 50, is far below the 60000 given to linkTo below. So the request's own
    // limit, not the link, ends the wait.
    request.setWaitLimit(50);
    QSignalSpy finished(&request, &EcrHashSize::finished);
    QSignalSpy jobEnded(&worker, &CommThread::jobFinished);
    // The simulator holds the reply until the wait is over, however slow this machine is.
    QVERIFY(sim.pause());
    request.getEcrHashSize(EcrHashSize::ForceRequest, linkTo(sim, u"udp"_s, 60000));
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.front().at(0).toInt(), 1);
    // No jobFinished yet shows that the wait ended by its limit while the job was still running.
    QVERIFY(jobEnded.isEmpty());
    // Resuming lets the held reply go out, so the worker ends its job by itself.
    QVERIFY(sim.resume());
    QVERIFY(jobEnded.wait(30000));
    QCOMPARE(finished.count(), 1); // the late end of the job changes nothing
}

void TestEcrHashSize::showsSizesWithBit7()
{
    ScaleSim sim;
    // These small sizes make the text of the information signal easy to match exactly.
    QVERIFY2(sim.start(ScaleSim::Udp, {u"--hash-sizes"_s, u"7,8"_s}), qPrintable(sim.error()));
    testsupport::TestHome home;
    CommThread worker(home.path());
    EcrHashSize request(worker);
    QSignalSpy information(&request, &EcrHashSize::information);
    QSignalSpy finished(&request, &EcrHashSize::finished);
    // Flags combine with |. ShowSizes adds one information signal holding the learned sizes.
    request.getEcrHashSize(EcrHashSize::ForceRequest | EcrHashSize::ShowSizes, linkTo(sim, u"udp"_s));
    QVERIFY(finished.wait(30000));
    QCOMPARE(information.count(), 1);
    QCOMPARE(information.front().at(0).toString(), u"Ecr HashSize: PLU-HASH=7 BATCH-HASH=8"_s);
}

// The test runs under QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestEcrHashSize)
#include "tst_ecrhashsize.moc"
