// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/comm/ReplyDispatcher.h"
#include "core/tables/TableDecoders.h"
#include "core/tables/TableImages.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The code page used to build every image and to decode every reply.
const QString Gbk = u"GBK"_s;

/// A reply as the dispatcher hands it: 16 header bytes (command in byte 2, block number in
/// bytes 4-5, low byte first), then the payload.
QByteArray reply(quint8 command, int block, const QByteArray& payload)
{
    QByteArray bytes(16, '\0');
    bytes[0] = char(0xAA);
    bytes[2] = char(command);
    // Block 13 gives 0x0D in byte 4 and 0x00 in byte 5; block 0xFFFF gives 0xFF in both.
    bytes[4] = char(block & 0xFF);
    bytes[5] = char(block >> 8);
    return bytes + payload;
}

/// Cuts an image into the 256-byte blocks the scale sends, numbered from 1.
QList<QByteArray> blocks(quint8 command, const QByteArray& image)
{
    QList<QByteArray> replies;
    // The last block may be shorter than 256 bytes; mid() returns what is left.
    for (qsizetype at = 0; at < image.size(); at += 256)
        replies.append(reply(command, int(at / 256) + 1, image.mid(at, 256)));
    return replies;
}

QByteArray noData()
{
    // A 256-byte payload that starts with four 0xFF bytes is one that the decoders report as
    // noData.
    return QByteArray(4, char(0xFF)) + QByteArray(252, '\0');
}

tables::ClerkTable sampleClerks()
{
    tables::ClerkTable clerks;
    // Rows 1 to 99 are filled and row 100 is left empty. Passwords are row*7 % 1000 and purview is
    // row*3, so row 99 has password "693" and purview 297.
    for (int row = 1; row <= 99; ++row)
        clerks[row] = {QString::number(row), u"收银%1"_s.arg(row), QString::number(row * 7 % 1000),
                       quint16(row * 3)};
    // One empty password covers the empty-field case.
    clerks[5].password.clear();
    return clerks;
}

} // namespace

class TestTableDecoders : public QObject
{
    Q_OBJECT

private slots:
    void clerkRoundTrip();
    void clerkEmptyBlockAddsNothing();
    void deptRoundTrip();
    void divisionRoundTrip();
    void divisionSecondBlockStopsAtRowSix();
    void promoterRoundTrip();
    void defaultRoundTrip();
    void refusedBlocks_data();
    void refusedBlocks();
    void shortPayloadKeepsWholeRecords();
    void registeredWithDispatcher();
};

void TestTableDecoders::clerkRoundTrip()
{
    const tables::ClerkTable clerks = sampleClerks();
    const auto image = tables::buildClerkImage(clerks, Gbk);
    QVERIFY(image);
    const QList<QByteArray> replies = blocks(tables::ClerkReply, image.value());
    // Clerk records are 32 bytes, so eight fit in a block: 12 blocks hold 96 clerks, and the 13th
    // holds the last 3 of the 99 sent.
    QCOMPARE(replies.size(), 13); // the last block holds 3 clerks
    tables::ClerkTable back;
    back[100].name = u"gone"_s; // block 1 empties every record first
    for (const QByteArray& r : replies) {
        // The announced payload length is the reply's size less its 16 header bytes.
        const auto result = tables::decodeClerkReply(back, r, int(r.size() - 16), Gbk);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    }
    QCOMPARE(back, clerks);
}

void TestTableDecoders::clerkEmptyBlockAddsNothing()
{
    tables::ClerkTable clerks = sampleClerks();
    // Block 2 holding no data changes nothing, and the result is not an error.
    const auto result = tables::decodeClerkReply(clerks, reply(0x95, 2, noData()), 256, Gbk);
    QVERIFY(result.noData);
    QVERIFY(result.error.isEmpty());
    QCOMPARE(clerks, sampleClerks());
    // An empty first block means the scale holds no clerks.
    QVERIFY(tables::decodeClerkReply(clerks, reply(0x95, 1, noData()), 256, Gbk).noData);
    QCOMPARE(clerks, tables::ClerkTable());
}

void TestTableDecoders::deptRoundTrip()
{
    tables::DeptTable departments;
    for (int row = 1; row <= 99; ++row)
        departments[row] = {QString::number(row), row % 10 ? u"部门%1"_s.arg(row) : QString(),
                            row % 10 ? u"R%1"_s.arg(row) : QString()};
    const auto image = tables::buildDeptImage(departments, Gbk);
    QVERIFY(image);
    tables::DeptTable back;
    for (const QByteArray& r : blocks(tables::DeptReply, image.value()))
        QVERIFY(tables::decodeDeptReply(back, r, int(r.size() - 16), Gbk).error.isEmpty());
    QCOMPARE(back, departments);

    // A number byte outside 1 to 99 reads as an empty ID.
    QByteArray bad(16, '\0');
    bad[0] = char(100);
    bad[1] = 'A';
    // Block 1 with a single 16-byte record lands in row 1 and overwrites it.
    QVERIFY(tables::decodeDeptReply(back, reply(0x83, 1, bad), 16, Gbk).error.isEmpty());
    QCOMPARE(back[1].id, QString());
    QCOMPARE(back[1].name, u"A"_s);
}

void TestTableDecoders::divisionRoundTrip()
{
    tables::DivisionTable divisions;
    // Division 2 holds the largest values: price 9900000000 (990000 with four decimals, the CSV
    // ceiling) and 255, a full byte.
    divisions[1] = {u"1"_s, u"Meat"_s, 120500, 2, 3, 7, u"reserve text"_s};
    divisions[2] = {u"2"_s, u"鱼类"_s, 9900000000, 0, 15, 255, QString()};
    divisions[6] = {u"6"_s, u"Last"_s, 100, 1, 0, 0, u"R"_s};
    const auto image = tables::buildDivisionImage(divisions, Gbk);
    QVERIFY(image);
    tables::DivisionTable back;
    back[0].name = u"record 0 is not sent and stays"_s;
    for (const QByteArray& r : blocks(tables::DivisionReply, image.value()))
        QVERIFY(tables::decodeDivisionReply(back, r, int(r.size() - 16), Gbk).error.isEmpty());
    divisions[0] = {}; // block 1 empties every record
    QCOMPARE(back, divisions);
}

void TestTableDecoders::divisionSecondBlockStopsAtRowSix()
{
    QByteArray payload;
    // Four 64-byte records fill block 2 and would be rows 5 to 8.
    for (int k = 0; k < 4; ++k) {
        QByteArray r(64, '\0');
        r[3] = char(k + 1);
        r[4] = char('a' + k);
        r[24] = char(5 + k);
        payload += r;
    }
    tables::DivisionTable divisions;
    const auto result = tables::decodeDivisionReply(divisions, reply(0x91, 2, payload), 256, Gbk);
    QVERIFY(result.error.isEmpty());
    // The division table ends at row 6, so rows 7 and 8 are not written and lastRow is 6.
    QCOMPARE(result.firstRow, 5);
    QCOMPARE(result.lastRow, 6);
    QCOMPARE(divisions[5].name, u"a"_s);
    QCOMPARE(divisions[5].unitPrice, qint64(100));
    QCOMPARE(divisions[6].number, u"6"_s);
    // Row 4 belongs to block 1 and stays untouched.
    QCOMPARE(divisions[4], tables::DivisionRecord());
}

void TestTableDecoders::promoterRoundTrip()
{
    tables::PromoterTable promoters;
    // Every seventh promoter has an empty ID and name.
    for (int row = 1; row <= 50; ++row)
        promoters[row] = {row % 7 ? QString::number(row) : QString(), row % 7 ? u"P%1"_s.arg(row) : QString(),
                          u"r%1"_s.arg(row % 10)};
    const auto image = tables::buildPromoterImage(promoters, Gbk);
    QVERIFY(image);
    tables::PromoterTable back;
    for (const QByteArray& r : blocks(tables::PromoterReply, image.value()))
        QVERIFY(tables::decodePromoterReply(back, r, int(r.size() - 16), Gbk).error.isEmpty());
    QCOMPARE(back, promoters);
}

void TestTableDecoders::defaultRoundTrip()
{
    tables::DefaultTable entries;
    for (int row = 1; row <= 70; ++row)
        entries[row] = {QString(), row % 3 ? u"默认值%1"_s.arg(row) : QString(),
                        row % 3 ? u"x"_s : QString()};
    const auto image = tables::buildDefaultImage(entries, Gbk);
    QVERIFY(image);
    tables::DefaultTable back;
    for (const QByteArray& r : blocks(tables::Default2Reply, image.value()))
        QVERIFY(tables::decodeDefaultReply(back, r, int(r.size() - 16), Gbk).error.isEmpty());
    // Chinese names come back in the code page they were sent in, not one byte a character.
    QCOMPARE(back, entries);

    // A name whose empty flag is set reads as empty whatever its bytes.
    QByteArray flagged(32, '\0');
    flagged[0] = 'Z';
    // Byte 20 carries the empty flag.
    flagged[20] = char(0xFF);
    QVERIFY(tables::decodeDefaultReply(back, reply(0xB0, 1, flagged), 32, Gbk).error.isEmpty());
    QCOMPARE(back[1].name, QString());
}

void TestTableDecoders::refusedBlocks_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("payloadLength");
    QTest::addColumn<QString>("errorPart");
    QByteArray records(256, 'A');
    // 15 bytes are one short of the 16-byte header.
    QTest::newRow("shorter than the header") << QByteArray(15, '\1') << 0 << u"header"_s;
    QTest::newRow("block 0") << reply(0x95, 0, records) << 256 << u"Block number 0"_s;
    // The clerk table spans 13 blocks, so block 14 is beyond it.
    QTest::newRow("beyond the table") << reply(0x95, 14, records) << 256 << u"beyond"_s;
    // The largest block number is refused the same way.
    QTest::newRow("far beyond the table") << reply(0x95, 0xFFFF, records) << 256 << u"beyond"_s;
    // 31 bytes are one short of a 32-byte record.
    QTest::newRow("no whole record") << reply(0x95, 1, records.left(31)) << 31 << u"not one whole record"_s;
    QTest::newRow("negative length") << reply(0x95, 1, records) << -5 << u"announces"_s;
}

void TestTableDecoders::refusedBlocks()
{
    QFETCH(QByteArray, data);
    QFETCH(int, payloadLength);
    QFETCH(QString, errorPart);
    // A refused block, also block 1, leaves every clerk as it was.
    tables::ClerkTable clerks = sampleClerks();
    const auto result = tables::decodeClerkReply(clerks, data, payloadLength, Gbk);
    QVERIFY2(result.error.contains(errorPart), qPrintable(result.error));
    // firstRow 0 means no row was written.
    QCOMPARE(result.firstRow, 0);
    QCOMPARE(clerks, sampleClerks());
}

void TestTableDecoders::shortPayloadKeepsWholeRecords()
{
    const auto image = tables::buildClerkImage(sampleClerks(), Gbk);
    QVERIFY(image);
    // Block 2 announces 256 bytes, but only 2.5 records arrived.
    const QByteArray cut = reply(0x95, 2, image.value().mid(256, 80));
    tables::ClerkTable clerks;
    auto result = tables::decodeClerkReply(clerks, cut, 256, Gbk);
    QVERIFY2(result.error.contains(u"announces 256 bytes but 80 arrived"_s), qPrintable(result.error));
    QCOMPARE(result.firstRow, 9);
    QCOMPARE(result.lastRow, 10);
    QCOMPARE(clerks[9], sampleClerks()[9]);
    QCOMPARE(clerks[10], sampleClerks()[10]);
    QCOMPARE(clerks[11], tables::ClerkRecord());

    // A payload length that stops inside a record: the whole records before it are kept.
    result = tables::decodeClerkReply(clerks, reply(0x95, 3, image.value().mid(512, 256)), 40, Gbk);
    QVERIFY2(result.error.contains(u"inside the record of row 18"_s), qPrintable(result.error));
    QCOMPARE(result.lastRow, 17);
    QCOMPARE(clerks[17], sampleClerks()[17]);
    QCOMPARE(clerks[18], tables::ClerkRecord());
}

void TestTableDecoders::registeredWithDispatcher()
{
    comm::ReplyDispatcher dispatcher;
    tables::SettingsTables all;
    QList<tables::TableKind> seen;
    // The decoders write into all and call the callback with the kind after each decoded reply, so
    // seen records the order of dispatch.
    tables::registerTableDecoders(
        dispatcher, all, Gbk,
        [&](tables::TableKind kind, const tables::TableDecodeResult&) { seen.append(kind); });
    // One decoder is registered for each of the six commands.
    for (quint8 command : {0x95, 0x83, 0x91, 0x96, 0xB0, 0xB1})
        QVERIFY(dispatcher.hasDecoder(command));

    QByteArray entry(32, '\0');
    entry[0] = 'B';
    dispatcher.dispatch(reply(0xB1, 1, entry), 32);
    // Command 0xB1 fills the second default list and leaves the first one empty.
    QCOMPARE(all.defaults2[1].name, u"B"_s);
    QCOMPARE(all.defaults1[1].name, QString());
    QByteArray clerk(32, '\0');
    clerk[0] = 1;
    clerk[2] = 'C';
    dispatcher.dispatch(reply(0x95, 1, clerk), 32);
    QCOMPARE(all.clerks[1].name, u"C"_s);
    QCOMPARE(seen, (QList<tables::TableKind>{tables::TableKind::Default2, tables::TableKind::Clerk}));

    // Unregistering removes all six decoders again.
    tables::unregisterTableDecoders(dispatcher);
    for (quint8 command : {0x95, 0x83, 0x91, 0x96, 0xB0, 0xB1})
        QVERIFY(!dispatcher.hasDecoder(command));
}

QTEST_GUILESS_MAIN(TestTableDecoders)
#include "tst_tabledecoders.moc"
