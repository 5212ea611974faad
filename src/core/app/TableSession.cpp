// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/TableSession.h"

#include "core/app/Workspace.h"
#include "core/comm/CommThread.h"
#include "core/lang/UiText.h"
#include "core/storage/IniFile.h"
#include "core/tables/TableImages.h"
#include "core/tables/TableIni.h"
#include "core/tables/TableStore.h"

namespace app {

namespace {

/// P1 of the first block of every table download and upload.
constexpr quint32 DownloadFirstAddress = 0xFF000001;
constexpr quint32 UploadFirstAddress = 0x1000001;

/// The default list (1 or 2) of kind.
int defaultList(tables::TableKind kind)
{
    return kind == tables::TableKind::Default1 ? 1 : 2;
}

/// The label of the table in the job (what the progress window shows as the table passes).
QString downloadPrompt(tables::TableKind kind)
{
    using lang::UiText;
    namespace key = lang::key;
    switch (kind) {
    case tables::TableKind::Clerk:
        return UiText::text(key::STR_DL_CLERK);
    case tables::TableKind::Dept:
        return UiText::text(key::STR_DL_DEPT);
    case tables::TableKind::Division:
        return UiText::text(key::STR_DL_DIVISION1);
    case tables::TableKind::Promoter:
        return UiText::text(key::STR_DL_PROMOTOR1);
    case tables::TableKind::Default1:
        return UiText::text(key::STR_DL_DEFAULT1);
    case tables::TableKind::Default2:
        return UiText::text(key::STR_DL_DEFAULT2);
    }
    return {};
}

QString uploadPrompt(tables::TableKind kind)
{
    using lang::UiText;
    namespace key = lang::key;
    switch (kind) {
    case tables::TableKind::Clerk:
        return UiText::text(key::STR_UP_CLERK);
    case tables::TableKind::Dept:
        return UiText::text(key::STR_UP_DEPT);
    case tables::TableKind::Division:
        return UiText::text(key::STR_UP_DPTTYPE);
    case tables::TableKind::Promoter:
        return UiText::text(key::STR_UP_PROMOTOR);
    case tables::TableKind::Default1:
        // Each list under its own name, not as "department data".
        return UiText::text(key::STR_UP_DEFAULT1);
    case tables::TableKind::Default2:
        return UiText::text(key::STR_UP_DEFAULT2);
    }
    return {};
}

} // namespace

TableSession::TableSession(Workspace& workspace, QObject* parent)
    : QObject(parent)
    , m_workspace(workspace)
{}

TableSession::~TableSession()
{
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
    m_warnings.clear();
    tables::SettingsTables& all = m_workspace.settingsTables();
    const int scaleNo = m_workspace.scaleNo();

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
        if (auto rows = store.loadDefaults(scaleNo, defaultList(kind))) {
            (kind == TableKind::Default1 ? all.defaults1 : all.defaults2) = *rows;
            loaded = true;
        }
        break;
    case TableKind::Division:
    case TableKind::Promoter:
        break;
    }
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
        stored = kind == TableKind::Division ? tables::saveDivisions(iniPath, all.divisions, &error)
                                             : tables::savePromoters(iniPath, all.promoters, &error);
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
            stored = store.saveDefaults(scaleNo, 1, all.defaults1);
            break;
        case TableKind::Default2:
            stored = store.saveDefaults(scaleNo, 2, all.defaults2);
            break;
        case TableKind::Division:
        case TableKind::Promoter:
            break;
        }
        if (!stored)
            error = store.errorString();
    }
    if (!stored)
        return codec::Result<void>::failure(error);

    if (tables::writeTableImage(m_workspace.home().path(), kind, image.value(), &error).isEmpty())
        return codec::Result<void>::failure(error);
    return codec::Result<void>::success();
}

codec::Result<comm::TransferJob> TableSession::downloadJob(tables::TableKind kind) const
{
    const codec::Result<QByteArray> image =
        tables::buildTableImage(kind, m_workspace.settingsTables(), codePage());
    if (!image)
        return codec::Result<comm::TransferJob>::failure(image.error());
    return codec::Result<comm::TransferJob>::success(
        comm::TransferJob::download({comm::TableTransfer::download(
            downloadCommand(kind), DownloadFirstAddress, downloadPrompt(kind), image.value())}));
}

comm::TransferJob TableSession::uploadJob(tables::TableKind kind)
{
    registerDecoders();
    m_uploadError.clear();
    m_uploadNoData = false;
    return comm::TransferJob::upload(
        {comm::TableTransfer::upload(uploadCommand(kind), UploadFirstAddress, uploadPrompt(kind))});
}

void TableSession::registerDecoders()
{
    if (m_decodersRegistered)
        return;
    tables::registerTableDecoders(m_workspace.worker().dispatcher(), m_workspace.settingsTables(), codePage(),
                                  [this](tables::TableKind kind, const tables::TableDecodeResult& result) {
                                      if (m_uploadError.isEmpty() && !result.error.isEmpty())
                                          m_uploadError = result.error;
                                      if (result.noData && result.blockNumber == 1)
                                          m_uploadNoData = true;
                                      emit blockDecoded(kind, result);
                                  });
    m_decodersRegistered = true;
}

QString TableSession::progressLabel(tables::TableKind kind, bool download) const
{
    if (!download)
        return uploadPrompt(kind);
    using lang::UiText;
    namespace key = lang::key;
    switch (kind) {
    case tables::TableKind::Clerk:
        return UiText::text(key::STR_DL_CLERK);
    case tables::TableKind::Dept:
        return UiText::text(key::STR_DL_DEPT);
    case tables::TableKind::Division:
        return UiText::text(key::STR_DL_DIVISION);
    case tables::TableKind::Promoter:
        return UiText::text(key::STR_DL_PROMOTOR);
    case tables::TableKind::Default1:
        return UiText::text(key::STR_DL_DEFAULT1);
    case tables::TableKind::Default2:
        return UiText::text(key::STR_DL_DEFAULT2);
    }
    return {};
}

quint8 TableSession::downloadCommand(tables::TableKind kind)
{
    switch (kind) {
    case tables::TableKind::Clerk:
        return 0x0E;
    case tables::TableKind::Dept:
        return 0x0F;
    case tables::TableKind::Division:
        return 0x0D;
    case tables::TableKind::Promoter:
        return 0x10;
    case tables::TableKind::Default1:
        return 0x40;
    case tables::TableKind::Default2:
        return 0x41;
    }
    return 0;
}

quint8 TableSession::uploadCommand(tables::TableKind kind)
{
    switch (kind) {
    case tables::TableKind::Clerk:
        return tables::ClerkReply;
    case tables::TableKind::Dept:
        return tables::DeptReply;
    case tables::TableKind::Division:
        return tables::DivisionReply;
    case tables::TableKind::Promoter:
        return tables::PromoterReply;
    case tables::TableKind::Default1:
        return tables::Default1Reply;
    case tables::TableKind::Default2:
        return tables::Default2Reply;
    }
    return 0;
}

} // namespace app
