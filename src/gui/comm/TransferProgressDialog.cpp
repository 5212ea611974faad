// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/comm/TransferProgressDialog.h"

#include "core/comm/CommThread.h"
#include "core/lang/UiText.h"
#include "gui/lang/TranslateForm.h"
#include "gui/widgets/WindowPlacement.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::StringLiterals;

// CustomizeWindowHint with only WindowTitleHint gives a title bar without the close, minimize and
// maximize buttons, so the window can be left only through its buttons or the job.
TransferProgressDialog::TransferProgressDialog(comm::CommThread& worker, lang::Language& language,
                                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_worker(worker)
    , m_language(language)
{
    setObjectName(u"FrmProcessBar"_s);
    setWindowTitle(u"数据进度"_s);

    m_lblInfo = new QLabel(this);
    m_lblInfo->setObjectName(u"LblInfo"_s);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(u"ProgressBar"_s);
    // 0..100 is the bar before any progressStarted; progressStarted replaces this range with the
    // job's byte total.
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_lblTime = new QLabel(this);
    m_lblTime->setObjectName(u"LblTime"_s);
    m_lblRepeated = new QLabel(this);
    m_lblRepeated->setObjectName(u"LblRepeated"_s);
    m_lblRepeated->hide();
    m_cancelButton = new QPushButton(u"取消"_s, this);
    m_cancelButton->setObjectName(u"BtnCancel"_s);
    // Neither button is auto-default, so pressing Enter never triggers Cancel or OK by accident.
    m_cancelButton->setAutoDefault(false);
    m_okButton = new QPushButton(u"确定"_s, this);
    m_okButton->setObjectName(u"BtnOK"_s);
    m_okButton->setAutoDefault(false);
    m_okButton->setEnabled(false);
    m_elapsedTimer = new QTimer(this);
    m_elapsedTimer->setObjectName(u"Timer1"_s);
    // Ticks once a second; each tick shows the current count and then adds one.
    m_elapsedTimer->setInterval(1000);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_lblTime, 1);
    buttons->addWidget(m_lblRepeated);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblInfo);
    layout->addWidget(m_progressBar);
    layout->addLayout(buttons);
    setMinimumWidth(420);
    // The height is fixed to what the layout needs, while the width may grow beyond 420 for a long
    // info text.
    setFixedHeight(sizeHint().height());

    connect(m_cancelButton, &QPushButton::clicked, this, &TransferProgressDialog::cancelTransfer);
    connect(m_okButton, &QPushButton::clicked, this, &TransferProgressDialog::closeWindow);
    connect(m_elapsedTimer, &QTimer::timeout, this, &TransferProgressDialog::timer1Timer);

    // The worker emits these on its own thread (an uploaded block's blockTransferred on this
    // thread while it waits): every slot runs here, in the order emitted.
    connect(&m_worker, &comm::CommThread::blockTransferred, this, &TransferProgressDialog::blockTransferred);
    connect(&m_worker, &comm::CommThread::progressStarted, this, &TransferProgressDialog::progressStarted);
    connect(&m_worker, &comm::CommThread::progressCompleted, this,
            &TransferProgressDialog::progressCompleted);
    connect(&m_worker, &comm::CommThread::progressEnded, this, &TransferProgressDialog::progressEnded);
    connect(&m_worker, &comm::CommThread::blocksRepeated, this, &TransferProgressDialog::blocksRepeated);
}

TransferProgressDialog::~TransferProgressDialog() = default;

bool TransferProgressDialog::timerActive() const
{
    return m_elapsedTimer->isActive();
}

void TransferProgressDialog::prepare(const QString& info)
{
    // The dialog is reused for every transfer, so every per-job value, the bar, the buttons and
    // the repeated-frames label start over here.
    m_total = 0;
    m_done = 0;
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_okButton->setEnabled(false);
    m_cancelButton->setEnabled(true);
    m_lblRepeated->hide();
    m_seconds = 0;
    m_elapsedTimer->start();
    m_lblInfo->setText(info);
    // repaint paints at once instead of waiting for the next pass of the event loop, which the
    // caller may not reach before its job starts.
    m_lblInfo->repaint();
    showUsedTime(0);
    // translate keeps the info just set (see translate) and then gives the other widgets the
    // current language's texts.
    translate();
    ensurePolished();
    adjustSize();
    // Centres the window over the main window, after adjustSize has fitted it to the new texts.
    roundfrmRect(this, parentWidget());
}

void TransferProgressDialog::showNonModal(const QString& info)
{
    prepare(info);
    // Set explicitly so that this showing never blocks the table window that started the download.
    setModal(false);
    show();
    raise();
}

int TransferProgressDialog::execModal(const QString& info)
{
    prepare(info);
    // exec runs its own event loop until finish calls done, from Cancel, OK or a progressEnded
    // that closes the window.
    return exec();
}

void TransferProgressDialog::translate()
{
    // FormShow: the text already put into LblInfo survives the translation.
    const QString info = m_lblInfo->text();
    // Translation can replace the LblInfo text with its language row, so the job's info is put
    // back afterwards.
    lang::translateFormOrWarn(m_language, u"FrmProcessBar", this);
    m_lblInfo->setText(info);
}

void TransferProgressDialog::showEvent(QShowEvent* event)
{
    translate();
    // prepare already set the count to 0 before showing; resetting it here too makes the count
    // start at the moment the window appears.
    m_seconds = 0;
    showUsedTime(0);
    QDialog::showEvent(event);
}

void TransferProgressDialog::closeEvent(QCloseEvent* event)
{
    // A close from outside while the job runs counts as Cancel, so the job never runs on
    // behind a hidden window with nobody able to stop it.
    if (m_worker.isBusy() && m_elapsedTimer->isActive()) {
        event->ignore();
        cancelTransfer();
        return;
    }
    QDialog::closeEvent(event);
}

void TransferProgressDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape would close the window without stopping the job: only Cancel stops it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TransferProgressDialog::cancelTransfer()
{
    // The timer is stopped first so that a close arriving while the exchange stops is no longer
    // treated as Cancel; the worker is stopped before the window closes with the Rejected result.
    m_elapsedTimer->stop();
    m_seconds = 0;
    m_worker.stopComm();
    finish(QDialog::Rejected);
}

void TransferProgressDialog::closeWindow()
{
    finish(QDialog::Accepted);
}

void TransferProgressDialog::finish(int result)
{
    // done both hides the window and ends execModal's loop; on a hidden window only the result is
    // stored, so result() still reports how the job ended.
    if (isVisible())
        done(result);
    else
        setResult(result);
}

void TransferProgressDialog::timer1Timer()
{
    // The label lags one tick behind the count: after 3 ticks it reads 2 while m_seconds is 3.
    showUsedTime(m_seconds);
    ++m_seconds;
}

void TransferProgressDialog::showUsedTime(int seconds)
{
    m_lblTime->setText(lang::UiText::format(lang::key::STR_USED_TIME, seconds));
}

void TransferProgressDialog::blockTransferred(int bytes)
{
    // Zero or negative byte counts are ignored and never move the bar backwards.
    if (bytes <= 0)
        return;
    m_done += bytes;
    // A block past the announced total (or without one) keeps the bar full instead of
    // leaving it where a value outside its range would.
    const qint64 maximum = m_progressBar->maximum();
    // With a maximum of 1000 and 1200 bytes done, the bar shows 1000; before any progressStarted
    // the maximum is still 100.
    m_progressBar->setValue(int(qMin(m_done, maximum)));
    m_progressBar->repaint();
}

void TransferProgressDialog::progressStarted(const QString& label, qint64 total, int blocks)
{
    Q_UNUSED(blocks);
    // A negative total counts as 0.
    m_total = qMax<qint64>(0, total);
    m_done = 0;
    m_lblInfo->setText(label);
    // The lower bound of 1 keeps the range at 0..1 for a zero total, since a QProgressBar with
    // both ends at 0 shows a busy indicator; a total above the int range, such as 5 GB, is capped
    // at 2147483647.
    m_progressBar->setRange(0, int(qBound<qint64>(1, m_total, qint64(std::numeric_limits<int>::max()))));
    m_progressBar->setValue(0);
}

void TransferProgressDialog::showStep(const QString& label, int total)
{
    progressStarted(label, total, 0);
}

void TransferProgressDialog::showStepProgress(int done)
{
    m_done = done;
    // The value is clamped to the bar's range, so negative or oversized counts show as 0 or full.
    m_progressBar->setValue(int(qBound<qint64>(0, m_done, qint64(m_progressBar->maximum()))));
}

void TransferProgressDialog::progressCompleted()
{
    m_done = m_total;
    // The bar is filled whatever number of bytes arrived.
    m_progressBar->setValue(m_progressBar->maximum());
}

void TransferProgressDialog::progressEnded(const QString& label, bool closeWindow)
{
    m_elapsedTimer->stop();
    // An empty label keeps the text already shown.
    if (!label.isEmpty())
        m_lblInfo->setText(label);
    // Without closeWindow the timer stops but the window stays open, still showing the final
    // label.
    if (closeWindow) {
        m_seconds = 0;
        finish(QDialog::Accepted);
    }
}

void TransferProgressDialog::blocksRepeated(int repeated)
{
    m_lblRepeated->setText(lang::UiText::format(lang::key::STR_BLOCKS_REPEATED, repeated));
    // The label is hidden again when the count is zero.
    m_lblRepeated->setVisible(repeated > 0);
}
