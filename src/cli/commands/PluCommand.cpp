// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/PluCommand.h"

#include "cli/CliContext.h"
#include "cli/JobRunner.h"
#include "cli/commands/LinkCommon.h"
#include "core/comm/CommThread.h"
#include "core/lang/UiText.h"
#include "core/plu/FieldRules.h"
#include "core/plu/PluDownload.h"
#include "core/plu/PluSamples.h"
#include "core/plu/PluStore.h"
#include "core/plu/PluUnique.h"
#include "core/plu/PluUpload.h"
#include "core/plu/exchange/PluFormats.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

/// What every subcommand works with: the current scale's rows in table PLU, held in the
/// workspace's PLU list.
class PluSubcommand
{
public:
    // The store uses the main database connection. The scale number comes from resolve(), so it
    // reflects --scale or COMMUNICATION/SCALENO. The code page comes from iap.ini's flags and is
    // used for every file read and written.
    explicit PluSubcommand(CliContext& context)
        : m_context(context)
        , m_store(context.workspace().databases().mainConnection())
        , m_scaleNo(context.workspace().resolve().scaleNo)
        , m_codePage(context.workspace().databases().flags().codepage)
    {}
    virtual ~PluSubcommand() = default;
    // Gets the words after the subcommand name and returns the exit status.
    virtual int run(const QStringList& arguments) = 0;

protected:
    /// The workspace's PLU list, which every subcommand reads and fills.
    plu::PluTable& table() { return m_context.workspace().pluTable(); }

    /// Loads the current scale's rows into the list (rows 1 to n, n = getRecordCount());
    /// nothing (the failure reported) when table PLU cannot be read.
    plu::PluTable* loadTable()
    {
        // Reads the scale's rows from the database each time. The list's previous contents are
        // replaced, not merged.
        const auto rows = m_store.load(m_scaleNo);
        if (!rows) {
            m_context.fail(m_store.errorString());
            return nullptr;
        }
        // Warnings from loading go to stderr but do not stop the subcommand.
        for (const QString& warning : m_store.warnings())
            m_context.err() << warning << Qt::endl;
        table().assign(*rows);
        return &table();
    }

    /// Saves rows 1 to getRecordCount() of table as the current scale's rows.
    bool saveTable(const plu::PluTable& table, int* count)
    {
        *count = table.getRecordCount();
        // count is set before saving, so it holds the row count even when the save fails.
        if (!m_store.save(m_scaleNo, table.plus(*count))) {
            m_context.fail(m_store.errorString());
            return false;
        }
        return true;
    }

    // Prints the count alone, or with --json a one-line object with command, ok true and count. It
    // always returns status 0.
    int printCount(const QString& command, int count)
    {
        if (m_context.json)
            m_context.printJson({{u"command"_s, command}, {u"ok"_s, true}, {u"count"_s, count}});
        else
            m_context.out() << count << Qt::endl;
        return 0;
    }

    CliContext& m_context;
    plu::PluStore m_store;
    int m_scaleNo;
    QString m_codePage;
};

class ImportSubcommand : public PluSubcommand
{
public:
    using PluSubcommand::PluSubcommand;
    int run(const QStringList& arguments) override
    {
        // PluCommand::run has already checked that there is exactly one FILE word. The file is
        // decoded with the home's code page.
        const plu::PluImport import = plu::exchange::readPluFile(arguments.value(0), {m_codePage});
        // Any refused row leaves both the workspace list and the database untouched. Each error
        // goes to stderr and, with --json, into the "errors" array; the exit status is 1.
        if (!import.ok()) {
            for (const QString& error : import.errors)
                m_context.err() << error << Qt::endl;
            if (m_context.json)
                m_context.printJson({{u"command"_s, u"plu import"_s},
                                     {u"ok"_s, false},
                                     {u"errors"_s, QJsonArray::fromStringList(import.errors)}});
            return 1;
        }
        // The imported rows replace the list and are saved as the scale's rows. The printed count
        // is the list's record count after the assign.
        table().assign(import.rows);
        int count = 0;
        if (!saveTable(table(), &count))
            return 1;
        return printCount(u"plu import"_s, count);
    }
};

class ExportSubcommand : public PluSubcommand
{
public:
    using PluSubcommand::PluSubcommand;
    int run(const QStringList& arguments) override
    {
        // Export reads the database afresh rather than using whatever the workspace list held
        // before.
        const plu::PluTable* table = loadTable();
        if (!table)
            return 1;
        const int count = table->getRecordCount();
        const codec::Result<void> written =
            plu::exchange::writePluFile(arguments.value(0), table->plus(count), {m_codePage});
        if (!written) {
            m_context.fail(written.error());
            return 1;
        }
        return printCount(u"plu export"_s, count);
    }
};

class CheckSubcommand : public PluSubcommand
{
public:
    using PluSubcommand::PluSubcommand;
    int run(const QStringList&) override
    {
        // The check runs on the stored rows, with any load warnings printed first.
        const plu::PluTable* table = loadTable();
        if (!table)
            return 1;
        const QStringList report = plu::checkPluUnique(table->plus(table->getRecordCount()));
        if (!report.isEmpty()) {
            // The report file sits in the home folder and is written only when there is something
            // to report. A write failure is a message on stderr and does not change the exit
            // status.
            const codec::Result<void> written = plu::writeCheckPluUnique(
                QDir(m_context.workspace().home().path()).filePath(u"CheckPluUnique.txt"_s), report,
                m_codePage);
            if (!written)
                m_context.err() << written.error() << Qt::endl;
        }
        if (m_context.json)
            m_context.printJson({{u"command"_s, u"plu check"_s},
                                 {u"ok"_s, report.isEmpty()},
                                 {u"report"_s, QJsonArray::fromStringList(report)}});
        else
            for (const QString& line : report)
                m_context.out() << line << Qt::endl;
        // An empty report means every PLU passed; JSON "ok" follows the same rule.
        return report.isEmpty() ? 0 : 1;
    }
};

class DownloadSubcommand : public PluSubcommand
{
public:
    using PluSubcommand::PluSubcommand;
    // Every exit status of 2 comes from the options: an unknown word, bad --hash-sizes,
    // --hash-sizes without --dry-run, or an empty list without --erase-empty. A load failure gives
    // 1; otherwise the status comes from report().
    int run(const QStringList& arguments) override
    {
        bool dryRun = false;
        bool eraseEmpty = false;
        // A plain struct rather than an optional pair: GCC's -O2 flow analysis takes the
        // optional's copy for a read of uninitialised bytes.
        Sizes givenSizes{0, 0, {}};
        // --hash-sizes takes the next word as its value and skips it with ++i. Given as the last
        // word, it gets an empty value, which parseSizes refuses.
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            const QString& word = arguments[i];
            if (word == u"--dry-run"_s) {
                dryRun = true;
            } else if (word == u"--erase-empty"_s) {
                eraseEmpty = true;
            } else if (word == u"--hash-sizes"_s) {
                if (!parseSizes(arguments.value(i + 1), &givenSizes)) {
                    m_context.fail(u"--hash-sizes wants PLU,BATCH (two numbers from 1): "_s +
                                   arguments.value(i + 1));
                    return 2;
                }
                ++i;
            } else {
                m_context.fail(u"plu download: unknown option "_s + word);
                return 2;
            }
        }
        // givenSizes starts with an empty "from", so a non-empty "from" means --hash-sizes was
        // parsed.
        if (!givenSizes.from.isEmpty() && !dryRun) {
            m_context.fail(u"--hash-sizes goes with --dry-run: a download always asks the scale"_s);
            return 2;
        }
        const plu::PluTable* table = loadTable();
        if (!table)
            return 1;
        const auto rows = table->plus(table->getRecordCount());
        const plu::PluDownloadOptions options{m_context.workspace().home().path(), m_codePage};
        // The dry run comes before the empty-list check, so a dry run of an empty list is allowed
        // and shows the erase-all plan.
        if (dryRun)
            return runDry(rows, options, givenSizes);
        // An empty list would make the download erase the scale, so it needs --erase-empty.
        if (rows.empty() && !eraseEmpty) {
            m_context.fail(u"the PLU list of scale %1 is empty: downloading it would erase every PLU on the "
                           "scale. Add --erase-empty to do that."_s.arg(m_scaleNo));
            return 2;
        }
        comm::CommThread& worker = m_context.workspace().worker();
        plu::PluDownload download(worker, options);
        JobRunner runner(m_context, worker);
        QString message;
        // The finished text is kept both as the success message and, on failure, as the error
        // given to done.
        JobRunner::Outcome outcome = runner.watch([&](QObject* context, const JobRunner::Done& done) {
            QObject::connect(&download, &plu::PluDownload::finished, context,
                             [&message, done](bool ok, const QString& text) {
                                 message = text;
                                 done(ok, text);
                             });
            return download.start(rows, linkcommon::settingsFor(m_context));
        });
        // The plan is read after the run. A failure during transfer leaves a plan with no errors,
        // so the outcome's error is appended; that makes report() print it and exit 1.
        plu::PluDownloadPlan plan = download.plan();
        if (!outcome.ok && plan.ok())
            plan.errors.append(outcome.error);
        // The result text is passed only on success. A real download passes no sizes, so its JSON
        // has no hash-size fields.
        return report(plan, outcome, false, outcome.ok ? message : QString(), {});
    }

private:
    /// Where the hash sizes of a dry run came from.
    struct Sizes
    {
        // The default sizes, 10 and 10, which a dry run uses when neither --hash-sizes nor a link
        // is given.
        quint32 plu = 10;
        quint32 batch = 10;
        QString from = u"default"_s; ///< "default", "option" or "scale"
    };

    /// Reads "PLU,BATCH" into out (marked as given by option); false when it is not two
    /// numbers from 1.
    static bool parseSizes(const QString& text, Sizes* out)
    {
        // For example, "400,200" gives 400, 200 and "option". "400", "0,5", "a,5" and "1,2,3" are
        // refused, and out is left as it was.
        const QStringList sizes = text.split(u',');
        bool ok1 = false;
        bool ok2 = false;
        const quint32 pluSize = sizes.value(0).toUInt(&ok1);
        const quint32 batchSize = sizes.value(1).toUInt(&ok2);
        if (sizes.size() != 2 || !ok1 || !ok2 || pluSize == 0 || batchSize == 0)
            return false;
        *out = {pluSize, batchSize, u"option"_s};
        return true;
    }

    /// Every check and image without sending. The hash sizes are those given, else the
    /// scale's when a link is given on the command line, else 10 and 10.
    int runDry(std::span<const plu::PluRecord> rows, const plu::PluDownloadOptions& options,
               const Sizes& givenSizes)
    {
        Sizes sizes;
        JobRunner::Outcome outcome;
        outcome.ok = true;
        // Per the usage text, a link given on the command line means --udp or --serial. Only then
        // does a dry run talk to the scale.
        const bool linkGiven = m_context.link.givesLink();
        if (!givenSizes.from.isEmpty()) {
            sizes = givenSizes;
        } else if (linkGiven && !rows.empty()) {
            comm::CommThread& worker = m_context.workspace().worker();
            JobRunner runner(m_context, worker);
            outcome = linkcommon::askHashSizes(worker, runner, linkcommon::settingsFor(m_context));
            // A failed request yields a plan holding only that error, so report() prints it and
            // exits 1 without building any image.
            if (!outcome.ok) {
                plu::PluDownloadPlan failed;
                failed.errors.append(outcome.error);
                return report(failed, outcome, true, {}, {});
            }
            sizes = {worker.pluHashSize(), worker.batchHashSize(), u"scale"_s};
        }
        // Every check and image is built locally with the chosen sizes. The sizes are always
        // passed, so the output says which ones were used, even for the defaults.
        return report(plu::buildPluDownload(rows, sizes.plu, sizes.batch, options), outcome, true, {}, sizes);
    }

    // Warnings and errors always go to stderr. With --json everything goes into one object;
    // otherwise stdout gets output only when the plan is ok. The exit status follows plan.ok()
    // rather than the outcome.
    int report(const plu::PluDownloadPlan& plan, const JobRunner::Outcome& outcome, bool dryRun,
               const QString& result, const std::optional<Sizes>& sizes)
    {
        for (const QString& warning : plan.warnings)
            m_context.err() << warning << Qt::endl;
        for (const QString& error : plan.errors)
            m_context.err() << error << Qt::endl;
        if (m_context.json) {
            QJsonArray tables;
            for (const auto& entry : plan.entries)
                tables.append(QJsonObject{{u"section"_s, entry.section.section},
                                          {u"command"_s, entry.section.pos},
                                          {u"p1"_s, entry.section.addr},
                                          {u"file"_s, entry.path},
                                          {u"bytes"_s, entry.bytes},
                                          {u"blocks"_s, entry.blocks}});
            QJsonObject object = JobRunner::toJson(u"plu download"_s, outcome);
            object.remove(u"error"_s); // the errors are listed below
            // The usual "ok" from toJson is replaced by the plan's verdict, which also covers
            // check failures that never reached the worker.
            object.insert(u"ok"_s, plan.ok());
            object.insert(u"dryRun"_s, dryRun);
            object.insert(u"count"_s, plan.pluCount);
            object.insert(u"eraseOnly"_s, plan.eraseOnly());
            object.insert(u"tables"_s, tables);
            object.insert(u"warnings"_s, QJsonArray::fromStringList(plan.warnings));
            object.insert(u"errors"_s, QJsonArray::fromStringList(plan.errors));
            object.insert(u"result"_s, result);
            // The hash sizes are shown only when sizes were passed and there are PLUs to place in
            // the tables.
            if (sizes && plan.pluCount > 0) {
                object.insert(u"pluHashSize"_s, double(sizes->plu));
                object.insert(u"batchHashSize"_s, double(sizes->batch));
                object.insert(u"hashSizesFrom"_s, sizes->from);
            }
            m_context.printJson(object);
        } else if (plan.ok()) {
            if (dryRun) {
                m_context.out() << lang::UiText::text(lang::key::STR_PLUCOUNT) << u": "_s << plan.pluCount
                                << Qt::endl;
                // A count of 0 means the download would only erase the scale's PLUs.
                if (plan.pluCount == 0)
                    m_context.out() << lang::UiText::text(lang::key::STR_ERASE_ALL)
                                    << u" (plu download needs --erase-empty for this)"_s << Qt::endl;
                else if (sizes)
                    m_context.out() << u"hash sizes: PLU %1, batch %2 (%3)"_s.arg(sizes->plu)
                                           .arg(sizes->batch)
                                           .arg(sizeSource(sizes->from))
                                    << Qt::endl;
                // One line per table image, for example "section: pos addr path, 1024 bytes, 4
                // blocks".
                for (const auto& entry : plan.entries)
                    m_context.out() << entry.section.section << u": "_s << entry.section.pos << u' '
                                    << entry.section.addr << u' ' << entry.path << u", "_s << entry.bytes
                                    << u" bytes, "_s << entry.blocks << u" blocks"_s << Qt::endl;
            } else {
                m_context.out() << result << Qt::endl;
            }
        }
        return plan.ok() ? 0 : 1;
    }

    // Any value other than "scale" or "option" is described as the default.
    static QString sizeSource(const QString& from)
    {
        if (from == u"scale"_s)
            return u"asked from the scale"_s;
        if (from == u"option"_s)
            return u"given with --hash-sizes"_s;
        return u"default; give a link or --hash-sizes for the scale's own"_s;
    }
};

class UploadSubcommand : public PluSubcommand
{
public:
    using PluSubcommand::PluSubcommand;
    int run(const QStringList& arguments) override
    {
        // Exit statuses: 2 when given words, 1 when the upload or the save fails, 0 otherwise.
        if (!arguments.isEmpty()) {
            m_context.fail(u"plu upload takes no arguments"_s);
            return 2;
        }
        comm::CommThread& worker = m_context.workspace().worker();
        // The upload decodes into the list, which is stored only when the upload succeeds.
        plu::PluTable& list = table();
        // The upload decodes with the home's code page into the workspace list.
        plu::PluUpload upload(worker, list, m_codePage);
        JobRunner runner(m_context, worker);
        bool noData = false;
        QString message;
        JobRunner::Outcome outcome = runner.watch([&](QObject* context, const JobRunner::Done& done) {
            QObject::connect(&upload, &plu::PluUpload::finished, context,
                             [&, done](bool success, bool empty, const QString& text) {
                                 // empty is true when the scale had no PLUs; that still counts as
                                 // success, and the store is not touched.
                                 noData = empty;
                                 message = text;
                                 done(success, text);
                             });
            return upload.start(linkcommon::settingsFor(m_context));
        });
        int count = 0;
        if (outcome.ok && !noData) {
            count = list.getRecordCount();
            // A save failure turns the successful upload into a failed outcome with the store's
            // error, so finish() reports it and exits 1.
            if (!m_store.save(m_scaleNo, list.plus(count))) {
                outcome.ok = false;
                outcome.error = m_store.errorString();
            }
        }
        QString line;
        if (outcome.ok)
            // No PLU on the scale: the stored list stays as it is.
            line = noData ? lang::UiText::text(lang::key::STR_ERR_NOPLU) : QString::number(count);
        if (outcome.ok && !m_context.json)
            m_context.out() << line << Qt::endl;
        // count, noData and the upload's text are added to the JSON even on failure; count is then
        // 0.
        return JobRunner::finish(m_context, u"plu upload"_s, outcome,
                                 {{u"count"_s, count}, {u"noData"_s, noData}, {u"result"_s, message}});
    }
};

class RebuildSubcommand : public PluSubcommand
{
public:
    using PluSubcommand::PluSubcommand;
    int run(const QStringList& arguments) override
    {
        bool ok = false;
        // Any text that is not a whole number, such as "1x", fails toInt and is refused.
        const int count = arguments.value(0).toInt(&ok);
        if (!ok || count < plu::MinSampleCount || count > plu::MaxSampleCount) {
            m_context.fail(u"plu rebuild wants a count from %1 to %2"_s.arg(plu::MinSampleCount)
                               .arg(plu::MaxSampleCount));
            return 2;
        }
        // The sample rows replace the workspace list, and the saved count is read back from the
        // list.
        plu::rebuildSamplePlus(table(), count);
        int saved = 0;
        if (!saveTable(table(), &saved))
            return 1;
        return printCount(u"plu rebuild"_s, saved);
    }
};

} // namespace

QString PluCommand::summary() const
{
    return u"the PLU catalogue of the current scale: import, export, check, download, upload, rebuild"_s;
}

QString PluCommand::usage() const
{
    return u"plu import FILE        replace the current scale's PLUs by those of FILE (.txt PLU text file,\n"
           "                       .csv or .xlsx, chosen by extension); every row is checked first and\n"
           "                       nothing is imported when one is refused. Prints the PLU count.\n"
           "plu export FILE        write the current scale's PLUs to FILE (.txt, .csv or .xlsx)\n"
           "plu check              the uniqueness check; prints the report (also written to\n"
           "                       CheckPluUnique.txt) and exits 1 when it fails\n"
           "plu download [--erase-empty]\n"
           "                       send the PLUs to the scale: checks, the scale's hash-table sizes,\n"
           "                       the four tables, the PLU count. An empty list erases every PLU on\n"
           "                       the scale and is refused unless --erase-empty is given.\n"
           "plu download --dry-run [--hash-sizes PLU,BATCH]\n"
           "                       check and build every image without sending anything and print\n"
           "                       what would be sent. Hash sizes: those given, else asked from the\n"
           "                       scale when --udp or --serial is given (the only traffic), else\n"
           "                       10,10; the output says which were used\n"
           "plu upload             read the PLU table and stock from the scale and store them as\n"
           "                       the current scale's PLUs\n"
           "plu rebuild N          store the sample PLUs 1 to N (1 to 60000)\n"
           "The current scale is --scale N or COMMUNICATION/SCALENO. download and upload show a\n"
           "progress bar on a terminal; Ctrl-C cancels them.\n"_s +
           linkcommon::linkOptionsHelp();
}

int PluCommand::run(CliContext& context, const QStringList& arguments)
{
    // Empty arguments give an empty subcommand, which falls through to the "unknown plu command"
    // message.
    const QString sub = arguments.value(0);
    const QStringList rest = arguments.mid(1);
    const bool needsFile = sub == u"import"_s || sub == u"export"_s;
    const bool needsCount = sub == u"rebuild"_s;
    // Only import, export and rebuild need exactly one more word. The other subcommands get the
    // remaining words unchecked here: check ignores them, upload refuses them and download parses
    // them as options.
    if ((needsFile || needsCount) && rest.size() != 1) {
        context.fail(u"usage:\n"_s + usage());
        return 2;
    }
    std::unique_ptr<PluSubcommand> command;
    if (sub == u"import"_s)
        command = std::make_unique<ImportSubcommand>(context);
    else if (sub == u"export"_s)
        command = std::make_unique<ExportSubcommand>(context);
    else if (sub == u"check"_s)
        command = std::make_unique<CheckSubcommand>(context);
    else if (sub == u"download"_s)
        command = std::make_unique<DownloadSubcommand>(context);
    else if (sub == u"upload"_s)
        command = std::make_unique<UploadSubcommand>(context);
    else if (sub == u"rebuild"_s)
        command = std::make_unique<RebuildSubcommand>(context);
    if (!command) {
        context.fail(u"unknown plu command: "_s + sub + u"\nusage:\n"_s + usage());
        return 2;
    }
    // A subcommand is built only once the name is known, so its constructor resolves the scale and
    // code page only for a valid command.
    return command->run(rest);
}
