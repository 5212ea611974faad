// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModalHelper.h"
#include "ScaleSim.h"
#include "TestHome.h"
#include "core/app/HomeDatabases.h"
#include "core/comm/CommThread.h"
#include "core/lang/UiText.h"
#include "gui/comm/TransferProgressDialog.h"
#include "gui/widgets/Dialogs.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

/// The progress window over a real worker: bar, timer, Cancel, and the window's life with
/// real jobs against scaledesk-sim on 127.0.0.1.
class TestTransferProgressDialog : public QObject
{
    Q_OBJECT

private slots:
    // Turned on once for the whole run, before init builds any window, so every dialog the tests
    // open is answered automatically.
    void initTestCase();
    void init();
    void cleanup();
    void captionsComeFromTheLanguage();
    void showingResetsTheWindow();
    void barFollowsBlocks_data();
    void barFollowsBlocks();
    void timerCountsSeconds();
    void modalDownloadClosesAtTheEnd();
    void repeatedBlocksAreCounted();
    void cancelStopsTheJob();
    void missingFileLeavesWindowOpen();
    void escapeDoesNotCloseIt();

private:
    // Every simulator test gets its link here: UDP to the loopback address on the port the running
    // simulator reports, a 3000 ms reply timeout and no settle delay. repeatedBlocksAreCounted
    // shortens the timeout on its own copy.
    comm::LinkSettings link(const ScaleSim& sim) const
    {
        comm::LinkSettings settings;
        settings.useUdp = true;
        settings.udpHost = u"127.0.0.1"_s;
        settings.udpPort = sim.udpPort();
        settings.timeoutMs = 3000;
        settings.settleMs = 0;
        return settings;
    }
    // Fills the table with byte i set to char(i * 7), which wraps modulo 256: byte 37 is 259,
    // stored as 3. A failed open or a short write returns an empty path, which each caller rejects
    // with QVERIFY before starting a job.
    QString writeTable(const QString& name, int size) const
    {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7);
        const QString path = m_home->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != size)
            return {};
        return path;
    }
    // Controls are found by object name anywhere below the window, and a missing name gives
    // nullptr. The names used in the tests must therefore match the dialog's own object names.
    QLabel* label(const char* name) const { return m_window->findChild<QLabel*>(QString::fromLatin1(name)); }
    QPushButton* button(const char* name) const
    {
        return m_window->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QProgressBar* bar() const { return m_window->findChild<QProgressBar*>(u"ProgressBar"_s); }

    // Owned in dependency order: the home directory, the databases opened in it, the worker, and
    // the main widget that parents the window.
    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<app::HomeDatabases> m_dm;
    std::unique_ptr<comm::CommThread> m_worker;
    std::unique_ptr<QWidget> m_main;
    // Not owned here. The window is a child of m_main and is deleted with it, so cleanup clears
    // this pointer right after resetting m_main.
    TransferProgressDialog* m_window = nullptr;
};

void TestTransferProgressDialog::initTestCase()
{
    Dialogs::setAutoAnswer(true);
}

// Each test gets a fresh home, databases, worker and window, so no bar value, timer or language
// choice carries over from one test to the next.
void TestTransferProgressDialog::init()
{
    m_home = std::make_unique<testsupport::TestHome>();
    m_dm = std::make_unique<app::HomeDatabases>(app::AppHome(m_home->path(), app::AppHome::Source::Option),
                                                u"test.processbar"_s);
    // If the databases do not open, init fails with their error text and the test body is skipped.
    QVERIFY2(m_dm->open(), qPrintable(m_dm->errorString()));
    m_worker = std::make_unique<comm::CommThread>(m_home->path());
    // The 800×600 parent gives the window something to centre over; showingResetsTheWindow checks
    // that centring.
    m_main = std::make_unique<QWidget>();
    m_main->resize(800, 600);
    // The window is built over the worker and the database's language, both created above.
    m_window = new TransferProgressDialog(*m_worker, m_dm->language(), m_main.get());
}

// Teardown runs in reverse of init. The window, which was given the worker and the language, goes
// first. The home directory goes last, after everything that uses files in it.
void TestTransferProgressDialog::cleanup()
{
    m_main.reset(); // the window with it
    m_window = nullptr;
    m_worker.reset();
    m_dm.reset();
    m_home.reset();
}

void TestTransferProgressDialog::captionsComeFromTheLanguage()
{
    QCOMPARE(m_window->objectName(), u"FrmProcessBar"_s);
    // Before the first show, OK is already disabled.
    QVERIFY(!button("BtnOK")->isEnabled());
    const auto switched = m_dm->language().switchTo(u"001");
    QVERIFY2(switched.ok(), qPrintable(switched.error()));
    // The captions are only checked after a show, so the language switched just above must be
    // picked up when the window is shown.
    m_window->showNonModal(u"info"_s);
    QCOMPARE(m_window->windowTitle(), u"数据进度"_s);
    QCOMPARE(button("BtnCancel")->text(), u"取消"_s);
    QCOMPARE(button("BtnOK")->text(), u"确定"_s);
    // Hides the window so that the next show starts from a closed window.
    m_window->cancelTransfer();

    const auto switched2 = m_dm->language().switchTo(u"002");
    QVERIFY2(switched2.ok(), qPrintable(switched2.error()));
    m_window->showNonModal(u"info"_s);
    QCOMPARE(m_window->windowTitle(), u"Data Progress"_s);
    QCOMPARE(button("BtnCancel")->text(), u"Cancel"_s);
    QCOMPARE(button("BtnOK")->text(), u"OK"_s);
    QCOMPARE(label("LblInfo")->text(), u"info"_s); // kept through the translation
    m_window->cancelTransfer();
}

// The worker's signals are emitted straight from the test, so no transfer runs. The bar is read
// right after each emit, so the dialog must handle a signal before emit returns.
void TestTransferProgressDialog::showingResetsTheWindow()
{
    m_window->showNonModal(u"first"_s);
    emit m_worker->progressStarted(u"table"_s, 1000, 4);
    emit m_worker->blockTransferred(300);
    QCOMPARE(bar()->value(), 300);
    m_window->cancelTransfer();
    QVERIFY(!m_window->isVisible());

    m_window->showNonModal(u"second"_s);
    QVERIFY(m_window->isVisible());
    // Both frames are compared by their centres. A tolerance of 4 pixels in each direction allows
    // for rounding in the window frame.
    const QPoint offset = m_window->frameGeometry().center() - m_main->frameGeometry().center();
    QVERIFY2(qAbs(offset.x()) <= 4 && qAbs(offset.y()) <= 4, "centred over the main window");
    QCOMPARE(bar()->value(), 0);
    QCOMPARE(label("LblInfo")->text(), u"second"_s);
    // After the reset, the elapsed-time caption shows zero seconds formatted from the language
    // text, and Cancel is the only enabled button.
    QCOMPARE(label("LblTime")->text(), lang::UiText::format(lang::key::STR_USED_TIME, 0));
    QCOMPARE(m_window->seconds(), 0);
    QVERIFY(m_window->timerActive());
    QVERIFY(button("BtnCancel")->isEnabled());
    QVERIFY(!button("BtnOK")->isEnabled());
    m_window->cancelTransfer();
}

// The bar's value is the sum of the positive blocks, capped at the total. For example, 256 + 256 +
// 88 gives 600. Five blocks of 256 make 1280, which the bar holds at its maximum of 1000. A zero
// or negative block leaves 256 as it was.
void TestTransferProgressDialog::barFollowsBlocks_data()
{
    QTest::addColumn<QList<int>>("blocks");
    QTest::addColumn<int>("value");
    QTest::newRow("one block") << QList<int>{256} << 256;
    QTest::newRow("zero does not move") << QList<int>{256, 0} << 256;
    QTest::newRow("negative does nothing") << QList<int>{256, -1, -300} << 256;
    QTest::newRow("short last block") << QList<int>{256, 256, 88} << 600;
    QTest::newRow("past the total stays full") << QList<int>{256, 256, 256, 256, 256} << 1000;
}

void TestTransferProgressDialog::barFollowsBlocks()
{
    QFETCH(QList<int>, blocks);
    QFETCH(int, value);
    // The window is opened with an empty caption, so the "Downloading" text checked below can only
    // come from progressStarted.
    m_window->showNonModal(QString());
    emit m_worker->progressStarted(u"Downloading"_s, 1000, 4);
    QCOMPARE(label("LblInfo")->text(), u"Downloading"_s);
    QCOMPARE(bar()->maximum(), 1000);
    for (int bytes : blocks)
        emit m_worker->blockTransferred(bytes);
    QCOMPARE(bar()->value(), value);
    // Completion fills the bar to its total whatever the blocks added up to, including the case
    // that stopped at 256.
    emit m_worker->progressCompleted();
    QCOMPARE(bar()->value(), 1000);
    m_window->cancelTransfer();
}

void TestTransferProgressDialog::timerCountsSeconds()
{
    m_window->showNonModal(u"waiting"_s);
    // Waits up to 10 s for two counted seconds, since each count depends on the timer firing in
    // real time.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->seconds() >= 2, 10000);
    // Both sides are re-read on every retry. The caption is expected to show one second less than
    // seconds() reports, so a count of 2 shows 1.
    QTRY_COMPARE(label("LblTime")->text(),
                 lang::UiText::format(lang::key::STR_USED_TIME, m_window->seconds() - 1));
    m_window->cancelTransfer();
    // Cancelling both stops the timer and sets the count back to zero.
    QVERIFY(!m_window->timerActive());
    QCOMPARE(m_window->seconds(), 0);
}

void TestTransferProgressDialog::modalDownloadClosesAtTheEnd()
{
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp, {u"--quiet"_s}), qPrintable(sim.error()));
    // The 700 bytes go out as blocks of 256, 256 and 188, which accounts for the three blocks and
    // the bar values checked below.
    const QString file = writeTable(u"Dept.hex"_s, 700);
    QVERIFY(!file.isEmpty());
    QSignalSpy blocks(m_worker.get(), &comm::CommThread::blockTransferred);
    QSignalSpy finished(m_worker.get(), &comm::CommThread::transferFinished);
    QList<int> values;
    // The bar is read each time a block is reported, so each entry is the bar's value for that
    // block.
    connect(m_worker.get(), &comm::CommThread::blockTransferred, this, [&] { values << bar()->value(); });

    // The job is started before the modal window opens, so the transfer runs while execModal's
    // event loop is turning.
    QVERIFY(m_worker->start(comm::TransferJob::download({comm::TableTransfer::downloadFile(
                                0x0F, 0xFF000001, u"departments"_s, file)}),
                            link(sim)));
    // Returns only once the dialog has closed itself at the end of the job, with Accepted on
    // success.
    const int result = m_window->execModal(lang::UiText::text(lang::key::STR_PREPARE_DATA));

    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(!m_window->isVisible());
    QVERIFY(!m_window->timerActive());
    QCOMPARE(m_window->seconds(), 0);
    // After closing, the window keeps the success caption and has its timer stopped and reset.
    QCOMPARE(label("LblInfo")->text(), lang::UiText::text(lang::key::STR_DL_OK));
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(blocks.count(), 3);
    // The bar has advanced by each block before the worker asks for the next one.
    QCOMPARE(values, (QList<int>{256, 512, 700}));
    // The simulator's stored copy holds every byte that was sent.
    QCOMPARE(sim.readState(u"dl-0F-FF.bin"_s).size(), 700);
}

void TestTransferProgressDialog::repeatedBlocksAreCounted()
{
    // The second and third blocks are lost once each on their way to the scale (requests 2
    // and 4: the second rule counts the three requests before it).
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp, {u"--quiet"_s, u"--drop"_s, u"0F=1@1"_s, u"--drop"_s, u"0F=1@3"_s}),
             qPrintable(sim.error()));
    const QString file = writeTable(u"Dept.hex"_s, 700);
    QVERIFY(!file.isEmpty());
    // Records one entry per block: the repeat caption if it is visible, or an empty string if it
    // is hidden. The expected list shows nothing after the first block, then a count of 1, then a
    // count of 2.
    QStringList shown;
    connect(m_worker.get(), &comm::CommThread::blockTransferred, this,
            [&] { shown << (label("LblRepeated")->isVisible() ? label("LblRepeated")->text() : QString()); });
    comm::LinkSettings settings = link(sim);
    // Shortened from 3000 ms, because each of the two lost requests is only noticed after this
    // timeout runs out.
    settings.timeoutMs = 300;
    QVERIFY(m_worker->start(comm::TransferJob::download({comm::TableTransfer::downloadFile(
                                0x0F, 0xFF000001, u"departments"_s, file)}),
                            settings));
    QCOMPARE(m_window->execModal(lang::UiText::text(lang::key::STR_PREPARE_DATA)), int(QDialog::Accepted));
    QCOMPARE(label("LblInfo")->text(), lang::UiText::text(lang::key::STR_DL_OK));
    QCOMPARE(shown, (QStringList{QString(), lang::UiText::format(lang::key::STR_BLOCKS_REPEATED, 1),
                                 lang::UiText::format(lang::key::STR_BLOCKS_REPEATED, 2)}));
    // The worker's own count agrees with the caption, and the table still arrives complete despite
    // the two losses.
    QCOMPARE(m_worker->repeatedBlocks(), 2);
    QCOMPARE(sim.readState(u"dl-0F-FF.bin"_s).size(), 700);

    // The next transfer starts without the count.
    m_window->showNonModal(u"info"_s);
    QVERIFY(label("LblRepeated")->isHidden());
    m_window->cancelTransfer();
}

void TestTransferProgressDialog::cancelStopsTheJob()
{
    // The table is 40 blocks of 256 bytes. With 150 ms per reply, the job lasts at least about 6
    // s, which leaves time to cancel after the second block.
    ScaleSim sim;
    // Every reply waits, so that the download lasts long enough to be cancelled.
    QVERIFY2(sim.start(ScaleSim::Udp, {u"--quiet"_s, u"--delay"_s, u"150"_s}), qPrintable(sim.error()));
    const QString file = writeTable(u"Clerk.hex"_s, 256 * 40);
    QVERIFY(!file.isEmpty());
    QSignalSpy failed(m_worker.get(), &comm::CommThread::jobFailed);
    QSignalSpy finished(m_worker.get(), &comm::CommThread::transferFinished);

    bool timerStoppedAtOnce = false;
    int secondsAfterCancel = -1;
    int blocksBeforeCancel = 0;
    // The handler disconnects itself after the second block, so the click is queued only once. The
    // locals captured by reference outlive it, because execModal keeps this function running until
    // the window closes.
    QMetaObject::Connection once;
    once = connect(m_worker.get(), &comm::CommThread::blockTransferred, this, [&] {
        if (++blocksBeforeCancel < 2)
            return;
        disconnect(once);
        // The click is deferred to the next pass of the modal event loop. The timer and count are
        // read right after it, which proves the dialog stops them during the click and not when
        // the job later fails.
        QTimer::singleShot(0, this, [&] {
            QTest::mouseClick(button("BtnCancel"), Qt::LeftButton);
            timerStoppedAtOnce = !m_window->timerActive();
            secondsAfterCancel = m_window->seconds();
        });
    });

    QVERIFY(m_worker->start(
        comm::TransferJob::download({comm::TableTransfer::downloadFile(0x0F, 0xFF000001, u"clerks"_s, file)}),
        link(sim)));
    const int result = m_window->execModal(u"clerks"_s);

    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(timerStoppedAtOnce);
    QCOMPARE(secondsAfterCancel, 0);
    QVERIFY(!m_window->isVisible());
    // The job reports failure only after the cancel reaches the worker, so this waits up to 20 s.
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 20000);
    // The third argument of jobFailed carries the message, which must be the language's
    // user-cancel text.
    QCOMPARE(failed.front().at(2).toString(), lang::UiText::text(lang::key::STR_USER_CANCEL));
    QCOMPARE(finished.count(), 0);
    // Less than the whole table reached the simulator, so the job really stopped partway.
    QVERIFY(sim.readState(u"dl-0F-FF.bin"_s).size() < 256 * 40);
}

void TestTransferProgressDialog::missingFileLeavesWindowOpen()
{
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp, {u"--quiet"_s}), qPrintable(sim.error()));
    QSignalSpy failed(m_worker.get(), &comm::CommThread::jobFailed);

    // Shown before the job starts, without a modal loop, so the failure arrives while the window
    // is already open.
    m_window->showNonModal(u"departments"_s);
    QVERIFY(m_worker->start(comm::TransferJob::download({comm::TableTransfer::downloadFile(
                                0x0F, 0xFF000001, u"departments"_s, m_home->filePath(u"missing.hex"_s))}),
                            link(sim)));
    // The file does not exist, so the job fails. The window then stops its timer but stays open
    // with Cancel enabled until the user clicks it.
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 20000);
    QTRY_VERIFY(!m_window->timerActive());
    QVERIFY(m_window->isVisible());
    QVERIFY(button("BtnCancel")->isEnabled());

    QTest::mouseClick(button("BtnCancel"), Qt::LeftButton);
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_window->seconds(), 0);
}

// Escape would reject a plain QDialog. Here the window stays open and its timer keeps running, so
// only Cancel or the end of the job closes it.
void TestTransferProgressDialog::escapeDoesNotCloseIt()
{
    m_window->showNonModal(u"busy"_s);
    QTest::keyClick(m_window, Qt::Key_Escape);
    QVERIFY(m_window->isVisible());
    QVERIFY(m_window->timerActive());
    m_window->cancelTransfer();
    QVERIFY(!m_window->isVisible());
}

QTEST_MAIN(TestTransferProgressDialog)
#include "tst_transferprogressdialog.moc"
