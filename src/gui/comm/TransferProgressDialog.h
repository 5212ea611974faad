// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace comm {
class CommThread;
}
namespace lang {
class Language;
}

/// The progress window of a transfer (caption "数据进度"): what is being transferred, a bar
/// that advances per block, the elapsed seconds and a Cancel button. It lives for the whole
/// run and follows the worker's progress signals; the worker's job closes it at its end.
/// Shown modally (uploads and downloads started from the main window) or not modally
/// (downloads started from table windows).
class TransferProgressDialog : public QDialog
{
    Q_OBJECT

public:
    /// Connects to the worker's progress signals. parent is the main window, over which the
    /// window is centred when shown.
    TransferProgressDialog(comm::CommThread& worker, lang::Language& language, QWidget* parent);
    ~TransferProgressDialog() override;

    /// Prepares the window for a job (bar at 0, OK disabled, Cancel enabled, timer running,
    /// info in LblInfo) and shows it without making it modal. Used for downloads started
    /// from table windows; call it before the worker's start().
    void showNonModal(const QString& info);
    /// Prepares the window as above and shows it modally; returns when the job or Cancel
    /// closes it. Call it after the worker's start(): the worker's signals arrive queued, so a job that
    /// ends quickly still closes the window once its loop runs.
    int execModal(const QString& info);

    /// The elapsed seconds counted by Timer1 since the window was shown.
    int seconds() const { return m_seconds; }
    /// Whether Timer1 runs.
    bool timerActive() const;

public slots:
    /// Cancel: stops the timer, resets the seconds, cancels the worker's exchange and closes
    /// the window. The running job then reports STR_USER_CANCEL.
    void cancelTransfer();
    /// OK: closes the window.
    void closeWindow();
    /// Work before the job (building its images) begins a step: label in LblInfo, the bar
    /// at 0 of total parts.
    void showStep(const QString& label, int total);
    /// done parts of that step are finished.
    void showStepProgress(int done);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void prepare(const QString& info);
    void translate();
    void timer1Timer();
    void blockTransferred(int bytes);
    void progressStarted(const QString& label, qint64 total, int blocks);
    void progressCompleted();
    void progressEnded(const QString& label, bool closeWindow);
    void blocksRepeated(int repeated);
    void showUsedTime(int seconds);
    void finish(int result);

    comm::CommThread& m_worker;
    lang::Language& m_language;
    QLabel* m_lblInfo = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_lblTime = nullptr;
    QLabel* m_lblRepeated = nullptr; ///< Download frames sent again; hidden while none.
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QTimer* m_elapsedTimer = nullptr;
    int m_seconds = 0;
    qint64 m_total = 0;
    qint64 m_done = 0;
};
