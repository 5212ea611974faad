// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/comm/FileFrameReader.h"
#include "core/comm/Frame.h"

#include <QTest>

using namespace comm;

namespace {

QByteArray payload(int size, char fill)
{
    return QByteArray(size, fill);
}

/// A $99 frame of journal record number: payload bytes 8-11 hold it, most significant first.
QByteArray journalFrame(quint32 number, quint16 block, int size)
{
    // Filling with 0x40 + block gives each block its own byte ('A' for block 1, 'B' for block 2),
    // so frame comparisons can tell blocks apart. The loop then writes the record number into
    // payload bytes 8-11: number 6 becomes 00 00 00 06. The bound 8 + i < size stops payloads
    // shorter than 12 bytes from being written past their end.
    QByteArray data(size, char(0x40 + block));
    for (int i = 0; i < 4 && 8 + i < size; ++i)
        data[8 + i] = char((number >> (8 * (3 - i))) & 0xFF);
    // Part 0xFF matches the high byte of the P1 values 0xFF0000nn used in the journal reads below.
    // The low 16 bits of P1 give the block.
    return buildReplyFrame(0x99, block, 0xFF, data);
}

QByteArray number(quint32 value)
{
    // The value becomes 8 hex digits and then 4 bytes, most significant first. For example, 6
    // gives "00000006" and then 00 00 00 06, the layout journalFrame writes.
    return QByteArray::fromHex(QByteArray::number(value, 16).rightJustified(8, '0'));
}

} // namespace

/// ReadFileFrame over USB command files.
class TestFileFrameReader : public QObject
{
    Q_OBJECT

private slots:
    void findsBlocksOfATable();
    void framesAtEvenOffsetsOnly();
    void missingLaterBlockIsAnEmptyBlock_data();
    void missingLaterBlockIsAnEmptyBlock();
    void missingFirstBlockFails_data();
    void missingFirstBlockFails();
    void otherCommandIsSkipped();
    void frameCutShortAtEndOfFile();
    void journalRecordsMatchTheirNumber();
    void journalSearchGoesForwardOnly();
    void emptyJournalFrameMatchesWithoutNumber();
    void cancelStopsTheSearch();
};

void TestFileFrameReader::findsBlocksOfATable()
{
    // 256 payload bytes plus the 16-byte header make a frame of 272 bytes.
    const QByteArray first = buildReplyFrame(0x95, 1, 1, payload(256, 'a'));
    const QByteArray second = buildReplyFrame(0x95, 2, 1, payload(100, 'b'));
    const QByteArray file = first + second;
    FileFrameReader reader(file);
    // P1 0x01000001 asks for part 1, block 1. On success the position moves to the end of the
    // found frame.
    FileFrameReader::Result result = reader.read(0x95, 0x01000001);
    QCOMPARE(result.status, FileFrameReader::Status::Found);
    QCOMPARE(result.frame, first);
    QCOMPARE(result.size(), 272);
    QCOMPARE(reader.position(), 272);
    // The search only goes forward. Going back to 0 shows that the reader skips block 1 to reach
    // block 2, and ends at 272 + 116 = 388, the size of the file.
    reader.setPosition(0);
    result = reader.read(0x95, 0x01000002);
    QCOMPARE(result.frame, second);
    QCOMPARE(reader.position(), file.size());
}

void TestFileFrameReader::framesAtEvenOffsetsOnly()
{
    const QByteArray frame = buildReplyFrame(0x98, 1, 1, payload(8, 'i'));
    FileFrameReader reader;
    // One leading byte puts the frame at odd offset 1, where it is never tried. Two leading bytes
    // put it at offset 2, where it is found.
    const QByteArray odd = QByteArray(1, '\0') + frame;
    reader.setData(odd);
    QCOMPARE(reader.read(0x98, 0x01000001).status, FileFrameReader::Status::NotFound);
    const QByteArray even = QByteArray(2, '\0') + frame;
    reader.setData(even);
    QCOMPARE(reader.read(0x98, 0x01000001).frame, frame);
}

void TestFileFrameReader::missingLaterBlockIsAnEmptyBlock_data()
{
    QTest::addColumn<quint32>("p1");
    QTest::newRow("block 2") << 0x01000002u;
    QTest::newRow("block 3") << 0x01000003u;
    // 0x01000100 is block 256. The block takes the low 16 bits of P1, not only the low byte.
    QTest::newRow("block 256") << 0x01000100u;
}

void TestFileFrameReader::missingLaterBlockIsAnEmptyBlock()
{
    QFETCH(quint32, p1);
    const QByteArray file = buildReplyFrame(0x95, 1, 1, payload(256, 'a'));
    FileFrameReader reader(file);
    // Block 1 exists but the asked block does not. The reader makes a header-only 16-byte frame
    // instead: length 0, the asked command, the block from P1 & 0xFFFF, and a header that passes
    // isConsistent. ok() counts this as success.
    const FileFrameReader::Result result = reader.read(0x95, p1);
    QCOMPARE(result.status, FileFrameReader::Status::EmptyBlock);
    QVERIFY(result.ok());
    QCOMPARE(result.size(), 16);
    const FrameHeader header(result.frame);
    QCOMPARE(header.length(), quint16(0));
    QCOMPARE(header.command(), quint8(0x95));
    QCOMPARE(header.block(), quint16(p1 & 0xFFFF));
    QVERIFY(header.isConsistent());
    QCOMPARE(reader.position(), 0); // a failed search leaves the position alone
}

void TestFileFrameReader::missingFirstBlockFails_data()
{
    QTest::addColumn<quint32>("p1");
    // Blocks 0 and 1 are not turned into empty blocks. Without a real frame they give NotFound,
    // ok() false and size 0, even when the data is empty.
    QTest::newRow("block 0") << 0x01000000u;
    QTest::newRow("block 1") << 0x01000001u;
}

void TestFileFrameReader::missingFirstBlockFails()
{
    QFETCH(quint32, p1);
    const QByteArray file = buildReplyFrame(0x83, 1, 1, payload(10, 'd'));
    FileFrameReader reader(file);
    const FileFrameReader::Result result = reader.read(0x95, p1);
    QCOMPARE(result.status, FileFrameReader::Status::NotFound);
    QVERIFY(!result.ok());
    QCOMPARE(result.size(), 0);
    reader.setData({});
    QCOMPARE(reader.read(0x95, p1).status, FileFrameReader::Status::NotFound);
}

void TestFileFrameReader::otherCommandIsSkipped()
{
    const QByteArray other = buildReplyFrame(0x83, 1, 1, payload(20, 'x'));
    const QByteArray wanted = buildReplyFrame(0x95, 1, 1, payload(20, 'y'));
    const QByteArray file = other + wanted;
    FileFrameReader reader(file);
    // The $83 frame in front is passed over and does not stop the search.
    QCOMPARE(reader.read(0x95, 0x01000001).frame, wanted);
}

void TestFileFrameReader::frameCutShortAtEndOfFile()
{
    const QByteArray frame = buildReplyFrame(0x95, 1, 1, payload(256, 'a'));
    // Only 100 of the 272 bytes are present. The reader still reports Found with the bytes it has,
    // and stops at the end of the file.
    const QByteArray file = frame.first(100);
    FileFrameReader reader(file);
    const FileFrameReader::Result result = reader.read(0x95, 0x01000001);
    QCOMPARE(result.status, FileFrameReader::Status::Found);
    QCOMPARE(result.size(), 100);
    QCOMPARE(reader.position(), 100);
}

void TestFileFrameReader::journalRecordsMatchTheirNumber()
{
    // The frame sizes are 272, 272, 116 and 96 bytes. Record 6 spans two blocks.
    const QByteArray record5 = journalFrame(5, 1, 256);
    const QByteArray record6a = journalFrame(6, 1, 256);
    const QByteArray record6b = journalFrame(6, 2, 100);
    const QByteArray record7 = journalFrame(7, 1, 80);
    const QByteArray file = record5 + record6a + record6b + record7;
    FileFrameReader reader(file);
    // The third argument is compared with payload bytes 8-11, so record 5's block 1 is passed
    // over.
    FileFrameReader::Result result = reader.read(0x99, 0xFF000001, number(6));
    QCOMPARE(result.frame, record6a);
    // This read starts after record6a, where the position was left, and finds record 6's second
    // block next.
    result = reader.read(0x99, 0xFF000002, number(6));
    QCOMPARE(result.frame, record6b);
    result = reader.read(0x99, 0xFF000001, number(7));
    QCOMPARE(result.frame, record7);
    // Past the record's last block: an empty block.
    QCOMPARE(reader.read(0x99, 0xFF000002, number(7)).status, FileFrameReader::Status::EmptyBlock);
}

void TestFileFrameReader::journalSearchGoesForwardOnly()
{
    const QByteArray file = journalFrame(5, 1, 64) + journalFrame(6, 1, 64);
    FileFrameReader reader(file);
    // Finding record 6 moves the position past record 5.
    QVERIFY(reader.read(0x99, 0xFF000001, number(6)).ok());
    // Record 5 lies before the position now.
    QCOMPARE(reader.read(0x99, 0xFF000001, number(5)).status, FileFrameReader::Status::NotFound);
}

void TestFileFrameReader::emptyJournalFrameMatchesWithoutNumber()
{
    // With no payload there are no bytes 8-11 to compare, so the frame matches any number. The
    // result is the bare 16-byte header.
    const QByteArray empty = buildReplyFrame(0x99, 1, 0xFF, {});
    FileFrameReader reader(empty);
    const FileFrameReader::Result result = reader.read(0x99, 0xFF000001, number(9));
    QCOMPARE(result.status, FileFrameReader::Status::Found);
    QCOMPARE(result.size(), 16);
}

void TestFileFrameReader::cancelStopsTheSearch()
{
    const QByteArray file = buildReplyFrame(0x95, 1, 1, payload(8, 'a'));
    // The flag is already set, so the read reports Cancelled even though a matching frame is
    // present.
    std::atomic<bool> cancel{true};
    FileFrameReader reader(file);
    QCOMPARE(reader.read(0x95, 0x01000001, {}, &cancel).status, FileFrameReader::Status::Cancelled);
}

QTEST_GUILESS_MAIN(TestFileFrameReader)
#include "tst_fileframereader.moc"
