// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/Crc16.h"

#include <QTest>

// The table and the check values are known at compile time.
static_assert(codec::crc16Update(0, "123456789") == 0xFEE8);
// The literal "abc" must hash to the same value as QByteArray("abc") in checkValues, so the
// literal form covers only the three characters and not the terminating NUL.
static_assert(codec::crc16Update(0, "abc") == 0xCADB);

// Tests a table-driven CRC-16 against known check values, its table entries, a second polynomial,
// and feeding the input in pieces.
class TestCrc16 : public QObject
{
    Q_OBJECT

private slots:
    void checkValues_data();
    void checkValues();
    void tableEntries();
    void otherPolynomial();
    void updatesInPieces();
};

void TestCrc16::checkValues_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint16>("crc");

    QTest::newRow("catalogue check") << QByteArray("123456789") << quint16(0xFEE8);
    QTest::newRow("abc") << QByteArray("abc") << quint16(0xCADB);
    // Empty input leaves the start value unchanged, here 0.
    QTest::newRow("empty") << QByteArray() << quint16(0);
}

void TestCrc16::checkValues()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint16, crc);

    QCOMPARE(codec::crc16Update(0, bytes), crc);
}

void TestCrc16::tableEntries()
{
    // Entry 0 of any such table is 0, and entry 1 of a table built most-significant bit first
    // equals the generator polynomial, here 0x8005.
    QCOMPARE(codec::Crc16UmtsTable[0], 0x0000);
    QCOMPARE(codec::Crc16UmtsTable[1], 0x8005);
    QCOMPARE(codec::Crc16UmtsTable[128], 0x8303);
    QCOMPARE(codec::Crc16UmtsTable[255], 0x0202);
}

void TestCrc16::otherPolynomial()
{
    // With 0x1021 the same routine is CRC-16/XMODEM, whose catalogue check is 0x31C3.
    const codec::Crc16Table xmodem = codec::buildCrc16Table(0x1021);
    // Passing a table as the third argument replaces the default one in the same update routine.
    QCOMPARE(codec::crc16Update(0, "123456789", xmodem), 0x31C3);
}

void TestCrc16::updatesInPieces()
{
    // These are text characters, spaces included, not hex bytes: fourteen bytes in all.
    const QByteArray bytes("1b 10 0a 00 ff");
    const quint16 whole = codec::crc16Update(0, bytes);
    // Each split point from 0 to the full size, empty halves included, feeds the CRC of the first
    // part as the start value of the second, and the result must equal the CRC of the whole.
    for (qsizetype split = 0; split <= bytes.size(); ++split)
        QCOMPARE(codec::crc16Update(codec::crc16Update(0, bytes.first(split)), bytes.sliced(split)), whole);
}

QTEST_APPLESS_MAIN(TestCrc16)
#include "tst_crc16.moc"
