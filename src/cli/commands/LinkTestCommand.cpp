// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/LinkTestCommand.h"

#include "cli/CliContext.h"
#include "cli/JobRunner.h"
#include "cli/commands/LinkCommon.h"

using namespace Qt::StringLiterals;

QString LinkTestCommand::summary() const
{
    return u"test the link to the scale"_s;
}

QString LinkTestCommand::usage() const
{
    return u"link-test\n"
           "  Opens the link, sends the link test ($30) and, on a serial port, sets the line\n"
           "  back to 9600 bit/s. Prints \"<address>:<port>通讯成功！\" or \"<port>通讯成功\".\n"_s +
           linkcommon::linkOptionsHelp();
}

// Job 1 through runAndReport, so extra words exit 2. The worker's information signal fills
// outcome.information. That text is both the terminal line and the JSON "message", and on failure
// the line is not printed.
int LinkTestCommand::run(CliContext& context, const QStringList& arguments)
{
    return JobRunner::runAndReport(
        context, name(), arguments,
        [&context](comm::CommThread&, JobRunner& runner) {
            return runner.run(comm::TransferJob::linkTest(), linkcommon::settingsFor(context));
        },
        [](const comm::CommThread&, const JobRunner::Outcome& outcome) {
            return JobRunner::Report{outcome.information, {{u"message"_s, outcome.information}}};
        });
}
