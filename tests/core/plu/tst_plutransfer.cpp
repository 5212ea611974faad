// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScaleSim.h"
#include "TestHome.h"
#include "core/comm/CommThread.h"
#include "core/lang/UiText.h"
#include "core/plu/PluDownload.h"
#include "core/plu/PluHash.h"
#include "core/plu/PluImage.h"
#include "core/plu/PluSamples.h"
#include "core/plu/PluUpload.h"
#include "core/storage/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Upper bound in milliseconds for each QSignalSpy::wait below. On timeout the wait returns false,
// so the QVERIFY around it fails instead of the case hanging.
constexpr int WaitMs = 60000;

// Builds rows 1 to count from samplePlu(k) and varies fields by k, so that both discount types,
// zero and non-zero DISCOUNT and ExtraNumber, ASCII and CJK names, and empty barcodes all occur.
// For example, k = 4 gives DiscountPeriod with DISCOUNT 40, ExtraNumber 4 and the name 苹果4. k = 11
// gives DiscountRate with DISCOUNT 11 % 11 = 0. k = 15 gives ExtraNumber 0 and no barcode.
std::vector<plu::PluRecord> samples(int count)
{
    std::vector<plu::PluRecord> rows;
    for (int k = 1; k <= count; ++k) {
        plu::PluRecord r = plu::samplePlu(k);
        r.DISCOUNTTYPE = k % 2 ? plu::DiscountRate : plu::DiscountPeriod;
        // Odd k take a rate of k % 11, so 0 to 10. Even k take a period discount of k * 10 %
        // 10000, so k = 1000 wraps to 0.
        r.DISCOUNT = k % 2 ? quint16(k % 11) : quint16(k * 10 % 10000);
        r.ExtraNumber = quint16(k % 3 == 0 ? 0 : k);
        r.setName(k % 4 == 0 ? u"苹果%1"_s.arg(k) : u"Pear %1"_s.arg(k));
        if (k % 5 == 0)
            r.setBarcode({}); // found through the article number's digits
        rows.push_back(r);
    }
    return rows;
}

/// What the scale stored for a table, compared with the image: the scale keeps the blocks
/// it got; the skipped empty blocks of a hash table read as FF.
bool sameAsStored(const QByteArray& stored, const QByteArray& image)
{
    // The stored bytes must be a prefix of the image. They may be shorter than the image, never
    // longer.
    if (stored.size() > image.size() || image.left(stored.size()) != stored)
        return false;
    // Every image byte past the stored prefix must be 0xFF. For example, a 1024-byte image whose
    // last 256 bytes are all FF matches a stored 768-byte prefix, while a single non-FF byte in
    // that tail fails. An empty stored array matches only an image that is all FF.
    return image.mid(stored.size()).count(char(0xFF)) == image.size() - stored.size();
}

} // namespace

// Each private slot runs as one QtTest case, and a slot named X_data supplies the rows that QFETCH
// reads in X.
class TestPluTransfer : public QObject
{
    Q_OBJECT

private slots:
    void downloadThenUpload();
    void emptyListErasesOnly();
    void notUniqueSendsNothing();
    void hashSizesUnavailable();
    void filesMatchedWithoutCase();
    void addresses();
    void preparationSteps();
    void preparationCancelled();
    void preparationFailures_data();
    void preparationFailures();
    void cancelWhilePreparingSendsNothing();
    void malformedAddressErasesNothing();

private:
    // Points the link at the ScaleSim's UDP port on loopback, with a 2000 ms reply timeout and no
    // pause between upload requests, so each case talks only to the simulator it started itself.
    comm::LinkSettings link(const ScaleSim& sim) const
    {
        comm::LinkSettings settings;
        settings.useUdp = true;
        settings.udpHost = u"127.0.0.1"_s;
        settings.udpPort = sim.udpPort();
        settings.timeoutMs = 2000;
        settings.uploadPauseMs = 0;
        return settings;
    }
};

void TestPluTransfer::downloadThenUpload()
{
    ScaleSim sim;
    // --hash-sizes 3,2 makes the simulator report a barcode hash size of 3 and a batch hash size
    // of 2, and the plan must take these values, as checked below.
    QVERIFY2(sim.start(ScaleSim::Udp, {u"--hash-sizes"_s, u"3,2"_s, u"--quiet"_s}), qPrintable(sim.error()));
    testsupport::TestHome home;
    comm::CommThread worker(home.path());
    plu::PluDownload download(worker, {home.path(), u"GBK"_s});
    QSignalSpy done(&download, &plu::PluDownload::finished);
    const auto rows = samples(100);
    QVERIFY(download.start(rows, link(sim)));
    QVERIFY(done.wait(WaitMs));
    // finished carries success first and the message second. On failure, that message is printed.
    QVERIFY2(done.at(0).at(0).toBool(), qPrintable(done.at(0).at(1).toString()));
    QCOMPARE(done.at(0).at(1).toString(), lang::UiText::text(lang::key::STR_DL_OK));

    // The scale holds exactly the images, the PLU count and the sizes it reported.
    const auto& plan = download.plan();
    QCOMPARE(plan.pluHashSize, 3u);
    QCOMPARE(plan.batchHashSize, 2u);
    // Each table the scale received is read back from the simulator's state. The data and stock
    // images must equal, byte for byte, what the image builders make from the same rows.
    QCOMPARE(sim.readState(u"dl-0C-01.bin"_s), plu::buildPluDataImage(rows, u"GBK"_s).value());
    QCOMPARE(sim.readState(u"dl-0C-02.bin"_s), plu::buildPluStockImage(rows));
    // The hashes are rebuilt with the sizes the scale reported, 3 and 2, so their layout is the
    // one the download used.
    const QByteArray barcode = plu::buildBarcodeHash(rows, 3).value().bytes;
    const QByteArray batch = plu::buildBatchNoHash(rows, 2).value().bytes;
    QVERIFY(barcode.size() > 3 * 256); // overflow buckets were needed
    QVERIFY(sameAsStored(sim.readState(u"dl-0C-03.bin"_s), barcode));
    QVERIFY(sameAsStored(sim.readState(u"dl-0C-04.bin"_s), batch));
    QCOMPARE(sim.readState(u"plu-count.txt"_s), QByteArray("100"));
    // The prepared barcode hash stays in Data under this exact mixed-case name.
    QVERIFY(QFile::exists(home.filePath(u"Data/PlubarcodeHash.hex"_s)));

    // The upload brings the same PLUs back, discount types included.
    auto table = std::make_unique<plu::PluTable>();
    plu::PluUpload upload(worker, *table, u"GBK"_s);
    QSignalSpy uploaded(&upload, &plu::PluUpload::finished);
    // The upload uses the same worker thread and the same link, and fills *table from the scale.
    QVERIFY(upload.start(link(sim)));
    QVERIFY(uploaded.wait(WaitMs));
    // PluUpload::finished carries success, then a flag that is true when the scale holds no PLU,
    // then the message.
    QVERIFY2(uploaded.at(0).at(0).toBool(), qPrintable(uploaded.at(0).at(2).toString()));
    QVERIFY(!uploaded.at(0).at(1).toBool());
    // The table is indexed from 1, so row k - 1 of the list is compared with entry k.
    QCOMPARE(table->getRecordCount(), 100);
    for (int k = 1; k <= 100; ++k) {
        plu::PluRecord expected = rows[size_t(k - 1)];
        if (expected.BARCODE[0] == 0)
            expected.setBarcode(QString::number(expected.BATCHNO)); // the scale keeps the digits sent
        // No discount goes as 00 00, which reads back as a period discount of 0.
        if (expected.DISCOUNT == 0)
            expected.DISCOUNTTYPE = plu::DiscountPeriod;
        QCOMPARE((*table)[k], expected);
    }
    // The received data image is kept under Data/Receive.
    QVERIFY(QFile::exists(home.filePath(u"Data/Receive/PluData.hex"_s)));
}

// With an empty list the download only erases: the simulator logs one erase, gets no data image
// and no PLU count, and the message is the erase text rather than the download text.
void TestPluTransfer::emptyListErasesOnly()
{
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp, {u"--quiet"_s}), qPrintable(sim.error()));
    testsupport::TestHome home;
    comm::CommThread worker(home.path());
    plu::PluDownload download(worker, {home.path(), u"GBK"_s});
    QSignalSpy done(&download, &plu::PluDownload::finished);
    QVERIFY(download.start({}, link(sim)));
    QVERIFY(done.wait(WaitMs));
    QVERIFY(done.at(0).at(0).toBool());
    QCOMPARE(done.at(0).at(1).toString(), lang::UiText::text(lang::key::STR_ERASE_OK));
    // Exactly one erase line was logged.
    QCOMPARE(sim.readState(u"erase.log"_s).count('\n'), 1);
    QVERIFY(sim.readState(u"dl-0C-01.bin"_s).isEmpty());
    QVERIFY(sim.readState(u"plu-count.txt"_s).isEmpty());

    // With no PLU left the upload says so.
    auto table = std::make_unique<plu::PluTable>();
    plu::PluUpload upload(worker, *table, u"GBK"_s);
    QSignalSpy uploaded(&upload, &plu::PluUpload::finished);
    QVERIFY(upload.start(link(sim)));
    QVERIFY(uploaded.wait(WaitMs));
    QVERIFY(uploaded.at(0).at(0).toBool());
    // The second argument is true because the scale reported no PLUs, yet the upload still counts
    // as a success.
    QVERIFY(uploaded.at(0).at(1).toBool());
}

// Two equal rows make the uniqueness check fail before any request. The report file is written in
// the home directory, and the simulator's log stays empty.
void TestPluTransfer::notUniqueSendsNothing()
{
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp), qPrintable(sim.error()));
    testsupport::TestHome home;
    comm::CommThread worker(home.path());
    plu::PluDownload download(worker, {home.path(), u"GBK"_s});
    QSignalSpy done(&download, &plu::PluDownload::finished);
    auto rows = samples(3);
    // rows[1] and rows[2] are now identical, so they share barcode and BATCHNO.
    rows[2] = rows[1];
    QVERIFY(download.start(rows, link(sim)));
    QVERIFY(done.wait(WaitMs));
    QVERIFY(!done.at(0).at(0).toBool());
    QVERIFY(download.plan().notUnique);
    QVERIFY(QFile::exists(home.filePath(u"CheckPluUnique.txt"_s)));
    QCOMPARE(sim.log(), QString()); // not one request
}

void TestPluTransfer::hashSizesUnavailable()
{
    ScaleSim sim;
    // --fail 0B=01 makes the simulator fail as that option says. The download must then end with a
    // non-empty error and must not have sent any $0C or $0A request.
    QVERIFY2(sim.start(ScaleSim::Udp, {u"--fail"_s, u"0B=01"_s}), qPrintable(sim.error()));
    testsupport::TestHome home;
    comm::CommThread worker(home.path());
    plu::PluDownload download(worker, {home.path(), u"GBK"_s});
    QSignalSpy done(&download, &plu::PluDownload::finished);
    QVERIFY(download.start(samples(5), link(sim)));
    QVERIFY(done.wait(WaitMs));
    QVERIFY(!done.at(0).at(0).toBool());
    QVERIFY(!done.at(0).at(1).toString().isEmpty());
    QCOMPARE(sim.requestCount(u"$0C"_s), 0);
    QCOMPARE(sim.requestCount(u"$0A"_s), 0);
}

void TestPluTransfer::filesMatchedWithoutCase()
{
    // Creates empty files in a fresh Data folder, two of them with names that differ only in
    // letter case.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(u"Data"_s);
    const QString data = dir.filePath(u"Data"_s);
    for (const QString& name : {u"PLUBarcodeHash.hex"_s, u"PlubarcodeHash.hex"_s, u"other.HEX"_s}) {
        QFile file(QDir(data).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The file just written wins over a stale one that matches exactly.
    QCOMPARE(
        QFileInfo(plu::findFileNoCase(data, u"PLUBarcodeHash.hex"_s, {u"PlubarcodeHash.hex"_s})).fileName(),
        u"PlubarcodeHash.hex"_s);
    // Without a preferred name, the exact match is chosen.
    QCOMPARE(QFileInfo(plu::findFileNoCase(data, u"PLUBarcodeHash.hex"_s)).fileName(),
             u"PLUBarcodeHash.hex"_s);
    // A match in another case returns the name as it is on disk, other.HEX.
    QCOMPARE(QFileInfo(plu::findFileNoCase(data, u"OTHER.hex"_s)).fileName(), u"other.HEX"_s);
    // With no match at all, the asked name comes back unchanged.
    QCOMPARE(QFileInfo(plu::findFileNoCase(data, u"none.hex"_s)).fileName(), u"none.hex"_s);

    // The shipped sections, and upper-case FILE names in iap.ini, find the images.
    testsupport::TestHome home;
    // In the home's iap.ini the PluStock FILE is set to upper case, yet the plan's path for that
    // section must still end in PluStock.hex.
    app::IniFile ini(home.filePath(u"iap.ini"_s));
    QVERIFY(ini.load());
    ini.setValue(u"PluStock", u"FILE", u"PLUSTOCK.HEX"_s);
    QVERIFY(ini.save());
    // Hash sizes 10 and 10 are passed directly, so no scale is involved in building this plan.
    const auto plan = plu::buildPluDownload(samples(3), 10, 10, {home.path(), u"GBK"_s});
    QVERIFY2(plan.ok(), qPrintable(plan.errors.join(u'\n')));
    QCOMPARE(plan.entries.size(), 4);
    QStringList files;
    for (const auto& entry : plan.entries) {
        QVERIFY2(QFile::exists(entry.path), qPrintable(entry.path));
        files.append(QFileInfo(entry.path).fileName());
    }
    QCOMPARE(files, (QStringList{u"PluData.hex"_s, u"PluStock.hex"_s, u"PlubarcodeHash.hex"_s,
                                 u"PlubatchNoHash.hex"_s}));
    // Three rows give 3 * 64 = 192 bytes for the data image, which fits in a single block.
    QCOMPARE(plan.entries[0].bytes, 3 * 64);
    QCOMPARE(plan.entries[0].blocks, 1);
}

void TestPluTransfer::addresses()
{
    // Only a 0x or 0X prefix followed by digits becomes a $ prefix. A bare 0x, and a text already
    // starting with $, come back as given.
    QCOMPARE(plu::dollarAddress(u"0x1000"_s), u"$1000"_s);
    QCOMPARE(plu::dollarAddress(u"0X01000001"_s), u"$01000001"_s);
    QCOMPARE(plu::dollarAddress(u"0x"_s), u"0x"_s);
    QCOMPARE(plu::dollarAddress(u"$0C"_s), u"$0C"_s);
    app::IniFile ini;
    // POS and ADDR are set for PluData only. The result still holds four sections in the order
    // PluData, PluStock, PLUBarcodeHash, PLUBatchNoHash, with unset keys filled in: addr 0 and the
    // section's default file name.
    ini.setContents(u"[PluData]\nPOS=$0C\nADDR=0x01000001\n"_s);
    const auto sections = plu::readPluDownloadSections(ini);
    QCOMPARE(sections.size(), 4);
    QCOMPARE(sections[0].addr, u"$01000001"_s);
    QCOMPARE(sections[1].pos, QString()); // no built-in command
    QCOMPARE(sections[1].addr, u"0"_s);
    QCOMPARE(sections[2].fileName, u"PLUBarcodeHash.hex"_s);
    // The addresses as numbers: "$" and "0x" hexadecimal, digits alone decimal.
    ini.setContents(u"[PluData]\nADDR=$01000001\n[PluStock]\nADDR=0x02000001\n[PLUBarcodeHash]\n"
                    "ADDR=50331649\n"_s);
    QStringList errors;
    const auto numbers = plu::readPluDownloadSections(ini, &errors);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    // p1 is the parsed address. $01000001 and 0x02000001 read as hexadecimal, and 50331649 reads
    // as decimal, which equals 0x03000001.
    QCOMPARE(numbers[0].p1, 0x01000001u);
    QCOMPARE(numbers[1].p1, 0x02000001u);
    QCOMPARE(numbers[2].p1, 0x03000001u);
    QCOMPARE(numbers[3].p1, 0u); // no ADDR
    // A malformed value is named with its section and key.
    ini.setContents(u"[PluStock]\nADDR=$0200000G\n[PLUBatchNoHash]\nADDR=$\n"_s);
    // Both malformed values are reported, each with its section, key and value. $0200000G has a
    // digit that is not hexadecimal, and $ alone has no digits.
    plu::readPluDownloadSections(ini, &errors);
    QCOMPARE(errors, (QStringList{lang::UiText::format(lang::key::STR_INI_BAD_ADDRESS, u"PluStock"_s,
                                                       u"ADDR"_s, u"$0200000G"_s),
                                  lang::UiText::format(lang::key::STR_INI_BAD_ADDRESS, u"PLUBatchNoHash"_s,
                                                       u"ADDR"_s, u"$"_s)}));
    // The formatted text puts the section in brackets before the key.
    QVERIFY(errors[0].contains(u"[PluStock] ADDR"_s));
}

// A bad address in iap.ini stops the download before anything is erased or sent.
void TestPluTransfer::malformedAddressErasesNothing()
{
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp), qPrintable(sim.error()));
    testsupport::TestHome home;
    app::IniFile ini(home.filePath(u"iap.ini"_s));
    QVERIFY(ini.load());
    ini.setValue(u"PluStock", u"ADDR", u"$0200000G"_s);
    QVERIFY(ini.save());
    comm::CommThread worker(home.path());
    plu::PluDownload download(worker, {home.path(), u"GBK"_s});
    QSignalSpy done(&download, &plu::PluDownload::finished);
    QVERIFY(download.start(samples(5), link(sim)));
    QVERIFY(done.wait(WaitMs));
    QVERIFY(!done.at(0).at(0).toBool());
    const QString message = done.at(0).at(1).toString();
    // The message names the section, the key and the bad value.
    QVERIFY2(message.contains(u"[PluStock] ADDR"_s) && message.contains(u"$0200000G"_s), qPrintable(message));
    // The scale's PLUs are left alone.
    QCOMPARE(sim.requestCount(u"$0A"_s), 0);
    QCOMPARE(sim.requestCount(u"$0C"_s), 0);
}

void TestPluTransfer::preparationSteps()
{
    // The steps in order, each with its rows, progress every chunk, then the four files.
    testsupport::TestHome home;
    const auto rows = samples(5000);
    QList<plu::PrepareStep> steps;
    QList<int> totals;
    QList<QList<int>> progress;
    plu::PrepareProgress told;
    // stepStarted opens a new progress list for each step, so advanced always appends to the list
    // of the step that is running.
    told.stepStarted = [&](plu::PrepareStep step, int total) {
        steps.append(step);
        totals.append(total);
        progress.append(QList<int>());
    };
    told.advanced = [&](int done) {
        progress.last().append(done);
    };
    // This case never cancels.
    told.cancelled = [] {
        return false;
    };
    const plu::PluDownloadOptions options{home.path(), u"GBK"_s};
    // The result of checkPluDownload is handed to the builder, with hash sizes 1000 and 1000.
    const auto plan =
        plu::buildCheckedPluDownload(rows, plu::checkPluDownload(rows, options), 1000, 1000, options, told);
    QVERIFY2(plan.ok(), qPrintable(plan.errors.join(u'\n')));
    QVERIFY(!plan.cancelled);
    QCOMPARE(steps, (QList<plu::PrepareStep>{plu::PrepareStep::PluData, plu::PrepareStep::PluStock,
                                             plu::PrepareStep::barcodeHash, plu::PrepareStep::batchNoHash}));
    QCOMPARE(totals, (QList<int>{5000, 5000, 5000, 5000}));
    // The data and stock steps report after every 2048 rows and once at the end: 2048, 4096, 5000.
    // The two hash steps report only the final 5000.
    QCOMPARE(progress[0], (QList<int>{2048, 4096, 5000}));
    QCOMPARE(progress[1], (QList<int>{2048, 4096, 5000}));
    QCOMPARE(progress[2], QList<int>{5000});
    QCOMPARE(progress[3], QList<int>{5000});
    // The same bytes as the images built in one piece.
    QCOMPARE(QFileInfo(plan.entries[0].path).size(), qint64(5000 * plu::PluDataRecordSize));
    QFile data(plan.entries[0].path);
    QVERIFY(data.open(QIODevice::ReadOnly));
    QCOMPARE(data.readAll(), plu::buildPluDataImage(rows, u"GBK"_s).value());
    QFile stock(plan.entries[1].path);
    QVERIFY(stock.open(QIODevice::ReadOnly));
    QCOMPARE(stock.readAll(), plu::buildPluStockImage(rows));
    // prepareStepText maps each step to its UiText entry.
    QCOMPARE(plu::prepareStepText(plu::PrepareStep::PluData),
             lang::UiText::text(lang::key::STR_PREPARE_PLU_DATA));
    QCOMPARE(plu::prepareStepText(plu::PrepareStep::batchNoHash),
             lang::UiText::text(lang::key::STR_PREPARE_PLUBATCH_HASH_DATA));
}

void TestPluTransfer::preparationCancelled()
{
    // Cancelled in the middle of the stock image: nothing is written.
    testsupport::TestHome home;
    const auto rows = samples(5000);
    // advanced counts chunks, and cancelled turns true once four have been seen. The data step
    // reports 2048, 4096 and 5000, which is three chunks, so the fourth is the stock step's first
    // at 2048. The cancel therefore takes effect inside the stock image.
    int chunks = 0;
    plu::PrepareProgress told;
    told.advanced = [&](int) {
        ++chunks;
    };
    told.cancelled = [&] {
        return chunks >= 4;
    };
    const plu::PluDownloadOptions options{home.path(), u"GBK"_s};
    const auto plan =
        plu::buildCheckedPluDownload(rows, plu::checkPluDownload(rows, options), 1000, 1000, options, told);
    QVERIFY(plan.cancelled);
    QVERIFY(!plan.ok());
    QCOMPARE(plan.errors, QStringList{lang::UiText::text(lang::key::STR_USER_CANCEL)});
    // chunks is still 4, so no progress was reported after the cancel was seen.
    QCOMPARE(chunks, 4);
    QVERIFY(plan.entries.isEmpty());
    // The data image written during the first step is gone too: Data holds no files.
    QVERIFY(QDir(home.filePath(u"Data"_s)).entryList(QDir::Files).isEmpty());
}

void TestPluTransfer::preparationFailures_data()
{
    // Each row makes one image fail. errorKey names the UiText key of that image's error, and
    // reason is the expected second error line, left empty where its text is not compared.
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<quint32>("pluHashSize");
    QTest::addColumn<quint32>("batchHashSize");
    QTest::addColumn<bool>("dataIsAFile");
    QTest::addColumn<QString>("errorKey");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unknown code page")
        << u"NO-SUCH-PAGE"_s << 10u << 10u << false << u"STR_ERR_PLUDATA"_s
        << lang::UiText::format(lang::key::STR_PLUX_BAD_CODEPAGE, u"NO-SUCH-PAGE"_s);
    QTest::newRow("barcode hash size 0") << u"GBK"_s << 0u << 10u << false << u"STR_ERR_BARCODEHASH_DATA"_s
                                         << lang::UiText::text(lang::key::STR_PLUX_HASH_SIZE_ZERO);
    QTest::newRow("article hash size 0") << u"GBK"_s << 10u << 0u << false << u"STR_ERR_BATCHHASH_DATA"_s
                                         << lang::UiText::text(lang::key::STR_PLUX_HASH_SIZE_ZERO);
    // Data is replaced by a plain file, so no image file can be created inside it.
    QTest::newRow("Data cannot be made")
        << u"GBK"_s << 10u << 10u << true << u"STR_ERR_PLUDATA"_s << QString();
}

void TestPluTransfer::preparationFailures()
{
    QFETCH(QString, codePage);
    QFETCH(quint32, pluHashSize);
    QFETCH(quint32, batchHashSize);
    QFETCH(bool, dataIsAFile);
    QFETCH(QString, errorKey);
    QFETCH(QString, reason);
    testsupport::TestHome home;
    if (dataIsAFile) {
        QDir(home.filePath(u"Data"_s)).removeRecursively();
        QFile blocker(home.filePath(u"Data"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    const auto rows = samples(30);
    // Only pluCount is set in this hand-made check result, so the builder runs without
    // checkPluDownload.
    plu::PluDownloadPlan checked;
    checked.pluCount = int(rows.size());
    const auto plan =
        plu::buildCheckedPluDownload(rows, checked, pluHashSize, batchHashSize, {home.path(), codePage});
    QVERIFY(!plan.ok());
    QVERIFY(!plan.cancelled);
    // The error text of the image that failed, then what went wrong.
    QCOMPARE(plan.errors.value(0), lang::UiText::textForKey(errorKey));
    QCOMPARE(plan.errors.size(), 2);
    // Where the data row gives no reason, the second line is counted but its text is not compared.
    if (!reason.isEmpty())
        QCOMPARE(plan.errors.value(1), reason);
    QVERIFY(plan.entries.isEmpty());
    // No data file remains, even in the rows where a hash image fails after the data step has run.
    QVERIFY(!QFile::exists(home.filePath(u"Data/PluData.hex"_s)));
}

void TestPluTransfer::cancelWhilePreparingSendsNothing()
{
    // The operation builds its images off this thread and tells each step; the worker's
    // cancel (the progress window's Cancel, Ctrl-C) stops them and nothing is sent.
    ScaleSim sim;
    QVERIFY2(sim.start(ScaleSim::Udp, {u"--quiet"_s}), qPrintable(sim.error()));
    testsupport::TestHome home;
    comm::CommThread worker(home.path());
    plu::PluDownload download(worker, {home.path(), u"GBK"_s});
    // preparationStarted must fire exactly once before the first step, and jobRunning never, since
    // the run is stopped while still preparing.
    QSignalSpy started(&download, &plu::PluDownload::preparationStarted);
    QSignalSpy done(&download, &plu::PluDownload::finished);
    QSignalSpy running(&download, &plu::PluDownload::jobRunning);
    QStringList texts;
    // On the first step the handler stops the worker. The step's total is the full row count. A
    // failing QCOMPARE here returns only from the lambda, but the case is still marked failed.
    connect(&download, &plu::PluDownload::preparationStep, this, [&](const QString& text, int total) {
        texts.append(text);
        QCOMPARE(total, 20000);
        QCOMPARE(started.count(), 1);
        worker.stopComm();
    });
    QVERIFY(download.start(samples(20000), link(sim)));
    QVERIFY(done.wait(WaitMs));
    QVERIFY(!done.at(0).at(0).toBool());
    QCOMPARE(done.at(0).at(1).toString(), lang::UiText::text(lang::key::STR_USER_CANCEL));
    QVERIFY(download.plan().cancelled);
    QCOMPARE(texts.value(0), lang::UiText::text(lang::key::STR_PREPARE_PLU_DATA));
    // jobRunning never fired, so no transfer job started.
    QCOMPARE(running.count(), 0);
    QCOMPARE(sim.requestCount(u"$0A"_s), 0);
    QCOMPARE(sim.requestCount(u"$0C"_s), 0);

    // The next download runs in full: the cancel does not linger.
    QSignalSpy second(&download, &plu::PluDownload::finished);
    // A fresh spy collects this run's result, because done already holds the first one. Without
    // the disconnect, the handler would stop this run as well.
    disconnect(&download, &plu::PluDownload::preparationStep, this, nullptr);
    QVERIFY(download.start(samples(10), link(sim)));
    QVERIFY(second.wait(WaitMs));
    QVERIFY2(second.at(0).at(0).toBool(), qPrintable(second.at(0).at(1).toString()));
    // The scale now reports 10 PLUs, so the second run finished in full.
    QCOMPARE(sim.readState(u"plu-count.txt"_s), QByteArray("10"));
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, whose event loop QSignalSpy::wait runs while the
// worker does its job.
QTEST_GUILESS_MAIN(TestPluTransfer)
#include "tst_plutransfer.moc"
