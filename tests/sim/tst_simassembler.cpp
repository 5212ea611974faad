// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimTestFrames.h"
#include "sim/SerialRequestAssembler.h"

#include <QTest>

using namespace simtest;

/// The simulator's serial request assembler, fed with chunks and a clock of the test's
/// choosing (so that the silence rule is tested without waiting).
class TestSimAssembler : public QObject
{
    Q_OBJECT

private slots:
    void chunksOfAnySize_data();
    void chunksOfAnySize();
    void partialRequestIsDroppedAfterSilence();
    void partialRequestWithinTheGapCompletes();
    void impossibleLengthIsNoise();
    void wrongCheckByteDropsTheRequest();
};

// Sizes from single bytes, through the 16-byte header's edges (15, 16, 17), to one chunk larger
// than the whole stream.
void TestSimAssembler::chunksOfAnySize_data()
{
    QTest::addColumn<int>("chunk");
    for (int chunk : {1, 2, 15, 16, 17, 40, 1000})
        QTest::addRow("%d", chunk) << chunk;
}

void TestSimAssembler::chunksOfAnySize()
{
    QFETCH(int, chunk);
    // Three requests, with two stray bytes between the first and the second that must be skipped.
    const QByteArray stream = serialRequest(0x30, 0, linkPattern(), 0) + QByteArray::fromHex("00ff") +
                              serialRequest(0x95, 0x01000002, {}, 0) + serialRequest(0x0E, 0xFF000001, "abc");
    sim::SerialRequestAssembler assembler;
    QList<sim::SimRequest> requests;
    // Every chunk is fed at time 0, so the silence rule never drops anything here.
    for (qsizetype at = 0; at < stream.size(); at += chunk)
        requests += assembler.feed(
            QByteArrayView(stream).sliced(at, std::min<qsizetype>(chunk, stream.size() - at)), 0);
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[0].command, quint8(0x30));
    QCOMPARE(requests[0].payload, linkPattern());
    QCOMPARE(requests[1].command, quint8(0x95));
    // p1 0x01000002 is written as 2 in bytes 4 and 5 and as 1 in byte 7, which come back as block
    // 2 and part 1.
    QCOMPARE(requests[1].block, quint16(2));
    QCOMPARE(requests[1].part, quint8(1));
    QCOMPARE(requests[2].command, quint8(0x0E));
    QCOMPARE(requests[2].p1(), 0xFF000001u);
    QCOMPARE(requests[2].payload, QByteArray("abc"));
    // Nothing may stay buffered after the last request.
    QCOMPARE(assembler.pending(), 0);
}

void TestSimAssembler::partialRequestIsDroppedAfterSilence()
{
    sim::SerialRequestAssembler assembler;
    const QByteArray lost = serialRequest(0x0E, 0xFF000001, "lost bytes");
    // 20 bytes are the 16-byte header and 4 of the payload bytes, so the request stays incomplete.
    QVERIFY(assembler.feed(lost.left(20), 1000).isEmpty());
    // The manager's next try arrives after the gap: the remains of the first are dropped
    // instead of swallowing it.
    const QList<sim::SimRequest> requests = assembler.feed(
        serialRequest(0x0E, 0xFF000001, "next try"), 1000 + sim::SerialRequestAssembler::GapTimeoutMs + 1);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].payload, QByteArray("next try"));
}

void TestSimAssembler::partialRequestWithinTheGapCompletes()
{
    sim::SerialRequestAssembler assembler;
    const QByteArray whole = serialRequest(0x0E, 0xFF000001, "in two parts");
    QVERIFY(assembler.feed(whole.left(20), 1000).isEmpty());
    const QList<sim::SimRequest> requests =
        assembler.feed(whole.mid(20), 1000 + sim::SerialRequestAssembler::GapTimeoutMs);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].payload, QByteArray("in two parts"));
}

void TestSimAssembler::impossibleLengthIsNoise()
{
    // A header that passes its XOR but claims more than the manager can send.
    QByteArray huge = request(0x0E, 0xFF000001);
    // The length bytes 12 and 13 now say 0x0800, that is 2048 bytes.
    huge[12] = char(0x00);
    huge[13] = char(0x08);
    // The header XOR is recomputed so that only the length is wrong.
    huge[14] = char(xorOf(huge, 0, 14));
    sim::SerialRequestAssembler assembler;
    // The huge header is skipped as noise and the request right after it is still found.
    const QList<sim::SimRequest> requests = assembler.feed(huge + serialRequest(0x30, 0, "after", 0), 0);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].payload, QByteArray("after"));
}

void TestSimAssembler::wrongCheckByteDropsTheRequest()
{
    QByteArray damaged = serialRequest(0x0E, 0xFF000001, "damaged");
    // Flips the low bit of the last byte, the XOR over the payload.
    damaged[damaged.size() - 1] = char(damaged.back() ^ 1);
    sim::SerialRequestAssembler assembler;
    const QList<sim::SimRequest> requests = assembler.feed(damaged + serialRequest(0x30, 0, "good", 0), 0);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].payload, QByteArray("good"));
    // The damaged request is counted as one bad check, and the next request is still read.
    QCOMPARE(assembler.badChecks(), 1);
}

QTEST_GUILESS_MAIN(TestSimAssembler)
#include "tst_simassembler.moc"
