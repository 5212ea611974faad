// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/JobRunner.h"

#include "cli/CliContext.h"
#include "core/comm/Protocol.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QTimer>

#include <csignal>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// Written only by onInterrupt() and read only by interrupted(); a volatile sig_atomic_t is the
// type a signal handler may write. Nothing in this file clears it once set.
volatile std::sig_atomic_t g_interrupted = 0;

// The handler only raises the flag. The job is stopped later from the event loop, by the timer in
// watch(), so the handler itself never calls into the worker.
extern "C" void onInterrupt(int)
{
    g_interrupted = 1;
}

// The progress bar uses carriage returns to redraw one line, so it is drawn only when stderr is a
// terminal. Redirected stderr, and every platform other than Unix, get no bar.
bool stderrIsTerminal()
{
#ifdef Q_OS_UNIX
    return ::isatty(STDERR_FILENO) == 1;
#else
    return false;
#endif
}

} // namespace

// Only Unix installs a handler; elsewhere Ctrl-C keeps its default action and ends the program at
// once.
void JobRunner::installInterruptHandler()
{
#ifdef Q_OS_UNIX
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    // A second Ctrl-C ends the program the usual way.
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
#endif
}

// Polled every 50 ms by the timer that watch() starts for each run.
bool JobRunner::interrupted()
{
    return g_interrupted != 0;
}

JobRunner::JobRunner(CliContext& context, comm::CommThread& worker)
    : m_context(context)
    , m_worker(worker)
    , m_terminal(stderrIsTerminal())
{}

// Only signals whose JobKind equals this job's kind end the run. jobFinished ends it as a success;
// jobFailed ends it as a failure, carrying the worker's error number and text.
JobRunner::Outcome JobRunner::run(const comm::TransferJob& job, const comm::LinkSettings& settings)
{
    return watch([this, &job, &settings](QObject* context, const Done& done) {
        const comm::JobKind kind = job.kind;
        QObject::connect(&m_worker, &comm::CommThread::jobFinished, context,
                         [kind, done](comm::JobKind finished) {
                             if (finished == kind)
                                 done(true, {});
                         });
        QObject::connect(&m_worker, &comm::CommThread::jobFailed, context,
                         [this, kind, done](comm::JobKind failed, int errNo, const QString& text) {
                             if (failed != kind)
                                 return;
                             // Stored before done() is called, because done() puts 1 into errNo
                             // only when errNo is still 0. A failure reporting errNo 5 therefore
                             // keeps 5.
                             m_outcome.errNo = errNo;
                             done(false, text);
                         });
        // The worker's own start result: false makes watch() return at once with errNo 2 and "the
        // worker is busy".
        return m_worker.start(job, settings);
    });
}

JobRunner::Outcome JobRunner::watch(const Start& start)
{
    // Each run starts from an empty outcome and no label. The bar then stays hidden until the
    // worker announces a table with progressStarted.
    m_outcome = {};
    m_label.clear();
    QEventLoop loop;
    // Every connection of this run has loop as its context and ends with it.
    const auto on = [&](auto signal, auto slot) {
        QObject::connect(&m_worker, signal, &loop, slot);
    };

    // Each table announced by progressStarted resets the per-table count and sets the bar's total.
    // The qint64 argument is not used here.
    on(&comm::CommThread::progressStarted, [this](const QString& label, qint64, int blocks) {
        m_label = label;
        m_totalBlocks = blocks;
        m_tableBlocks = 0;
        drawProgress(false);
    });
    // m_outcome.blocks counts every block of the run, over all of its tables. m_tableBlocks counts
    // only the current table and drives the bar. A negative byte count adds nothing.
    on(&comm::CommThread::blockTransferred, [this](int bytes) {
        ++m_outcome.blocks;
        ++m_tableBlocks;
        m_outcome.bytes += qMax(0, bytes);
        drawProgress(false);
    });
    // The worker reports a running total, so the value replaces the old one rather than being
    // added to it.
    on(&comm::CommThread::blocksRepeated, [this](int repeated) { m_outcome.repeatedBlocks = repeated; });
    on(&comm::CommThread::information,
       [this](const QString&, const QString& text) { m_outcome.information = text; });
    on(&comm::CommThread::uploadStored, [this](int command, const QString& path, qint64 bytes) {
        m_outcome.stored << StoredFile{command, path, bytes};
    });
    on(&comm::CommThread::transferFinished,
       [this](comm::JobKind, const QString& text) { m_outcome.result = text; });
    on(&comm::CommThread::noData, [this](comm::JobKind, const QString& text) {
        m_outcome.result = text;
        m_outcome.noData = true;
    });

    bool ended = false;
    // Only the first call counts; any later call is ignored, so an operation that reports both an
    // end and a failure cannot overwrite the first result. A failure with no error number set gets
    // errNo 1. For example, an operation calling done(false, "x") yields ok false, errNo 1, error
    // "x".
    const Done done = [&](bool ok, const QString& error) {
        if (ended)
            return;
        ended = true;
        m_outcome.ok = ok;
        if (!ok) {
            m_outcome.error = error;
            if (m_outcome.errNo == 0)
                m_outcome.errNo = 1;
        }
        loop.quit();
    };

    QTimer interruptWatch;
    // Ctrl-C only asks the worker to stop. The run still ends only when the operation calls done,
    // through the worker's normal end or failure signals.
    QObject::connect(&interruptWatch, &QTimer::timeout, &loop, [this] {
        if (interrupted())
            m_worker.stopComm();
    });
    interruptWatch.start(50);

    m_clock.start();
    m_lastDraw.invalidate();
    // start() may call done synchronously, before the loop runs. When start() returns false, the
    // loop never runs, elapsedMs stays 0 and no final progress line is drawn.
    if (!start(&loop, done)) {
        m_outcome.ok = false;
        m_outcome.errNo = 2;
        m_outcome.error = u"the worker is busy"_s;
        return m_outcome;
    }
    // If done already ran inside start(), there is nothing left to wait for, so the loop is not
    // entered.
    if (!ended)
        loop.exec();
    m_outcome.elapsedMs = m_clock.elapsed();
    // The final draw ignores the 100 ms limit and ends the bar's line with a newline, so later
    // output starts on a fresh line.
    drawProgress(true);
    return m_outcome;
}

// A command that takes no words exits with status 2 before the worker is touched. report is called
// on failure too, but its line is printed only on success and without --json. Its JSON fields go
// to finish() in either case and appear only under --json.
int JobRunner::runAndReport(CliContext& context, const QString& command, const QStringList& arguments,
                            const std::function<Outcome(comm::CommThread&, JobRunner&)>& operation,
                            const std::function<Report(const comm::CommThread&, const Outcome&)>& report)
{
    if (!arguments.isEmpty()) {
        context.fail(command + u" takes no arguments"_s);
        return 2;
    }
    comm::CommThread& worker = context.workspace().worker();
    JobRunner runner(context, worker);
    const Outcome outcome = operation(worker, runner);
    const Report reported = report(worker, outcome);
    if (outcome.ok && !context.json && !reported.line.isEmpty())
        context.out() << reported.line << Qt::endl;
    return finish(context, command, outcome, reported.json);
}

void JobRunner::drawProgress(bool final)
{
    // An empty label means no table was ever announced, so a run without progressStarted prints
    // nothing, not even the final newline.
    if (!m_terminal || m_label.isEmpty())
        return;
    // Redrawing costs more than a block on a fast link; ten times a second is enough.
    if (!final && m_lastDraw.isValid() && m_lastDraw.elapsed() < 100)
        return;
    m_lastDraw.start();
    const double seconds = m_clock.elapsed() / 1000.0;
    QString line = u"\r"_s + m_label + u' ';
    if (m_totalBlocks > 0) {
        constexpr int width = 30;
        // For example, 45 of 120 blocks gives 30 * 45 / 120 = 11 '#' and 19 '.'. qMin keeps the
        // bar full if more blocks arrive than were announced. The qint64 keeps width times blocks
        // from overflowing int.
        const int filled = int(qint64(width) * qMin(m_tableBlocks, m_totalBlocks) / m_totalBlocks);
        line += u'[' + QString(filled, u'#') + QString(width - filled, u'.') + u"] "_s +
                u"%1/%2 blocks"_s.arg(m_tableBlocks).arg(m_totalBlocks);
    } else {
        // A total of 0 or less shows only the count, with no bar.
        line += u"%1 blocks"_s.arg(m_tableBlocks);
    }
    // The leading "\r" returns to the start of the line, so each draw overwrites the last. The
    // trailing ANSI erase-to-end-of-line clears what a longer earlier line left behind.
    line += u"  %1 s\x1b[K"_s.arg(seconds, 0, 'f', 1);
    m_context.err() << line;
    if (final)
        m_context.err() << u'\n';
    m_context.err().flush();
}

QJsonObject JobRunner::toJson(const QString& command, const Outcome& outcome)
{
    // bytes and elapsedMs are stored as JSON numbers, that is doubles.
    QJsonObject object{{u"command"_s, command},
                       {u"ok"_s, outcome.ok},
                       {u"blocks"_s, outcome.blocks},
                       {u"repeatedBlocks"_s, outcome.repeatedBlocks},
                       {u"bytes"_s, double(outcome.bytes)},
                       {u"elapsedMs"_s, double(outcome.elapsedMs)}};
    // errNo and error appear only on failure, result only when it has text, and files only when
    // uploads were stored. Each file's numeric command becomes its text form through commandText.
    if (!outcome.ok) {
        object.insert(u"errNo"_s, outcome.errNo);
        object.insert(u"error"_s, outcome.error);
    }
    if (!outcome.result.isEmpty())
        object.insert(u"result"_s, outcome.result);
    if (!outcome.stored.isEmpty()) {
        QJsonArray files;
        for (const StoredFile& file : outcome.stored)
            files.append(QJsonObject{{u"command"_s, comm::commandText(quint8(file.command))},
                                     {u"path"_s, file.path},
                                     {u"bytes"_s, double(file.bytes)}});
        object.insert(u"files"_s, files);
    }
    return object;
}

// The error always goes to stderr, even with --json. extra is inserted after toJson's fields, so a
// key in extra replaces the one toJson wrote. The exit status is 0 for success and 1 for failure.
int JobRunner::finish(CliContext& context, const QString& command, const Outcome& outcome, QJsonObject extra)
{
    if (!outcome.ok)
        context.fail(outcome.error);
    if (context.json) {
        QJsonObject object = toJson(command, outcome);
        for (auto it = extra.begin(); it != extra.end(); ++it)
            object.insert(it.key(), it.value());
        context.printJson(object);
    }
    return outcome.ok ? 0 : 1;
}
