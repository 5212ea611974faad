// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/TableSession.h"

#include "core/app/Workspace.h"
#include "core/comm/CommThread.h"
#include "core/lang/UiText.h"
#include "core/storage/IniFile.h"
#include "core/tables/TableDescriptions.h"
#include "core/tables/TableImages.h"
#include "core/tables/TableIni.h"
#include "core/tables/TableStore.h"

namespace app {

TableSession::TableSession(Workspace& workspace, QObject* parent)
    : QObject(parent)
    , m_workspace(workspace)
{}

TableSession::~TableSession()
{
    // Decoders are registered lazily by uploadJob(), so they are removed only if that ever ran.
    if (m_decodersRegistered)
        tables::unregisterTableDecoders(m_workspace.worker().dispatcher());
}

QString TableSession::codePage() const
{
    return m_workspace.databases().flags().codepage;
}

codec::Result<void> TableSession::load(tables::TableKind kind)
{
    using tables::TableKind;
    // Warnings belong to the last load only. A failed load leaves them empty.
    m_warnings.clear();
    tables::SettingsTables& all = m_workspace.settingsTables();
    const int scaleNo = m_workspace.scaleNo();

    // Divisions and promoters are read fresh from iap.ini on each load, not from the database, and
    // they bring no warnings.
    if (kind == TableKind::Division || kind == TableKind::Promoter) {
        IniFile ini(m_workspace.home().iniPath());
        if (!ini.load())
            return codec::Result<void>::failure(ini.errorString());
        if (kind == TableKind::Division)
            all.divisions = tables::readDivisions(ini);
        else
            all.promoters = tables::readPromoters(ini);
        return codec::Result<void>::success();
    }

    // The other kinds come from the main database, filtered by the current scale number.
    tables::TableStore store(m_workspace.databases().mainConnection());
    bool loaded = false;
    switch (kind) {
    case TableKind::Clerk:
        if (auto rows = store.loadClerks(scaleNo)) {
            all.clerks = *rows;
            loaded = true;
        }
        break;
    case TableKind::Dept:
        if (auto rows = store.loadDepartments(scaleNo)) {
            all.departments = *rows;
            loaded = true;
        }
        break;
    case TableKind::Default1:
    case TableKind::Default2:
        // Both default tables go through loadDefaults(). They differ only by the defaultList of
        // their description and by the member that receives the rows.
        if (auto rows = store.loadDefaults(scaleNo, tables::describe(kind).defaultList)) {
            (kind == TableKind::Default1 ? all.defaults1 : all.defaults2) = *rows;
            loaded = true;
        }
        break;
    // Division and Promoter returned above. These cases leave loaded false and only complete the
    // switch.
    case TableKind::Division:
    case TableKind::Promoter:
        break;
    }
    // On failure the in-memory table keeps its previous rows.
    if (!loaded)
        return codec::Result<void>::failure(store.errorString());
    m_warnings = store.warnings();
    return codec::Result<void>::success();
}

codec::Result<void> TableSession::save(tables::TableKind kind)
{
    using tables::TableKind;
    const tables::SettingsTables& all = m_workspace.settingsTables();
    // The image first: rows it cannot carry are not stored either.
    const codec::Result<QByteArray> image = tables::buildTableImage(kind, all, codePage());
    if (!image)
        return codec::Result<void>::failure(image.error());

    const int scaleNo = m_workspace.scaleNo();
    QString error;
    bool stored = false;
    if (kind == TableKind::Division || kind == TableKind::Promoter) {
        const QString iniPath = m_workspace.home().iniPath();
        const codec::Result<void> saved = kind == TableKind::Division
                                              ? tables::saveDivisions(iniPath, all.divisions)
                                              : tables::savePromoters(iniPath, all.promoters);
        stored = saved.ok();
        // The error text is copied even on success, but it is only used when stored is false.
        error = saved.error();
    } else {
        tables::TableStore store(m_workspace.databases().mainConnection());
        switch (kind) {
        case TableKind::Clerk:
            stored = store.saveClerks(scaleNo, all.clerks);
            break;
        case TableKind::Dept:
            stored = store.saveDepartments(scaleNo, all.departments);
            break;
        case TableKind::Default1:
        case TableKind::Default2:
            stored = store.saveDefaults(scaleNo, tables::describe(kind).defaultList,
                                        kind == TableKind::Default1 ? all.defaults1 : all.defaults2);
            break;
        case TableKind::Division:
        case TableKind::Promoter:
            break;
        }
        // The database error is taken from the store right after the failed save.
        if (!stored)
            error = store.errorString();
    }
    if (!stored)
        return codec::Result<void>::failure(error);

    // The image file is written only after the rows were stored. If this write fails, the database
    // or ini has already changed.
    if (const codec::Result<QString> written =
            tables::writeTableImage(m_workspace.home().path(), kind, image.value());
        !written)
        return codec::Result<void>::failure(written.error());
    return codec::Result<void>::success();
}

// Building the job touches neither disk nor database. It encodes the in-memory table and wraps it
// in one transfer with the table's download command, first address and translated label.
codec::Result<comm::TransferJob> TableSession::downloadJob(tables::TableKind kind) const
{
    const codec::Result<QByteArray> image =
        tables::buildTableImage(kind, m_workspace.settingsTables(), codePage());
    if (!image)
        return codec::Result<comm::TransferJob>::failure(image.error());
    const tables::TableDescription& table = tables::describe(kind);
    return codec::Result<comm::TransferJob>::success(comm::TransferJob::download(
        {comm::TableTransfer::download(table.downloadCommand, table.downloadFirstAddress,
                                       lang::UiText::text(table.downloadLabel), image.value())}));
}

comm::TransferJob TableSession::uploadJob(tables::TableKind kind)
{
    // Decoders are registered once per session. The error and no-data flags are reset for every
    // new upload job.
    registerDecoders();
    m_uploadError.clear();
    m_uploadNoData = false;
    const tables::TableDescription& table = tables::describe(kind);
    return comm::TransferJob::upload({comm::TableTransfer::upload(
        table.uploadCommand, table.uploadFirstAddress, lang::UiText::text(table.uploadLabel))});
}

void TableSession::registerDecoders()
{
    if (m_decodersRegistered)
        return;
    // The decoders fill the workspace's settings tables directly. The callback keeps only the
    // first non-empty error, and it counts "no data" only when it is reported for block 1.
    tables::registerTableDecoders(m_workspace.worker().dispatcher(), m_workspace.settingsTables(), codePage(),
                                  [this](tables::TableKind kind, const tables::TableDecodeResult& result) {
                                      if (m_uploadError.isEmpty() && !result.error.isEmpty())
                                          m_uploadError = result.error;
                                      if (result.noData && result.blockNumber == 1)
                                          m_uploadNoData = true;
                                      // Every decoded block is also passed on to listeners through
                                      // blockDecoded.
                                      emit blockDecoded(kind, result);
                                  });
    m_decodersRegistered = true;
}

QString TableSession::progressLabel(tables::TableKind kind, bool download) const
{
    const tables::TableDescription& table = tables::describe(kind);
    // A download shows its own progress label. An upload reuses uploadLabel, the same text as its
    // transfer label.
    return lang::UiText::text(download ? table.downloadProgressLabel : table.uploadLabel);
}

} // namespace app
