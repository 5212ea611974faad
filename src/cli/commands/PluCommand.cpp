#include "commands/PluCommand.h"

#include "CliContext.h"
#include "JobRunner.h"
#include "comm/CommThread.h"
#include "commands/LinkCommon.h"
#include "lang/UiText.h"
#include "plu/FieldRules.h"
#include "plu/PluDownload.h"
#include "plu/PluFile.h"
#include "plu/PluSamples.h"
#include "plu/PluStore.h"
#include "plu/PluUnique.h"
#include "plu/PluUpload.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

/// What every subcommand works with: the current scale's rows in table PLU.
class PluSubcommand
{
public:
    explicit PluSubcommand(CliContext& context)
        : m_context(context)
        , m_store(context.dm().mainConnection())
        , m_scaleNo(context.linkSettings().scaleNo)
        , m_codePage(context.dm().flags().codepage)
    {}
    virtual ~PluSubcommand() = default;
    virtual int run(const QStringList& arguments) = 0;

protected:
    /// The current scale's PLU list as a table: rows 1 to n, n = GetRecordCount().
    std::unique_ptr<plu::PluTable> loadTable()
    {
        auto table = std::make_unique<plu::PluTable>();
        const auto rows = m_store.load(m_scaleNo);
        if (!rows) {
            m_context.fail(m_store.errorString());
            return nullptr;
        }
        for (const QString& warning : m_store.warnings())
            m_context.err() << warning << Qt::endl;
        table->assign(*rows);
        return table;
    }

    /// Saves rows 1 to GetRecordCount() of table as the current scale's rows.
    bool saveTable(const plu::PluTable& table, int* count)
    {
        *count = table.GetRecordCount();
        if (!m_store.save(m_scaleNo, table.plus(*count))) {
            m_context.fail(m_store.errorString());
            return false;
        }
        return true;
    }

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
        const plu::PluImport import = plu::readPluFile(arguments.value(0), {m_codePage});
        if (!import.ok()) {
            for (const QString& error : import.errors)
                m_context.err() << error << Qt::endl;
            if (m_context.json)
                m_context.printJson({{u"command"_s, u"plu import"_s},
                                     {u"ok"_s, false},
                                     {u"errors"_s, QJsonArray::fromStringList(import.errors)}});
            return 1;
        }
        auto table = std::make_unique<plu::PluTable>();
        table->assign(import.rows);
        int count = 0;
        if (!saveTable(*table, &count))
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
        const auto table = loadTable();
        if (!table)
            return 1;
        const int count = table->GetRecordCount();
        QString error;
        if (!plu::writePluFile(arguments.value(0), table->plus(count), {m_codePage}, &error)) {
            m_context.fail(error);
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
        const auto table = loadTable();
        if (!table)
            return 1;
        const QStringList report = plu::CheckPluUnique(table->plus(table->GetRecordCount()));
        if (!report.isEmpty()) {
            QString error;
            if (!plu::WriteCheckPluUnique(
                    QDir(m_context.dm().home().path()).filePath(u"CheckPluUnique.txt"_s), report, m_codePage,
                    &error))
                m_context.err() << error << Qt::endl;
        }
        if (m_context.json)
            m_context.printJson({{u"command"_s, u"plu check"_s},
                                 {u"ok"_s, report.isEmpty()},
                                 {u"report"_s, QJsonArray::fromStringList(report)}});
        else
            for (const QString& line : report)
                m_context.out() << line << Qt::endl;
        return report.isEmpty() ? 0 : 1;
    }
};

class DownloadSubcommand : public PluSubcommand
{
public:
    using PluSubcommand::PluSubcommand;
    int run(const QStringList& arguments) override
    {
        const auto table = loadTable();
        if (!table)
            return 1;
        const auto rows = table->plus(table->GetRecordCount());
        const plu::PluDownloadOptions options{m_context.dm().home().path(), m_codePage};
        if (arguments.contains(u"--dry-run"_s)) {
            quint32 pluSize = 10;
            quint32 batchSize = 10;
            const qsizetype at = arguments.indexOf(u"--hash-sizes"_s);
            if (at >= 0) {
                const QStringList sizes = arguments.value(at + 1).split(u',');
                bool ok1 = false;
                bool ok2 = false;
                pluSize = sizes.value(0).toUInt(&ok1);
                batchSize = sizes.value(1).toUInt(&ok2);
                if (sizes.size() != 2 || !ok1 || !ok2) {
                    m_context.fail(u"--hash-sizes wants PLU,BATCH: "_s + arguments.value(at + 1));
                    return 2;
                }
            }
            return report(plu::BuildPluDownload(rows, pluSize, batchSize, options), true, {});
        }
        comm::CommThread worker(m_context.dm().home().path());
        plu::PluDownload download(worker, options);
        QEventLoop loop;
        bool ok = false;
        QString message;
        QObject::connect(&download, &plu::PluDownload::finished, &loop,
                         [&](bool success, const QString& text) {
                             ok = success;
                             message = text;
                             loop.quit();
                         });
        if (!download.start(rows, linkcommon::settingsFor(m_context))) {
            m_context.fail(lang::UiText::text(u"STR_SYSTEM_ERR"));
            return 1;
        }
        loop.exec();
        plu::PluDownloadPlan plan = download.plan();
        if (!ok && plan.ok())
            plan.errors.append(message);
        return report(plan, false, ok ? message : QString());
    }

private:
    int report(const plu::PluDownloadPlan& plan, bool dryRun, const QString& result)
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
            m_context.printJson({{u"command"_s, u"plu download"_s},
                                 {u"ok"_s, plan.ok()},
                                 {u"dryRun"_s, dryRun},
                                 {u"count"_s, plan.pluCount},
                                 {u"tables"_s, tables},
                                 {u"warnings"_s, QJsonArray::fromStringList(plan.warnings)},
                                 {u"errors"_s, QJsonArray::fromStringList(plan.errors)},
                                 {u"result"_s, result}});
        } else if (plan.ok()) {
            if (dryRun) {
                m_context.out() << lang::UiText::text(u"STR_PLUCOUNT") << u": "_s << plan.pluCount
                                << Qt::endl;
                if (plan.pluCount == 0)
                    m_context.out() << lang::UiText::text(u"STR_ERASE_ALL") << Qt::endl;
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
};

class UploadSubcommand : public PluSubcommand
{
public:
    using PluSubcommand::PluSubcommand;
    int run(const QStringList&) override
    {
        comm::CommThread worker(m_context.dm().home().path());
        auto table = std::make_unique<plu::PluTable>();
        plu::PluUpload upload(worker, *table, m_codePage);
        QEventLoop loop;
        bool ok = false;
        bool noData = false;
        QString message;
        QObject::connect(&upload, &plu::PluUpload::finished, &loop,
                         [&](bool success, bool empty, const QString& text) {
                             ok = success;
                             noData = empty;
                             message = text;
                             loop.quit();
                         });
        if (!upload.start(linkcommon::settingsFor(m_context))) {
            m_context.fail(lang::UiText::text(u"STR_SYSTEM_ERR"));
            return 1;
        }
        loop.exec();
        if (!ok) {
            m_context.fail(message);
            return 1;
        }
        if (noData) {
            // The scale holds no PLU: the stored list stays as it is.
            if (m_context.json)
                m_context.printJson(
                    {{u"command"_s, u"plu upload"_s}, {u"ok"_s, true}, {u"count"_s, 0}, {u"noData"_s, true}});
            else
                m_context.out() << lang::UiText::text(u"STR_ERR_NOPLU") << Qt::endl;
            return 0;
        }
        int count = 0;
        if (!saveTable(*table, &count))
            return 1;
        return printCount(u"plu upload"_s, count);
    }
};

class RebuildSubcommand : public PluSubcommand
{
public:
    using PluSubcommand::PluSubcommand;
    int run(const QStringList& arguments) override
    {
        bool ok = false;
        const int count = arguments.value(0).toInt(&ok);
        if (!ok || count < plu::MinSampleCount || count > plu::MaxSampleCount) {
            m_context.fail(u"plu rebuild wants a count from %1 to %2"_s.arg(plu::MinSampleCount)
                               .arg(plu::MaxSampleCount));
            return 2;
        }
        auto table = std::make_unique<plu::PluTable>();
        plu::RebuildSamplePlus(*table, count);
        int saved = 0;
        if (!saveTable(*table, &saved))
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
           "plu download [--dry-run [--hash-sizes PLU,BATCH]]\n"
           "                       send the PLUs to the scale: checks, hash-table sizes, the four\n"
           "                       tables, the PLU count; with no PLU the scale's PLUs are erased.\n"
           "                       --dry-run checks and builds every image without any traffic\n"
           "                       (hash sizes 10,10 unless given) and prints what would be sent\n"
           "plu upload             read the PLU table and stock from the scale and store them as\n"
           "                       the current scale's PLUs\n"
           "plu rebuild N          store the sample PLUs 1 to N (1 to 60000)\n"
           "The current scale is --scale N or COMMUNICATION/SCALENO.\n"_s +
           linkcommon::linkOptionsHelp();
}

int PluCommand::run(CliContext& context, const QStringList& arguments)
{
    const QString sub = arguments.value(0);
    const QStringList rest = arguments.mid(1);
    const bool needsFile = sub == u"import"_s || sub == u"export"_s;
    const bool needsCount = sub == u"rebuild"_s;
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
    return command->run(rest);
}
