// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/LinkCommon.h"

#include "cli/CliContext.h"
#include "core/comm/EcrHashSize.h"
#include "core/comm/Protocol.h"

using namespace Qt::StringLiterals;

namespace linkcommon {

QString linkOptionsHelp()
{
    return u"  The link is the home's COMMUNICATION setting unless --udp HOST:PORT or\n"
           "  --serial DEVICE [--baud N] is given; --timeout MS sets the reply wait per try."_s;
}

// Only a warning: the settings are returned unchanged, so a time-out of 0 still applies to the
// job.
comm::LinkSettings settingsFor(CliContext& context)
{
    const comm::LinkSettings settings = context.workspace().resolve();
    if (settings.timeoutMs == 0)
        context.err() << u"scaledesk-cli: note: the reply time-out is 0 ms (COMMUNICATION/TIMEOUT); "
                         "use --timeout MS, e.g. --timeout 600"_s
                      << Qt::endl;
    return settings;
}

// For example, groupSize 3 with commandIndex 1 accepts "a.hex $0E $FF000001" and refuses four
// words with "groups of 3". An empty list is refused too. A command code above 0xFF is refused,
// while P1 only has to parse. P1 is read at commandIndex + 1, so that index must be below
// groupSize.
codec::Result<void> checkCommandWords(const QStringList& words, int groupSize, int commandIndex)
{
    using Checked = codec::Result<void>;
    if (words.isEmpty() || words.size() % groupSize != 0)
        return Checked::failure(u"the arguments come in groups of %1"_s.arg(groupSize));
    for (qsizetype i = 0; i < words.size(); i += groupSize) {
        const QString& command = words[i + commandIndex];
        const auto cmd = comm::parseListValue(command);
        if (!cmd || *cmd > 0xFF)
            return Checked::failure(u"not a command code: "_s + command);
        const QString& p1 = words[i + commandIndex + 1];
        if (!comm::parseListValue(p1))
            return Checked::failure(u"not a P1 value: "_s + p1);
    }
    return Checked::success();
}

JobRunner::Outcome askHashSizes(comm::CommThread& worker, JobRunner& runner,
                                const comm::LinkSettings& settings)
{
    // Connected before the request's own slots, so the job's text is there when it reports.
    QString jobError;
    // A local context object: the connection ends when this function returns, so a late jobFailed
    // cannot write into jobError after it is gone.
    const QObject guard; // ends the connection below, with any call still queued
    QObject::connect(&worker, &comm::CommThread::jobFailed, &guard,
                     [&jobError](comm::JobKind, int, const QString& text) { jobError = text; });
    // The request lives on this stack frame; watch() returns only after its finished signal has
    // called done.
    comm::EcrHashSize request(worker);
    JobRunner::Outcome outcome = runner.watch([&](QObject* context, const JobRunner::Done& done) {
        // A nonzero result is a failure. Its text is the request's error, followed on a new line
        // by the worker's job text when jobFailed supplied one.
        QObject::connect(&request, &comm::EcrHashSize::finished, context, [&, done](int result) {
            if (result == 0)
                done(true, {});
            else
                done(false, request.errorText() + (jobError.isEmpty() ? QString() : u"\n"_s + jobError));
        });
        // The start is always reported as begun, so watch() never gives "the worker is busy" here;
        // every failure reaches done through finished.
        request.getEcrHashSize(comm::EcrHashSize::ForceRequest, settings);
        return true;
    });
    // The wait may have ended before the job; the worker finishes it before it goes.
    return outcome;
}

} // namespace linkcommon
