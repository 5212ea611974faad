// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/ByteCopy.h"

#include <QTest>

#include <array>

using namespace Qt::StringLiterals;

// Tests bounded copies between byte fields and between narrow and 16-bit fields, each of which
// returns how many units it copied.
class TestByteCopy : public QObject
{
    Q_OBJECT

private slots:
    void copyBytes_data();
    void copyBytes();
    void widen_data();
    void widen();
    void narrow_data();
    void narrow();
};

void TestByteCopy::copyBytes_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("destinationSize");
    QTest::addColumn<qsizetype>("index");
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<QByteArray>("copied");

    const QByteArray source = QByteArray::fromHex("0102030405");
    // The copy stops at whichever runs out first: destination size, source bytes from index, or
    // count. For index 1 and count 3, that gives 3 bytes, 02 03 04.
    QTest::newRow("middle") << source << 4 << qsizetype(1) << qsizetype(3) << QByteArray::fromHex("020304");
    QTest::newRow("destination ends first")
        << source << 2 << qsizetype(0) << qsizetype(5) << QByteArray::fromHex("0102");
    // From index 3, only two of the five source bytes remain, so a count of 4 copies two.
    QTest::newRow("source ends first")
        << source << 4 << qsizetype(3) << qsizetype(4) << QByteArray::fromHex("0405");
    // An index equal to the source size leaves nothing to copy and returns 0.
    QTest::newRow("index at the end") << source << 4 << qsizetype(5) << qsizetype(1) << QByteArray();
    QTest::newRow("index past the end") << source << 4 << qsizetype(9) << qsizetype(1) << QByteArray();
    // Negative indexes and counts copy nothing.
    QTest::newRow("negative index") << source << 4 << qsizetype(-1) << qsizetype(2) << QByteArray();
    QTest::newRow("negative count") << source << 4 << qsizetype(0) << qsizetype(-2) << QByteArray();
    QTest::newRow("empty destination") << source << 0 << qsizetype(0) << qsizetype(2) << QByteArray();
}

void TestByteCopy::copyBytes()
{
    QFETCH(QByteArray, source);
    QFETCH(int, destinationSize);
    QFETCH(qsizetype, index);
    QFETCH(qsizetype, count);
    QFETCH(QByteArray, copied);

    // One guard byte past the destination must survive.
    QByteArray buffer(destinationSize + 1, '\xEE');
    // The span covers only destinationSize bytes, so the guard byte lies outside the field.
    const qsizetype n =
        codec::copyBytes(codec::writableBytes(buffer).first(size_t(destinationSize)), source, index, count);
    QCOMPARE(n, copied.size());
    QCOMPARE(buffer.first(n), copied);
    // Everything after the copied bytes stays 0xEE, both the unused part of the field and the
    // guard byte.
    QCOMPARE(buffer.sliced(n), QByteArray(destinationSize + 1 - n, '\xEE'));
}

void TestByteCopy::widen_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("wideSize");
    QTest::addColumn<qsizetype>("index");
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<QString>("wide");

    const QByteArray bytes("ABCDE");
    // Narrow to 16-bit writes a NUL after the copied characters; the return counts only the
    // characters, 2 for "BC".
    QTest::newRow("with terminator") << bytes << 4 << qsizetype(1) << qsizetype(2) << u"BC\0"_s;
    // A three-unit field holds two characters and the NUL, so a count of 5 still copies only "AB".
    QTest::newRow("room kept for the terminator") << bytes << 3 << qsizetype(0) << qsizetype(5) << u"AB\0"_s;
    QTest::newRow("bytes end first") << bytes << 8 << qsizetype(3) << qsizetype(9) << u"DE\0"_s;
    // Each byte becomes a code unit of the same value, so 0xE9 becomes U+00E9 and is not
    // sign-extended.
    QTest::newRow("high bytes keep their value")
        << QByteArray("\xE9\xFF") << 3 << qsizetype(0) << qsizetype(2) << u"\u00E9\u00FF\0"_s;
    // With a count of zero, only the NUL is written.
    QTest::newRow("nothing to copy") << bytes << 2 << qsizetype(0) << qsizetype(0) << u"\0"_s;
    // A field of size zero gets no terminator at all and returns 0.
    QTest::newRow("empty wide field") << bytes << 0 << qsizetype(0) << qsizetype(2) << QString();
}

void TestByteCopy::widen()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, wideSize);
    QFETCH(qsizetype, index);
    QFETCH(qsizetype, count);
    QFETCH(QString, wide);

    std::array<char16_t, 10> buffer;
    buffer.fill(u'#');
    const qsizetype n = codec::copyNarrowWide(std::span(buffer).first(size_t(wideSize)), bytes, index, count);
    // The expected string includes the NUL, so the count is one less; the clamp covers the empty
    // field, whose expected size of 0 would otherwise give -1.
    QCOMPARE(n, std::max<qsizetype>(wide.size() - 1, 0));
    QCOMPARE(QStringView(buffer.data(), wide.size()), wide);
    // The '#' right after the expected units shows that nothing is written past the terminator.
    QCOMPARE(buffer[size_t(wide.size())], u'#');
}

void TestByteCopy::narrow_data()
{
    QTest::addColumn<QString>("wide");
    QTest::addColumn<int>("bytesSize");
    QTest::addColumn<qsizetype>("index");
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<QByteArray>("bytes");

    // 16-bit to narrow keeps the low byte of each unit, so U+0141 is written as 0x41.
    QTest::newRow("low bytes") << u"A\u0141B"_s << 4 << qsizetype(0) << qsizetype(3)
                               << QByteArray::fromHex("414142");
    QTest::newRow("from index") << u"ABCD"_s << 4 << qsizetype(2) << qsizetype(2) << QByteArray("CD");
    QTest::newRow("bytes end first") << u"ABCD"_s << 1 << qsizetype(0) << qsizetype(4) << QByteArray("A");
    // From index 3, only one character of "ABCD" remains.
    QTest::newRow("wide ends first") << u"ABCD"_s << 4 << qsizetype(3) << qsizetype(4) << QByteArray("D");
    QTest::newRow("index past the end") << u"ABCD"_s << 4 << qsizetype(7) << qsizetype(1) << QByteArray();
}

void TestByteCopy::narrow()
{
    QFETCH(QString, wide);
    QFETCH(int, bytesSize);
    QFETCH(qsizetype, index);
    QFETCH(qsizetype, count);
    QFETCH(QByteArray, bytes);

    QByteArray buffer(bytesSize + 1, '\xEE');
    const qsizetype n =
        codec::copyNarrowWide(codec::writableBytes(buffer).first(size_t(bytesSize)), wide, index, count);
    // No terminator is written in this direction, so the count matches the expected bytes exactly.
    QCOMPARE(n, bytes.size());
    QCOMPARE(buffer.first(n), bytes);
    // The guard byte after the field survives every row.
    QCOMPARE(buffer.back(), '\xEE');
}

QTEST_APPLESS_MAIN(TestByteCopy)
#include "tst_bytecopy.moc"
