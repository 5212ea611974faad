// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScaleSim.h"
#include "TestHome.h"
#include "core/app/CommSettings.h"
#include "core/app/HomeDatabases.h"
#include "core/app/Workspace.h"
#include "core/comm/CommThread.h"
#include "core/comm/EcrHashSize.h"
#include "core/lang/UiText.h"
#include "core/plu/PluColumns.h"
#include "core/plu/PluDownload.h"
#include "core/plu/PluImage.h"
#include "core/plu/PluSamples.h"
#include "core/plu/PluStore.h"
#include "core/storage/Config.h"
#include "core/storage/IniFile.h"
#include "gui/app/GuiStartup.h"
#include "gui/app/PluActions.h"
#include "gui/comm/TransferProgressDialog.h"
#include "gui/plu/PluGridView.h"
#include "gui/plu/PluTableModel.h"
#include "gui/widgets/Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitMs = 60000;

/// The main window's PLU objects as the main window holds them: the workspace (list, worker,
/// settings), model, grid, progress window and the actions, over a throw-away home and a scaledesk-sim on
/// 127.0.0.1.
struct Rig
{
    explicit Rig(const QStringList& simOptions = {u"--quiet"_s})
    {
        static int instance = 0;
        // No pauses between frames: the simulator answers at once.
        app::IniFile ini(home.filePath(u"iap.ini"_s));
        ini.load();
        ini.setValue(u"SYSTEM", u"COMM_SETTLE_MS", u"0"_s);
        ini.setValue(u"SYSTEM", u"UPLOAD_PAUSE_MS", u"0"_s);
        if (!ini.save())
            qFatal("cannot write the test home's iap.ini: %s", qUtf8Printable(ini.errorString()));
        workspace = std::make_unique<app::Workspace>(app::AppHome(home.path(), app::AppHome::Source::Option),
                                                     u"pluact%1"_s.arg(++instance));
        if (!workspace->open())
            qFatal("cannot open the test home: %s", qUtf8Printable(workspace->errorString()));
        table = &workspace->pluTable();
        worker = &workspace->worker();
        model = std::make_unique<PluTableModel>(*table);
        model->setColumns(plu::defaultPluColumns());
        model->setCellFormat({true});
        model->setPluNum(20);
        view = new PluGridView(*model, &window);
        window.setCentralWidget(view);
        window.resize(800, 600);
        window.show();
        progress = new TransferProgressDialog(*worker, workspace->databases().language(), &window);
        if (!sim.start(ScaleSim::Udp, simOptions))
            qFatal("scaledesk-sim did not start: %s", qUtf8Printable(sim.error()));
        app::CommSettings& link = workspace->settings();
        link.comm_COM = 0;
        link.comm_USEUDP = true;
        link.comm_IP = u"127.0.0.1"_s;
        link.comm_port = QString::number(sim.udpPort());
        link.comm_TimeOut = 2000;
        actions = std::make_unique<PluActions>(*workspace, *model, *progress, &window);
        actions->setGridView(view);
    }

    /// The sample PLUs 1 to count in the list and a grid that shows them.
    void samples(int count)
    {
        plu::rebuildSamplePlus(*table, count);
        model->setPluNum(qMax(model->pluNum(), count));
    }

    QString nameShown(int gridRow) const
    {
        return model->data(model->index(gridRow - 1, 1)).toString().trimmed();
    }

    QPushButton* cancelButton() const { return progress->findChild<QPushButton*>(u"BtnCancel"_s); }

    testsupport::TestHome home;
    std::unique_ptr<app::Workspace> workspace;
    plu::PluTable* table = nullptr;
    std::unique_ptr<PluTableModel> model;
    QMainWindow window;
    PluGridView* view = nullptr;
    comm::CommThread* worker = nullptr;
    TransferProgressDialog* progress = nullptr;
    ScaleSim sim;
    std::unique_ptr<PluActions> actions;
};

/// The message boxes shown since the last clear with caption and icon.
QStringList shownTexts(QMessageBox::Icon icon, const QString& caption)
{
    QStringList texts;
    const auto shown = Dialogs::shownMessages();
    for (const Dialogs::Shown& box : shown) {
        if (box.icon == icon && box.caption == caption)
            texts.append(box.text);
    }
    return texts;
}

/// Answers the sample-count dialog of the rebuild with keys once it is shown: the count
/// typed and Enter, or Escape when count is 0.
void answerCountDialog(int count)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, count] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != u"InputPluCount"_s)
            return;
        timer->stop();
        timer->deleteLater();
        if (count == 0) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        auto* spin = dialog->findChild<QSpinBox*>();
        spin->selectAll();
        QTest::keyClicks(spin, QString::number(count));
        QTest::keyClick(spin, Qt::Key_Return);
    });
    timer->start();
}

/// Receives the files the actions hand to the desktop's default application.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    OpenedUrls() { QDesktopServices::setUrlHandler(u"file"_s, this, "openUrl"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(u"file"_s); }
    QList<QUrl> urls;

public slots:
    void openUrl(const QUrl& url) { urls.append(url); }
};

} // namespace

/// The main window's PLU actions with real widgets on the offscreen platform, against a
/// real scaledesk-sim.
class TestPluActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Dialogs::setAutoAnswer(true); }
    void init() { Dialogs::clearShownMessages(); }

    void downloadThenUpload();
    void cancelInTheMiddleOfADownload();
    void cancelWhilePreparingSendsNothing();
    void failedImageIsReported();
    void errorReplyIsReported_data();
    void errorReplyIsReported();
    void uploadOfAnEmptyScale();
    void eraseQuestionOnAnEmptyList_data();
    void eraseQuestionOnAnEmptyList();
    void notUniqueListSendsNothing();
    void hashSizesUnavailable();
    void textFileRoundTrip();
    void openRefusesABadFileAndGrowsTheGrid();
    void databaseSaveAndRefresh();
    void excelExportAndImport();
    void rebuildAsksForTheCount();
    void replacingTheListClosesTheEditor();
    void downloadCommitsTheOpenEditor();
    void tableDownloadFromIniFiles();
    void mainWindowShowsEachResultOnce_data();
    void mainWindowShowsEachResultOnce();
};

void TestPluActions::downloadThenUpload()
{
    Rig rig({u"--hash-sizes"_s, u"3,2"_s, u"--delay"_s, u"5"_s, u"--quiet"_s});
    answerCountDialog(30);
    rig.actions->rebuild();
    QCOMPARE(rig.table->getRecordCount(), 30);
    QCOMPARE(rig.model->pluNum(), 30);
    const auto rows = rig.table->plus(30);
    const std::vector<plu::PluRecord> sent(rows.begin(), rows.end());

    QSignalSpy messages(rig.actions.get(), &PluActions::processMessage);
    QSignalSpy done(rig.actions.get(), &PluActions::downloadFinished);
    // While the images are built the progress window shows each step's text.
    QStringList steps;
    QStringList labelsWhilePreparing;
    connect(&rig.actions->pluDownload(), &plu::PluDownload::preparationStep, this, [&](const QString& text) {
        steps.append(text);
        if (QApplication::activeModalWidget() == rig.progress && rig.progress->isVisible())
            labelsWhilePreparing.append(rig.progress->findChild<QLabel*>(u"LblInfo"_s)->text());
    });
    // While blocks go out the progress window is the modal window over the main window.
    int blocksSeenModal = 0;
    QString labelWhileSending;
    connect(rig.worker, &comm::CommThread::blockTransferred, this, [&] {
        if (QApplication::activeModalWidget() == rig.progress && rig.progress->isVisible()) {
            ++blocksSeenModal;
            labelWhileSending = rig.progress->findChild<QLabel*>(u"LblInfo"_s)->text();
        }
    });
    rig.actions->download();
    QVERIFY(done.count() == 1 || done.wait(WaitMs));
    QVERIFY2(done.at(0).at(0).toBool(), qPrintable(done.at(0).at(1).toString()));
    QCOMPARE(done.at(0).at(1).toString(), lang::uiText(lang::key::STR_DL_OK));
    QVERIFY(blocksSeenModal > 0);
    QVERIFY(labelWhileSending.contains(lang::uiText(lang::key::STR_PLU_DATA)) ||
            labelWhileSending.contains(lang::uiText(lang::key::STR_PLU_STOCK_DATA)) ||
            labelWhileSending.contains(lang::uiText(lang::key::STR_PLU_BARCODE_HASH)) ||
            labelWhileSending.contains(lang::uiText(lang::key::STR_PLU_BATCHNO_HASH)));
    QTRY_VERIFY(!rig.progress->isVisible());
    // The result box is the main window's (its handler of the worker's messages), not ours.
    QVERIFY(Dialogs::shownMessages().isEmpty());

    // The wait messages: the hash sizes, then the panel hides; the images are the progress
    // window's, with the text of each step.
    QStringList texts;
    for (const auto& signal : std::as_const(messages))
        texts.append(signal.at(0).toString());
    QCOMPARE(texts, (QStringList{lang::uiText(lang::key::STR_GETHASHSIZE),
                                 lang::uiText(lang::key::STR_GETHASHSIZE2), QString()}));
    const QStringList stepTexts{lang::uiText(lang::key::STR_PREPARE_PLU_DATA),
                                lang::uiText(lang::key::STR_PREPARE_PLUSTOCK_DATA),
                                lang::uiText(lang::key::STR_PREPARE_PLUBARCODE_HASH_DATA),
                                lang::uiText(lang::key::STR_PREPARE_PLUBATCH_HASH_DATA)};
    QCOMPARE(steps, stepTexts);
    QCOMPARE(labelsWhilePreparing, stepTexts);

    // The scale holds the images of exactly these rows and their count.
    QCOMPARE(rig.sim.readState(u"dl-0C-01.bin"_s), plu::buildPluDataImage(sent, u"GBK"_s).value());
    QCOMPARE(rig.sim.readState(u"dl-0C-02.bin"_s), plu::buildPluStockImage(sent));
    QCOMPARE(rig.sim.readState(u"plu-count.txt"_s), QByteArray("30"));

    // The upload brings them back into an emptied list, and the grid shows them.
    rig.table->clearAll();
    rig.model->setPluNum(20);
    Dialogs::clearShownMessages();
    QSignalSpy uploaded(rig.actions.get(), &PluActions::uploadFinished);
    rig.actions->upload();
    QVERIFY(uploaded.count() == 1 || uploaded.wait(WaitMs));
    QVERIFY2(uploaded.at(0).at(0).toBool(), qPrintable(uploaded.at(0).at(2).toString()));
    QVERIFY(!uploaded.at(0).at(1).toBool());
    QCOMPARE(uploaded.at(0).at(2).toString(), lang::uiText(lang::key::STR_UP_OK));
    QVERIFY(Dialogs::shownMessages().isEmpty());
    QCOMPARE(rig.table->getRecordCount(), 30);
    for (int k = 1; k <= 30; ++k) {
        // No discount goes as 00 00, which reads back as a period discount of 0.
        plu::PluRecord expected = sent[size_t(k - 1)];
        if (expected.DISCOUNT == 0)
            expected.DISCOUNTTYPE = plu::DiscountPeriod;
        QCOMPARE((*rig.table)[k], expected);
    }
    QCOMPARE(rig.model->pluNum(), 30); // grown to show every row uploaded
    QCOMPARE(rig.nameShown(30), u"商品30"_s);
    QTRY_VERIFY(!rig.progress->isVisible());
    QVERIFY(!rig.actions->isBusy());
}

void TestPluActions::cancelInTheMiddleOfADownload()
{
    Rig rig({u"--delay"_s, u"20"_s, u"--quiet"_s});
    rig.samples(2000); // 500 blocks of PLU data alone: far more than the cancel lets through
    QSignalSpy done(rig.actions.get(), &PluActions::downloadFinished);
    int blocks = 0;
    connect(rig.worker, &comm::CommThread::blockTransferred, this, [&] {
        if (++blocks == 3)
            QTimer::singleShot(0, this, [&] { QTest::mouseClick(rig.cancelButton(), Qt::LeftButton); });
    });
    rig.actions->download();
    QVERIFY(done.count() == 1 || done.wait(WaitMs));
    QVERIFY(!done.at(0).at(0).toBool());
    QCOMPARE(done.at(0).at(1).toString(), lang::uiText(lang::key::STR_USER_CANCEL));
    QVERIFY(!rig.progress->isVisible());
    QVERIFY(!rig.progress->timerActive());
    QVERIFY(blocks < 500);
    QVERIFY(rig.sim.readState(u"plu-count.txt"_s).isEmpty()); // the count is never sent
    QTRY_VERIFY(!rig.worker->isBusy());
    // The list is untouched and the next action may run.
    QCOMPARE(rig.table->getRecordCount(), 2000);
    QVERIFY(!rig.actions->isBusy());
    QCOMPARE(rig.workspace->jobState().phase(), app::JobPhase::Cancelled);
    QCOMPARE(rig.workspace->jobState().errorText(), lang::uiText(lang::key::STR_USER_CANCEL));
}

void TestPluActions::cancelWhilePreparingSendsNothing()
{
    Rig rig;
    rig.samples(60000); // the images of a large list: built off the GUI thread
    QSignalSpy done(rig.actions.get(), &PluActions::downloadFinished);
    QSignalSpy status(rig.actions.get(), &PluActions::statusText);
    QString labelAtCancel;
    bool modalAtCancel = false;
    connect(&rig.actions->pluDownload(), &plu::PluDownload::preparationStep, this, [&] {
        if (!labelAtCancel.isEmpty())
            return;
        labelAtCancel = rig.progress->findChild<QLabel*>(u"LblInfo"_s)->text();
        modalAtCancel = QApplication::activeModalWidget() == rig.progress && rig.progress->isVisible();
        QTest::mouseClick(rig.cancelButton(), Qt::LeftButton);
    });
    rig.actions->download();
    QVERIFY(done.count() == 1 || done.wait(WaitMs));
    QVERIFY(!done.at(0).at(0).toBool());
    QCOMPARE(done.at(0).at(1).toString(), lang::uiText(lang::key::STR_USER_CANCEL));
    QCOMPARE(labelAtCancel, lang::uiText(lang::key::STR_PREPARE_PLU_DATA));
    QVERIFY(modalAtCancel);
    // Nothing of the download reached the scale: no erase, no table.
    QCOMPARE(rig.sim.requestCount(u"$0A"_s), 0);
    QCOMPARE(rig.sim.requestCount(u"$0C"_s), 0);
    QVERIFY(rig.sim.readState(u"plu-count.txt"_s).isEmpty());
    QVERIFY(!rig.progress->isVisible());
    QVERIFY(!rig.progress->timerActive());
    QVERIFY(Dialogs::shownMessages().isEmpty()); // a cancel is said on the status bar
    QCOMPARE(status.last().at(0).toString(), lang::uiText(lang::key::STR_USER_CANCEL));
    QVERIFY(!rig.actions->isBusy());
    QCOMPARE(rig.workspace->jobState().phase(), app::JobPhase::Cancelled);
    QCOMPARE(rig.table->getRecordCount(), 60000);
}

void TestPluActions::failedImageIsReported()
{
    Rig rig;
    rig.samples(5);
    // The images cannot be written: the home's Data is a file.
    QDir(rig.home.filePath(u"Data"_s)).removeRecursively();
    QFile blocker(rig.home.filePath(u"Data"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSignalSpy done(rig.actions.get(), &PluActions::downloadFinished);
    rig.actions->download();
    QVERIFY(done.count() == 1 || done.wait(WaitMs));
    QVERIFY(!done.at(0).at(0).toBool());
    const QStringList errors = shownTexts(QMessageBox::Critical, lang::uiText(lang::key::STR_SYSTEM_ERR));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(lang::uiText(lang::key::STR_ERR_PLUDATA)), qPrintable(errors[0]));
    QCOMPARE(rig.sim.requestCount(u"$0A"_s), 0);
    QCOMPARE(rig.sim.requestCount(u"$0C"_s), 0);
    QVERIFY(!rig.progress->isVisible());
    QVERIFY(!rig.actions->isBusy());
}

void TestPluActions::errorReplyIsReported_data()
{
    QTest::addColumn<bool>("upload");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("text");
    QTest::newRow("download refused") << false << u"0C=0E"_s << u"报表未清,不能下载数据!"_s;
    // An error reply to an upload request is no reply: the request is repeated, then given up.
    QTest::newRow("upload refused") << true << u"82=09"_s << lang::uiText(lang::key::STR_COMMUNICATE_FAIL);
}

void TestPluActions::errorReplyIsReported()
{
    QFETCH(bool, upload);
    QFETCH(QString, fault);
    QFETCH(QString, text);
    Rig rig({u"--fail"_s, fault, u"--quiet"_s});
    rig.samples(5);
    rig.table->clearRows(4, 5); // the upload must not touch the list when it fails
    const auto before = std::make_unique<plu::PluTable>(*rig.table);
    QSignalSpy downloaded(rig.actions.get(), &PluActions::downloadFinished);
    QSignalSpy uploaded(rig.actions.get(), &PluActions::uploadFinished);
    if (upload)
        rig.actions->upload();
    else
        rig.actions->download();
    QSignalSpy& done = upload ? uploaded : downloaded;
    QVERIFY(done.count() == 1 || done.wait(WaitMs));
    QVERIFY(!done.at(0).at(0).toBool());
    // The failure text of the job (the main window shows it): for a download the scale's own
    // text from ErrMsg.ini.
    const QString message = done.at(0).at(upload ? 2 : 1).toString();
    QVERIFY2(message.contains(text), qPrintable(message));
    QCOMPARE(message, rig.worker->errorString());
    QVERIFY(Dialogs::shownMessages().isEmpty());
    QTRY_VERIFY(!rig.progress->isVisible());
    for (int r = 1; r <= 6; ++r)
        QCOMPARE((*rig.table)[r], (*before)[r]);
}

void TestPluActions::uploadOfAnEmptyScale()
{
    Rig rig;
    rig.samples(3);
    QSignalSpy uploaded(rig.actions.get(), &PluActions::uploadFinished);
    rig.actions->upload();
    QVERIFY(uploaded.count() == 1 || uploaded.wait(WaitMs));
    QVERIFY(uploaded.at(0).at(0).toBool());
    QVERIFY(uploaded.at(0).at(1).toBool());
    QCOMPARE(uploaded.at(0).at(2).toString(), lang::uiText(lang::key::STR_NODATA));
    QCOMPARE(rig.table->getRecordCount(), 3); // the list stays as it was
    QCOMPARE(rig.nameShown(2), u"商品2"_s);
    QTRY_VERIFY(!rig.progress->isVisible());
}

void TestPluActions::eraseQuestionOnAnEmptyList_data()
{
    QTest::addColumn<bool>("erase");
    QTest::newRow("OK erases") << true;
    QTest::newRow("Cancel sends nothing") << false;
}

void TestPluActions::eraseQuestionOnAnEmptyList()
{
    QFETCH(bool, erase);
    Rig rig(QStringList{});
    // No row has a name: nothing to download, but the rows hold something.
    (*rig.table)[2].setBarcode(u"4711"_s);
    (*rig.table)[2].UNITPRICE = 250;
    rig.model->reloadAll();
    QSignalSpy done(rig.actions.get(), &PluActions::downloadFinished);
    Dialogs::answerNextMessage(erase ? QMessageBox::Ok : QMessageBox::Cancel);
    rig.actions->download();
    QVERIFY(done.count() == 1 || done.wait(WaitMs));
    const auto shown = Dialogs::shownMessages();
    QCOMPARE(shown.size(), 1); // only the question: the result is the main window's to show
    QCOMPARE(shown[0].icon, QMessageBox::Question);
    QCOMPARE(shown[0].caption, lang::uiText(lang::key::STR_SYSTEM_MSG));
    QCOMPARE(shown[0].text, lang::uiText(lang::key::STR_ERASE_ALL));
    if (erase) {
        QVERIFY2(done.at(0).at(0).toBool(), qPrintable(done.at(0).at(1).toString()));
        QCOMPARE(done.at(0).at(1).toString(), lang::uiText(lang::key::STR_ERASE_OK));
        QCOMPARE(rig.sim.readState(u"erase.log"_s).count('\n'), 1);
        QCOMPARE(rig.sim.requestCount(u"$0C"_s), 0);
        QVERIFY(rig.table->plus(20)[1].isBlank()); // the list is empty like the scale
        QCOMPARE(rig.table->plus(20)[1].UNITPRICE, 0u);
    } else {
        QVERIFY(!done.at(0).at(0).toBool());
        QCOMPARE(rig.sim.log(), QString()); // not one request
        QCOMPARE(rig.table->plus(20)[1].barcode(), u"4711"_s);
    }
    QVERIFY(!rig.progress->isVisible());
}

void TestPluActions::notUniqueListSendsNothing()
{
    Rig rig(QStringList{});
    rig.samples(3);
    (*rig.table)[3] = (*rig.table)[2];
    QSignalSpy done(rig.actions.get(), &PluActions::downloadFinished);
    rig.actions->download();
    QVERIFY(done.count() == 1 || done.wait(WaitMs));
    QVERIFY(!done.at(0).at(0).toBool());
    const QStringList reports = shownTexts(QMessageBox::Critical, lang::uiText(lang::key::STR_SYSTEM_MSG));
    QCOMPARE(reports.size(), 1);
    QVERIFY(reports[0].contains(u"2"_s));
    QVERIFY(reports[0].endsWith(QDir::toNativeSeparators(rig.home.filePath(u"CheckPluUnique.txt"_s))));
    QVERIFY(QFile::exists(rig.home.filePath(u"CheckPluUnique.txt"_s)));
    QCOMPARE(rig.sim.log(), QString());
    QVERIFY(!rig.actions->isBusy());
}

void TestPluActions::hashSizesUnavailable()
{
    Rig rig({u"--fail"_s, u"0B=01"_s});
    rig.samples(5);
    QSignalSpy messages(rig.actions.get(), &PluActions::processMessage);
    QSignalSpy done(rig.actions.get(), &PluActions::downloadFinished);
    rig.actions->download();
    QVERIFY(done.count() == 1 || done.wait(WaitMs));
    QVERIFY(!done.at(0).at(0).toBool());
    const QString expected = rig.actions->hashSize().errorText();
    QVERIFY(expected.contains(lang::uiText(lang::key::STR_DETECT_ERR)));
    QVERIFY(shownTexts(QMessageBox::Critical, lang::uiText(lang::key::STR_SYSTEM_ERR)).contains(expected));
    QCOMPARE(messages.first().at(0).toString(), lang::uiText(lang::key::STR_GETHASHSIZE));
    QCOMPARE(messages.last().at(0).toString(), QString()); // the wait message is gone
    QCOMPARE(rig.sim.requestCount(u"$0C"_s), 0);
    QCOMPARE(rig.sim.requestCount(u"$0A"_s), 0);
    QVERIFY(!rig.progress->isVisible());
    QVERIFY(!rig.actions->isBusy());
    // The workspace keeps the failed job and its text for every front-end.
    const app::JobState& state = rig.workspace->jobState();
    QCOMPARE(state.action(), app::JobAction::PluDownload);
    QCOMPARE(state.phase(), app::JobPhase::Failed);
    QCOMPARE(state.errorText(), expected);
}

void TestPluActions::textFileRoundTrip()
{
    Rig rig(QStringList{});
    rig.samples(3);
    (*rig.table)[2].setName(u"二十个字符的商品名称二十个字符的商品名称"_s);
    (*rig.table)[2].UNITPRICE = 1250;
    (*rig.table)[3].setBarcode(u"1234567890123456"_s);
    (*rig.table)[1].ExtraNumber = 9;
    const auto before = std::make_unique<plu::PluTable>(*rig.table);

    // Save As: the dialog's name gets the default extension; the rows are taken at once.
    QSignalSpy names(rig.actions.get(), &PluActions::fileNameChanged);
    QSignalSpy written(rig.actions.get(), &PluActions::saveAsFinished);
    const QString path = rig.home.filePath(u"list"_s);
    Dialogs::answerNextFile(path);
    rig.actions->saveAs();
    (*rig.table)[1].setName(u"changed after Save As"_s);
    QVERIFY(written.count() == 1 || written.wait(WaitMs));
    QVERIFY(written.at(0).at(0).toBool());
    QCOMPARE(written.at(0).at(1).toString(), path + u".txt"_s);
    QCOMPARE(names.at(0).at(0).toString(), path + u".txt"_s);
    QCOMPARE(rig.actions->fileName(), path + u".txt"_s);
    QVERIFY(Dialogs::shownMessages().isEmpty());

    // Open: the file's rows come back; the text file has no ExtraNumber, the row keeps its own.
    rig.table->clearAll();
    (*rig.table)[1].ExtraNumber = 4;
    (*rig.table)[7].setName(u"left over"_s);
    rig.model->reloadAll();
    Dialogs::answerNextFile(path + u".txt"_s);
    rig.actions->open();
    QVERIFY(Dialogs::shownMessages().isEmpty());
    QCOMPARE(rig.table->getRecordCount(), 3);
    for (int r = 1; r <= 3; ++r) {
        plu::PluRecord expected = (*before)[r];
        expected.ExtraNumber = r == 1 ? 4 : 0;
        expected.setExtraCode({});
        QCOMPARE((*rig.table)[r], expected);
    }
    QVERIFY((*rig.table)[7].isBlank());
    QCOMPARE(rig.nameShown(2), u"二十个字符的商品名称二十个字符的商品名称"_s);
    QCOMPARE(rig.actions->fileNames(), (QStringList{path + u".txt"_s, path + u".txt"_s}));

    // Cancelled dialogs change nothing; New forgets the file names.
    Dialogs::answerNextFile({});
    rig.actions->open();
    Dialogs::answerNextFile({});
    rig.actions->saveAs();
    QCOMPARE(rig.table->getRecordCount(), 3);
    rig.actions->forgetFileNames();
    QCOMPARE(rig.actions->fileName(), QString());
    QCOMPARE(names.last().at(0).toString(), QString());
}

void TestPluActions::openRefusesABadFileAndGrowsTheGrid()
{
    Rig rig(QStringList{});
    rig.samples(25);
    QSignalSpy written(rig.actions.get(), &PluActions::saveAsFinished);
    const QString path = rig.home.filePath(u"long.txt"_s);
    Dialogs::answerNextFile(path);
    rig.actions->saveAs();
    QVERIFY(written.count() == 1 || written.wait(WaitMs));
    QVERIFY(written.at(0).at(0).toBool());

    // A grid of 20 rows opens the 25 PLUs: it grows instead of hiding five of them.
    rig.table->clearAll();
    rig.model->setPluNum(20);
    rig.workspace->settings().PluNum = 20;
    Dialogs::answerNextFile(path);
    rig.actions->open();
    QCOMPARE(rig.table->getRecordCount(), 25);
    QCOMPARE(rig.model->pluNum(), 25);
    QCOMPARE(rig.workspace->settings().PluNum, 25);
    QCOMPARE(rig.nameShown(25), u"商品25"_s);

    // An article number of seven digits does not fit: nothing is read.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype line2 = bytes.indexOf("\r\n") + 2;
    bytes.replace(line2 + 20, 7, "1234567");
    QVERIFY(file.seek(0));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    rig.table->clearRows(1, 1);
    Dialogs::answerNextFile(path);
    rig.actions->open();
    const QStringList errors = shownTexts(QMessageBox::Critical, lang::uiText(lang::key::STR_SYSTEM_ERR));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(u"1234567"_s), qPrintable(errors[0]));
    QVERIFY((*rig.table)[1].isBlank());
    QCOMPARE(rig.actions->fileNames().size(), 2); // Save As and the first Open
}

void TestPluActions::databaseSaveAndRefresh()
{
    Rig rig(QStringList{});
    rig.samples(5);
    (*rig.table)[2].BATCHNO = 900; // reordered by article number on the way back
    QSignalSpy saved(rig.actions.get(), &PluActions::saved);
    rig.actions->save();
    QCOMPARE(saved.count(), 1);
    QVERIFY(saved.at(0).at(0).toBool());

    rig.table->clearAll();
    rig.model->reloadAll();
    QSignalSpy replaced(rig.actions.get(), &PluActions::listReplaced);
    rig.actions->refresh();
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(rig.table->getRecordCount(), 5);
    QCOMPARE((*rig.table)[1].name(), u"商品1"_s);
    QCOMPARE((*rig.table)[4].name(), u"商品5"_s);
    QCOMPARE((*rig.table)[5].name(), u"商品2"_s);
    QCOMPARE(rig.nameShown(5), u"商品2"_s);

    // Another scale has its own list: here none.
    rig.workspace->settings().scale_NO = 2;
    rig.actions->refresh();
    QCOMPARE(rig.table->getRecordCount(), 0);

    // More rows in the database than the grid shows: the grid grows.
    auto many = std::make_unique<plu::PluTable>();
    plu::rebuildSamplePlus(*many, 42);
    QVERIFY(plu::PluStore(rig.workspace->databases().mainConnection()).save(2, many->plus(42)));
    rig.actions->refresh();
    QCOMPARE(rig.table->getRecordCount(), 42);
    QCOMPARE(rig.model->pluNum(), 42);
    QVERIFY(Dialogs::shownMessages().isEmpty());
}

void TestPluActions::excelExportAndImport()
{
    Rig rig(QStringList{});
    rig.samples(4);
    (*rig.table)[1].setBarcode(u"0012"_s);
    (*rig.table)[1].UNITPRICE = 1250;
    (*rig.table)[3].FLAGS = 5;
    const auto before = std::make_unique<plu::PluTable>(*rig.table);

    OpenedUrls opened;
    const QString path = rig.home.filePath(u"plus"_s);
    Dialogs::answerNextFile(path);
    Dialogs::answerNextMessage(QMessageBox::Open);
    QSignalSpy exported(rig.actions.get(), &PluActions::exportFinished);
    rig.actions->exportExcel();
    // The workbook is written off the GUI thread: its result comes later, through the loop.
    QCOMPARE(exported.count(), 0);
    QVERIFY(exported.wait(WaitMs));
    QVERIFY(exported.at(0).at(0).toBool());
    QCOMPARE(exported.at(0).at(1).toString(), path + u".xlsx"_s);
    QVERIFY(QFile::exists(path + u".xlsx"_s));
    const auto shown = Dialogs::shownMessages();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown[0].text.contains(QDir::toNativeSeparators(path + u".xlsx"_s)));
    QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(path + u".xlsx"_s)});

    // Declined: the file is written all the same and nothing is opened.
    Dialogs::answerNextFile(path + u"2.xlsx"_s);
    Dialogs::answerNextMessage(QMessageBox::Close);
    rig.actions->exportExcel();
    QVERIFY(exported.wait(WaitMs));
    QVERIFY(QFile::exists(path + u"2.xlsx"_s));
    QCOMPARE(opened.urls.size(), 1);

    // Import: the rows come back in the grid's layout; rows after them keep their contents.
    rig.table->clearRows(1, 4);
    (*rig.table)[6].setName(u"kept"_s);
    rig.model->reloadAll();
    Dialogs::clearShownMessages();
    Dialogs::answerNextFile(path + u".xlsx"_s);
    rig.actions->importExcel();
    QVERIFY(Dialogs::shownMessages().isEmpty());
    for (int r = 1; r <= 4; ++r) {
        const plu::PluRecord& back = (*rig.table)[r];
        const plu::PluRecord& was = (*before)[r];
        QCOMPARE(back.barcode(), was.barcode());
        QCOMPARE(back.name(), was.name());
        QCOMPARE(back.BATCHNO, was.BATCHNO);
        QCOMPARE(back.UNITPRICE, was.UNITPRICE);
        QCOMPARE(back.INCOMINGPRICE, was.INCOMINGPRICE);
        QCOMPARE(back.FLAGS, was.FLAGS);
        QCOMPARE(back.PSTOCK, was.PSTOCK);
        QCOMPARE(back.WARNSTOCK, was.WARNSTOCK);
        QCOMPARE(back.DEPTNO, was.DEPTNO);
    }
    QCOMPARE((*rig.table)[6].name(), u"kept"_s);
    QCOMPARE(rig.nameShown(1), u"商品1"_s);

    // A file that is not a workbook changes nothing.
    QFile bad(rig.home.filePath(u"bad.xlsx"_s));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    QCOMPARE(bad.write("not a workbook"), qint64(14));
    bad.close();
    Dialogs::answerNextFile(bad.fileName());
    rig.actions->importExcel();
    QCOMPARE(shownTexts(QMessageBox::Critical, lang::uiText(lang::key::STR_SYSTEM_ERR)).size(), 1);
    QCOMPARE((*rig.table)[1].barcode(), u"0012"_s);
}

void TestPluActions::rebuildAsksForTheCount()
{
    Rig rig(QStringList{});
    rig.samples(2);
    answerCountDialog(0);
    rig.actions->rebuild();
    QCOMPARE(rig.table->getRecordCount(), 2);

    answerCountDialog(25);
    rig.actions->rebuild();
    QCOMPARE(rig.table->getRecordCount(), 25);
    QCOMPARE(rig.model->pluNum(), 25);
    QCOMPARE((*rig.table)[3], plu::samplePlu(3));
    QCOMPARE(rig.nameShown(25), u"商品25"_s);
}

void TestPluActions::replacingTheListClosesTheEditor()
{
    Rig rig(QStringList{});
    rig.samples(3);
    rig.actions->save();
    QAbstractItemView* grid = rig.view;
    const QModelIndex name = rig.model->index(0, 1);
    grid->setCurrentIndex(name);
    grid->edit(name);
    QTRY_VERIFY(rig.view->isEditing());
    QLineEdit* editor = nullptr;
    const auto edits = rig.view->viewport()->findChildren<QLineEdit*>();
    for (QLineEdit* edit : edits) {
        if (edit->isVisible())
            editor = edit;
    }
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, u"typed"_s);
    // The refreshed list must not receive the text typed into the old one.
    rig.actions->refresh();
    QVERIFY(!rig.view->isEditing());
    grid->setFocus();
    QCoreApplication::processEvents();
    QCOMPARE((*rig.table)[1].name(), u"商品1"_s);
    QCOMPARE(rig.nameShown(1), u"商品1"_s);
}

void TestPluActions::downloadCommitsTheOpenEditor()
{
    Rig rig({u"--hash-sizes"_s, u"3,2"_s, u"--quiet"_s});
    rig.samples(3);
    const QModelIndex name = rig.model->index(1, 1);
    rig.view->setFocus();
    rig.view->setCurrentIndex(name);
    rig.view->edit(name);
    QLineEdit* editor = rig.view->editor();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, u"Typed name"_s);
    // The Download button takes no focus: the name is still in the editor when it is chosen.
    QSignalSpy done(rig.actions.get(), &PluActions::downloadFinished);
    rig.actions->download();
    QVERIFY(!rig.view->isEditing());
    QCOMPARE((*rig.table)[2].name(), u"Typed name"_s);
    QVERIFY(done.count() == 1 || done.wait(WaitMs));
    QVERIFY2(done.at(0).at(0).toBool(), qPrintable(done.at(0).at(1).toString()));
    QCOMPARE(rig.sim.readState(u"dl-0C-01.bin"_s),
             plu::buildPluDataImage(rig.table->plus(3), u"GBK"_s).value());
    QTRY_VERIFY(!rig.progress->isVisible());
}

void TestPluActions::tableDownloadFromIniFiles()
{
    Rig rig(QStringList{});
    QSignalSpy done(rig.actions.get(), &PluActions::tableDownloadFinished);

    // Section DATA lists nothing: nothing is sent.
    rig.actions->exportFromIniFiles();
    QCOMPARE(shownTexts(QMessageBox::Critical, lang::uiText(lang::key::STR_SYSTEM_ERR)),
             QStringList{lang::uiText(lang::key::STR_NODATA)});
    QCOMPARE(rig.sim.log(), QString());
    Dialogs::clearShownMessages();

    app::IniFile ini(rig.home.filePath(u"iap.ini"_s));
    QVERIFY(ini.load());
    ini.setValue(u"DATA", u"Clerk", u"1"_s);
    ini.setValue(u"Clerk", u"POS", u"$0E"_s);
    ini.setValue(u"Clerk", u"ADDR", u"0xFF000001"_s);
    ini.setValue(u"Clerk", u"FILE", u"Clerk.hex"_s);
    QVERIFY(ini.save());
    QByteArray clerks(300, '\0');
    for (int i = 0; i < clerks.size(); ++i)
        clerks[i] = char(i % 251);
    QVERIFY(QDir(rig.home.path()).mkpath(u"Data"_s));
    QFile file(rig.home.filePath(u"Data/CLERK.HEX"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(clerks), clerks.size());
    file.close();

    rig.actions->exportFromIniFiles();
    QVERIFY(done.count() == 1 || done.wait(WaitMs));
    QVERIFY2(done.at(0).at(0).toBool(), qPrintable(done.at(0).at(1).toString()));
    QCOMPARE(rig.sim.readState(u"dl-0E-FF.bin"_s), clerks);
    QCOMPARE(rig.sim.requestCount(u"$0A"_s), 0); // no PLU erase with other tables
    QCOMPARE(done.at(0).at(1).toString(), lang::uiText(lang::key::STR_DL_OK));
    QTRY_VERIFY(!rig.progress->isVisible());
}

void TestPluActions::mainWindowShowsEachResultOnce_data()
{
    // Texts by key: the main window loads the texts of its language when it starts.
    QTest::addColumn<bool>("upload");
    QTest::addColumn<QStringList>("simOptions");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("captionKey");
    QTest::addColumn<QString>("text");
    QTest::newRow("download") << false << QStringList() << int(QMessageBox::Information)
                              << u"STR_SYSTEM_MSG"_s << u"STR_DL_OK"_s;
    QTest::newRow("download refused")
        << false << QStringList{u"--fail"_s, u"0C=0E"_s} << int(QMessageBox::Critical) << u"STR_SYSTEM_ERR"_s
        << u"报表未清,不能下载数据!"_s;
    QTest::newRow("upload") << true << QStringList() << int(QMessageBox::Information) << u"STR_SYSTEM_MSG"_s
                            << u"STR_UP_OK"_s;
    QTest::newRow("upload of an empty scale")
        << true << QStringList{u"--state-empty"_s} << int(QMessageBox::Information) << u"STR_SYSTEM_MSG"_s
        << u"STR_ERR_NOPLU"_s;
}

void TestPluActions::mainWindowShowsEachResultOnce()
{
    QFETCH(bool, upload);
    QFETCH(QStringList, simOptions);
    QFETCH(int, icon);
    QFETCH(QString, captionKey);
    QFETCH(QString, text);
    const bool emptyScale = simOptions.removeAll(u"--state-empty"_s) > 0;
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp, simOptions << u"--quiet"_s), qPrintable(sim.error()));
    if (upload && !emptyScale) {
        // What the scale holds: the images of three sample PLUs.
        std::vector<plu::PluRecord> rows{plu::samplePlu(1), plu::samplePlu(2), plu::samplePlu(3)};
        QVERIFY(sim.writeState(u"dl-0C-01.bin"_s, plu::buildPluDataImage(rows, u"GBK"_s).value()));
        QVERIFY(sim.writeState(u"dl-0C-02.bin"_s, plu::buildPluStockImage(rows)));
    }
    testsupport::TestHome home;
    {
        // The connection the main window starts with: the simulator.
        app::HomeDatabases dm(app::AppHome(home.path(), app::AppHome::Source::Option), u"pluactcfg"_s);
        QVERIFY(dm.open());
        app::Config config = dm.config();
        QVERIFY(config.writeConfigInt(u"COMMUNICATION", u"COM", 0));
        QVERIFY(config.writeConfigBool(u"COMMUNICATION", u"USEUDP", true));
        QVERIFY(config.writeConfigString(u"COMMUNICATION", u"IP", u"127.0.0.1"_s));
        QVERIFY(config.writeConfigString(u"COMMUNICATION", u"PORT", QString::number(sim.udpPort())));
        QVERIFY(config.writeConfigInt(u"COMMUNICATION", u"TIMEOUT", 2000));
    }
    GuiStartup started = GuiStartup::start(home.path(), {});
    QVERIFY(started.window);
    auto* actions = started.window->findChild<PluActions*>();
    if (!actions)
        QSKIP("this build of the main window does not hold the PLU actions");
    started.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(started.window.get()));
    answerCountDialog(4);
    actions->rebuild();
    Dialogs::clearShownMessages();

    QSignalSpy downloaded(actions, &PluActions::downloadFinished);
    QSignalSpy uploaded(actions, &PluActions::uploadFinished);
    if (upload)
        actions->upload();
    else
        actions->download();
    QSignalSpy& done = upload ? uploaded : downloaded;
    QVERIFY(done.count() == 1 || done.wait(WaitMs));
    // The box is shown when the worker's message arrives, which may follow the action's own end.
    QTRY_VERIFY(!Dialogs::shownMessages().isEmpty());
    // Every message of the job was posted before its end: a second box would be shown now.
    QCoreApplication::processEvents();
    const auto shown = Dialogs::shownMessages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(int(shown[0].icon), icon);
    QCOMPARE(shown[0].caption, lang::UiText::textForKey(captionKey));
    const QString expected = text.startsWith(u"STR_"_s) ? lang::UiText::textForKey(text) : text;
    QVERIFY2(shown[0].text.contains(expected), qPrintable(shown[0].text));
    if (upload && !emptyScale) {
        // Rows 1 to 3 came from the scale; row 4, which it did not send, keeps its PLU.
        const plu::PluTable& table = started.window->findChild<PluTableModel*>()->table();
        QCOMPARE(table.getRecordCount(), 4);
        QCOMPARE(table[2].name(), plu::samplePlu(2).name());
        QCOMPARE(table[2].UNITPRICE, plu::samplePlu(2).UNITPRICE);
        QCOMPARE(table[4], plu::samplePlu(4));
    }
    QTRY_VERIFY(!started.window->findChild<TransferProgressDialog*>()->isVisible());
}

QTEST_MAIN(TestPluActions)
#include "tst_pluactions.moc"
