#include "commands/HashSizeCommand.h"

#include "CliContext.h"
#include "JobRunner.h"
#include "comm/EcrHashSize.h"
#include "commands/LinkCommon.h"

#include <QElapsedTimer>
#include <QEventLoop>

using namespace Qt::StringLiterals;

QString HashSizeCommand::summary() const
{
    return u"ask the scale for its PLU hash-table sizes"_s;
}

QString HashSizeCommand::usage() const
{
    return u"hash-size\n"
           "  Asks the scale for the sizes of its two PLU hash tables ($0B, P1 $06FFFFFF) and\n"
           "  prints \"PluHashSize=<n> BatchHashSize=<m>\". Waits at most 15 seconds.\n"_s +
           linkcommon::linkOptionsHelp();
}

int HashSizeCommand::run(CliContext& context, const QStringList& arguments)
{
    if (!arguments.isEmpty()) {
        context.fail(u"hash-size takes no arguments"_s);
        return 2;
    }
    comm::CommThread worker(context.dm().home().path());
    // Connected before the request's own slots, so the job's text is there when it reports.
    QString jobError;
    QObject::connect(&worker, &comm::CommThread::jobFailed, &worker,
                     [&jobError](int, int, const QString& text) { jobError = text; });
    comm::EcrHashSize request(worker);
    QEventLoop loop;
    int result = 1;
    QObject::connect(&request, &comm::EcrHashSize::finished, &loop, [&](int value) {
        result = value;
        loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    request.GetEcrHashSize(comm::EcrHashSize::ForceRequest, linkcommon::settingsFor(context));
    loop.exec();
    // The wait may have ended before the job; the worker finishes it before it goes.
    JobRunner::Outcome outcome;
    outcome.ok = result == 0;
    outcome.elapsedMs = clock.elapsed();
    if (!outcome.ok) {
        outcome.errNo = 1;
        outcome.error = request.errorText() + (jobError.isEmpty() ? QString() : u"\n"_s + jobError);
    } else if (!context.json) {
        context.out()
            << u"PluHashSize=%1 BatchHashSize=%2"_s.arg(worker.PluHashSize()).arg(worker.BatchHashSize())
            << Qt::endl;
    }
    QJsonObject extra;
    if (outcome.ok) {
        extra.insert(u"PluHashSize"_s, double(worker.PluHashSize()));
        extra.insert(u"BatchHashSize"_s, double(worker.BatchHashSize()));
    }
    return JobRunner::finish(context, name(), outcome, extra);
}
