// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/HashSizeCommand.h"

#include "cli/CliContext.h"
#include "cli/JobRunner.h"
#include "cli/commands/LinkCommon.h"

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

// runAndReport refuses any words with status 2. askHashSizes runs the request through the runner,
// and on success the two sizes are read back from the worker, where the request leaves them. On
// failure the report stays empty, so only finish()'s error (and its JSON under --json) appear.
int HashSizeCommand::run(CliContext& context, const QStringList& arguments)
{
    return JobRunner::runAndReport(
        context, name(), arguments,
        [&context](comm::CommThread& worker, JobRunner& runner) {
            return linkcommon::askHashSizes(worker, runner, linkcommon::settingsFor(context));
        },
        [](const comm::CommThread& worker, const JobRunner::Outcome& outcome) {
            JobRunner::Report report;
            if (outcome.ok) {
                report.line = u"PluHashSize=%1 BatchHashSize=%2"_s.arg(worker.pluHashSize())
                                  .arg(worker.batchHashSize());
                // The sizes go into the JSON as numbers beside the usual outcome fields.
                report.json = {{u"PluHashSize"_s, double(worker.pluHashSize())},
                               {u"BatchHashSize"_s, double(worker.batchHashSize())}};
            }
            return report;
        });
}
