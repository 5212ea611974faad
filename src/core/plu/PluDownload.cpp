// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/PluDownload.h"

#include "core/comm/CommThread.h"
#include "core/comm/EcrHashSize.h"
#include "core/comm/Protocol.h"
#include "core/lang/UiText.h"
#include "core/plu/PluHash.h"
#include "core/plu/PluImage.h"
#include "core/plu/PluUnique.h"
#include "core/storage/IniFile.h"

#include <QDir>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <optional>

using namespace Qt::StringLiterals;

namespace plu {

namespace {

/// The names the images are written under in Data/.
constexpr QStringView DataFile = u"PluData.hex";
constexpr QStringView StockFile = u"PluStock.hex";
// The two hash images are written as "PlubarcodeHash.hex" and "PlubatchNoHash.hex", while the
// iap.ini defaults spell them "PLUBarcodeHash.hex" and "PLUBatchNoHash.hex". findFileNoCase()
// compares names case-insensitively, so the entries built later still find these images and send
// them from memory.
constexpr QStringView BarcodeHashFile = u"PlubarcodeHash.hex";
constexpr QStringView BatchHashFile = u"PlubatchNoHash.hex";

// QSaveFile writes to a temporary file and replaces path only on commit(), so a failed open, short
// write or commit leaves any old file in place. On failure error receives STR_PLUX_FILE_WRITE with
// the path and Qt's reason; error must not be null.
bool writeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = lang::UiText::format(lang::key::STR_PLUX_FILE_WRITE, path, file.errorString());
        return false;
    }
    return true;
}

// Counts 256-byte blocks, and a trailing partial block counts as one: 600 bytes gives blocks at 0,
// 256 and 512, so 3. With skipEmpty, a block whose first byte is 0xFF is not counted. If blocks 2
// and 3 of a 1024-byte hash image start with 0xFF, the result is 2.
int blocksOf(const QByteArray& bytes, bool skipEmpty)
{
    int blocks = 0;
    for (qsizetype at = 0; at < bytes.size(); at += 256)
        blocks += !skipEmpty || quint8(bytes[at]) != 0xFF ? 1 : 0;
    return blocks;
}

} // namespace

// "0x1000" and "0X1000" become "$1000". "0x" alone has size 2 and is returned unchanged. Every
// other form, including "$1000" and "4096", also passes through unchanged.
QString dollarAddress(const QString& addr)
{
    if (addr.size() > 2 && (addr.startsWith(u"0x"_s) || addr.startsWith(u"0X"_s)))
        return u"$"_s + addr.mid(2);
    return addr;
}

// The address text and the parsed P1 are read separately. If ADDR does not parse, addr still holds
// the rewritten text and p1 falls back to 0. The error is kept only when errors is given.
QList<PluDownloadSection> readPluDownloadSections(const app::IniFile& ini, QStringList* errors)
{
    struct Default
    {
        QStringView section;
        QStringView file;
        QStringView promptKey;
        comm::TableKind kind;
    };
    // The order of this table fixes the order of the sections, and so the order of plan.entries
    // and of the tables in the job.
    static constexpr Default defaults[] = {
        {u"PluData", u"PluData.hex", lang::key::STR_PLU_DATA, comm::TableKind::Plain},
        {u"PluStock", u"PluStock.hex", lang::key::STR_PLU_STOCK_DATA, comm::TableKind::Plain},
        {u"PLUBarcodeHash", u"PLUBarcodeHash.hex", lang::key::STR_PLU_BARCODE_HASH,
         comm::TableKind::HashTable},
        {u"PLUBatchNoHash", u"PLUBatchNoHash.hex", lang::key::STR_PLU_BATCHNO_HASH,
         comm::TableKind::HashTable},
    };
    QList<PluDownloadSection> sections;
    for (const Default& d : defaults) {
        PluDownloadSection s;
        s.section = d.section.toString();
        s.pos = ini.value(d.section, u"POS");
        s.addr = dollarAddress(ini.value(d.section, u"ADDR", u"0"_s));
        const codec::Result<quint32> p1 = comm::readIniAddress(ini, d.section, u"ADDR");
        s.p1 = p1.valueOr(0);
        if (!p1 && errors)
            errors->append(p1.error());
        s.fileName = ini.value(d.section, u"FILE", d.file.toString());
        s.promptKey = d.promptKey.toString();
        s.kind = d.kind;
        sections.append(s);
    }
    return sections;
}

// entryList() returns the folder's files sorted by name, or nothing if the folder is missing. The
// preferred names are tried in their own order, then the exact name, then the first
// case-insensitive match. With no match, the returned path may not exist.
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

// pluCount is set whether or not the checks pass. A uniqueness failure returns at once: the
// character and value checks do not run, and a failure to write the report is added after the
// report's lines.
PluDownloadPlan checkPluDownload(std::span<const PluRecord> rows, const PluDownloadOptions& options)
{
    PluDownloadPlan plan;
    plan.pluCount = int(rows.size());
    const QStringList report = checkPluUnique(rows);
    if (!report.isEmpty()) {
        plan.notUnique = true;
        plan.errors = report;
        const codec::Result<void> written = writeCheckPluUnique(
            QDir(options.homeDir).filePath(u"CheckPluUnique.txt"_s), report, options.codePage);
        if (!written)
            plan.errors.append(written.error());
        return plan;
    }
    const DownloadCheck check = checkDownloadRows(rows, options.codePage);
    for (const auto& issue : check.errors)
        plan.errors.append(issue.text);
    for (const auto& issue : check.warnings)
        plan.warnings.append(issue.text);
    return plan;
}

namespace {

/// The UiText keys of each preparation step: its progress text and its failure text.
struct PrepareStepKeys
{
    lang::UiKey text;
    lang::UiKey error;
};

// Q_UNREACHABLE covers enum values outside the four cases. The return after it gives the function
// a value on every path.
PrepareStepKeys prepareStepKeys(PrepareStep step)
{
    switch (step) {
    case PrepareStep::PluData:
        return {lang::key::STR_PREPARE_PLU_DATA, lang::key::STR_ERR_PLUDATA};
    case PrepareStep::PluStock:
        return {lang::key::STR_PREPARE_PLUSTOCK_DATA, lang::key::STR_ERR_PLUSTOCK_DATA};
    case PrepareStep::barcodeHash:
        return {lang::key::STR_PREPARE_PLUBARCODE_HASH_DATA, lang::key::STR_ERR_BARCODEHASH_DATA};
    case PrepareStep::batchNoHash:
        return {lang::key::STR_PREPARE_PLUBATCH_HASH_DATA, lang::key::STR_ERR_BATCHHASH_DATA};
    }
    Q_UNREACHABLE();
    return {lang::key::STR_SYSTEM_ERR, lang::key::STR_SYSTEM_ERR};
}

} // namespace

QString prepareStepText(PrepareStep step)
{
    return lang::UiText::text(prepareStepKeys(step).text);
}

QString prepareStepErrorText(PrepareStep step)
{
    return lang::UiText::text(prepareStepKeys(step).error);
}

// Uses the default PrepareProgress, so there is no progress and no cancel. Everything runs on the
// calling thread.
PluDownloadPlan buildPluDownload(std::span<const PluRecord> rows, quint32 pluHashSize, quint32 batchHashSize,
                                 const PluDownloadOptions& options)
{
    return buildCheckedPluDownload(rows, checkPluDownload(rows, options), pluHashSize, batchHashSize,
                                   options);
}

namespace {

/// The steps of one preparation with its progress and cancel.
class Preparer
{
public:
    // Holds references to the plan and the progress, so it must not outlive the
    // buildCheckedPluDownload() call that creates it.
    Preparer(std::span<const PluRecord> rows, PluDownloadPlan& plan, const PrepareProgress& progress)
        : m_rows(rows)
        , m_plan(plan)
        , m_progress(progress)
    {}

    /// false when the preparation is to stop (the plan then says why).
    bool begin(PrepareStep step)
    {
        // Checking cancel before stepStarted means a cancel between two steps never announces the
        // next step.
        if (stopped())
            return false;
        if (m_progress.stepStarted)
            m_progress.stepStarted(step, int(m_rows.size()));
        return true;
    }

    /// Runs part on every chunk of the rows, telling the progress after each; false on cancel.
    template <typename Part> bool inChunks(Part part)
    {
        // Cancel is checked before each chunk, and progress is reported as a running total after
        // it. For example, 5000 rows in chunks of 2048 report 2048, 4096, then 5000.
        for (size_t at = 0; at < m_rows.size(); at += PrepareChunkRows) {
            if (stopped())
                return false;
            const auto chunk = m_rows.subspan(at, std::min<size_t>(PrepareChunkRows, m_rows.size() - at));
            part(chunk);
            done(int(at + chunk.size()));
        }
        return true;
    }

    void done(int rows)
    {
        if (m_progress.advanced)
            m_progress.advanced(rows);
    }

    /// Records the failure of step: its error text, then the reason.
    void fail(PrepareStep step, const QString& why)
    {
        m_plan.errors.append(prepareStepErrorText(step));
        if (!why.isEmpty())
            m_plan.errors.append(why);
    }

    // The !m_plan.cancelled guard appends STR_USER_CANCEL only once, however often this is asked.
    // Once cancelled, the result stays true without calling the callback again; an empty callback
    // never cancels.
    bool stopped()
    {
        if (!m_plan.cancelled && m_progress.cancelled && m_progress.cancelled()) {
            m_plan.cancelled = true;
            m_plan.errors.append(lang::UiText::text(lang::key::STR_USER_CANCEL));
        }
        return m_plan.cancelled;
    }

private:
    std::span<const PluRecord> m_rows;
    PluDownloadPlan& m_plan;
    const PrepareProgress& m_progress;
};

} // namespace

// The hash sizes are stored first, so even a returned failing plan carries them. A plan that
// already has errors, or an empty row list, comes back with no images, files or entries; the empty
// case is the erase-only download.
PluDownloadPlan buildCheckedPluDownload(std::span<const PluRecord> rows, PluDownloadPlan plan,
                                        quint32 pluHashSize, quint32 batchHashSize,
                                        const PluDownloadOptions& options, const PrepareProgress& progress)
{
    plan.pluHashSize = pluHashSize;
    plan.batchHashSize = batchHashSize;
    if (!plan.ok() || rows.empty())
        return plan;
    Preparer steps(rows, plan, progress);

    if (!steps.begin(PrepareStep::PluData))
        return plan;
    PluDataImageBuilder data(options.codePage);
    // A builder that reports itself invalid fails the PluData step with its own error text, before
    // any row is encoded.
    if (!data.isValid()) {
        steps.fail(PrepareStep::PluData, data.error());
        return plan;
    }
    if (!steps.inChunks([&](std::span<const PluRecord> chunk) { data.append(chunk); }))
        return plan;

    if (!steps.begin(PrepareStep::PluStock))
        return plan;
    QByteArray stock;
    // The stock image is built by appending each chunk. Reserving rows × PluStockRecordSize up
    // front avoids reallocating as it grows.
    stock.reserve(qsizetype(rows.size()) * PluStockRecordSize);
    if (!steps.inChunks([&](std::span<const PluRecord> chunk) { stock += buildPluStockImage(chunk); }))
        return plan;

    // A hash table is one piece of work: its progress is its end.
    const auto hashStep = [&](PrepareStep step, auto build) -> std::optional<QByteArray> {
        if (!steps.begin(step))
            return std::nullopt;
        const auto hash = build();
        if (!hash) {
            steps.fail(step, hash.error());
            return std::nullopt;
        }
        steps.done(int(rows.size()));
        return hash.value().bytes;
    };
    const auto barcode =
        hashStep(PrepareStep::barcodeHash, [&] { return buildBarcodeHash(rows, pluHashSize); });
    if (!barcode)
        return plan;
    const auto batch =
        hashStep(PrepareStep::batchNoHash, [&] { return buildBatchNoHash(rows, batchHashSize); });
    // A cancel given while the batch-number hash was being built is caught here, before Data/ is
    // created or any file is touched.
    if (!batch || steps.stopped())
        return plan;

    const QDir home(options.homeDir);
    const QString dataDir = home.filePath(u"Data"_s);
    // A Data folder that cannot be created fails the PluData step, with the folder in the message
    // and an empty reason.
    if (!QDir().mkpath(dataDir)) {
        steps.fail(PrepareStep::PluData,
                   lang::UiText::format(lang::key::STR_PLUX_FILE_WRITE, dataDir, QString()));
        return plan;
    }
    // These three arrays run in parallel: index i gives the image, its file name and the step its
    // failure is reported under. data.take() hands over the builder's bytes.
    const QByteArray images[] = {data.take(), stock, *barcode, *batch};
    const QStringView names[] = {DataFile, StockFile, BarcodeHashFile, BatchHashFile};
    const PrepareStep order[] = {PrepareStep::PluData, PrepareStep::PluStock, PrepareStep::barcodeHash,
                                 PrepareStep::batchNoHash};
    QString error;
    // Files are written in this order, and the first write that fails ends the preparation with
    // that step's error.
    for (int i = 0; i < 4; ++i) {
        if (!writeFile(QDir(dataDir).filePath(names[i].toString()), images[i], &error)) {
            steps.fail(order[i], error);
            return plan;
        }
    }

    app::IniFile ini(home.filePath(u"iap.ini"_s));
    // A load failure adds only the IniFile's error string, with no step text in front of it.
    if (!ini.load()) {
        plan.errors.append(ini.errorString());
        return plan;
    }
    // The names just written are passed as preferred, so when Data/ holds several case variants of
    // a name, the file from this preparation wins.
    QStringList written;
    for (QStringView name : names)
        written.append(name.toString());
    const QList<PluDownloadSection> sections = readPluDownloadSections(ini, &plan.errors);
    // An ADDR that does not parse put its message into plan.errors above. The plan is then not ok,
    // and no entry is built.
    if (!plan.ok())
        return plan;
    for (const PluDownloadSection& section : sections) {
        PluDownloadEntry entry;
        entry.section = section;
        const std::optional<quint32> command = comm::parseListValue(section.pos);
        // A POS that does not parse stops the plan here, so the job, which erases the scale first,
        // is never started with a bad command.
        if (!command) {
            // Found before anything is sent, rather than after the erase.
            plan.errors.append(u"'%1' is not a valid integer value"_s.arg(section.pos));
            return plan;
        }
        // Only the low byte of the parsed value is kept.
        entry.command = quint8(*command);
        entry.path = findFileNoCase(dataDir, section.fileName, written);
        const QFileInfo info(entry.path);
        // The progress counts what is sent: a hash table's empty blocks are skipped.
        const bool hash = section.kind == comm::TableKind::HashTable;
        // Only a path whose file name equals one of the four written names gets an in-memory image
        // and a block count. Any other file named in iap.ini keeps image empty and blocks 0, and
        // the job reads it from disk.
        for (int i = 0; i < 4; ++i) {
            if (info.fileName() == names[i]) {
                entry.blocks = blocksOf(images[i], hash);
                entry.image = images[i];
            }
        }
        // bytes is the size on disk of the chosen path, and 0 when that file does not exist.
        entry.bytes = info.exists() ? info.size() : 0;
        plan.entries.append(entry);
    }
    return plan;
}

// Builds one table transfer for each entry, in entry order: an in-memory download when the entry
// has an image, otherwise a download of the file at its path. With no entries, only the count is
// passed to the job.
comm::TransferJob pluDownloadJob(const PluDownloadPlan& plan)
{
    QList<comm::TableTransfer> tables;
    for (const PluDownloadEntry& entry : plan.entries) {
        const QString label = lang::UiText::textForKey(entry.section.promptKey);
        if (entry.image)
            tables.append(comm::TableTransfer::download(entry.command, entry.section.p1, label, *entry.image,
                                                        entry.section.kind));
        else
            tables.append(comm::TableTransfer::downloadFile(entry.command, entry.section.p1, label,
                                                            entry.path, entry.section.kind));
    }
    return comm::TransferJob::pluDownload(tables, quint32(plan.pluCount));
}

// m_hashSize is owned here and shares the worker. The worker's job signals are forwarded to
// jobEnded(), which ignores jobs this object did not start. A hidden hash-size message is passed
// on as an empty processMessage, which hides it.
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
    connect(&worker, &comm::CommThread::jobFinished, this,
            [this](comm::JobKind kind) { jobEnded(kind, true, {}); });
    connect(&worker, &comm::CommThread::jobFailed, this,
            [this](comm::JobKind kind, int, const QString& text) { jobEnded(kind, false, text); });
}

/// One preparation: its inputs, its result, and the stop flag its thread reads.
struct PluDownload::Preparation
{
    std::vector<PluRecord> rows;
    PluDownloadPlan plan;
    quint32 pluHashSize = 0;
    quint32 batchHashSize = 0;
    PluDownloadOptions options;
    // Set by the main thread (the cancel watch, stopPreparation(), prepared() reads it) and read
    // by the preparing thread through progress.cancelled, hence atomic.
    std::atomic<bool> stop{false};
};

PluDownload::~PluDownload()
{
    // Blocks until a running preparation thread has returned from its current step.
    stopPreparation();
}

// Setting stop makes buildCheckedPluDownload() return at its next check, and wait() then joins the
// thread. After the reset, a queued prepared() call that still arrives finds m_preparing null and
// does nothing.
void PluDownload::stopPreparation()
{
    if (!m_preparing)
        return;
    m_preparation->stop.store(true);
    m_preparing->wait();
    delete m_preparing;
    m_preparing = nullptr;
    m_preparation.reset();
}

bool PluDownload::start(std::span<const PluRecord> rows, const comm::LinkSettings& link)
{
    // The busy check comes before checkPluDownload(), so a refused start writes no
    // CheckPluUnique.txt.
    if (m_running || m_worker.isBusy())
        return false;
    return startChecked(rows, checkPluDownload(rows, m_options), link);
}

// Returns true whenever the download is taken on, even if it will fail; a failure arrives only
// through finished(). finish() is queued so that finished() is never emitted before this call
// returns.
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
    // An empty list needs no hash sizes. The plan holds no entries, so the job is the erase only.
    // m_jobStarted is set before jobRunning is posted, so jobEnded() accepts the job's end.
    if (m_plan.pluCount == 0) {
        m_jobStarted = m_worker.start(pluDownloadJob(m_plan), m_link);
        if (m_jobStarted)
            QMetaObject::invokeMethod(this, &PluDownload::jobRunning, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(
                this, [this] { finish(false, lang::UiText::text(lang::key::STR_SYSTEM_ERR)); },
                Qt::QueuedConnection);
        return true;
    }
    // ForceRequest asks the scale again rather than using sizes already known. The answer arrives
    // in sizesKnown().
    m_hashSize->getEcrHashSize(comm::EcrHashSize::ForceRequest, m_link);
    return true;
}

void PluDownload::sizesKnown(int result)
{
    // Ignores a hash-size answer that comes when no download is running or after a job has already
    // started.
    if (!m_running || m_jobStarted)
        return;
    if (result != 0) {
        finish(false, m_hashSize->errorText());
        return;
    }
    // The images of a large list take long: they are built on a thread of their own while
    // the window stays responsive. CommCancel stops them, as it stops the job.
    m_worker.clearCancel();
    auto preparation = std::make_shared<Preparation>();
    preparation->rows = std::move(m_rows);
    m_rows = {};
    preparation->plan = m_plan;
    // The sizes are read from the worker once EcrHashSize reports success, not from the result
    // code.
    preparation->pluHashSize = m_worker.pluHashSize();
    preparation->batchHashSize = m_worker.batchHashSize();
    preparation->options = m_options;
    // This object outlives the thread: its destructor stops the thread and waits for it.
    PluDownload* self = this;
    // The thread holds its own share of preparation, so the data stays valid even after
    // m_preparation is reset. The thread writes preparation->plan, and the main thread reads it
    // only after wait() in prepared().
    m_preparing = QThread::create([preparation, self] {
        PrepareProgress progress;
        // Posted to this object's thread: the signals are emitted there, in order.
        progress.stepStarted = [self](PrepareStep step, int total) {
            QMetaObject::invokeMethod(
                self, [self, step, total] { emit self->preparationStep(prepareStepText(step), total); },
                Qt::QueuedConnection);
        };
        progress.advanced = [self](int done) {
            QMetaObject::invokeMethod(
                self, [self, done] { emit self->preparationProgress(done); }, Qt::QueuedConnection);
        };
        progress.cancelled = [preparation] {
            return preparation->stop.load();
        };
        preparation->plan =
            buildCheckedPluDownload(preparation->rows, preparation->plan, preparation->pluHashSize,
                                    preparation->batchHashSize, preparation->options, progress);
    });
    m_preparation = preparation;
    // Queued, so prepared() runs on this object's thread and not on the one that is finishing.
    connect(m_preparing, &QThread::finished, this, &PluDownload::prepared, Qt::QueuedConnection);
    // The watch is created once and reused. It polls the worker's cancel request every 20 ms and
    // copies it into the stop flag that the thread reads.
    if (!m_cancelWatch) {
        m_cancelWatch = new QTimer(this);
        m_cancelWatch->setInterval(20);
        connect(m_cancelWatch, &QTimer::timeout, this, [this] {
            if (m_preparation && m_worker.cancelRequested())
                m_preparation->stop.store(true);
        });
    }
    m_cancelWatch->start();
    m_preparing->start();
    // Last: a window's slot may run its progress window's loop until the download ends.
    emit preparationStarted();
}

void PluDownload::prepared()
{
    // Returns when stopPreparation() has already joined and deleted the thread.
    if (!m_preparing)
        return;
    m_cancelWatch->stop();
    // wait() makes sure the thread function has returned before its plan is read.
    m_preparing->wait();
    delete m_preparing;
    m_preparing = nullptr;
    m_plan = m_preparation->plan;
    // A Cancel given after the last check between parts still stops the download here.
    const bool cancelled = m_plan.cancelled || m_worker.cancelRequested() || m_preparation->stop.load();
    m_preparation.reset();
    if (cancelled) {
        // Records the cancel in the plan once, if the thread did not.
        if (!m_plan.cancelled) {
            m_plan.cancelled = true;
            m_plan.errors.append(lang::UiText::text(lang::key::STR_USER_CANCEL));
        }
        finish(false, lang::UiText::text(lang::key::STR_USER_CANCEL));
        return;
    }
    if (!m_plan.ok()) {
        finish(false, m_plan.errors.join(u'\n'));
        return;
    }
    m_jobStarted = m_worker.start(pluDownloadJob(m_plan), m_link);
    if (m_jobStarted)
        emit jobRunning();
    else
        finish(false, lang::UiText::text(lang::key::STR_SYSTEM_ERR));
}

void PluDownload::jobEnded(comm::JobKind kind, bool ok, const QString& text)
{
    // Only the end of a Download job that this object started counts. Other kinds, or jobs seen
    // while no download is running, are ignored.
    if (!m_running || !m_jobStarted || kind != comm::JobKind::Download)
        return;
    finish(ok, ok ? m_worker.resultText() : text);
}

// The flags are cleared before finished() is emitted, so a slot connected to it can start another
// download.
void PluDownload::finish(bool ok, const QString& message)
{
    m_running = false;
    m_jobStarted = false;
    emit finished(ok, message);
}

} // namespace plu
