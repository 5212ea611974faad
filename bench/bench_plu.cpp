// SPDX-License-Identifier: GPL-3.0-or-later
// The PLU catalogue at its largest (65535 PLUs): building the four table images next to a
// memcpy of the same bytes, saving and loading table PLU on SQLite, and a whole PLU
// download from the database to scaledesk-sim over loopback UDP next to a bare UDP
// ping-pong of the same number of blocks, and the same download over a link that loses 1%
// of the datagrams each way (scaledesk-sim --loss 1, a fixed seed), where lost blocks are
// sent again. Goals are ratios to the baselines of the run: images within 20x of memcpy;
// save and load each under a second; the whole download (hash sizes, images, erase, blocks,
// count) at least 0.8 of the ping-pong's rate; the lossy download completes with the same
// bytes. The download's time is also printed by phase (database read, checks and hash-size
// request, images, the job on the link), and the job alone is compared with the ping-pong:
// the whole download includes work that no ping-pong does, and the job's ratio includes
// the simulator's own per-block work (see bench_comm for the link against a minimal scale).
// The lossless download and the ping-pong run three times each, interleaved, and the ratios
// take the shortest time of each: on a shared machine, slow moments lengthen runs, never
// shorten them.
#include "BenchSimulator.h"
#include "InterleavedRuns.h"
#include "core/comm/CommThread.h"
#include "core/plu/PluDownload.h"
#include "core/plu/PluHash.h"
#include "core/plu/PluImage.h"
#include "core/plu/PluSamples.h"
#include "core/plu/PluStore.h"
#include "core/storage/Database.h"
#include "core/storage/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Count = 65535;

const std::vector<plu::PluRecord>& rows()
{
    static const std::vector<plu::PluRecord> list = [] {
        std::vector<plu::PluRecord> v;
        v.reserve(Count);
        for (int k = 1; k <= Count; ++k) {
            plu::PluRecord r = plu::samplePlu(k);
            r.BATCHNO = quint32(k % 999999);
            r.DISCOUNTTYPE = quint8(k % 2);
            v.push_back(r);
        }
        return v;
    }();
    return list;
}

QTemporaryDir& home()
{
    static QTemporaryDir dir;
    return dir;
}

/// The bytes of the four images at the sizes a scale reports by default.
qint64 imageBytes()
{
    static const qint64 bytes = plu::buildPluDataImage(rows(), u"GBK"_s).value().size() +
                                plu::buildPluStockImage(rows()).size() +
                                plu::buildBarcodeHash(rows(), 1000).value().bytes.size() +
                                plu::buildBatchNoHash(rows(), 1000).value().bytes.size();
    return bytes;
}

void BM_MemcpyImageBytes(benchmark::State& state)
{
    std::vector<char> from(size_t(imageBytes()), 'x');
    std::vector<char> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * imageBytes());
}

void BM_BuildFourImages(benchmark::State& state)
{
    for (auto _ : state) {
        auto data = plu::buildPluDataImage(rows(), u"GBK"_s);
        auto stock = plu::buildPluStockImage(rows());
        auto barcode = plu::buildBarcodeHash(rows(), 1000);
        auto batch = plu::buildBatchNoHash(rows(), 1000);
        benchmark::DoNotOptimize(data);
        benchmark::DoNotOptimize(stock);
        benchmark::DoNotOptimize(barcode);
        benchmark::DoNotOptimize(batch);
    }
    state.SetBytesProcessed(state.iterations() * imageBytes());
}

QString database()
{
    static const QString name = [] {
        const QString connection = u"bench.plu"_s;
        const auto location = app::DatabaseLocation::fromDatafile(u"bench.db"_s, home().path());
        codec::Result<void> ready = app::Database::open(connection, location);
        if (ready)
            ready = app::Schema::migrate(app::Database::connection(connection), app::Schema::Kind::Main);
        if (!ready)
            qFatal("database: %s", qUtf8Printable(ready.error()));
        return connection;
    }();
    return name;
}

void BM_SaveSqlite(benchmark::State& state)
{
    plu::PluStore store(database());
    for (auto _ : state) {
        if (!store.save(1, rows()))
            state.SkipWithError(qUtf8Printable(store.errorString()));
    }
}

void BM_LoadSqlite(benchmark::State& state)
{
    plu::PluStore store(database());
    if (!store.save(1, rows()))
        state.SkipWithError("save failed");
    for (auto _ : state) {
        const auto loaded = store.load(1);
        if (!loaded || loaded->size() != Count)
            state.SkipWithError("load failed");
    }
}

/// scaledesk-sim on a free loopback port.

int g_blocks = 0;
/// Real time of each download benchmark, for the ratio printed at the end.
std::map<std::string, double> g_seconds;

/// Where the time of the last lossless download went, in seconds.
struct DownloadPhases
{
    double database = 0; ///< table PLU read into rows
    double checks = 0;   ///< the checks and the hash-size request, until the images start
    double images = 0;   ///< the four images built and written to Data/
    double job = 0;      ///< the job on the link: erase, every block, the PLU count
    double simCpu = 0;   ///< scaledesk-sim's CPU time over the download, in seconds
};
DownloadPhases g_phases;
/// The ping-pong peer thread's CPU time, in seconds.
double g_peerCpu = 0;

/// The calling thread's CPU time so far, in seconds.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

/// The whole PLU download from the database to a simulator started with simOptions; the
/// reply time-out bounds what each lost datagram costs.
void pluDownload(benchmark::State& state, const QStringList& simOptions, int timeoutMs)
{
    BenchSimulator sim(simOptions);
    QFile::copy(QStringLiteral(SCALEDESK_DATA_DIR "/iap.ini"), QDir(home().path()).filePath(u"iap.ini"_s));
    plu::PluStore store(database());
    if (!store.save(1, rows()))
        state.SkipWithError("save failed");
    comm::LinkSettings link;
    link.udpHost = u"127.0.0.1"_s;
    link.udpPort = sim.port();
    link.timeoutMs = timeoutMs;
    link.settleMs = 0;
    comm::CommThread worker(home().path());
    QByteArray stored;
    DownloadPhases phases;
    const double simCpuBefore = sim.cpuSeconds();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 mark = 0;
        // The time since the last mark, in seconds.
        const auto lap = [&] {
            const qint64 now = clock.nsecsElapsed();
            const double seconds = double(now - mark) / 1e9;
            mark = now;
            return seconds;
        };
        const auto loaded = store.load(1);
        phases.database = lap();
        plu::PluDownload download(worker, {home().path(), u"GBK"_s});
        QEventLoop loop;
        bool ok = false;
        QObject::connect(&download, &plu::PluDownload::preparationStarted, &loop,
                         [&] { phases.checks = lap(); });
        QObject::connect(&download, &plu::PluDownload::jobRunning, &loop, [&] { phases.images = lap(); });
        QObject::connect(&download, &plu::PluDownload::finished, &loop,
                         [&](bool success, const QString& text) {
                             phases.job = lap();
                             ok = success;
                             if (!success)
                                 std::fprintf(stderr, "download failed: %s\n", qUtf8Printable(text));
                             loop.quit();
                         });
        download.start(*loaded, link);
        loop.exec();
        if (!ok)
            state.SkipWithError("download failed");
        g_blocks = 0;
        for (const auto& entry : download.plan().entries)
            g_blocks += entry.blocks;
    }
    phases.simCpu = (sim.cpuSeconds() - simCpuBefore) / double(state.iterations());
    // The scale holds the PLU table that was built, lost datagrams or not.
    QFile table(QDir(sim.stateDir()).filePath(u"dl-0C-01.bin"_s));
    if (!table.open(QIODevice::ReadOnly) ||
        table.readAll() != plu::buildPluDataImage(rows(), u"GBK"_s).value())
        state.SkipWithError("the scale does not hold the PLU table");
    state.counters["blocks"] = g_blocks;
    state.counters["repeated"] = worker.repeatedBlocks();
    // The phases of the fastest of the repeated runs, the one the ratio is taken from.
    const double total = phases.database + phases.checks + phases.images + phases.job;
    if (simOptions.isEmpty() &&
        (g_phases.job == 0 || total < g_phases.database + g_phases.checks + g_phases.images + g_phases.job))
        g_phases = phases;
}

void BM_PluDownloadFromDatabase(benchmark::State& state)
{
    pluDownload(state, {}, 2000);
}

/// The same download where 1% of the requests and 1% of the replies are lost.
void BM_PluDownloadOnePercentLoss(benchmark::State& state)
{
    // Loopback answers within a millisecond: 30 ms is ample for a reply and keeps the
    // few hundred waits for lost ones to seconds.
    pluDownload(state, {u"--loss"_s, u"1"_s, u"--seed"_s, u"1"_s}, 30);
}

/// Keeps each benchmark's shortest real time over its repeated runs, by function name, for
/// the ratios printed at the end: a shared machine's slow moments lengthen a run, never
/// shorten it.
class TimeReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations <= 0 || run.run_type != Run::RT_Iteration)
                continue;
            const double seconds = run.real_accumulated_time / double(run.iterations);
            const auto [known, added] = g_seconds.try_emplace(run.run_name.function_name, seconds);
            if (!added)
                known->second = std::min(known->second, seconds);
        }
    }
};

/// The bare link: one 272-byte datagram out and a 16-byte reply back per block, through a
/// peer thread that answers at once, for as many blocks as the PLU download sent.
void BM_PingPongSameBlocks(benchmark::State& state)
{
    const int blocks = g_blocks > 0 ? g_blocks : 20000;
    std::atomic<bool> stop{false};
    std::atomic<quint16> port{0};
    QThread* peer = QThread::create([&] {
        QUdpSocket socket;
        socket.bind(QHostAddress::LocalHost, 0);
        port.store(socket.localPort());
        const QByteArray reply(16, '\x01');
        const double cpuBefore = threadCpuSeconds();
        while (!stop.load()) {
            if (!socket.waitForReadyRead(100))
                continue;
            while (socket.hasPendingDatagrams()) {
                QHostAddress from;
                quint16 fromPort = 0;
                QByteArray datagram(int(socket.pendingDatagramSize()), '\0');
                socket.readDatagram(datagram.data(), datagram.size(), &from, &fromPort);
                socket.writeDatagram(reply, from, fromPort);
            }
        }
        const double cpu = threadCpuSeconds() - cpuBefore;
        g_peerCpu = g_peerCpu > 0 ? std::min(g_peerCpu, cpu) : cpu;
    });
    peer->start();
    while (port.load() == 0)
        QThread::yieldCurrentThread();
    QUdpSocket client;
    client.bind(QHostAddress::LocalHost, 0);
    const QByteArray frame(272, '\x02');
    for (auto _ : state) {
        for (int i = 0; i < blocks; ++i) {
            client.writeDatagram(frame, QHostAddress::LocalHost, port.load());
            if (!client.waitForReadyRead(2000)) {
                state.SkipWithError("no reply");
                break;
            }
            QByteArray reply(int(client.pendingDatagramSize()), '\0');
            client.readDatagram(reply.data(), reply.size());
        }
    }
    stop.store(true);
    peer->wait();
    delete peer;
    state.counters["blocks"] = blocks;
}

} // namespace

BENCHMARK(BM_MemcpyImageBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildFourImages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LoadSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// The download and the ping-pong run three times each; the ratios take the best of each.
BENCHMARK(BM_PluDownloadFromDatabase)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_PluDownloadOnePercentLoss)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PingPongSameBlocks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    initializeInterleaved(argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto lossless = g_seconds.find("BM_PluDownloadFromDatabase");
    const auto lossy = g_seconds.find("BM_PluDownloadOnePercentLoss");
    const auto bare = g_seconds.find("BM_PingPongSameBlocks");
    if (lossless != g_seconds.end() && bare != g_seconds.end() && lossless->second > 0 && bare->second > 0)
        std::printf("65535-PLU download: %d blocks, %.0f blocks/s   bare UDP %.0f blocks/s   ratio %.2f "
                    "(goal >= 0.80)\n",
                    g_blocks, g_blocks / lossless->second, g_blocks / bare->second,
                    bare->second / lossless->second);
    if (lossless != g_seconds.end() && bare != g_seconds.end() && g_phases.job > 0) {
        std::printf("  of which: database %.2f s, checks and hash sizes %.2f s, images %.2f s, job on the "
                    "link %.2f s\n",
                    g_phases.database, g_phases.checks, g_phases.images, g_phases.job);
        std::printf("  the job alone (erase, %d blocks, count; scaledesk-sim writes each block to its state "
                    "file) against the ping-pong: ratio %.2f (goal >= 0.80)\n",
                    g_blocks, bare->second / g_phases.job);
        std::printf(
            "  CPU per block of the answering side: scaledesk-sim %.1f us, the ping-pong's peer %.1f us\n",
            g_phases.simCpu * 1e6 / g_blocks, g_peerCpu * 1e6 / g_blocks);
    }
    if (lossless != g_seconds.end() && lossy != g_seconds.end() && lossless->second > 0)
        std::printf("65535-PLU download at 1%% loss: %.1f s, without loss %.1f s, ratio %.1f\n",
                    lossy->second, lossless->second, lossy->second / lossless->second);
    return 0;
}
