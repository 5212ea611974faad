// SPDX-License-Identifier: GPL-3.0-or-later
// The link's throughput against scaledesk-sim over loopback UDP, in blocks per second,
// next to what bare UDP does with the same frame sizes in the same run:
//   download: 272-byte requests (header + 256 payload), 16-byte acknowledgements;
//   upload:   16-byte requests, 272-byte replies.
// The goal is at least 0.8 of the ping-pong rate (the ratios are printed at the end). The
// same transfers against a minimal in-process scale show the link's own cost apart from
// the simulator's. Each transfer runs three times, interleaved with the others, and the
// ratios take the best rate of each: on a shared machine, slow moments lower rates, never
// raise them.
#include "BenchSimulator.h"
#include "InterleavedRuns.h"
#include "core/comm/CommThread.h"
#include "core/comm/Frame.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;

namespace {

constexpr int TableBytes = 4 * 1024 * 1024;
constexpr int Blocks = TableBytes / comm::BlockSize;

std::map<std::string, double> g_rates;

BenchSimulator& simulator()
{
    static BenchSimulator instance;
    return instance;
}

QTemporaryDir& home()
{
    static QTemporaryDir dir;
    return dir;
}

comm::LinkSettings settings()
{
    comm::LinkSettings link;
    link.useUdp = true;
    link.udpHost = u"127.0.0.1"_s;
    link.udpPort = simulator().port();
    link.timeoutMs = 2000;
    link.settleMs = 0;
    link.uploadPauseMs = 0;
    return link;
}

/// Runs one job to its end; the main thread's event loop serves the worker's hand-offs.
bool runJob(comm::CommThread& worker, const comm::TransferJob& job,
            const comm::LinkSettings& link = settings())
{
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&worker, &comm::CommThread::jobFinished, &loop, [&] {
        ok = true;
        loop.quit();
    });
    QObject::connect(&worker, &comm::CommThread::jobFailed, &loop,
                     [&](comm::JobKind, int, const QString& text) {
                         std::fprintf(stderr, "job failed: %s\n", qUtf8Printable(text));
                         loop.quit();
                     });
    if (!worker.start(job, link))
        return false;
    loop.exec();
    return ok;
}

/// The 4 MiB table, written once.
QString tableFile()
{
    const QString file = QDir(home().path()).filePath(u"Table.hex"_s);
    if (!QFile::exists(file)) {
        QFile out(file);
        QByteArray table(TableBytes, '\0');
        for (int i = 0; i < TableBytes; ++i)
            table[i] = char(i * 31 + (i >> 8));
        if (!out.open(QIODevice::WriteOnly) || out.write(table) != table.size())
            qFatal("cannot write the table");
    }
    return file;
}

void BM_Download(benchmark::State& state)
{
    const QString file = tableFile();
    comm::CommThread worker(home().path());
    qint64 blocks = 0;
    for (auto _ : state) {
        if (!runJob(worker, comm::TransferJob::download(
                                {comm::TableTransfer::downloadFile(0x0F, 0xFF000001, u"table"_s, file)})))
            state.SkipWithError("download failed");
        blocks += Blocks;
    }
    state.counters["blocks_per_s"] = benchmark::Counter(double(blocks), benchmark::Counter::kIsRate);
}

void BM_Upload(benchmark::State& state)
{
    // The simulator serves the departments table a download leaves: the same table, whether
    // a download ran before or not.
    const QString served = QDir(simulator().stateDir()).filePath(u"dl-0F-FF.bin"_s);
    if (!QFile::exists(served) && !QFile::copy(tableFile(), served))
        qFatal("cannot give the simulator its table");
    comm::CommThread worker(home().path());
    qint64 blocks = 0;
    int decoded = 0;
    worker.dispatcher().registerDecoder(0x83, [&](const QByteArray&, int) { ++decoded; });
    for (auto _ : state) {
        if (!runJob(worker,
                    comm::TransferJob::upload({comm::TableTransfer::upload(0x83, 0x1000001, u"table"_s)})))
            state.SkipWithError("upload failed");
        blocks += Blocks + 1; // and the empty block after the last full one
    }
    if (decoded != (Blocks + 1) * int(state.iterations()))
        state.SkipWithError("not every block was decoded");
    state.counters["blocks_per_s"] = benchmark::Counter(double(blocks), benchmark::Counter::kIsRate);
}

/// A UDP peer on its own thread: answers every datagram with what reply() makes of it (an
/// empty answer sends nothing).
class UdpPeer
{
public:
    using Reply = std::function<QByteArray(const QByteArray& request)>;

    explicit UdpPeer(Reply reply)
    {
        std::atomic<quint16> port{0};
        m_thread.reset(QThread::create([this, reply = std::move(reply), &port] {
            QUdpSocket socket;
            socket.bind(QHostAddress::LocalHost, 0);
            port = socket.localPort();
            while (!m_stop.load()) {
                if (!socket.waitForReadyRead(50))
                    continue;
                while (socket.hasPendingDatagrams()) {
                    const QNetworkDatagram request = socket.receiveDatagram();
                    const QByteArray answer = reply(request.data());
                    if (!answer.isEmpty())
                        socket.writeDatagram(answer, request.senderAddress(), request.senderPort());
                }
            }
        }));
        m_thread->start();
        while (port.load() == 0)
            QThread::msleep(1);
        m_port = port.load();
    }
    ~UdpPeer()
    {
        m_stop = true;
        m_thread->wait();
    }
    quint16 port() const { return m_port; }

private:
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop{false};
    quint16 m_port = 0;
};

/// A bare UDP peer: answers every datagram with one of replySize bytes.
UdpPeer::Reply echoReply(int replySize)
{
    return [reply = QByteArray(replySize, 'r')](const QByteArray&) {
        return reply;
    };
}

/// The least a scale can do: acknowledges downloads at once, echoes the link test and serves
/// uploads of Blocks full blocks. It separates the link's own cost from the simulator's
/// (which reads and writes its state files at every request).
UdpPeer::Reply minimalScaleReply()
{
    return [block = QByteArray(comm::BlockSize, 'u')](const QByteArray& bytes) {
        if (bytes.size() < comm::HeaderSize)
            return QByteArray();
        const comm::FrameHeader header(bytes);
        QByteArray payload;
        if (header.command() == comm::Cmd::LinkTest)
            payload = bytes.mid(comm::HeaderSize, header.length());
        else if (header.command() >= 0x80 && header.block() <= Blocks)
            payload = block;
        return comm::buildReplyFrame(header.command(), header.block(), header.part(), payload);
    };
}

void BM_DownloadMinimalScale(benchmark::State& state)
{
    UdpPeer scale(minimalScaleReply());
    const QString file = tableFile();
    comm::CommThread worker(home().path());
    comm::LinkSettings link = settings();
    link.udpPort = scale.port();
    qint64 blocks = 0;
    for (auto _ : state) {
        if (!runJob(worker,
                    comm::TransferJob::download(
                        {comm::TableTransfer::downloadFile(0x0F, 0xFF000001, u"table"_s, file)}),
                    link))
            state.SkipWithError("download failed");
        blocks += Blocks;
    }
    state.counters["blocks_per_s"] = benchmark::Counter(double(blocks), benchmark::Counter::kIsRate);
}

void BM_UploadMinimalScale(benchmark::State& state)
{
    UdpPeer scale(minimalScaleReply());
    comm::CommThread worker(home().path());
    comm::LinkSettings link = settings();
    link.udpPort = scale.port();
    qint64 blocks = 0;
    int decoded = 0;
    worker.dispatcher().registerDecoder(0x83, [&](const QByteArray&, int) { ++decoded; });
    for (auto _ : state) {
        if (!runJob(worker,
                    comm::TransferJob::upload({comm::TableTransfer::upload(0x83, 0x1000001, u"table"_s)}),
                    link))
            state.SkipWithError("upload failed");
        blocks += Blocks + 1;
    }
    if (decoded != (Blocks + 1) * int(state.iterations()))
        state.SkipWithError("not every block was decoded");
    state.counters["blocks_per_s"] = benchmark::Counter(double(blocks), benchmark::Counter::kIsRate);
}

void pingPong(benchmark::State& state, int requestSize, int replySize)
{
    UdpPeer peer(echoReply(replySize));
    QUdpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, peer.port());
    socket.waitForConnected(1000);
    const QByteArray request(requestSize, 'q');
    QByteArray reply(4096, '\0');
    qint64 blocks = 0;
    for (auto _ : state) {
        for (int i = 0; i < Blocks; ++i) {
            socket.write(request);
            if (!socket.waitForReadyRead(2000) || socket.read(reply.data(), reply.size()) != replySize) {
                state.SkipWithError("no reply");
                return;
            }
        }
        blocks += Blocks;
    }
    state.counters["blocks_per_s"] = benchmark::Counter(double(blocks), benchmark::Counter::kIsRate);
}

void BM_PingPongDownloadSizes(benchmark::State& state)
{
    pingPong(state, comm::HeaderSize + comm::BlockSize, comm::HeaderSize);
}

void BM_PingPongUploadSizes(benchmark::State& state)
{
    pingPong(state, comm::HeaderSize, comm::HeaderSize + comm::BlockSize);
}

/// Keeps each benchmark's best rate over its repeated runs, by function name, for the
/// ratios printed at the end.
class RateReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto counter = run.counters.find("blocks_per_s");
            if (run.error_occurred || run.run_type != Run::RT_Iteration || counter == run.counters.end())
                continue;
            const auto [known, added] =
                g_rates.try_emplace(run.run_name.function_name, counter->second.value);
            if (!added)
                known->second = std::max(known->second, double(counter->second.value));
        }
    }
};

} // namespace

BENCHMARK(BM_PingPongDownloadSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_Download)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_PingPongUploadSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_Upload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_DownloadMinimalScale)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_UploadMinimalScale)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    initializeInterleaved(argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto ratio = [](const char* link, const char* bare) {
        const auto a = g_rates.find(link);
        const auto b = g_rates.find(bare);
        if (a == g_rates.end() || b == g_rates.end() || b->second <= 0)
            return;
        std::printf("%-48s %9.0f blocks/s   bare UDP %9.0f blocks/s   ratio %.2f (goal >= 0.80)\n", link,
                    a->second, b->second, a->second / b->second);
    };
    ratio("BM_Download", "BM_PingPongDownloadSizes");
    ratio("BM_Upload", "BM_PingPongUploadSizes");
    ratio("BM_DownloadMinimalScale", "BM_PingPongDownloadSizes");
    ratio("BM_UploadMinimalScale", "BM_PingPongUploadSizes");
    return 0;
}
