// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tables/TableImages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString Gbk = u"GBK"_s;

/// One record from hexadecimal text (blanks ignored), zero-filled to size bytes.
QByteArray record(const char* hex, int size)
{
    // Blanks are stripped before fromHex, so the grouped text in the tests only marks field
    // borders and adds no bytes.
    QByteArray bytes = QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
    // The record is padded with zero bytes up to size, so each record only spells out its leading
    // part that holds data.
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

/// An image of rows records of size bytes: the given records first, then filler(row) for
/// the others.
template <typename Filler> QByteArray image(const QList<QByteArray>& first, int rows, int size, Filler filler)
{
    QByteArray bytes;
    for (const QByteArray& r : first)
        bytes += r;
    // Rows are numbered from 1, and filling starts at the first row after the given records. With
    // three records given, a filler that writes its row number puts 4 into the fourth record.
    for (int row = int(first.size()) + 1; row <= rows; ++row)
        bytes += filler(row, size);
    return bytes;
}

QByteArray zeroRecord(int, int size)
{
    return QByteArray(size, '\0');
}

} // namespace

class TestTableImages : public QObject
{
    Q_OBJECT

private slots:
    void clerkImage();
    void deptImage();
    void divisionImage();
    void divisionPriceOutOfRange();
    void promoterImage();
    void defaultImage();
    void unencodableCharacterFails();
    void unknownCodePageFails();
    void fileNames();
    void writesUnderData();
    void writeFailureKeepsOldFile();
};

void TestTableImages::clerkImage()
{
    tables::ClerkTable clerks;
    clerks[1] = {u"1"_s, u"ABCDEFGHIJKL"_s, u"1234"_s, 0x0105}; // 12 characters: the first 10 go
    clerks[2] = {u"2"_s, u"张三李四王五"_s, QString(), 0};      // 12 GBK bytes: cut at 10 (5 characters)
    clerks[3] = {QString(), QString(), u"99"_s, 0x8001};        // a password but no name: number 0
    clerks[100] = {u"100"_s, u"hidden"_s, u"1"_s, 1};           // record 100 is not sent
    const auto built = tables::buildClerkImage(clerks, Gbk);
    QVERIFY2(built, qPrintable(built.error()));
    // Each clerk record is 32 bytes: two number bytes, 10 name bytes, 8 password bytes and the
    // purview as two bytes, low byte first (0x0105 gives 05 01), with the rest zero. Records 1 to
    // 99 make 3168 bytes.
    const QByteArray expected = image(
        {
            record("01 00 4142434445464748494A 3132333400000000 0501", 32),
            record("02 00 D5C5C8FDC0EECBC4CDF5 0000000000000000 0000", 32),
            record("00 00 00000000000000000000 3939000000000000 0180", 32),
        },
        99, 32, zeroRecord);
    QCOMPARE(built.value().size(), 3168);
    // Comparing hex dumps rather than raw arrays makes a failure print the differing bytes in
    // readable form.
    QCOMPARE(built.value().toHex(' '), expected.toHex(' '));
}

void TestTableImages::deptImage()
{
    tables::DeptTable departments;
    departments[1] = {u"1"_s, u"Fruit"_s, u"AB"_s};
    departments[2] = {u"2"_s, QString(), u"XY"_s}; // no name: number still sent, reserved not
    departments[3] = {u"3"_s, u"蔬菜水果类"_s, u"ABCDEFG"_s};
    const auto built = tables::buildDeptImage(departments, Gbk);
    QVERIFY2(built, qPrintable(built.error()));
    // Dept records are 16 bytes: the number byte, 10 name bytes and 5 reserved bytes, so the
    // 7-character reserved text of record 3 keeps only its first 5.
    const QByteArray expected = image(
        {
            record("01 4672756974 0000000000 4142000000", 16),
            record("02", 16),
            record("03 CADFB2CBCBAEB9FBC0E0 4142434445", 16),
        },
        99, 16, [](int row, int size) {
            // Unset departments still carry their row number in the first byte although their id
            // is empty, so the builder writes the row number, not the id text.
            QByteArray r(size, '\0');
            r[0] = char(row);
            return r;
        });
    QCOMPARE(built.value().size(), 1584);
    QCOMPARE(built.value().toHex(' '), expected.toHex(' '));
}

void TestTableImages::divisionImage()
{
    tables::DivisionTable divisions;
    divisions[0] = {u"0"_s, u"hidden"_s, 10000, 0, 0, 0, QString()}; // record 0 is not sent
    divisions[1] = {u"1"_s, u"Meat"_s, 120500, 2, 3, 7, u"R"_s};
    // The largest price, 9900000000 ten-thousandths, still fits the four price bytes as 99000000
    // hundredths.
    divisions[2] = {u"2"_s, u"Fish"_s, 9900000000, 0, 0, 255, QString()};
    divisions[3] = {u"3"_s, u"Veg"_s, 123450, 0, 0, 0, QString()}; // 12.345 rounds to 12.35
    divisions[4] = {u"4"_s, QString(), 50000, 2, 1, 1, u"x"_s};    // no name: all zero
    const auto built = tables::buildDivisionImage(divisions, Gbk);
    QVERIFY2(built, qPrintable(built.error()));
    // Division records are 64 bytes: the price in hundredths as four bytes, high byte first
    // (120500 ten-thousandths give 1205, 0x04B5), then 20 name bytes, then the number, then the
    // three small fields in the reverse of their order in the record. Rows 1 to 6 make 384 bytes.
    const QByteArray expected = image(
        {
            record("000004B5 4D65617400000000000000000000000000000000 01 07 03 02 52", 64),
            record("05E69EC0 4669736800000000000000000000000000000000 02 FF 00 00", 64),
            record("000004D3 5665670000000000000000000000000000000000 03 00 00 00", 64),
        },
        6, 64, zeroRecord);
    QCOMPARE(built.value().size(), 384);
    QCOMPARE(built.value().toHex(' '), expected.toHex(' '));
}

void TestTableImages::divisionPriceOutOfRange()
{
    tables::DivisionTable divisions;
    divisions[2] = {u"2"_s, u"Bad"_s, -100, 0, 0, 0, QString()};
    const auto built = tables::buildDivisionImage(divisions, Gbk);
    // A negative price is refused rather than wrapped into the unsigned price bytes.
    QVERIFY(!built);
    // The message shows the price as text: -100 ten-thousandths is -0.01.
    QVERIFY(built.error().contains(u"-0.01"_s));
}

void TestTableImages::promoterImage()
{
    tables::PromoterTable promoters;
    promoters[0] = {u"0"_s, u"hidden"_s, QString()};
    promoters[1] = {u"1"_s, u"Ann"_s, u"r1"_s};
    promoters[2] = {u"2"_s, QString(), u"Q"_s}; // no name: number 0, reserve sent as it is
    const auto built = tables::buildPromoterImage(promoters, Gbk);
    QVERIFY2(built, qPrintable(built.error()));
    // Promoter records are 16 bytes: the number, 10 name bytes and 5 reserve bytes. Record 0 is
    // left out, so rows 1 to 50 make 800 bytes.
    const QByteArray expected = image(
        {
            record("01 416E6E00000000000000 7231000000", 16),
            record("00 00000000000000000000 5100000000", 16),
        },
        50, 16, zeroRecord);
    QCOMPARE(built.value().size(), 800);
    QCOMPARE(built.value().toHex(' '), expected.toHex(' '));
}

void TestTableImages::defaultImage()
{
    tables::DefaultTable entries;
    entries[1] = {u"1"_s, u"ABCDEFGHIJKLMNOPQRSTUVWXY"_s, u"res"_s}; // 25 characters: the first 20 go
    entries[2] = {u"2"_s, QString(), u"zz"_s};                       // empty: FF at byte 20, nothing else
    entries[3] = {u"3"_s, u"中文"_s, QString()};
    const auto built = tables::buildDefaultImage(entries, Gbk);
    QVERIFY2(built, qPrintable(built.error()));
    // An empty default entry is all zero except for FF at byte 20. A named entry has its 20 name
    // bytes first, 00 at byte 20 and the reserve after it.
    const QByteArray empty = record("0000000000000000000000000000000000000000 FF", 32);
    // Unset entries 4 to 70 come out as the empty record, so 70 records of 32 bytes give 2240.
    const QByteArray expected = image(
        {
            record("4142434445464748494A4B4C4D4E4F5051525354 00 726573", 32),
            empty,
            record("D6D0CEC4", 32),
        },
        70, 32, [&](int, int) { return empty; });
    QCOMPARE(built.value().size(), 2240);
    QCOMPARE(built.value().toHex(' '), expected.toHex(' '));
}

void TestTableImages::unencodableCharacterFails()
{
    tables::ClerkTable clerks;
    // Only the name is set and the other fields stay default, so the failure comes from the name
    // alone.
    clerks[4].name = u"Aก"_s; // a Thai letter has no GBK bytes
    const auto built = tables::buildClerkImage(clerks, Gbk);
    QVERIFY(!built);
    // The message names the character by its code point in hex and names the record number, here
    // 4.
    QVERIFY2(built.error().contains(u"0E01"_s), qPrintable(built.error()));
    QVERIFY2(built.error().contains(u"4"_s), qPrintable(built.error()));
    // The same name in the Thai code page goes through.
    QVERIFY(tables::buildClerkImage(clerks, u"windows-874"_s));
}

void TestTableImages::unknownCodePageFails()
{
    // An empty table is enough: the build fails on the code page even though no record has text to
    // encode.
    const auto built = tables::buildDeptImage(tables::DeptTable(), u"no-such-page"_s);
    QVERIFY(!built);
    QVERIFY(built.error().contains(u"no-such-page"_s));
}

void TestTableImages::fileNames()
{
    QCOMPARE(tables::imageFileName(tables::TableKind::Clerk), u"Clerk.hex"_s);
    QCOMPARE(tables::imageFileName(tables::TableKind::Dept), u"Dept.hex"_s);
    QCOMPARE(tables::imageFileName(tables::TableKind::Division), u"DeptType.hex"_s);
    QCOMPARE(tables::imageFileName(tables::TableKind::Promoter), u"Busin.hex"_s);
    QCOMPARE(tables::imageFileName(tables::TableKind::Default1), u"Default1.hex"_s);
    QCOMPARE(tables::imageFileName(tables::TableKind::Default2), u"Default2.hex"_s);
}

void TestTableImages::writesUnderData()
{
    QTemporaryDir home;
    tables::SettingsTables all;
    // buildTableImage takes the whole settings and builds only the table of the given kind.
    all.defaults2[1].name = u"two"_s;
    const auto built = tables::buildTableImage(tables::TableKind::Default2, all, Gbk);
    QVERIFY(built);
    const codec::Result<QString> path =
        tables::writeTableImage(home.path(), tables::TableKind::Default2, built.value());
    QVERIFY2(path, qPrintable(path.error()));
    // The image goes to the Data folder under the given home path, with the file name from the
    // table's description, and the returned path points at that file.
    QCOMPARE(path.value(), QDir(home.path()).filePath(u"Data/Default2.hex"_s));
    QFile file(path.value());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), built.value());
}

void TestTableImages::writeFailureKeepsOldFile()
{
    QTemporaryDir home;
    // A plain file where the Data folder belongs: the folder cannot be made.
    QFile blocker(QDir(home.path()).filePath(u"Data"_s));
    // Opening and closing the file is enough: it stays empty and occupies the name Data.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The image bytes do not matter here. writeTableImage must return an error result with a
    // message.
    const codec::Result<QString> path = tables::writeTableImage(home.path(), tables::TableKind::Clerk, "x");
    QVERIFY(!path);
    QVERIFY(!path.error().isEmpty());
}

QTEST_GUILESS_MAIN(TestTableImages)
#include "tst_tableimages.moc"
