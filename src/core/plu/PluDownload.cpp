#include "plu/PluDownload.h"

#include "app/IniFile.h"
#include "comm/CommThread.h"
#include "comm/EcrHashSize.h"
#include "comm/Protocol.h"
#include "lang/UiText.h"
#include "plu/PluHash.h"
#include "plu/PluImage.h"
#include "plu/PluUnique.h"

#include <QDir>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace plu {

namespace {

/// The names the images are written under in Data/.
constexpr QStringView DataFile = u"PluData.hex";
constexpr QStringView StockFile = u"PluStock.hex";
constexpr QStringView BarcodeHashFile = u"PlubarcodeHash.hex";
constexpr QStringView BatchHashFile = u"PlubatchNoHash.hex";

bool writeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = lang::UiText::format(u"STR_PLUX_FILE_WRITE", path, file.errorString());
        return false;
    }
    return true;
}

int blocksOf(const QByteArray& bytes, bool skipEmpty)
{
    int blocks = 0;
    for (qsizetype at = 0; at < bytes.size(); at += 256)
        blocks += !skipEmpty || quint8(bytes[at]) != 0xFF ? 1 : 0;
    return blocks;
}

} // namespace

QString dollarAddress(const QString& addr)
{
    if (addr.size() > 2 && (addr.startsWith(u"0x"_s) || addr.startsWith(u"0X"_s)))
        return u"$"_s + addr.mid(2);
    return addr;
}

QList<PluDownloadSection> readPluDownloadSections(const app::IniFile& ini, QStringList* errors)
{
    struct Default
    {
        QStringView section;
        QStringView file;
        QStringView promptKey;
    };
    static constexpr Default defaults[] = {
        {u"PluData", u"PluData.hex", u"STR_PLU_DATA"},
        {u"PluStock", u"PluStock.hex", u"STR_PLU_STOCK_DATA"},
        {u"PLUBarcodeHash", u"PLUBarcodeHash.hex", u"STR_PLU_BARCODE_HASH"},
        {u"PLUBatchNoHash", u"PLUBatchNoHash.hex", u"STR_PLU_BATCHNO_HASH"},
    };
    QList<PluDownloadSection> sections;
    for (const Default& d : defaults) {
        PluDownloadSection s;
        s.section = d.section.toString();
        s.pos = ini.value(d.section, u"POS");
        s.addr = dollarAddress(ini.value(d.section, u"ADDR", u"0"_s));
        QString error;
        const std::optional<quint32> p1 = comm::readIniAddress(ini, d.section, u"ADDR", &error);
        s.p1 = p1.value_or(0);
        if (!p1 && errors)
            errors->append(error);
        s.fileName = ini.value(d.section, u"FILE", d.file.toString());
        s.promptKey = d.promptKey.toString();
        sections.append(s);
    }
    return sections;
}

QString findFileNoCase(const QString& folder, const QString& name, const QStringList& preferred)
{
    const QDir dir(folder);
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    QStringList matches;
    for (const QString& file : files) {
        if (file.compare(name, Qt::CaseInsensitive) == 0)
            matches.append(file);
    }
    for (const QString& file : preferred) {
        if (matches.contains(file))
            return dir.filePath(file);
    }
    if (matches.contains(name))
        return dir.filePath(name);
    return dir.filePath(matches.isEmpty() ? name : matches.first());
}

PluDownloadPlan CheckPluDownload(std::span<const PluRecord> rows, const PluDownloadOptions& options)
{
    PluDownloadPlan plan;
    plan.pluCount = int(rows.size());
    const QStringList report = CheckPluUnique(rows);
    if (!report.isEmpty()) {
        plan.notUnique = true;
        plan.errors = report;
        QString error;
        if (!WriteCheckPluUnique(QDir(options.homeDir).filePath(u"CheckPluUnique.txt"_s), report,
                                 options.codePage, &error))
            plan.errors.append(error);
        return plan;
    }
    const DownloadCheck check = CheckDownloadRows(rows, options.codePage);
    for (const auto& issue : check.errors)
        plan.errors.append(issue.text);
    for (const auto& issue : check.warnings)
        plan.warnings.append(issue.text);
    return plan;
}

PluDownloadPlan BuildPluDownload(std::span<const PluRecord> rows, quint32 pluHashSize, quint32 batchHashSize,
                                 const PluDownloadOptions& options)
{
    PluDownloadPlan plan = CheckPluDownload(rows, options);
    plan.pluHashSize = pluHashSize;
    plan.batchHashSize = batchHashSize;
    if (!plan.ok() || plan.pluCount == 0)
        return plan;

    const auto data = BuildPluDataImage(rows, options.codePage);
    const auto barcode = BuildBarcodeHash(rows, pluHashSize);
    const auto batch = BuildBatchNoHash(rows, batchHashSize);
    for (const QString& error : {data.error(), barcode.error(), batch.error()}) {
        if (!error.isEmpty())
            plan.errors.append(error);
    }
    if (!plan.ok())
        return plan;

    const QDir home(options.homeDir);
    const QString dataDir = home.filePath(u"Data"_s);
    if (!QDir().mkpath(dataDir)) {
        plan.errors.append(lang::UiText::format(u"STR_PLUX_FILE_WRITE", dataDir, QString()));
        return plan;
    }
    const QByteArray images[] = {data.value(), BuildPluStockImage(rows), barcode.value().bytes,
                                 batch.value().bytes};
    const QStringView names[] = {DataFile, StockFile, BarcodeHashFile, BatchHashFile};
    QString error;
    for (int i = 0; i < 4; ++i) {
        if (!writeFile(QDir(dataDir).filePath(names[i].toString()), images[i], &error)) {
            plan.errors.append(error);
            return plan;
        }
    }

    app::IniFile ini(home.filePath(u"iap.ini"_s));
    if (!ini.load()) {
        plan.errors.append(ini.errorString());
        return plan;
    }
    QStringList written;
    for (QStringView name : names)
        written.append(name.toString());
    const QList<PluDownloadSection> sections = readPluDownloadSections(ini, &plan.errors);
    if (!plan.ok())
        return plan;
    for (const PluDownloadSection& section : sections) {
        PluDownloadEntry entry;
        entry.section = section;
        entry.path = findFileNoCase(dataDir, section.fileName, written);
        const QFileInfo info(entry.path);
        // The progress counts what is sent: a hash table's empty blocks are skipped.
        const bool hash = section.promptKey.contains(u"HASH"_s);
        for (int i = 0; i < 4; ++i) {
            if (info.fileName() == names[i])
                entry.blocks = blocksOf(images[i], hash);
        }
        entry.bytes = info.exists() ? info.size() : 0;
        plan.entries.append(entry);
    }
    return plan;
}

void QueuePluDownload(comm::CommThread& worker, const PluDownloadPlan& plan)
{
    worker.lists().clear();
    if (plan.entries.isEmpty()) {
        // The erase-only job: the first prompt marks a PLU download, no file follows.
        worker.PromptList().append(lang::UiText::text(u"STR_PLU_DATA"));
        return;
    }
    for (const PluDownloadEntry& entry : plan.entries)
        worker.lists().add(entry.section.pos, entry.section.addr, lang::UiText::text(entry.section.promptKey),
                           entry.path);
    worker.setPluRecordCount(plan.pluCount);
}

PluDownload::PluDownload(comm::CommThread& worker, PluDownloadOptions options, QObject* parent)
    : QObject(parent)
    , m_worker(worker)
    , m_options(std::move(options))
    , m_hashSize(std::make_unique<comm::EcrHashSize>(worker))
{
    connect(m_hashSize.get(), &comm::EcrHashSize::finished, this, &PluDownload::sizesKnown);
    connect(m_hashSize.get(), &comm::EcrHashSize::messageShown, this, &PluDownload::processMessage);
    connect(m_hashSize.get(), &comm::EcrHashSize::messageHidden, this, [this] { emit processMessage({}); });
    connect(m_hashSize.get(), &comm::EcrHashSize::failed, this, &PluDownload::hashSizeFailed);
    connect(&worker, &comm::CommThread::jobFinished, this, [this](int work) { jobEnded(work, true, {}); });
    connect(&worker, &comm::CommThread::jobFailed, this,
            [this](int work, int, const QString& text) { jobEnded(work, false, text); });
}

PluDownload::~PluDownload() = default;

bool PluDownload::start(std::span<const PluRecord> rows, const comm::LinkSettings& link)
{
    if (m_running || m_worker.isBusy())
        return false;
    return startChecked(rows, CheckPluDownload(rows, m_options), link);
}

bool PluDownload::startChecked(std::span<const PluRecord> rows, const PluDownloadPlan& checked,
                               const comm::LinkSettings& link)
{
    if (m_running || m_worker.isBusy())
        return false;
    m_rows.assign(rows.begin(), rows.end());
    m_link = link;
    m_running = true;
    m_jobStarted = false;
    m_plan = checked;
    if (!m_plan.ok()) {
        QMetaObject::invokeMethod(
            this, [this] { finish(false, m_plan.errors.join(u'\n')); }, Qt::QueuedConnection);
        return true;
    }
    if (m_plan.pluCount == 0) {
        QueuePluDownload(m_worker, m_plan);
        m_jobStarted = m_worker.StartWork(comm::WorkDownload, m_link, 0, 256);
        if (m_jobStarted)
            QMetaObject::invokeMethod(this, &PluDownload::jobRunning, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(
                this, [this] { finish(false, lang::UiText::text(u"STR_SYSTEM_ERR")); }, Qt::QueuedConnection);
        return true;
    }
    m_hashSize->GetEcrHashSize(comm::EcrHashSize::ForceRequest, m_link);
    return true;
}

void PluDownload::sizesKnown(int result)
{
    if (!m_running || m_jobStarted)
        return;
    if (result != 0) {
        finish(false, m_hashSize->errorText());
        return;
    }
    emit processMessage(lang::UiText::text(u"STR_PREPARE_DATA"));
    m_plan = BuildPluDownload(m_rows, m_worker.PluHashSize(), m_worker.BatchHashSize(), m_options);
    emit processMessage({});
    if (!m_plan.ok()) {
        finish(false, m_plan.errors.join(u'\n'));
        return;
    }
    QueuePluDownload(m_worker, m_plan);
    const int para1 = m_plan.entries.isEmpty() ? 0 : int(m_plan.entries.last().section.p1);
    m_jobStarted = m_worker.StartWork(comm::WorkDownload, m_link, para1, 256);
    if (m_jobStarted)
        emit jobRunning();
    else
        finish(false, lang::UiText::text(u"STR_SYSTEM_ERR"));
}

void PluDownload::jobEnded(int work, bool ok, const QString& text)
{
    if (!m_running || !m_jobStarted || work != comm::WorkDownload)
        return;
    finish(ok, ok ? m_worker.ResultText() : text);
}

void PluDownload::finish(bool ok, const QString& message)
{
    m_running = false;
    m_jobStarted = false;
    emit finished(ok, message);
}

} // namespace plu
