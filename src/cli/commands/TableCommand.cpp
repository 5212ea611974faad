// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/TableCommand.h"

#include "cli/CliContext.h"
#include "cli/JobRunner.h"
#include "cli/commands/LinkCommon.h"
#include "core/app/TableSession.h"
#include "core/comm/CommThread.h"
#include "core/lang/UiText.h"
#include "core/tables/TableCsv.h"
#include "core/tables/TableDescriptions.h"
#include "core/tables/TableRecords.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

/// The table the command line calls name (clerk, dept, division, promoter, default1, default2).
std::optional<tables::TableKind> tableKindOf(const QString& name)
{
    // Linear search by exact, case-sensitive cliName; an unknown or missing name yields nullopt,
    // which TableCommand::run reports as a usage error before any subcommand is built.
    for (const tables::TableDescription& table : tables::tableDescriptions())
        if (name == table.cliName)
            return table.kind;
    return std::nullopt;
}

/// What every subcommand works with: the current scale's table NAME through a TableSession.
class TableSubcommand
{
public:
    // Each subcommand object serves a single run, and its TableSession works on the context's
    // shared workspace, so load and save change the tables later read through settingsTables().
    TableSubcommand(CliContext& context, QString command, tables::TableKind kind)
        : m_context(context)
        , m_command(std::move(command))
        , m_kind(kind)
        , m_session(context.workspace())
    {}
    virtual ~TableSubcommand() = default;
    virtual int run(const QStringList& arguments) = 0;

protected:
    /// Loads the stored table into the workspace; false (with the reason on stderr) when it
    /// cannot.
    bool load()
    {
        // A failed load ends the subcommand with exit code 1; warnings from a successful load only
        // go to stderr and do not stop it.
        const codec::Result<void> loaded = m_session.load(m_kind);
        if (!loaded) {
            fail(loaded.error());
            return false;
        }
        for (const QString& warning : m_session.warnings())
            m_context.err() << warning << Qt::endl;
        return true;
    }

    // Always returns 1: the main error goes through the context, each detail line goes to stderr,
    // and in JSON mode one object is printed with an errors array only when details exist.
    int fail(const QString& error, const QStringList& errors = {})
    {
        m_context.fail(error);
        for (const QString& line : errors)
            m_context.err() << line << Qt::endl;
        if (m_context.json) {
            QJsonObject object{{u"command"_s, m_command}, {u"ok"_s, false}, {u"error"_s, error}};
            if (!errors.isEmpty())
                object.insert(u"errors"_s, QJsonArray::fromStringList(errors));
            m_context.printJson(object);
        }
        return 1;
    }

    /// The rows of the table that hold a name.
    int namedRows() const { return tables::namedRows(m_kind, m_context.workspace().settingsTables()); }

    CliContext& m_context;
    QString m_command;
    tables::TableKind m_kind;
    app::TableSession m_session;
};

class ExportSubcommand : public TableSubcommand
{
public:
    using TableSubcommand::TableSubcommand;
    // Loads first so the file holds the stored table; run has already checked that exactly one
    // argument, the file path, is present.
    int run(const QStringList& arguments) override
    {
        if (!load())
            return 1;
        const tables::SettingsTables& all = m_context.workspace().settingsTables();
        const codec::Result<void> written = tables::writeTableCsv(arguments.value(0), m_kind, all);
        if (!written)
            return fail(written.error());
        // The printed count is the rows with a name, not every grid row written to the file.
        const int rows = namedRows();
        if (m_context.json)
            m_context.printJson({{u"command"_s, m_command}, {u"ok"_s, true}, {u"rows"_s, rows}});
        else
            m_context.out() << rows << Qt::endl;
        return 0;
    }
};

class ImportSubcommand : public TableSubcommand
{
public:
    using TableSubcommand::TableSubcommand;
    int run(const QStringList& arguments) override
    {
        // The records the grid does not show keep their stored values.
        if (!load())
            return 1;
        app::Workspace& workspace = m_context.workspace();
        // The CSV is checked against the loaded tables and the session's code page; import.tables
        // replaces the workspace tables only when import.ok() holds, so a refused file changes
        // nothing.
        const tables::TableCsvImport import = tables::readTableCsv(
            arguments.value(0), m_kind, workspace.settingsTables(), m_session.codePage());
        if (!import.ok())
            return fail(u"%1: nothing imported"_s.arg(arguments.value(0)), import.errors);
        workspace.settingsTables() = import.tables;
        const codec::Result<void> saved = m_session.save(m_kind);
        if (!saved) {
            // The stored rows stay as they were; so does the workspace.
            (void)m_session.load(m_kind);
            return fail(saved.error());
        }
        // rows counts named rows after the import, while fileRows is the row count the file itself
        // supplied, so the two can differ.
        const int rows = namedRows();
        if (m_context.json)
            m_context.printJson({{u"command"_s, m_command},
                                 {u"ok"_s, true},
                                 {u"rows"_s, rows},
                                 {u"fileRows"_s, import.rowCount}});
        else
            m_context.out() << rows << Qt::endl;
        return 0;
    }
};

class DownloadSubcommand : public TableSubcommand
{
public:
    using TableSubcommand::TableSubcommand;
    int run(const QStringList&) override
    {
        if (!load())
            return 1;
        // The job is built from the tables just loaded; if it cannot be built, the error is
        // reported before the link is opened.
        const codec::Result<comm::TransferJob> job = m_session.downloadJob(m_kind);
        if (!job)
            return fail(job.error());
        comm::CommThread& worker = m_context.workspace().worker();
        JobRunner runner(m_context, worker);
        // The transfer runs on the workspace's worker thread with link settings taken from the
        // context's command-line options.
        const JobRunner::Outcome outcome = runner.run(job.value(), linkcommon::settingsFor(m_context));
        if (outcome.ok && !m_context.json)
            m_context.out() << outcome.result << Qt::endl;
        // finish turns the outcome into the exit code and the JSON reply, adding the named-row
        // count.
        return JobRunner::finish(m_context, m_command, outcome, {{u"rows"_s, namedRows()}});
    }
};

class UploadSubcommand : public TableSubcommand
{
public:
    using TableSubcommand::TableSubcommand;
    // The steps run in a fixed order: transfer, then the session's own upload error, then a save
    // only when everything succeeded and the scale had the table.
    int run(const QStringList&) override
    {
        // The records the upload does not reach keep their stored values.
        if (!load())
            return 1;
        comm::CommThread& worker = m_context.workspace().worker();
        const comm::TransferJob job = m_session.uploadJob(m_kind);
        JobRunner runner(m_context, worker);
        JobRunner::Outcome outcome = runner.run(job, linkcommon::settingsFor(m_context));
        // Read after the transfer, because the session learns during the upload whether the scale
        // had any data.
        const bool noData = m_session.uploadFoundNoData();
        // A transfer that completed on the link can still be refused by the session; that error
        // then replaces success so nothing is saved.
        if (outcome.ok && !m_session.uploadError().isEmpty()) {
            outcome.ok = false;
            outcome.error = m_session.uploadError();
        }
        if (outcome.ok && !noData) {
            const codec::Result<void> saved = m_session.save(m_kind);
            if (!saved) {
                outcome.ok = false;
                outcome.error = saved.error();
            }
        }
        // With no data, nothing is saved and zero rows are reported instead of the stored count.
        const int rows = noData ? 0 : namedRows();
        if (outcome.ok && !m_context.json)
            // No such table on the scale: the stored rows stay as they are.
            m_context.out() << (noData ? lang::UiText::text(lang::key::STR_NODATA) : QString::number(rows))
                            << Qt::endl;
        // noData goes into the result so JSON callers can tell a missing table from an empty one.
        return JobRunner::finish(m_context, m_command, outcome, {{u"rows"_s, rows}, {u"noData"_s, noData}});
    }
};

} // namespace

QString TableCommand::summary() const
{
    return u"a settings table of the current scale: export, import, download, upload"_s;
}

QString TableCommand::usage() const
{
    // The shared link options help is appended after the table-specific text.
    return u"table export NAME FILE.csv\n"
           "                       write the current scale's table NAME to FILE.csv (UTF-8, a title\n"
           "                       row, one record per grid row); prints the rows that have a name\n"
           "table import NAME FILE.csv\n"
           "                       replace the current scale's table NAME by the rows of FILE.csv;\n"
           "                       every row is checked first and nothing is stored when one is\n"
           "                       refused (each problem names the file's row and the column)\n"
           "table download NAME    send the stored table NAME to the scale\n"
           "table upload NAME      read the table NAME from the scale and store it\n"
           "NAME is clerk, dept, division, promoter, default1 or default2. The CSV columns:\n"
           "  clerk     No,Name,Password,Purview\n"
           "  dept      No,Name,Reserved\n"
           "  division  No,DeptNum,Name,Price,Decimal,Flags,FisItem,Reserve (Price as \"12.5\")\n"
           "  promoter  No,Name,Reserve\n"
           "  default1, default2  No,Name,Reserved\n"
           "No is the grid row; rows not in the file are empty. Limits: names and texts within\n"
           "their bytes in the code page, passwords up to 8 of 0-9 % & ( . (they appear in clear\n"
           "only in the file, never on the terminal), Purview 0 to 65535, Price up to 990000,\n"
           "Decimal, Flags and FisItem 0 to 255.\n"
           "The current scale is --scale N or COMMUNICATION/SCALENO. --json prints the rows with a\n"
           "name (and, for transfers, the bytes and blocks). download and upload show a progress\n"
           "bar on a terminal; Ctrl-C cancels them.\n"_s +
           linkcommon::linkOptionsHelp();
}

// Checks run in order: subcommand word, table name, argument count. Each usage error exits 2,
// while failures inside a subcommand exit 1.
int TableCommand::run(CliContext& context, const QStringList& arguments)
{
    const QString sub = arguments.value(0);
    // A missing NAME becomes an empty string, so it is reported as "not a table name: " followed
    // by nothing.
    const std::optional<tables::TableKind> kind = tableKindOf(arguments.value(1));
    const QStringList rest = arguments.mid(2);
    const bool needsFile = sub == u"import"_s || sub == u"export"_s;
    const bool known = needsFile || sub == u"download"_s || sub == u"upload"_s;
    if (!known) {
        context.fail(u"unknown table command: "_s + sub + u"\nusage:\n"_s + usage());
        return 2;
    }
    if (!kind) {
        context.fail(u"not a table name: "_s + arguments.value(1) + u"\nusage:\n"_s + usage());
        return 2;
    }
    // Example: "table export clerk out.csv" leaves rest = ["out.csv"], size 1, which is accepted;
    // "table download clerk x" leaves size 1 where 0 is required, so it prints the usage text.
    if (rest.size() != (needsFile ? 1 : 0)) {
        context.fail(u"usage:\n"_s + usage());
        return 2;
    }
    const QString command = u"table "_s + sub;
    std::unique_ptr<TableSubcommand> subcommand;
    // The final else means upload, since the known check has already limited sub to the four
    // subcommands.
    if (sub == u"export"_s)
        subcommand = std::make_unique<ExportSubcommand>(context, command, *kind);
    else if (sub == u"import"_s)
        subcommand = std::make_unique<ImportSubcommand>(context, command, *kind);
    else if (sub == u"download"_s)
        subcommand = std::make_unique<DownloadSubcommand>(context, command, *kind);
    else
        subcommand = std::make_unique<UploadSubcommand>(context, command, *kind);
    return subcommand->run(rest);
}
