// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/comm/CommThread.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CliContext;

/// Runs one job of the worker, or an operation that drives the worker itself, from the
/// command line: starts it, turns the worker's signals into output (the progress bar on a
/// terminal, job 1's report), lets Ctrl-C cancel it, and returns when it has ended.
class JobRunner
{
public:
    struct StoredFile
    {
        int command = 0;
        QString path;
        qint64 bytes = 0;
    };

    struct Outcome
    {
        bool ok = false;
        int errNo = 0;
        QString error;
        QString result;      ///< resultText of an upload or download.
        bool noData = false; ///< The upload found no data.
        QString information; ///< Job 1's report.
        int blocks = 0;
        int repeatedBlocks = 0; ///< Download frames sent again (their acknowledgement was lost).
        qint64 bytes = 0;
        qint64 elapsedMs = 0;
        QList<StoredFile> stored;
    };

    /// What a command reports when its operation succeeded: a line for the terminal and the
    /// fields it adds to the JSON object.
    struct Report
    {
        QString line;
        QJsonObject json;
    };

    /// How an operation tells the runner it has ended: ok, or why not.
    using Done = std::function<void(bool ok, const QString& error)>;
    /// Begins an operation: connects its end to done (with context as the connection's
    /// context object, so the connection ends with the run) and starts it; false when it
    /// could not start.
    using Start = std::function<bool(QObject* context, const Done& done)>;

    JobRunner(CliContext& context, comm::CommThread& worker);

    /// Starts job with settings and waits for its end.
    Outcome run(const comm::TransferJob& job, const comm::LinkSettings& settings);

    /// Runs an operation that drives the worker itself (a request made of several jobs, a
    /// PLU transfer) and waits until it calls done. Progress, results and Ctrl-C as run().
    Outcome watch(const Start& start);

    /// The outline of a command that runs one operation and reports it: refuses arguments,
    /// makes the worker, runs operation, prints report's line on success (unless --json) and
    /// finishes as finish() does with report's JSON fields. Returns the exit status.
    static int runAndReport(CliContext& context, const QString& command, const QStringList& arguments,
                            const std::function<Outcome(comm::CommThread&, JobRunner&)>& operation,
                            const std::function<Report(const comm::CommThread&, const Outcome&)>& report);

    /// The usual fields of an outcome as JSON: ok, error, result, blocks, repeatedBlocks,
    /// bytes, elapsedMs.
    static QJsonObject toJson(const QString& command, const Outcome& outcome);
    /// Exit status and messages for a failed or successful outcome: prints the error on
    /// stderr (and the JSON when asked); returns 0 or 1.
    static int finish(CliContext& context, const QString& command, const Outcome& outcome,
                      QJsonObject extra = {});

    /// Ctrl-C cancels the running job instead of killing the program (a second one does).
    static void installInterruptHandler();
    static bool interrupted();

private:
    void drawProgress(bool final);

    CliContext& m_context;
    comm::CommThread& m_worker;
    bool m_terminal = false;
    QString m_label;
    int m_totalBlocks = -1;
    int m_tableBlocks = 0;
    Outcome m_outcome;
    QElapsedTimer m_clock;
    QElapsedTimer m_lastDraw;
};
