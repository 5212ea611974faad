// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/UploadCommand.h"

#include "cli/CliContext.h"
#include "cli/JobRunner.h"
#include "cli/commands/LinkCommon.h"
#include "core/comm/Protocol.h"

#include <QDir>

using namespace Qt::StringLiterals;

QString UploadCommand::name() const
{
    return m_fromUsb ? u"usb-upload"_s : u"upload"_s;
}

QString UploadCommand::summary() const
{
    return m_fromUsb ? u"read tables or the journal from the scale's USB files"_s
                     : u"read tables or reports from the scale"_s;
}

QString UploadCommand::usage() const
{
    const QString common =
        u"  CMD is the upload command and P1 its first parameter, as \"$95\" and \"$1000001\"\n"
        "  (decimal and 0x.. work too); for example $95 $1000001 reads the clerks, $82 $1000001\n"
        "  and $82 $2000001 the PLU table and its stock. Each command is stored under\n"
        "  Data/Receive/ of the home folder (ClerkData.hex, PluData.hex, ...); commands without\n"
        "  a table of their own as Reply<XX>.hex. Prints one line per stored file, then the\n"
        "  result (\"数据成功上传!\", or \"无相关数据！\" when the scale had no data).\n"_s;
    if (m_fromUsb)
        return u"usb-upload CMD P1 [CMD P1 ...]\n"
               "  Reads the replies from the USB command files in Data/USBData/ of the home folder\n"
               "  (<scale number as 8 hex digits>.M<CMD as 2 hex digits>, e.g. 00000001.M98; the\n"
               "  scale number is --scale N or COMMUNICATION/SCALENO) instead of the link.\n"_s +
               common;
    return u"upload CMD P1 [CMD P1 ...]\n"
           "  Requests each table block by block over the link.\n"_s +
           common + linkcommon::linkOptionsHelp();
}

int UploadCommand::run(CliContext& context, const QStringList& arguments)
{
    // checkCommandWords() is given a pair size of 2, and the loop below steps through the words
    // two at a time as CMD P1. Any complaint ends the run with exit status 2 (wrong usage) and the
    // usage text of whichever name this instance answers to.
    if (const codec::Result<void> checked = linkcommon::checkCommandWords(arguments, 2, 0); !checked) {
        context.fail(checked.error() + u"\nusage:\n"_s + usage());
        return 2;
    }
    QList<comm::TableTransfer> tables;
    // checkCommandWords() has read both numbers already; the command's text is the label.
    for (qsizetype i = 0; i < arguments.size(); i += 2)
        tables.append(comm::TableTransfer::upload(quint8(comm::parseListValue(arguments[i]).value_or(0)),
                                                  comm::parseListValue(arguments[i + 1]).value_or(0),
                                                  arguments[i]));
    comm::CommThread& worker = context.workspace().worker();
    // A USB upload has no link, so the time-out does not matter for it.
    const comm::LinkSettings settings =
        m_fromUsb ? context.workspace().resolve() : linkcommon::settingsFor(context);
    JobRunner runner(context, worker);
    const JobRunner::Outcome outcome = runner.run(
        m_fromUsb ? comm::TransferJob::usbUpload(tables) : comm::TransferJob::upload(tables), settings);
    // With --json nothing is printed here, and the stored files and result reach the output only
    // through finish(). A failed outcome also prints nothing here.
    if (outcome.ok && !context.json) {
        for (const JobRunner::StoredFile& file : outcome.stored)
            context.out() << comm::commandText(quint8(file.command)) << u" -> "_s
                          << QDir::toNativeSeparators(file.path) << u" ("_s << file.bytes << u" bytes)"_s
                          << Qt::endl;
        context.out() << outcome.result << Qt::endl;
    }
    // name() tells the report apart as "upload" or "usb-upload". The extra noData field carries
    // the outcome's flag for when the scale had no data.
    return JobRunner::finish(context, name(), outcome, {{u"noData"_s, outcome.noData}});
}
