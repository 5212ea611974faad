// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestFiles.h"
#include "core/plu/edit/FlagsEdit.h"
#include "core/plu/edit/PictureEdit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using plu::edit::FlagsDialogValues;
using plu::edit::FlagsProblem;
using plu::edit::PictureDecision;
using testsupport::readFile;
using testsupport::writeFile;

// This registers FlagsProblem so the data table can carry it as a column and QFETCH can read it
// back.
Q_DECLARE_METATYPE(plu::edit::FlagsProblem)

class TestPluFlagsPicture : public QObject
{
    Q_OBJECT

private slots:
    void dialogShowsRecord();
    void dialogResult_data();
    void dialogResult();
    void discountEditsFollowMode();
    void pictureInsideFolder();
    void pictureNewFile();
    void pictureSameNameAsk();
    void pictureCopyFails();
};

void TestPluFlagsPicture::dialogShowsRecord()
{
    plu::PluRecord record;
    // 0x0B is binary 1011, so bits 0, 1 and 3 are set. Checkbox i mirrors bit i, giving {true,
    // true, false, true}.
    record.FLAGS = 0x0B;
    record.DECIMAL = 3;
    record.DISCOUNT = 8;
    // A rate discount selects mode 0 and shows the stored value as it is. The mode choice is
    // enabled with these flags and disabled below with FLAGS 0.
    record.DISCOUNTTYPE = plu::DiscountRate;
    FlagsDialogValues values = plu::edit::flagsDialogFrom(record);
    QCOMPARE(values.checked, (std::array<bool, 4>{true, true, false, true}));
    QCOMPARE(values.decimalText, u"3"_s);
    QCOMPARE(values.discountMode, 0);
    QCOMPARE(values.discountText, u"8"_s);
    QVERIFY(values.discountModeEnabled());

    // A period discount is kept in hundredths: 1250 is shown as "12.50".
    record.DISCOUNT = 1250;
    record.DISCOUNTTYPE = plu::DiscountPeriod;
    record.FLAGS = 0;
    values = plu::edit::flagsDialogFrom(record);
    QCOMPARE(values.discountMode, 1);
    QCOMPARE(values.zDiscountText, u"12.50"_s);
    QVERIFY(!values.discountModeEnabled());
}

void TestPluFlagsPicture::dialogResult_data()
{
    QTest::addColumn<QList<bool>>("checked");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<FlagsProblem>("problem");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("discount");
    QTest::addColumn<int>("discountType");
    QTest::addColumn<int>("decimalPlaces");

    const auto ok = FlagsProblem::None;
    // Checking boxes 0 and 2 gives flags 1 + 4 = 5. A rate of 0 stores discount 0 with type 0.
    QTest::newRow("allow discount and price change") << QList<bool>{true, false, true, false} << 0 << u"0"_s
                                                     << QString() << u"2"_s << ok << 5 << 0 << 0 << 2;
    // Period discounts are stored in hundredths with type 1, so 12.5 becomes 1250.
    QTest::newRow("period discount 12.5") << QList<bool>{true, false, false, false} << 1 << QString()
                                          << u"12.5"_s << u"2"_s << ok << 1 << 1250 << 1 << 2;
    // 0.125 is 12.5 hundredths, which rounds up to 13.
    QTest::newRow("period discount rounds") << QList<bool>{true, false, false, false} << 1 << QString()
                                            << u"0.125"_s << u"2"_s << ok << 1 << 13 << 1 << 2;
    // All four boxes give 15, and 100 is stored as 10000 hundredths.
    QTest::newRow("period discount 100") << QList<bool>{true, true, true, true} << 1 << QString() << u"100"_s
                                         << u"3"_s << ok << 15 << 10000 << 1 << 3;
    QTest::newRow("rate 8") << QList<bool>{true, false, false, false} << 0 << u"8"_s << QString() << u"2"_s
                            << ok << 1 << 8 << 0 << 2;
    QTest::newRow("rate 10") << QList<bool>{true, false, false, false} << 0 << u"10"_s << QString() << u"2"_s
                             << ok << 1 << 10 << 0 << 2;
    // Rates up to 10 are accepted, but 11 fails. On any problem, the record fields stay at their
    // defaults, zero here.
    QTest::newRow("rate 11") << QList<bool>{true, false, false, false} << 0 << u"11"_s << QString() << u"2"_s
                             << FlagsProblem::BadRate << 0 << 0 << 0 << 0;
    // A period discount above 100, or one written with a comma as the decimal mark, is refused.
    QTest::newRow("period 100.01") << QList<bool>{true, false, false, false} << 1 << QString() << u"100.01"_s
                                   << u"2"_s << FlagsProblem::BadPeriodDiscount << 0 << 0 << 0 << 0;
    QTest::newRow("period not a number")
        << QList<bool>{true, false, false, false} << 1 << QString() << u"1,5"_s << u"2"_s
        << FlagsProblem::BadPeriodDiscount << 0 << 0 << 0 << 0;
    QTest::newRow("bad decimal") << QList<bool>{false, false, false, false} << 0 << u"0"_s << QString()
                                 << u"x"_s << FlagsProblem::BadDecimal << 0 << 0 << 0 << 0;
    // With nothing checked and empty discount texts, the dialog still applies and every field
    // becomes 0.
    QTest::newRow("nothing checked") << QList<bool>{false, false, false, false} << 0 << QString() << QString()
                                     << u"0"_s << ok << 0 << 0 << 0 << 0;
}

void TestPluFlagsPicture::dialogResult()
{
    QFETCH(QList<bool>, checked);
    QFETCH(int, mode);
    QFETCH(QString, rate);
    QFETCH(QString, period);
    QFETCH(QString, decimal);
    QFETCH(FlagsProblem, problem);
    QFETCH(int, flags);
    QFETCH(int, discount);
    QFETCH(int, discountType);
    QFETCH(int, decimalPlaces);

    FlagsDialogValues values;
    for (int i = 0; i < 4; ++i)
        values.checked[size_t(i)] = checked[i];
    values.discountMode = mode;
    values.discountText = rate;
    values.zDiscountText = period;
    values.decimalText = decimal;

    plu::PluRecord record;
    plu::edit::EditState state;
    // applyFlagsDialog reports the first problem it finds, or None after writing the record.
    QCOMPARE(plu::edit::applyFlagsDialog(record, values, state), problem);
    QCOMPARE(int(record.FLAGS), flags);
    QCOMPARE(int(record.DISCOUNT), discount);
    QCOMPARE(int(record.DISCOUNTTYPE), discountType);
    QCOMPARE(int(record.DECIMAL), decimalPlaces);
    // On success, the state keeps the new flags as decimal text. On any problem, it stays empty.
    QCOMPARE(state.flagsDialogResult, problem == FlagsProblem::None ? QString::number(flags) : QString());
}

// Exactly one of the two discount edits is enabled for each mode.
void TestPluFlagsPicture::discountEditsFollowMode()
{
    FlagsDialogValues values;
    values.discountMode = 0;
    QVERIFY(values.discountEnabled());
    QVERIFY(!values.zDiscountEnabled());
    values.discountMode = 1;
    QVERIFY(!values.discountEnabled());
    QVERIFY(values.zDiscountEnabled());
}

void TestPluFlagsPicture::pictureInsideFolder()
{
    QTemporaryDir home;
    const QString inside = home.filePath(u"pluimage/apple.bmp"_s);
    QVERIFY(writeFile(inside, "old"));
    // The picture already lies in the home folder's pluimage subfolder, so only its file name is
    // recorded and nothing is copied. The unchanged contents prove it.
    const PictureDecision decision = plu::edit::decidePicture(home.path(), inside);
    QCOMPARE(decision.action, PictureDecision::SetName);
    QCOMPARE(decision.fileName, u"apple.bmp"_s);
    plu::PluRecord record;
    QVERIFY(plu::edit::applyPicture(record, decision, inside, false));
    QCOMPARE(record.IMAGEPATH, u"apple.bmp"_s);
    QCOMPARE(readFile(inside), QByteArray("old"));
}

void TestPluFlagsPicture::pictureNewFile()
{
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    const QString chosen = elsewhere.filePath(u"pear.bmp"_s);
    QVERIFY(writeFile(chosen, "pear"));
    // A file from outside is copied into home/pluimage under its own file name, and that name goes
    // into IMAGEPATH.
    const PictureDecision decision = plu::edit::decidePicture(home.path(), chosen);
    QCOMPARE(decision.action, PictureDecision::Copy);
    QCOMPARE(decision.target, QDir(home.path()).filePath(u"pluimage/pear.bmp"_s));
    plu::PluRecord record;
    QVERIFY(plu::edit::applyPicture(record, decision, chosen, false));
    QCOMPARE(record.IMAGEPATH, u"pear.bmp"_s);
    QCOMPARE(readFile(decision.target), QByteArray("pear"));
}

void TestPluFlagsPicture::pictureSameNameAsk()
{
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    const QString chosen = elsewhere.filePath(u"apple.bmp"_s);
    QVERIFY(writeFile(chosen, "new"));
    const QString target = home.filePath(u"pluimage/apple.bmp"_s);
    QVERIFY(writeFile(target, "old"));

    // A file of the same name already exists in pluimage, so the decision is to ask before
    // replacing.
    const PictureDecision decision = plu::edit::decidePicture(home.path(), chosen);
    QCOMPARE(decision.action, PictureDecision::AskReplace);
    QCOMPARE(plu::edit::replacePictureQuestion(), u"The Image File Is Exist,Do you replace it?"_s);

    plu::PluRecord record;
    // Declining keeps the existing file but still records the name.
    QVERIFY(plu::edit::applyPicture(record, decision, chosen, false));
    QCOMPARE(record.IMAGEPATH, u"apple.bmp"_s);
    QCOMPARE(readFile(target), QByteArray("old"));

    record.IMAGEPATH.clear();
    // Accepting overwrites the target with the chosen file. No ".part" file is left behind next to
    // it.
    QVERIFY(plu::edit::applyPicture(record, decision, chosen, true));
    QCOMPARE(record.IMAGEPATH, u"apple.bmp"_s);
    QCOMPARE(readFile(target), QByteArray("new"));
    QVERIFY(!QFile::exists(target + u".part"_s));
}

void TestPluFlagsPicture::pictureCopyFails()
{
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    const QString target = home.filePath(u"pluimage/gone.bmp"_s);
    QVERIFY(writeFile(target, "old"));
    const QString chosen = elsewhere.filePath(u"gone.bmp"_s); // never written: the copy fails
    plu::PluRecord record;
    record.IMAGEPATH = u"before.bmp"_s;
    // The decision is AskReplace because the target exists, even though the chosen file does not.
    PictureDecision decision = plu::edit::decidePicture(home.path(), chosen);
    QCOMPARE(decision.action, PictureDecision::AskReplace);
    // The failed copy returns false and leaves both IMAGEPATH and the existing picture as they
    // were.
    QVERIFY(!plu::edit::applyPicture(record, decision, chosen, true));
    QCOMPARE(record.IMAGEPATH, u"before.bmp"_s);
    // The picture that was there is kept.
    QCOMPARE(readFile(target), QByteArray("old"));
}

QTEST_GUILESS_MAIN(TestPluFlagsPicture)
#include "tst_pluflagspicture.moc"
