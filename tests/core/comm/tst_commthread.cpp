// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommTestSupport.h"
#include "TestHome.h"
#include "core/comm/Frame.h"
#include "core/comm/Protocol.h"
#include "core/lang/UiText.h"
#include "core/plu/actions/PluListRules.h"
#include "core/storage/IniFile.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace comm;
using namespace commtest;

namespace {

/// A clerk table: 32-byte records with a name and the password "SECRET01" at offset 12.
QByteArray clerkTable(int records)
{
    // Record i (counting from 0) gets i + 1 in byte 0, "CLERK" and the last digit of i in bytes
    // 2-7, the password in bytes 12-19 and i in byte 20; every other byte stays zero. For 99
    // records the table is 99 * 32 = 3168 bytes.
    QByteArray table;
    for (int i = 0; i < records; ++i) {
        QByteArray record(32, '\0');
        record[0] = char(i + 1);
        record.replace(2, 6, "CLERK" + QByteArray::number(i % 10));
        record.replace(12, 8, "SECRET01");
        record[20] = char(i);
        table += record;
    }
    return table;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    // Most significant byte first: 0x01020304 becomes the bytes 01 02 03 04.
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (8 * (3 - i)));
    return bytes;
}

quint32 bigEndianAt(const QByteArray& bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

/// Whether this process has the device open (one of its descriptors in /proc/self/fd).
bool holdsOpen(const QString& device)
{
    // Each entry of /proc/self/fd is a symlink to what that descriptor has open. QDir::System is
    // included because devices, sockets and pipes are not plain files and would otherwise be left
    // out. The caller passes a canonical path so that it can match a link target.
    const QFileInfoList descriptors =
        QDir(u"/proc/self/fd"_s).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden);
    return std::any_of(descriptors.begin(), descriptors.end(),
                       [&](const QFileInfo& fd) { return fd.symLinkTarget() == device; });
}

/// A journal entry as the simulator serves it: its file with the index in bytes 8-11.
QByteArray servedEntry(QByteArray file, quint32 index)
{
    // Entries shorter than the 64-byte header are padded with zeros first, so the index can always
    // be written at bytes 8-11. For example, a 96-byte entry with index 6 keeps its size and gets
    // 00 00 00 06 there.
    if (file.size() < 64)
        file.resize(64, '\0');
    file.replace(8, 4, bigEndian(index));
    return file;
}

} // namespace

/// The worker end to end against scaledesk-sim, over UDP on 127.0.0.1 and over a pseudo-terminal.
class TestCommThread : public QObject
{
    Q_OBJECT

private slots:
    void linkTest_data();
    void linkTest();
    void downloadThenReadBack_data();
    void downloadThenReadBack();
    void passwordsNeverReachDebugLog_data();
    void passwordsNeverReachDebugLog();
    void decoderRunsOnMainThreadInOrder();
    void decodingDoesNotHoldUpTheLink();
    void nextJobRunsInsideJobFinished();
    void throwingDecoderFailsTheJob();
    void cancelWhileBlocksAreQueued_data();
    void cancelWhileBlocksAreQueued();
    void pluDownloadErasesSkipsEmptyHashBlocksAndSendsCount();
    void emptyPluListOnlyErases();
    void dataKeyNamedLikePluDataNeverErases_data();
    void dataKeyNamedLikePluDataNeverErases();
    void missingDownloadFile();
    void errorReplyToDownload_data();
    void errorReplyToDownload();
    void errorReplyToUploadIsTriedAgain();
    void retriesAfterDroppedReplies_data();
    void retriesAfterDroppedReplies();
    void linkTestFailsAfterTwoTries();
    void unansweredDownloadBlockFails_data();
    void unansweredDownloadBlockFails();
    void pluDownloadSurvivesLostFrames_data();
    void pluDownloadSurvivesLostFrames();
    void badXorOnSerialIsTriedAgain();
    void cancelDuringDownload_data();
    void cancelDuringDownload();
    void cancelDuringLongWait();
    void hashSizes_data();
    void hashSizes();
    void reportDecodedJoined();
    void unknownReplyIsStoredNotDecoded();
    void noDataFlagSelectsNoDataSignal();
    void journalOverLink_data();
    void journalOverLink();
    void usbUploadOfATable();
    void usbJournal();
    void usbMissingFileEndsQuietly();
    void debugLogRewrittenForEveryJob();
    void sameSpeedSendsNoSpeedChange();
    void serialPortInUse();
    void workerRefusesSecondJob();

private:
    // Used by both the link and the USB journal tests, so the records come out of the same
    // decoders whichever way the data arrives.
    static void registerJournalDecoders(CommThread& worker, QList<QByteArray>* records);
};

void TestCommThread::linkTest_data()
{
    QTest::addColumn<QString>("transport");
    QTest::newRow("udp") << u"udp"_s;
    QTest::newRow("pty") << u"pty"_s;
}

void TestCommThread::linkTest()
{
    QFETCH(QString, transport);
    ScaleSim sim;
    // Both endpoints are started so one simulator serves either data row; the row only decides
    // which LinkSettings linkTo builds.
    QVERIFY2(sim.start(ScaleSim::Udp | ScaleSim::Pty), qPrintable(sim.error()));
    testsupport::TestHome home;
    CommThread worker(home.path());
    QSignalSpy information(&worker, &CommThread::information);
    QSignalSpy prompts(&worker, &CommThread::promptChanged);
    const LinkSettings settings = linkTo(sim, transport);
    const JobEnd end = runJob(worker, TransferJob::linkTest(), settings);
    QVERIFY(end.ended);
    QVERIFY2(end.ok, qPrintable(end.error));
    QCOMPARE(end.work, int(JobKind::LinkTest));
    // Exactly one information message is expected, titled with the system-message text and
    // carrying the success text for the transport. The last prompt must show the same text.
    QCOMPARE(information.count(), 1);
    QCOMPARE(information.front().at(0).toString(), lang::uiText(lang::key::STR_SYSTEM_MSG));
    const QString expected = transport == u"udp"_s ? u"127.0.0.1:%1通讯成功！"_s.arg(sim.udpPort())
                                                   : sim.ptyDevice() + u"通讯成功"_s;
    QCOMPARE(information.front().at(1).toString(), expected);
    QVERIFY(!prompts.isEmpty());
    QCOMPARE(prompts.back().at(0).toString(), expected);
    const QString log = QString::fromUtf8(readFile(worker.debugLogPath()));
    if (transport == u"pty"_s) {
        // Switched to 115200 after the test at 9600, and back before closing.
        QCOMPARE(sim.readState(u"baud.txt"_s), QByteArray("0"));
        // Two speed-change requests: one going up after the test and one going back down. Over UDP
        // there is no speed to change, so the count is 0.
        QCOMPARE(sim.requestCount(u"$31"_s), 2);
        QVERIFY(log.startsWith(u"打开"_s + sim.ptyDevice() + u' '));
        QVERIFY(log.contains(u"\n关闭"_s + sim.ptyDevice() + u' '));
        QVERIFY(prompts.contains(QVariantList{lang::UiText::format(lang::key::STR_SETBAUDRATE, 115200)}));
    } else {
        QCOMPARE(sim.requestCount(u"$31"_s), 0);
        // The log's first line depends on the size of the frame sent first; either of the two
        // sizes is accepted.
        QVERIFY(log.startsWith(u"发送16字节数据"_s) || log.startsWith(u"发送24字节数据"_s));
    }
}

void TestCommThread::downloadThenReadBack_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<int>("size");
    QTest::newRow("udp, 12 blocks") << u"udp"_s << 3000;
    QTest::newRow("pty, 12 blocks") << u"pty"_s << 3000;
    QTest::newRow("udp, exactly 2 blocks") << u"udp"_s << 512;
    QTest::newRow("pty, 257 bytes") << u"pty"_s << 257;
}

void TestCommThread::downloadThenReadBack()
{
    QFETCH(QString, transport);
    QFETCH(int, size);
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp | ScaleSim::Pty), qPrintable(sim.error()));
    testsupport::TestHome home;
    CommThread worker(home.path());
    const LinkSettings settings = linkTo(sim, transport);
    const QByteArray table = tableBytes(size);
    const QString file = home.filePath(u"Dept.hex"_s);
    QVERIFY(writeFile(file, table));

    QSignalSpy blocks(&worker, &CommThread::blockTransferred);
    QSignalSpy transferred(&worker, &CommThread::transferFinished);
    QSignalSpy started(&worker, &CommThread::progressStarted);
    JobEnd end =
        runJob(worker,
               TransferJob::download({TableTransfer::downloadFile(0x0F, 0xFF000001, u"departments"_s, file)}),
               settings);
    QVERIFY2(end.ok, qPrintable(end.error));
    QCOMPARE(sim.readState(u"dl-0F-FF.bin"_s), table);
    // Blocks hold 256 bytes, rounded up. 3000 bytes give 12 blocks with a last block of 184 bytes,
    // 512 give 2 with a full last block, and 257 give 2 with a last block of 1 byte.
    const int expectedBlocks = (size + 255) / 256;
    QCOMPARE(blocks.count(), expectedBlocks);
    QCOMPARE(blocks.back().at(0).toInt(), size % 256 == 0 ? 256 : size % 256);
    QCOMPARE(transferred.count(), 1);
    QCOMPARE(transferred.front().at(1).toString(), lang::uiText(lang::key::STR_DL_OK));
    QCOMPARE(worker.resultText(), lang::uiText(lang::key::STR_DL_OK));
    QCOMPARE(started.front().at(0).toString(),
             lang::uiText(lang::key::STR_DOWNLOADING) + u"departments..."_s);
    // The progress total is the file size in bytes.
    QCOMPARE(started.front().at(1).toLongLong(), qint64(size));

    // Read it back: every block reaches the decoder, and the whole reply stream is stored.
    QByteArray decoded;
    QList<int> decodedBlocks;
    // Each reply reaches the decoder with its 16-byte header ahead of length payload bytes. The
    // payloads are joined so the whole table can be compared at the end.
    worker.dispatcher().registerDecoder(0x83, [&](const QByteArray& reply, int length) {
        QCOMPARE(reply.size(), 16 + length);
        decodedBlocks << FrameHeader(reply).block();
        decoded += reply.mid(16, length);
    });
    QSignalSpy stored(&worker, &CommThread::uploadStored);
    blocks.clear();
    end = runJob(worker, TransferJob::upload({TableTransfer::upload(0x83, 0x1000001, u"departments"_s)}),
                 settings);
    QVERIFY2(end.ok, qPrintable(end.error));
    QCOMPARE(decoded, table);
    // A last block of exactly 256 bytes is followed by an empty one.
    const int uploadBlocks = size / 256 + 1;
    QCOMPARE(decodedBlocks.size(), uploadBlocks);
    QCOMPARE(decodedBlocks.front(), 1);
    QCOMPARE(blocks.count(), uploadBlocks);
    const QString storedPath = QDir(home.path()).filePath(u"Data/Receive/DeptData.hex"_s);
    QCOMPARE(stored.count(), 1);
    QCOMPARE(stored.front().at(1).toString(), storedPath);
    const QByteArray replies = readFile(storedPath);
    // The stored file holds every reply frame back to back. For 3000 bytes that is 12 headers of
    // 16 bytes plus 3000 payload bytes = 3192; for 512 bytes it is 3 * 16 + 512 = 560.
    QCOMPARE(replies.size(), uploadBlocks * 16 + size);
    QCOMPARE(payloadsOf(replies), table);
    QCOMPARE(worker.resultText(), lang::uiText(lang::key::STR_UP_OK));
}

void TestCommThread::passwordsNeverReachDebugLog_data()
{
    // Reuses the two transport rows.
    linkTest_data();
}

void TestCommThread::passwordsNeverReachDebugLog()
{
    QFETCH(QString, transport);
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp | ScaleSim::Pty), qPrintable(sim.error()));
    testsupport::TestHome home;
    CommThread worker(home.path());
    const LinkSettings settings = linkTo(sim, transport);
    // 99 records are 3168 bytes, a 13-block download, so the password field appears in every
    // block.
    const QByteArray table = clerkTable(99);
    const QString file = home.filePath(u"Clerk.hex"_s);
    QVERIFY(writeFile(file, table));
    const QString secretHex = u"53 45 43 52 45 54 30 31"_s; // "SECRET01"
    JobEnd end = runJob(
        worker, TransferJob::download({TableTransfer::downloadFile(0x0E, 0xFF000001, u"clerks"_s, file)}),
        settings);
    QVERIFY2(end.ok, qPrintable(end.error));
    QCOMPARE(sim.readState(u"dl-0E-FF.bin"_s), table); // the scale gets them all the same
    QString log = QString::fromUtf8(readFile(worker.debugLogPath()));
    // The debug log masks the password bytes as "** ** ** **". Both halves of their hex form are
    // searched for, so a mask that left either half readable would fail. The name bytes must still
    // show as hex.
    QVERIFY(log.contains(u"** ** ** **"_s));
    QVERIFY(!log.contains(u"SECRET"_s));
    QVERIFY(!log.contains(u"53 45 43 52"_s) && !log.contains(u"45 54 30 31"_s));
    QVERIFY(log.contains(u"43 4c 45 52 4b"_s)); // the names stay readable

    QByteArray decoded;
    worker.dispatcher().registerDecoder(
        0x95, [&](const QByteArray& reply, int length) { decoded += reply.mid(16, length); });
    end =
        runJob(worker, TransferJob::upload({TableTransfer::upload(0x95, 0x1000001, u"clerks"_s)}), settings);
    QVERIFY2(end.ok, qPrintable(end.error));
    QCOMPARE(decoded, table);
    log = QString::fromUtf8(readFile(worker.debugLogPath()));
    // After the upload the log also holds received frames, and the same masking must apply to
    // them.
    QVERIFY(log.contains(u"接收到"_s));
    QVERIFY(log.contains(u"** ** ** **"_s));
    QVERIFY(!log.contains(u"SECRET"_s));
    QVERIFY(!log.contains(u"53 45 43 52"_s) && !log.contains(u"45 54 30 31"_s));
    Q_UNUSED(secretHex);
}

void TestCommThread::decoderRunsOnMainThreadInOrder()
{
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp), qPrintable(sim.error()));
    // 600 bytes come back as 3 blocks of 256, 256 and 88 bytes.
    QVERIFY(sim.writeState(u"up-83.bin"_s, tableBytes(600)));
    testsupport::TestHome home;
    CommThread worker(home.path());
    QList<bool> onMainThread;
    QList<int> decodedBlocks;
    QList<int> progressBefore;
    QSignalSpy blocks(&worker, &CommThread::blockTransferred);
    worker.dispatcher().registerDecoder(0x83, [&](const QByteArray& reply, int) {
        // thread() is this test object's thread, the main thread; every decode must run there and
        // not on the worker's side.
        onMainThread << (QThread::currentThread() == thread());
        // The spy count at decode time: block n must be decoded after exactly n progress signals.
        progressBefore << int(blocks.count());
        decodedBlocks << FrameHeader(reply).block();
    });
    const JobEnd end =
        runJob(worker, TransferJob::upload({TableTransfer::upload(0x83, 0x1000001, u"departments"_s)}),
               linkTo(sim, u"udp"_s));
    QVERIFY2(end.ok, qPrintable(end.error));
    QCOMPARE(onMainThread, (QList<bool>{true, true, true}));
    QCOMPARE(decodedBlocks, (QList<int>{1, 2, 3}));
    // The progress signal of a block comes before its decoding.
    QCOMPARE(progressBefore, (QList<int>{1, 2, 3}));
}

void TestCommThread::decodingDoesNotHoldUpTheLink()
{
    // 400 full blocks and a short one: more than the worker hands over before it waits.
    constexpr int Blocks = 401;
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp), qPrintable(sim.error()));
    // (401 - 1) * 256 + 10 = 102410 bytes: 400 full blocks and a 10-byte 401st.
    QVERIFY(sim.writeState(u"up-83.bin"_s, tableBytes((Blocks - 1) * 256 + 10)));
    testsupport::TestHome home;
    CommThread worker(home.path());
    QList<int> decodedBlocks;
    QList<int> progressBefore;
    QList<int> requestsAhead;
    bool linkWentOn = false;
    int decodedAtEnd = -1;
    QSignalSpy blocks(&worker, &CommThread::blockTransferred);
    // Remembers how many blocks were decoded when the job's end was signalled, to show that the
    // end comes after all of them.
    connect(&worker, &CommThread::jobFinished, this, [&] { decodedAtEnd = int(decodedBlocks.size()); });
    worker.dispatcher().registerDecoder(0x83, [&](const QByteArray& reply, int) {
        const int block = FrameHeader(reply).block();
        // While the first block is decoded, the worker goes on asking for the next ones.
        if (decodedBlocks.isEmpty())
            linkWentOn = QTest::qWaitFor([&] { return sim.requestCount(u"$83"_s) >= 100; }, 30000);
        progressBefore << int(blocks.count());
        decodedBlocks << block;
        // How far the simulator's logged requests run ahead of the block being decoded; e.g. 130
        // requests logged while block 10 is decoded gives 120.
        requestsAhead << sim.requestCount(u"$83"_s) - block;
    });
    const JobEnd end =
        runJob(worker, TransferJob::upload({TableTransfer::upload(0x83, 0x1000001, u"departments"_s)}),
               linkTo(sim, u"udp"_s));
    QVERIFY2(end.ok, qPrintable(end.error));
    QVERIFY(linkWentOn);
    QList<int> expected;
    for (int block = 1; block <= Blocks; ++block)
        expected << block;
    // Every block decoded once, in order, each after its own progress signal.
    QCOMPARE(decodedBlocks, expected);
    QCOMPARE(progressBefore, expected);
    // The worker never runs more than MaxTasksInFlight blocks ahead of the decoders (and
    // the one request it waits for).
    QVERIFY(*std::max_element(requestsAhead.begin(), requestsAhead.end()) <= CommThread::MaxTasksInFlight);
    // The job's end is reported after the last decoding.
    QCOMPARE(decodedAtEnd, Blocks);
}

void TestCommThread::nextJobRunsInsideJobFinished()
{
    // The main window starts the next job from a finished job's signal and opens its modal
    // progress window there: the next job's blocks must be decoded inside that window's
    // event loop, or the worker waits for them forever.
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp), qPrintable(sim.error()));
    QVERIFY(sim.writeState(u"up-83.bin"_s, tableBytes(600)));
    testsupport::TestHome home;
    CommThread worker(home.path());
    const LinkSettings link = linkTo(sim, u"udp"_s);
    QList<int> decodedBlocks;
    worker.dispatcher().registerDecoder(
        0x83, [&](const QByteArray& reply, int) { decodedBlocks << FrameHeader(reply).block(); });
    bool secondStarted = false;
    bool secondEnded = false;
    // Only the link test's end opens the nested loop. The upload's own jobFinished also reaches
    // this lambda and returns at the kind check, so the loop is never opened twice.
    connect(&worker, &CommThread::jobFinished, this, [&](JobKind kind) {
        if (kind != JobKind::LinkTest)
            return;
        // A nested event loop like a modal window's: it ends when the upload finishes or fails, or
        // after 30 s.
        QEventLoop modal;
        connect(&worker, &CommThread::jobFinished, &modal, &QEventLoop::quit);
        connect(&worker, &CommThread::jobFailed, &modal, &QEventLoop::quit);
        secondStarted = worker.start(
            TransferJob::upload({TableTransfer::upload(0x83, 0x1000001, u"departments"_s)}), link);
        if (secondStarted) {
            QTimer::singleShot(30000, &modal, &QEventLoop::quit);
            modal.exec();
            // The worker is idle after the loop only if the upload ended inside it rather than at
            // the 30 s timer.
            secondEnded = !worker.isBusy();
        }
    });
    const JobEnd end = runJob(worker, TransferJob::linkTest(), link);
    QVERIFY2(end.ok, qPrintable(end.error));
    QVERIFY(secondStarted);
    QVERIFY(secondEnded);
    QCOMPARE(decodedBlocks, (QList<int>{1, 2, 3}));
}

void TestCommThread::throwingDecoderFailsTheJob()
{
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp), qPrintable(sim.error()));
    // 40 full blocks are 41 blocks with the trailing empty one, so many blocks remain unsent when
    // the third decode throws.
    QVERIFY(sim.writeState(u"up-83.bin"_s, tableBytes(40 * 256)));
    testsupport::TestHome home;
    CommThread worker(home.path());
    QList<int> decodedBlocks;
    worker.dispatcher().registerDecoder(0x83, [&](const QByteArray& reply, int) {
        decodedBlocks << FrameHeader(reply).block();
        if (decodedBlocks.size() == 3)
            throw std::runtime_error("bad block");
    });
    QSignalSpy blocks(&worker, &CommThread::blockTransferred);
    QSignalSpy stored(&worker, &CommThread::uploadStored);
    const JobEnd end =
        runJob(worker, TransferJob::upload({TableTransfer::upload(0x83, 0x1000001, u"departments"_s)}),
               linkTo(sim, u"udp"_s));
    QVERIFY(end.ended);
    QVERIFY(!end.ok);
    // An exception in a decoder ends the job with error number 2, unlike the link and cancel
    // failures in the other tests, which give 1.
    QCOMPARE(end.errNo, 2);
    // Nothing after the failing block is shown or decoded, and nothing is stored.
    QCOMPARE(decodedBlocks, (QList<int>{1, 2, 3}));
    QCOMPARE(blocks.count(), 3);
    QCOMPARE(stored.count(), 0);
    // No Data/Receive file is written for an upload that failed.
    QVERIFY(!QFile::exists(QDir(home.path()).filePath(u"Data/Receive/DeptData.hex"_s)));
    QVERIFY(!worker.isBusy());
}

void TestCommThread::cancelWhileBlocksAreQueued_data()
{
    QTest::addColumn<int>("queuedBeforeCancel");
    QTest::newRow("some queued") << 20;
    // The worker then waits for the decoders before it hands over another block.
    QTest::newRow("the queue full") << CommThread::MaxTasksInFlight + 1;
}

void TestCommThread::cancelWhileBlocksAreQueued()
{
    QFETCH(int, queuedBeforeCancel);
    // 600 full blocks, far more than either row lets through before the cancel.
    constexpr int Blocks = 600;
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp), qPrintable(sim.error()));
    QVERIFY(sim.writeState(u"up-83.bin"_s, tableBytes(Blocks * 256)));
    testsupport::TestHome home;
    CommThread worker(home.path());
    QList<int> decodedBlocks;
    bool queued = false;
    int decodedAtEnd = -1;
    connect(&worker, &CommThread::jobFailed, this, [&] { decodedAtEnd = int(decodedBlocks.size()); });
    worker.dispatcher().registerDecoder(0x83, [&](const QByteArray& reply, int) {
        if (decodedBlocks.isEmpty()) {
            // While block 1 is decoded, this waits until the simulator has logged the row's number
            // of requests and then cancels. The replies received meanwhile stay queued behind this
            // decode.
            queued = QTest::qWaitFor([&] { return sim.requestCount(u"$83"_s) >= queuedBeforeCancel; }, 30000);
            worker.stopComm();
        }
        decodedBlocks << FrameHeader(reply).block();
    });
    QSignalSpy blocks(&worker, &CommThread::blockTransferred);
    const JobEnd end =
        runJob(worker, TransferJob::upload({TableTransfer::upload(0x83, 0x1000001, u"departments"_s)}),
               linkTo(sim, u"udp"_s));
    QVERIFY(queued);
    QVERIFY(end.ended);
    QCOMPARE(end.errNo, 1);
    QCOMPARE(end.error, lang::uiText(lang::key::STR_USER_CANCEL));
    QVERIFY(decodedBlocks.size() < Blocks);
    // The blocks that came before the cancel are decoded in order, before the job's end.
    QVERIFY(decodedBlocks.size() >= queuedBeforeCancel - 1);
    for (int i = 0; i < decodedBlocks.size(); ++i)
        QCOMPARE(decodedBlocks[i], i + 1);
    // Every queued decode ran before jobFailed fired, and each decoded block had its own progress
    // signal.
    QCOMPARE(decodedAtEnd, int(decodedBlocks.size()));
    QCOMPARE(int(blocks.count()), int(decodedBlocks.size()));
    QVERIFY(!worker.isBusy());
}

void TestCommThread::pluDownloadErasesSkipsEmptyHashBlocksAndSendsCount()
{
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp), qPrintable(sim.error()));
    testsupport::TestHome home;
    CommThread worker(home.path());
    // 5 PLUs of 64 bytes are 320 bytes, two download blocks. The hash table has three 256-byte
    // blocks, each starting with the byte set just below.
    const QByteArray plus = tableBytes(5 * 64, 3);
    QByteArray hash = tableBytes(3 * 256, 4);
    hash[0] = 0x01;
    hash[256] = char(0xFF); // block 2 is empty
    hash[512] = 0x02;
    QVERIFY(writeFile(home.filePath(u"PluData.hex"_s), plus));
    QVERIFY(writeFile(home.filePath(u"PLUBarcodeHash.hex"_s), hash));
    // These 'o' bytes would remain where block 2 goes if no erase happened, since that block is
    // never sent.
    QVERIFY(sim.writeState(u"dl-0C-03.bin"_s, QByteArray(1000, 'o'))); // erased first
    QSignalSpy blocks(&worker, &CommThread::blockTransferred);
    QSignalSpy started(&worker, &CommThread::progressStarted);
    const TransferJob job = TransferJob::pluDownload(
        {TableTransfer::downloadFile(0x0C, 0x01000001, lang::uiText(lang::key::STR_PLU_DATA),
                                     home.filePath(u"PluData.hex"_s)),
         TableTransfer::downloadFile(0x0C, 0x03000001, lang::uiText(lang::key::STR_PLU_BARCODE_HASH),
                                     home.filePath(u"PLUBarcodeHash.hex"_s), TableKind::HashTable)},
        5);
    const JobEnd end = runJob(worker, job, linkTo(sim, u"udp"_s));
    QVERIFY2(end.ok, qPrintable(end.error));
    // One erase per download, and the PLU count 5 passed to pluDownload reaches the simulator.
    QCOMPARE(sim.readState(u"erase.log"_s).count('\n'), 1);
    QCOMPARE(sim.readState(u"plu-count.txt"_s), QByteArray("5"));
    QCOMPARE(sim.readState(u"dl-0C-01.bin"_s), plus);
    const QByteArray sentHash = sim.readState(u"dl-0C-03.bin"_s);
    QCOMPARE(sentHash.first(256), hash.first(256));
    QCOMPARE(sentHash.sliced(256, 256), QByteArray(256, char(0xFF))); // never sent
    QCOMPARE(sentHash.sliced(512), hash.sliced(512));
    // Two blocks for the PLU table and two for the hash table; the empty hash block gets no
    // progress step.
    QCOMPARE(blocks.count(), 2 + 2);
    // Hash bar: (non-empty blocks + 1) * 256.
    QCOMPARE(started.at(1).at(1).toLongLong(), qint64(3 * 256));
    QCOMPARE(started.at(1).at(2).toInt(), 2);
    // Block 3 of the hash table is requested, but block 2 never is.
    QVERIFY(sim.log().contains(u"$0C P1 $03--0003"_s));
    QVERIFY(!sim.log().contains(u"$0C P1 $03--0002"_s));
    QCOMPARE(worker.resultText(), lang::uiText(lang::key::STR_DL_OK));
}

void TestCommThread::emptyPluListOnlyErases()
{
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp), qPrintable(sim.error()));
    testsupport::TestHome home;
    CommThread worker(home.path());
    // No tables and a count of 0: the job still sends one $0A request, sends no $0B, and reports
    // the plain erase text.
    const JobEnd end = runJob(worker, TransferJob::pluDownload({}, 0), linkTo(sim, u"udp"_s));
    QVERIFY2(end.ok, qPrintable(end.error));
    QCOMPARE(worker.resultText(), u"Data Erase Success!"_s);
    QCOMPARE(sim.requestCount(u"$0A"_s), 1);
    QCOMPARE(sim.requestCount(u"$0B"_s), 0);
}

void TestCommThread::dataKeyNamedLikePluDataNeverErases_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("the translated PLU table name") << lang::uiText(lang::key::STR_PLU_DATA);
    QTest::newRow("the English name") << u"PLU data"_s;
}

void TestCommThread::dataKeyNamedLikePluDataNeverErases()
{
    // A table download from iap.ini's DATA section is a plain download whatever its keys are
    // called: the scale's PLUs are neither erased nor counted.
    QFETCH(QString, key);
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp), qPrintable(sim.error()));
    testsupport::TestHome home;
    QVERIFY(QDir(home.path()).mkpath(u"Data"_s));
    const QByteArray table = tableBytes(300, 8);
    QVERIFY(writeFile(home.filePath(u"Data/Dept.hex"_s), table));
    app::IniFile ini;
    // For the key "PLU data" the contents are a [DATA] section with "PLU data=1" and a [PLU data]
    // section giving POS, ADDR and FILE for Dept.hex.
    ini.setContents(u"[DATA]\n%1=1\n[%1]\nPOS=$0F\nADDR=$FF000001\nFILE=Dept.hex\n"_s.arg(key));
    QStringList errors;
    const TransferJob job = plu::actions::iniTableDownloadJob(ini, home.path(), &errors);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    // The job built from the ini carries neither the erase flag nor a PLU count, whatever the key
    // is called.
    QVERIFY(!job.eraseFirst);
    QVERIFY(!job.pluCount);
    CommThread worker(home.path());
    QSignalSpy started(&worker, &CommThread::progressStarted);
    const JobEnd end = runJob(worker, job, linkTo(sim, u"udp"_s));
    QVERIFY2(end.ok, qPrintable(end.error));
    QCOMPARE(sim.readState(u"dl-0F-FF.bin"_s), table);
    QCOMPARE(sim.requestCount(u"$0A"_s), 0);
    QCOMPARE(sim.requestCount(u"$0B"_s), 0);
    QVERIFY(sim.readState(u"erase.log"_s).isEmpty());
    // The progress text uses the key as the table name.
    QCOMPARE(started.front().at(0).toString(), lang::uiText(lang::key::STR_DOWNLOADING) + key + u"..."_s);
}

void TestCommThread::missingDownloadFile()
{
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp), qPrintable(sim.error()));
    testsupport::TestHome home;
    CommThread worker(home.path());
    QSignalSpy ended(&worker, &CommThread::progressEnded);
    const QString missing = home.filePath(u"Data/nothing.hex"_s);
    const JobEnd end = runJob(
        worker, TransferJob::download({TableTransfer::downloadFile(0x0E, 0xFF000001, u"clerks"_s, missing)}),
        linkTo(sim, u"udp"_s));
    QVERIFY(end.ended);
    QCOMPARE(end.errNo, 1);
    // The error text names the missing path.
    QCOMPARE(end.error, u"文件"_s + missing + u"不存在"_s);
    // The progress window stays open (its timer stops) when no exchange failed.
    QCOMPARE(ended.count(), 1);
    // progressEnded fires once, with false as its second argument.
    QCOMPARE(ended.front().at(1).toBool(), false);
}

void TestCommThread::errorReplyToDownload_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<bool>("withErrMsg");
    QTest::addColumn<QString>("text");
    QTest::newRow("udp") << u"udp"_s << true << u"数据格式错误,无法下载!"_s;
    QTest::newRow("pty") << u"pty"_s << true << u"数据格式错误,无法下载!"_s;
    QTest::newRow("udp, no ErrMsg.ini") << u"udp"_s << false << u"无法下载!"_s;
}

void TestCommThread::errorReplyToDownload()
{
    QFETCH(QString, transport);
    QFETCH(bool, withErrMsg);
    QFETCH(QString, text);
    ScaleSim sim;
    // --fail gives $0E an error reply. The row decides whether ErrMsg.ini exists, and the expected
    // text differs with and without it.
    QVERIFY2(sim.start(ScaleSim::Udp | ScaleSim::Pty, {u"--fail"_s, u"0E=0A"_s}), qPrintable(sim.error()));
    testsupport::TestHome home;
    if (!withErrMsg)
        QVERIFY(QFile::remove(home.filePath(u"ErrMsg.ini"_s)));
    CommThread worker(home.path());
    QVERIFY(writeFile(home.filePath(u"Clerk.hex"_s), clerkTable(20)));
    const JobEnd end = runJob(worker,
                              TransferJob::download({TableTransfer::downloadFile(
                                  0x0E, 0xFF000001, u"clerks"_s, home.filePath(u"Clerk.hex"_s))}),
                              linkTo(sim, transport));
    QVERIFY(end.ended);
    QCOMPARE(end.errNo, 1);
    QCOMPARE(end.error, text);
    QCOMPARE(worker.errorString(), text);
    // An error reply to a download is not tried again: only one $0E request is sent. The error
    // byte shows in the debug log's hex dump.
    QCOMPARE(sim.requestCount(u"$0E"_s), 1);
    QVERIFY(QString::fromUtf8(readFile(worker.debugLogPath())).contains(u"03 ff ff 0a"_s));
}

void TestCommThread::errorReplyToUploadIsTriedAgain()
{
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp, {u"--fail"_s, u"95=01"_s}), qPrintable(sim.error()));
    testsupport::TestHome home;
    CommThread worker(home.path());
    const JobEnd end =
        runJob(worker, TransferJob::upload({TableTransfer::upload(0x95, 0x1000001, u"clerks"_s)}),
               linkTo(sim, u"udp"_s, 300));
    QCOMPARE(end.errNo, 1);
    QCOMPARE(end.error, lang::uiText(lang::key::STR_COMMUNICATE_FAIL));
    // Unlike a download, an upload's error reply is tried again, 3 requests in all before the job
    // fails.
    QCOMPARE(sim.requestCount(u"$95"_s), 3);
}

void TestCommThread::retriesAfterDroppedReplies_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<int>("dropped");
    QTest::addColumn<bool>("ok");
    QTest::newRow("udp, 2 dropped") << u"udp"_s << 2 << true;
    QTest::newRow("pty, 2 dropped") << u"pty"_s << 2 << true;
    QTest::newRow("udp, 3 dropped") << u"udp"_s << 3 << false;
    QTest::newRow("pty, 3 dropped") << u"pty"_s << 3 << false;
}

void TestCommThread::retriesAfterDroppedReplies()
{
    QFETCH(QString, transport);
    QFETCH(int, dropped);
    QFETCH(bool, ok);
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp | ScaleSim::Pty, {u"--drop"_s, u"95=%1"_s.arg(dropped)}),
             qPrintable(sim.error()));
    // 10 clerk records are 320 bytes and come back as 2 blocks.
    QVERIFY(sim.writeState(u"dl-0E-FF.bin"_s, clerkTable(10)));
    testsupport::TestHome home;
    CommThread worker(home.path());
    int decodedBlocks = 0;
    worker.dispatcher().registerDecoder(0x95, [&](const QByteArray&, int) { ++decodedBlocks; });
    const JobEnd end =
        runJob(worker, TransferJob::upload({TableTransfer::upload(0x95, 0x1000001, u"clerks"_s)}),
               linkTo(sim, transport, 1000));
    QVERIFY(end.ended);
    // Three tries per block. With 2 drops, block 1 gets through on its third try and block 2 on
    // its first: 2 + 2 = 4 requests. With 3 drops every try of block 1 is lost and the job stops
    // at 3.
    QCOMPARE(end.ok, ok);
    // A dropped request is logged when the simulator reads it, which may come after the
    // worker has given up waiting for its reply.
    QTRY_COMPARE(sim.requestCount(u"$95"_s), ok ? dropped + 2 : 3);
    QCOMPARE(decodedBlocks, ok ? 2 : 0);
    if (!ok)
        QCOMPARE(end.error, lang::uiText(lang::key::STR_COMMUNICATE_FAIL));
}

void TestCommThread::linkTestFailsAfterTwoTries()
{
    ScaleSim sim;
    // The first two $30 requests get no reply, and the link test gives up after its second try.
    QVERIFY2(sim.start(ScaleSim::Udp, {u"--drop"_s, u"30=2"_s}), qPrintable(sim.error()));
    testsupport::TestHome home;
    CommThread worker(home.path());
    QSignalSpy prompts(&worker, &CommThread::promptChanged);
    JobEnd end = runJob(worker, TransferJob::linkTest(), linkTo(sim, u"udp"_s, 200));
    QCOMPARE(end.errNo, 1);
    QCOMPARE(end.error, lang::uiText(lang::key::STR_DETECT_ERR));
    QCOMPARE(prompts.back().at(0).toString(), lang::uiText(lang::key::STR_DETECT_ERR));
    // The second try was dropped: the simulator may log it after the worker gave up.
    QTRY_COMPARE(sim.requestCount(u"$30"_s), 2);
    // The drops are used up: the next test passes at the first try.
    end = runJob(worker, TransferJob::linkTest(), linkTo(sim, u"udp"_s, 2000));
    QVERIFY2(end.ok, qPrintable(end.error));
    QCOMPARE(sim.requestCount(u"$30"_s), 3);
}

void TestCommThread::unansweredDownloadBlockFails_data()
{
    QTest::addColumn<int>("tries");
    // DOWNLOAD_TRIES=1 in iap.ini: one lost block ends the download.
    QTest::newRow("one try") << 1;
    QTest::newRow("three tries") << 3;
}

void TestCommThread::unansweredDownloadBlockFails()
{
    QFETCH(int, tries);
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp, {u"--drop"_s, u"0E=%1"_s.arg(tries)}), qPrintable(sim.error()));
    testsupport::TestHome home;
    CommThread worker(home.path());
    QVERIFY(writeFile(home.filePath(u"Clerk.hex"_s), clerkTable(20)));
    LinkSettings settings = linkTo(sim, u"udp"_s, 200);
    // downloadTries limits the tries per block. The simulator drops exactly that many $0E
    // requests, so every try is lost.
    settings.downloadTries = tries;
    const JobEnd end = runJob(worker,
                              TransferJob::download({TableTransfer::downloadFile(
                                  0x0E, 0xFF000001, u"clerks"_s, home.filePath(u"Clerk.hex"_s))}),
                              settings);
    QCOMPARE(end.errNo, 1);
    QCOMPARE(end.error, lang::uiText(lang::key::STR_DOWNLOAD_FAIL));
    // The last try was dropped: the simulator may log it after the worker gave up.
    QTRY_COMPARE(sim.requestCount(u"$0E"_s), tries);
}

void TestCommThread::pluDownloadSurvivesLostFrames_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<int>("repeated");
    // The PLU table is blocks 1 to 10 of $0C, the stock blocks 11 and 12.
    const QStringList blocksLost{u"--drop"_s, u"0C=1@4"_s, u"--drop"_s, u"0C=2@9"_s};
    // The scale stored these blocks; only their acknowledgements were lost.
    const QStringList acksLost{u"--drop-reply"_s, u"0C=1@4"_s, u"--drop-reply"_s, u"0C=1@10"_s};
    // Loses one $0A request and one reply to $0B.
    const QStringList linkFrames{u"--drop"_s, u"0A=1"_s, u"--drop-reply"_s, u"0B=1"_s};
    // Each fault set runs over both transports, and each of these rows expects 2 repeated blocks;
    // the serial-only row below expects 1.
    for (const QString& transport : {u"udp"_s, u"pty"_s}) {
        QTest::addRow("%s: blocks lost", qPrintable(transport)) << transport << blocksLost << 2;
        QTest::addRow("%s: acknowledgements lost", qPrintable(transport)) << transport << acksLost << 2;
        QTest::addRow("%s: erase and count lost", qPrintable(transport)) << transport << linkFrames << 2;
    }
    // The speed change back to 9600 at the end: only a serial line has one.
    QTest::newRow("pty: speed change lost")
        << u"pty"_s << QStringList{u"--drop"_s, u"31=1@1"_s, u"--drop-reply"_s, u"0C=1@6"_s} << 1;
}

void TestCommThread::pluDownloadSurvivesLostFrames()
{
    QFETCH(QString, transport);
    QFETCH(QStringList, faults);
    QFETCH(int, repeated);
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp | ScaleSim::Pty, faults), qPrintable(sim.error()));
    testsupport::TestHome home;
    CommThread worker(home.path());
    // 40 PLUs of 64 bytes are 2560 bytes (blocks 1 to 10); 40 stock records of 8 bytes are 320
    // bytes (blocks 11 and 12).
    const QByteArray plus = tableBytes(40 * 64, 5);
    const QByteArray stock = tableBytes(40 * 8, 6);
    QVERIFY(writeFile(home.filePath(u"PluData.hex"_s), plus));
    QVERIFY(writeFile(home.filePath(u"PluStock.hex"_s), stock));
    QSignalSpy repeats(&worker, &CommThread::blocksRepeated);
    const TransferJob job = TransferJob::pluDownload(
        {TableTransfer::downloadFile(0x0C, 0x01000001, lang::uiText(lang::key::STR_PLU_DATA),
                                     home.filePath(u"PluData.hex"_s)),
         TableTransfer::downloadFile(0x0C, 0x02000001, lang::uiText(lang::key::STR_PLU_STOCK_DATA),
                                     home.filePath(u"PluStock.hex"_s))},
        40);
    const JobEnd end = runJob(worker, job, linkTo(sim, transport, 300));
    QVERIFY2(end.ok, qPrintable(end.error));
    QCOMPARE(worker.resultText(), lang::uiText(lang::key::STR_DL_OK));
    // The scale holds what a download without loss leaves.
    QCOMPARE(sim.readState(u"dl-0C-01.bin"_s), plus);
    QCOMPARE(sim.readState(u"dl-0C-02.bin"_s), stock);
    QCOMPARE(sim.readState(u"plu-count.txt"_s), QByteArray("40"));
    QCOMPARE(sim.readState(u"erase.log"_s).count('\n'), 1);
    // Over pty, baud.txt ends at "0", back at the starting speed; over UDP the file is never
    // written.
    QCOMPARE(sim.readState(u"baud.txt"_s), transport == u"pty"_s ? QByteArray("0") : QByteArray());
    QCOMPARE(worker.repeatedBlocks(), repeated);
    // Every repeated block is also signalled.
    QCOMPARE(repeats.count(), worker.repeatedBlocks());
}

void TestCommThread::badXorOnSerialIsTriedAgain()
{
    ScaleSim sim;
    // Two $95 replies come back with a bad XOR. 4 records are 128 bytes, a single block, so all 3
    // requests ask for block 1: two replies are rejected and the third is decoded.
    QVERIFY2(sim.start(ScaleSim::Pty, {u"--bad-xor"_s, u"95=2"_s}), qPrintable(sim.error()));
    QVERIFY(sim.writeState(u"dl-0E-FF.bin"_s, clerkTable(4)));
    testsupport::TestHome home;
    CommThread worker(home.path());
    QByteArray decoded;
    worker.dispatcher().registerDecoder(
        0x95, [&](const QByteArray& reply, int length) { decoded += reply.mid(16, length); });
    const JobEnd end =
        runJob(worker, TransferJob::upload({TableTransfer::upload(0x95, 0x1000001, u"clerks"_s)}),
               linkTo(sim, u"pty"_s, 1000));
    QVERIFY2(end.ok, qPrintable(end.error));
    QCOMPARE(sim.requestCount(u"$95"_s), 3);
    QCOMPARE(decoded, clerkTable(4));
}

void TestCommThread::cancelDuringDownload_data()
{
    linkTest_data();
}

void TestCommThread::cancelDuringDownload()
{
    QFETCH(QString, transport);
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp | ScaleSim::Pty, {u"--delay"_s, u"5"_s}), qPrintable(sim.error()));
    testsupport::TestHome home;
    CommThread worker(home.path());
    // 200 blocks of 256 bytes, so most of the file is still unsent when the cancel comes at the
    // third block signal.
    const QByteArray table = tableBytes(200 * 256);
    QVERIFY(writeFile(home.filePath(u"Big.hex"_s), table));
    int blocks = 0;
    int requestsAtCancel = -1;
    connect(&worker, &CommThread::blockTransferred, this, [&] {
        if (++blocks != 3)
            return;
        // The cancel is issued from inside the third blockTransferred signal, on the main thread.
        worker.stopComm();
        // Counted after the cancel: the worker checks it before every frame it sends.
        requestsAtCancel = sim.requestCount(u"$0F"_s);
    });
    const JobEnd end =
        runJob(worker,
               TransferJob::download(
                   {TableTransfer::downloadFile(0x0F, 0xFF000001, u"big"_s, home.filePath(u"Big.hex"_s))}),
               linkTo(sim, transport));
    QVERIFY(end.ended);
    QCOMPARE(end.errNo, 1);
    QCOMPARE(end.error, lang::uiText(lang::key::STR_USER_CANCEL));
    // However late the main thread saw the third block, the download stopped at the cancel:
    // besides a block on its way to the simulator when the count was read, at most the one
    // frame the worker was about to send when the cancel came.
    QVERIFY(requestsAtCancel >= 3);
    QVERIFY2(
        sim.requestCount(u"$0F"_s) <= requestsAtCancel + 2,
        qPrintable(
            u"%1 blocks sent, %2 at the cancel"_s.arg(sim.requestCount(u"$0F"_s)).arg(requestsAtCancel)));
    // The simulator's copy stays shorter than the full file.
    QVERIFY(sim.readState(u"dl-0F-FF.bin"_s).size() < table.size());
    QVERIFY(!worker.isBusy());
}

void TestCommThread::cancelDuringLongWait()
{
    // Nothing answers, and a try would wait two minutes: a cancel must not wait for that.
    ScaleSim sim;
    // Every request is dropped, and the 120000 ms passed to linkTo makes each try wait two
    // minutes.
    QVERIFY2(sim.start(ScaleSim::Udp, {u"--drop"_s, u"ALL=1000"_s}), qPrintable(sim.error()));
    testsupport::TestHome home;
    CommThread worker(home.path());
    QSignalSpy failed(&worker, &CommThread::jobFailed);
    QVERIFY(worker.start(TransferJob::upload({TableTransfer::upload(0x95, 0x1000001, u"clerks"_s)}),
                         linkTo(sim, u"udp"_s, 120000)));
    // The upload starts with a $30 request; once the simulator has logged it, the worker is
    // waiting for a reply that never comes.
    QTRY_COMPARE_WITH_TIMEOUT(sim.requestCount(u"$30"_s), 1, 30000);
    worker.stopComm();
    QVERIFY(failed.wait(30000));
    // jobFailed's third argument carries the cancel text, delivered well within 30 s despite the
    // two-minute wait.
    QCOMPARE(failed.front().at(2).toString(), lang::uiText(lang::key::STR_USER_CANCEL));
}

void TestCommThread::hashSizes_data()
{
    linkTest_data();
}

void TestCommThread::hashSizes()
{
    QFETCH(QString, transport);
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp | ScaleSim::Pty, {u"--hash-sizes"_s, u"1234,5678"_s}),
             qPrintable(sim.error()));
    testsupport::TestHome home;
    CommThread worker(home.path());
    // Before any request, both sizes read 10.
    QCOMPARE(worker.pluHashSize(), 10u);
    QCOMPARE(worker.batchHashSize(), 10u);
    JobEnd end = runJob(worker, TransferJob::hashSize(), linkTo(sim, transport));
    QVERIFY2(end.ok, qPrintable(end.error));
    QCOMPARE(end.work, int(JobKind::HashSize));
    QCOMPARE(worker.pluHashSize(), 1234u);
    QCOMPARE(worker.batchHashSize(), 5678u);
    const QString log = QString::fromUtf8(readFile(worker.debugLogPath()));
    // 1234 and 5678 appear in the log as 8-digit hex: 000004d2 and 0000162e.
    QVERIFY(log.contains(u"\nGet Hash Size\nFlag=00000000 PluHashSize=000004d2 BatchHashSize=0000162e\n"_s));

    // A failed request changes nothing (getEcrHashSize clears the sizes before it asks).
    ScaleSim failing;
    // A second simulator whose $0B requests fail. The same worker is used, so the sizes from the
    // first run must survive.
    QVERIFY(failing.start(ScaleSim::Udp | ScaleSim::Pty, {u"--fail"_s, u"0B=01"_s}));
    end = runJob(worker, TransferJob::hashSize(), linkTo(failing, transport, 200));
    QCOMPARE(end.errNo, 1);
    QCOMPARE(end.error, lang::UiText::text(lang::key::STR_COMMUNICATE_FAIL));
    QCOMPARE(worker.pluHashSize(), 1234u);
    QCOMPARE(worker.batchHashSize(), 5678u);
    // The log was rewritten for the failed job and has no hash-size line.
    QVERIFY(!QString::fromUtf8(readFile(worker.debugLogPath())).contains(u"Get Hash Size"_s));
}

void TestCommThread::reportDecodedJoined()
{
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp), qPrintable(sim.error()));
    // 304 bytes arrive as two blocks (256 + 48) but reach the decoder once, joined into one
    // 320-byte reply: a 16-byte header and the 304 bytes.
    const QByteArray report = tableBytes(304, 9);
    QVERIFY(sim.writeState(u"up-84.bin"_s, report));
    testsupport::TestHome home;
    CommThread worker(home.path());
    QList<QByteArray> replies;
    QList<int> lengths;
    worker.dispatcher().registerDecoder(0x84, [&](const QByteArray& reply, int length) {
        replies << reply;
        lengths << length;
    });
    QSignalSpy blocks(&worker, &CommThread::blockTransferred);
    const JobEnd end =
        runJob(worker, TransferJob::upload({TableTransfer::upload(0x84, 0x1000001, u"daily report"_s)}),
               linkTo(sim, u"udp"_s));
    QVERIFY2(end.ok, qPrintable(end.error));
    // Two progress signals, yet only one decode.
    QCOMPARE(blocks.count(), 2);
    QCOMPARE(lengths, QList<int>{320});
    QCOMPARE(replies.front().size(), 320);
    QCOMPARE(FrameHeader(replies.front()).block(), quint16(1));
    QCOMPARE(replies.front().sliced(16, 304), report);
    // Reports have no table file of their own.
    QCOMPARE(payloadsOf(readFile(QDir(home.path()).filePath(u"Data/Receive/Reply84.hex"_s))), report);
}

void TestCommThread::unknownReplyIsStoredNotDecoded()
{
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp), qPrintable(sim.error()));
    QVERIFY(sim.writeState(u"up-8C.bin"_s, QByteArray("odd reply")));
    testsupport::TestHome home;
    CommThread worker(home.path());
    int decoded = 0;
    // The decoder is registered for 0x8B, so 0x8C has none. Its reply must still be stored, in a
    // file named after the command.
    worker.dispatcher().registerDecoder(0x8B, [&](const QByteArray&, int) { ++decoded; });
    const JobEnd end = runJob(worker, TransferJob::upload({TableTransfer::upload(0x8C, 0x1000001, u"?"_s)}),
                              linkTo(sim, u"udp"_s));
    QVERIFY2(end.ok, qPrintable(end.error));
    QCOMPARE(decoded, 0);
    QCOMPARE(payloadsOf(readFile(QDir(home.path()).filePath(u"Data/Receive/Reply8C.hex"_s))),
             QByteArray("odd reply"));
}

void TestCommThread::noDataFlagSelectsNoDataSignal()
{
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp), qPrintable(sim.error()));
    testsupport::TestHome home;
    CommThread worker(home.path());
    worker.dispatcher().registerDecoder(0x82, [&](const QByteArray&, int length) {
        // An empty reply sets the flag, which makes the worker signal noData instead of
        // transferFinished. The reply file is still written.
        if (length == 0)
            worker.setNoDataFlag(true);
    });
    QSignalSpy noData(&worker, &CommThread::noData);
    QSignalSpy transferred(&worker, &CommThread::transferFinished);
    const JobEnd end = runJob(worker, TransferJob::upload({TableTransfer::upload(0x82, 0x1000001, u"PLU"_s)}),
                              linkTo(sim, u"udp"_s));
    QVERIFY2(end.ok, qPrintable(end.error));
    QCOMPARE(noData.count(), 1);
    QCOMPARE(noData.front().at(1).toString(), u"无相关数据！"_s);
    QCOMPARE(transferred.count(), 0);
    QCOMPARE(worker.resultText(), u"无相关数据！"_s);
    QVERIFY(QFile::exists(QDir(home.path()).filePath(u"Data/Receive/PluData.hex"_s)));
}

void TestCommThread::registerJournalDecoders(CommThread& worker, QList<QByteArray>* records)
{
    // The journal-index decoder queues the journal pass, as the journal's own decoder
    // does: one $99 entry per record.
    worker.dispatcher().registerDecoder(0x98, [&worker](const QByteArray& reply, int length) {
        // A payload shorter than 8 bytes holds no range, and nothing is queued.
        if (length < 8)
            return;
        // Bytes 16-19 hold the first index and bytes 20-23 the end, which is excluded: first 5 and
        // end 8 queue records 5, 6 and 7.
        const quint32 first = bigEndianAt(reply, 16);
        const quint32 end = bigEndianAt(reply, 20);
        QList<TableTransfer> entries;
        for (quint32 index = first; index < end; ++index)
            entries.append(TableTransfer::journalRecord(0x99, 0xFF000001, u"journal"_s, index));
        // Called from inside a decoder while the upload is still running, so the queued entries
        // are fetched as part of the same job.
        worker.queueJournalRecords(entries);
    });
    // records is captured as a pointer by value, so the lambda stays usable after this function
    // returns, for as long as the caller's list exists.
    worker.dispatcher().registerDecoder(0x99, [records](const QByteArray& reply, int length) {
        QCOMPARE(reply.size(), 16 + length);
        records->append(reply.mid(16, length));
    });
}

void TestCommThread::journalOverLink_data()
{
    linkTest_data();
}

void TestCommThread::journalOverLink()
{
    QFETCH(QString, transport);
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp | ScaleSim::Pty), qPrintable(sim.error()));
    // Beyond the 64-byte header, entry 5 adds 292 bytes, entry 6 adds 32 and entry 7 adds 448.
    const QByteArray entry5 = tableBytes(64 + 192 + 100, 5); // two frames
    const QByteArray entry6 = tableBytes(64 + 32, 6);
    const QByteArray entry7 = tableBytes(64 + 192 * 2 + 64, 7); // three frames
    QVERIFY(sim.writeState(u"journal/00000005.bin"_s, entry5));
    QVERIFY(sim.writeState(u"journal/00000006.bin"_s, entry6));
    QVERIFY(sim.writeState(u"journal/00000007.bin"_s, entry7));
    testsupport::TestHome home;
    CommThread worker(home.path());
    QList<QByteArray> records;
    registerJournalDecoders(worker, &records);
    const JobEnd end =
        runJob(worker,
               TransferJob::upload(
                   {TableTransfer::upload(0x98, 0x1000001, lang::uiText(lang::key::STR_UPLOAD_WASTEINDEX))}),
               linkTo(sim, transport));
    QVERIFY2(end.ok, qPrintable(end.error));
    // One record per journal file, in index order, each with its index in bytes 8-11 as
    // servedEntry builds it.
    QCOMPARE(records.size(), 3);
    QCOMPARE(records[0], servedEntry(entry5, 5));
    QCOMPARE(records[1], servedEntry(entry6, 6));
    QCOMPARE(records[2], servedEntry(entry7, 7));
    // Each record is asked for from block 1 with its number in the payload.
    QVERIFY(sim.log().contains(u"$99 P1 $FF--0001 L=4"_s));
    const QByteArray stored = readFile(QDir(home.path()).filePath(u"Data/Receive/WasteData.hex"_s));
    // The header bytes of a record's first frame appear once per record in the stored file.
    QCOMPARE(stored.count(QByteArray::fromHex("03ff99ff0100ff")), 3); // every record's first frame
    QVERIFY(QFile::exists(QDir(home.path()).filePath(u"Data/Receive/WasteIndexData.hex"_s)));
}

void TestCommThread::usbUploadOfATable()
{
    ScaleSim sim;
    const QByteArray table = clerkTable(99);
    QVERIFY(sim.writeState(u"dl-0E-FF.bin"_s, table));
    testsupport::TestHome home;
    const QString usb = QDir(home.path()).filePath(u"Data/USBData"_s);
    // The simulator writes its USB files for scale 26 into Data/USBData under the test home.
    QVERIFY(sim.writeUsb(usb, 26));
    CommThread worker(home.path());
    // The file name is the scale number as 8 hex digits (26 gives 0000001A) with the command as
    // the extension.
    QCOMPARE(worker.usbFilePath(26, 0x95), usb + u"/0000001A.M95"_s);
    QVERIFY(QFile::exists(worker.usbFilePath(26, 0x95)));
    QByteArray decoded;
    QList<int> lengths;
    worker.dispatcher().registerDecoder(0x95, [&](const QByteArray& reply, int length) {
        decoded += reply.mid(16, length);
        lengths << length;
    });
    QSignalSpy blocks(&worker, &CommThread::blockTransferred);
    LinkSettings settings;
    settings.scaleNo = 26;
    // No simulator link is set up: only the scale number and the pause are chosen, and the data
    // comes from the USB file.
    settings.uploadPauseMs = 0;
    const JobEnd end = runJob(
        worker, TransferJob::usbUpload({TableTransfer::upload(0x95, 0x1000001, u"clerks"_s)}), settings);
    QVERIFY2(end.ok, qPrintable(end.error));
    QCOMPARE(decoded, table);
    // 3168 bytes are 12 full blocks and one of 96 bytes, so 13 decodes.
    QCOMPARE(lengths.size(), 13);
    // The block signal carries the frame size, header included.
    QCOMPARE(blocks.front().at(0).toInt(), 272);
    // The stored reply file is the USB file byte for byte.
    QCOMPARE(readFile(QDir(home.path()).filePath(u"Data/Receive/ClerkData.hex"_s)),
             readFile(worker.usbFilePath(26, 0x95)));
}

void TestCommThread::usbJournal()
{
    ScaleSim sim;
    const QByteArray entry3 = tableBytes(64 + 192 + 50, 3);
    const QByteArray entry4 = tableBytes(64, 4);
    const QByteArray entry5 = tableBytes(64 + 192, 5); // its second frame is empty
    QVERIFY(sim.writeState(u"journal/00000003.bin"_s, entry3));
    QVERIFY(sim.writeState(u"journal/00000004.bin"_s, entry4));
    QVERIFY(sim.writeState(u"journal/00000005.bin"_s, entry5));
    testsupport::TestHome home;
    QVERIFY(sim.writeUsb(QDir(home.path()).filePath(u"Data/USBData"_s), 1));
    CommThread worker(home.path());
    QList<QByteArray> records;
    registerJournalDecoders(worker, &records);
    LinkSettings settings;
    settings.uploadPauseMs = 0;
    const JobEnd end =
        runJob(worker,
               TransferJob::usbUpload(
                   {TableTransfer::upload(0x98, 0x1000001, lang::uiText(lang::key::STR_UPLOAD_WASTEINDEX))}),
               settings);
    QVERIFY2(end.ok, qPrintable(end.error));
    QCOMPARE(records.size(), 3);
    QCOMPARE(records[0], servedEntry(entry3, 3));
    QCOMPARE(records[1], servedEntry(entry4, 4));
    QCOMPARE(records[2], servedEntry(entry5, 5));
    // The stored journal is byte for byte the USB file for scale 1 and command 0x99.
    QCOMPARE(readFile(QDir(home.path()).filePath(u"Data/Receive/WasteData.hex"_s)),
             readFile(worker.usbFilePath(1, 0x99)));
}

void TestCommThread::usbMissingFileEndsQuietly()
{
    testsupport::TestHome home;
    CommThread worker(home.path());
    int decoded = 0;
    worker.dispatcher().registerDecoder(0x95, [&](const QByteArray&, int) { ++decoded; });
    QSignalSpy transferred(&worker, &CommThread::transferFinished);
    LinkSettings settings;
    settings.uploadPauseMs = 0;
    JobEnd end = runJob(worker, TransferJob::usbUpload({TableTransfer::upload(0x95, 0x1000001, u"clerks"_s)}),
                        settings);
    // Without a USB file the upload still succeeds: nothing is decoded, transferFinished fires
    // once, and the USB folder is created.
    QVERIFY2(end.ok, qPrintable(end.error));
    QCOMPARE(decoded, 0);
    QCOMPARE(transferred.count(), 1);
    QVERIFY(QDir(worker.usbFolder()).exists());

    // A file without the first block fails.
    QVERIFY(writeFile(worker.usbFilePath(1, 0x95), buildReplyFrame(0x83, 1, 1, QByteArray(8, 'x'))));
    end = runJob(worker, TransferJob::usbUpload({TableTransfer::upload(0x95, 0x1000001, u"clerks"_s)}),
                 settings);
    // The rejected file gives the general communication-failure text.
    QCOMPARE(end.errNo, 1);
    QCOMPARE(end.error, lang::uiText(lang::key::STR_COMMUNICATE_FAIL));
}

void TestCommThread::debugLogRewrittenForEveryJob()
{
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp), qPrintable(sim.error()));
    testsupport::TestHome home;
    CommThread worker(home.path());
    QVERIFY(runJob(worker, TransferJob::upload({TableTransfer::upload(0x95, 0x1000001, u"clerks"_s)}),
                   linkTo(sim, u"udp"_s))
                .ok);
    // The first job's log shows the $95 frame bytes. After the hash-size job they are gone, so
    // each job starts a new log.
    QVERIFY(QString::fromUtf8(readFile(worker.debugLogPath())).contains(u"03 ff 95"_s));
    QVERIFY(runJob(worker, TransferJob::hashSize(), linkTo(sim, u"udp"_s)).ok);
    const QString log = QString::fromUtf8(readFile(worker.debugLogPath()));
    QVERIFY(!log.contains(u"03 ff 95"_s));
    QVERIFY(log.contains(u"Get Hash Size"_s));
}

void TestCommThread::sameSpeedSendsNoSpeedChange()
{
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Pty), qPrintable(sim.error()));
    testsupport::TestHome home;
    CommThread worker(home.path());
    LinkSettings settings = linkTo(sim, u"pty"_s);
    // 9600 is the speed the link starts at, as the link test shows, so no $31 is sent.
    settings.maxBaudRate = 9600;
    const JobEnd end = runJob(worker, TransferJob::linkTest(), settings);
    QVERIFY2(end.ok, qPrintable(end.error));
    QCOMPARE(sim.requestCount(u"$30"_s), 1);
    QCOMPARE(sim.requestCount(u"$31"_s), 0);
}

void TestCommThread::serialPortInUse()
{
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Pty), qPrintable(sim.error()));
    testsupport::TestHome home;
    CommThread first(home.path());
    CommThread second(home.path());
    QSignalSpy firstFailed(&first, &CommThread::jobFailed);
    QSignalSpy firstFinished(&first, &CommThread::jobFinished);
    // The first worker holds the port through a link test that waits for the held-up
    // simulator; the second cannot open it.
    QVERIFY(sim.pause());
    QVERIFY(first.start(TransferJob::linkTest(), linkTo(sim, u"pty"_s, 60000)));
    // canonicalFilePath resolves pty.link to the real device so it can match the /proc/self/fd
    // targets; an empty result means the link is missing.
    const QString device = QFileInfo(sim.ptyDevice()).canonicalFilePath();
    QVERIFY(!device.isEmpty());
    // Waits until this process holds the device open through the first worker. A failed first job
    // also ends the wait, and the next check then fails.
    QTRY_VERIFY_WITH_TIMEOUT(holdsOpen(device) || !firstFailed.isEmpty(), 30000);
    QVERIFY(firstFailed.isEmpty());
    const JobEnd end = runJob(second, TransferJob::linkTest(), linkTo(sim, u"pty"_s, 5000));
    QCOMPARE(end.errNo, 1);
    // The error starts with the detect-failure text and a newline, followed by the reason.
    QVERIFY2(end.error.startsWith(lang::uiText(lang::key::STR_DETECT_ERR) + u'\n'), qPrintable(end.error));
    QVERIFY2(end.error.contains(u"in use by another program"_s), qPrintable(end.error));
    // Resuming lets the simulator answer the waiting request, so the first worker finishes its
    // link test.
    QVERIFY(sim.resume());
    QTRY_VERIFY_WITH_TIMEOUT(!firstFinished.isEmpty() || !firstFailed.isEmpty(), 60000);
    QVERIFY(!firstFinished.isEmpty());
}

void TestCommThread::workerRefusesSecondJob()
{
    ScaleSim sim;
    // --delay 300 keeps the hash-size job busy while the other starts are tried.
    QVERIFY2(sim.start(ScaleSim::Udp, {u"--delay"_s, u"300"_s}), qPrintable(sim.error()));
    testsupport::TestHome home;
    CommThread worker(home.path());
    QSignalSpy finished(&worker, &CommThread::jobFinished);
    QVERIFY(worker.start(TransferJob::hashSize(), linkTo(sim, u"udp"_s)));
    QVERIFY(worker.isBusy());
    // While busy, the worker refuses every start whatever the job kind, including a job with an
    // empty table list.
    QVERIFY(!worker.start(TransferJob::linkTest(), linkTo(sim, u"udp"_s)));
    QVERIFY(!worker.start(TransferJob{JobKind(4), {}, false, std::nullopt}, linkTo(sim, u"udp"_s)));
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.front().at(0).toInt(), int(JobKind::HashSize));
    QVERIFY(!worker.isBusy());
    // After the job finishes, no job is reported as running.
    QVERIFY(!worker.runningJob().has_value());
}

QTEST_GUILESS_MAIN(TestCommThread)
#include "tst_commthread.moc"
