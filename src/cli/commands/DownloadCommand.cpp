// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/DownloadCommand.h"

#include "cli/CliContext.h"
#include "cli/JobRunner.h"
#include "cli/commands/LinkCommon.h"
#include "core/comm/Protocol.h"
#include "core/lang/UiText.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

QString DownloadCommand::summary() const
{
    return u"send files (table images) to the scale"_s;
}

QString DownloadCommand::usage() const
{
    return u"download [--plu] FILE CMD P1 [FILE CMD P1 ...]\n"
           "  Sends each FILE in blocks of 256 bytes with command CMD, the first block with P1\n"
           "  and every further one with P1 + 1, + 2, ... (\"$0E\" and \"$FF000001\" for the clerk\n"
           "  table Clerk.hex; decimal and 0x.. work too). Prints \"数据成功下载!\".\n"
           "  --plu: the first file is the PLU table: the scale's PLUs are erased first ($0A)\n"
           "  and the PLU count (the first file's size / 64) is sent last ($0B).\n"_s +
           linkcommon::linkOptionsHelp();
}

// After an optional leading --plu, the words come in triples FILE CMD P1. checkCommandWords
// (groups of 3, command at index 1) checks every CMD and P1 before any file is read. Each triple
// becomes one table transfer, with the file path made absolute. With --plu, the PLU count is the
// first file's size divided by 64, rounded down: a 6400-byte file gives 100.
int DownloadCommand::run(CliContext& context, const QStringList& arguments)
{
    QStringList words = arguments;
    // --plu counts only as the very first word; anywhere else it is read as a FILE.
    const bool plu = !words.isEmpty() && words.front() == u"--plu"_s;
    if (plu)
        words.removeFirst();
    if (const codec::Result<void> checked = linkcommon::checkCommandWords(words, 3, 1); !checked) {
        context.fail(checked.error() + u"\nusage:\n"_s + usage());
        return 2;
    }
    QList<comm::TableTransfer> tables;
    for (qsizetype i = 0; i < words.size(); i += 3) {
        const QFileInfo file(words[i]);
        // The PLU table carries the interface text STR_PLU_DATA as its progress label; every other
        // file is labelled by its file name.
        const QString label = plu && i == 0 ? lang::UiText::text(lang::key::STR_PLU_DATA) : file.fileName();
        // checkCommandWords() has read both numbers already.
        tables.append(comm::TableTransfer::downloadFile(
            quint8(comm::parseListValue(words[i + 1]).value_or(0)),
            comm::parseListValue(words[i + 2]).value_or(0), label, file.absoluteFilePath()));
    }
    // The PLU table holds 64-byte records.
    const comm::TransferJob job =
        plu ? comm::TransferJob::pluDownload(tables, quint32(QFileInfo(words[0]).size() / 64))
            : comm::TransferJob::download(tables);
    comm::CommThread& worker = context.workspace().worker();
    JobRunner runner(context, worker);
    // settingsFor() warns on stderr when the reply time-out is 0 but still returns those settings.
    const JobRunner::Outcome outcome = runner.run(job, linkcommon::settingsFor(context));
    // The worker's result text is the terminal output. With --json, finish() prints the outcome
    // object instead.
    if (outcome.ok && !context.json)
        context.out() << outcome.result << Qt::endl;
    return JobRunner::finish(context, name(), outcome);
}
