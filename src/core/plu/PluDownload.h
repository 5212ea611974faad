// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/comm/EcrHashSize.h"
#include "core/comm/LinkSettings.h"
#include "core/comm/TransferJob.h"
#include "core/plu/PluRecord.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QThread;
class QTimer;

namespace app {
class IniFile;
}
namespace comm {
class CommThread;
class EcrHashSize;
} // namespace comm

namespace plu {

/// One part of a PLU download as iap.ini describes it: section PluData, PluStock,
/// PLUBarcodeHash or PLUBatchNoHash with its command (POS), first P1 (ADDR) and file (FILE).
struct PluDownloadSection
{
    QString section;
    QString pos;
    QString addr;      ///< "0x1000" already rewritten to "$1000"
    quint32 p1 = 0;    ///< ADDR read as a number
    QString fileName;  ///< FILE as written in iap.ini
    QString promptKey; ///< UiText key of the progress name
    /// How the table is sent: the two hash tables skip their empty blocks.
    comm::TableKind kind = comm::TableKind::Plain;
};

/// The four sections in download order, read from ini with their defaults. An ADDR that is
/// not an address adds its message (section and key named) to errors.
QList<PluDownloadSection> readPluDownloadSections(const app::IniFile& ini, QStringList* errors = nullptr);

/// An ADDR longer than 2 characters that begins with "0x" or "0X" in the "$" form.
QString dollarAddress(const QString& addr);

/// The file of folder named name without regard to letter case (also where the file
/// system cares). Among several matches the one in preferred (exact names) comes first,
/// then an exact match, then the first in name order. Nothing matching: folder/name.
QString findFileNoCase(const QString& folder, const QString& name, const QStringList& preferred = {});

/// What a PLU download sends for one table.
struct PluDownloadEntry
{
    PluDownloadSection section;
    QString path; ///< the file written for users, USB and the copies
    /// The bytes sent: the image built, or nothing when iap.ini names another file than
    /// the four written (that file is then read when the job sends it).
    std::optional<QByteArray> image;
    quint8 command = 0; ///< POS read as a number
    qint64 bytes = 0;
    int blocks = 0; ///< blocks sent (empty hash-table blocks are skipped)
};

/// Everything checked and built before a PLU download is sent.
struct PluDownloadPlan
{
    int pluCount = 0;
    quint32 pluHashSize = 0;
    quint32 batchHashSize = 0;
    /// The four tables; empty for the erase-only download of an empty list.
    QList<PluDownloadEntry> entries;
    /// Reasons not to send: the uniqueness report, characters the code page lacks, values
    /// that do not fit, a hash size the link cannot number, a file that cannot be written.
    QStringList errors;
    /// Sent anyway, but worth knowing: names cut to their byte width.
    QStringList warnings;
    /// The uniqueness check failed (its report is in errors and in CheckPluUnique.txt).
    bool notUnique = false;
    /// The preparation was cancelled (errors holds STR_USER_CANCEL); no file was written.
    bool cancelled = false;

    bool ok() const { return errors.isEmpty(); }
    bool eraseOnly() const { return ok() && pluCount == 0; }
};

/// Where and how the images are made.
struct PluDownloadOptions
{
    QString homeDir; ///< the home folder: iap.ini, Data/, CheckPluUnique.txt
    QString codePage = QStringLiteral("GBK");
};

/// The steps of preparing a PLU download, in order.
enum class PrepareStep
{
    PluData,
    PluStock,
    barcodeHash,
    batchNoHash,
};

/// The progress text of a step: STR_PREPARE_PLU_DATA, STR_PREPARE_PLUSTOCK_DATA,
/// STR_PREPARE_PLUBARCODE_HASH_DATA, STR_PREPARE_PLUBATCH_HASH_DATA.
QString prepareStepText(PrepareStep step);
/// The error text of a step that failed: STR_ERR_PLUDATA, STR_ERR_PLUSTOCK_DATA,
/// STR_ERR_BARCODEHASH_DATA, STR_ERR_BATCHHASH_DATA.
QString prepareStepErrorText(PrepareStep step);

/// How the preparation goes, told on the thread that prepares. Every member may be empty.
struct PrepareProgress
{
    /// A step begins; total is the number of PLU rows it goes through.
    std::function<void(PrepareStep step, int total)> stepStarted;
    /// done rows of the current step are ready (told every PrepareChunkRows rows and at its end).
    std::function<void(int done)> advanced;
    /// Asked between parts: true stops the preparation before any file is written.
    std::function<bool()> cancelled;
};

/// The rows a preparation encodes between two progress reports and cancel checks.
inline constexpr int PrepareChunkRows = 2048;

/// The checks that need no scale: the uniqueness check (a failure writes the report to
/// CheckPluUnique.txt in the home), then the characters and values of every row.
PluDownloadPlan checkPluDownload(std::span<const PluRecord> rows, const PluDownloadOptions& options);

/// checkPluDownload(), then with the hash sizes the four images, written to the home's
/// Data folder ("PluData.hex", "PluStock.hex", "PlubarcodeHash.hex", "PlubatchNoHash.hex"),
/// and the entries that iap.ini names for them.
PluDownloadPlan buildPluDownload(std::span<const PluRecord> rows, quint32 pluHashSize, quint32 batchHashSize,
                                 const PluDownloadOptions& options);

/// The images of buildPluDownload() for rows already checked into checked (the checks are
/// not repeated), step by step with progress. Each image is built in memory; the four files
/// are written only when all are built, so a cancel or a failure leaves Data/ as it was. A
/// failed step's errors begin with its prepareStepErrorText(), then what went wrong. Safe to
/// run on any thread: it touches nothing but its arguments and the files.
PluDownloadPlan buildCheckedPluDownload(std::span<const PluRecord> rows, PluDownloadPlan checked,
                                        quint32 pluHashSize, quint32 batchHashSize,
                                        const PluDownloadOptions& options,
                                        const PrepareProgress& progress = {});

/// The worker's job for plan: erase the scale's PLUs, the four tables, the PLU count; for
/// an empty list only the erase.
comm::TransferJob pluDownloadJob(const PluDownloadPlan& plan);

/// The whole PLU download as one operation on the main thread: the checks, the scale's
/// hash-table sizes (getEcrHashSize, always asked afresh), the four images, job 3 (erase,
/// the four tables, the PLU count). An empty list runs the erase-only job. Never blocks:
/// the images are built on a thread of their own (buildCheckedPluDownload), their progress
/// comes back as signals, and the worker's CommCancel (CommThread::stopComm, the progress
/// window's Cancel, Ctrl-C) stops them before anything is sent. finished() reports the outcome.
class PluDownload : public QObject
{
    Q_OBJECT

public:
    PluDownload(comm::CommThread& worker, PluDownloadOptions options, QObject* parent = nullptr);
    /// Stops a preparation still running and waits for its thread.
    ~PluDownload() override;

    /// Starts with PLU rows 1 to rows.size() (copied). Returns false when the worker is busy.
    bool start(std::span<const PluRecord> rows, const comm::LinkSettings& link);
    /// The same with rows already checked by checkPluDownload() into checked, for a caller
    /// that shows the checks' findings before anything is sent; the checks are not repeated.
    bool startChecked(std::span<const PluRecord> rows, const PluDownloadPlan& checked,
                      const comm::LinkSettings& link);

    /// getEcrHashSize of this download (its errorText() after a failure).
    comm::EcrHashSize& hashSize() { return *m_hashSize; }

    /// The plan of the running or last download.
    const PluDownloadPlan& plan() const { return m_plan; }

signals:
    /// showProcessMessage: the wait for the hash sizes; empty hides it.
    void processMessage(const QString& text);
    /// The images are being built: a window shows its progress window now (STR_PREPARE_DATA).
    void preparationStarted();
    /// A step of the preparation begins: its text (prepareStepText) and its number of rows.
    void preparationStep(const QString& text, int total);
    /// done rows of the current step are ready.
    void preparationProgress(int done);
    /// The hash sizes could not be learned (the text of the failure box).
    void hashSizeFailed(const QString& text);
    /// Job 3 runs now: a window shows its progress window.
    void jobRunning();
    /// ok: the scale took everything (or was erased); message: STR_DL_OK, STR_ERASE_OK or
    /// why it failed (the checks' errors joined by line ends, the hash-size or link error).
    void finished(bool ok, const QString& message);

private:
    struct Preparation;

    void sizesKnown(int result);
    void prepared();
    void stopPreparation();
    void jobEnded(comm::JobKind kind, bool ok, const QString& text);
    void finish(bool ok, const QString& message);

    comm::CommThread& m_worker;
    PluDownloadOptions m_options;
    std::unique_ptr<comm::EcrHashSize> m_hashSize;
    std::vector<PluRecord> m_rows;
    comm::LinkSettings m_link;
    PluDownloadPlan m_plan;
    bool m_running = false;
    bool m_jobStarted = false;
    /// The running preparation and its thread; the thread owns a share of it.
    std::shared_ptr<Preparation> m_preparation;
    QThread* m_preparing = nullptr;
    /// Carries CommCancel to the preparation while it runs.
    QTimer* m_cancelWatch = nullptr;
};

} // namespace plu
