// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/Scramble.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// These helpers check only the ASCII ranges, so the test expects every other code unit, non-ASCII
// letters and digits included, to come out unchanged.
bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isUpper(char16_t c)
{
    return c >= u'A' && c <= u'Z';
}

bool isLower(char16_t c)
{
    return c >= u'a' && c <= u'z';
}

} // namespace

class TestScramble : public QObject
{
    Q_OBJECT

private slots:
    void substitutionOfEveryCharacter();
    void fixedOutput_data();
    void fixedOutput();
    void scramblingTwiceGivesBack_data();
    void scramblingTwiceGivesBack();
    void passwordDigest_data();
    void passwordDigest();
};

void TestScramble::substitutionOfEveryCharacter()
{
    // A one-character text is only substituted, so this covers the substitution alone.
    QSet<char16_t> digitImages;
    QSet<char16_t> letterImages;
    // All 65536 UTF-16 code units are tried, each alone, lone surrogates included.
    for (int code = 0; code <= 0xFFFF; ++code) {
        const char16_t c = char16_t(code);
        const QString once = codec::scrambleText(QStringView(&c, 1));
        QCOMPARE(once.size(), 1);
        const char16_t image = once[0].unicode();
        // Substituting a character twice must give it back.
        QCOMPARE(codec::scrambleText(once), QString(QChar(c)));
        if (isDigit(c)) {
            QVERIFY(isDigit(image));
            digitImages.insert(image);
        } else if (isUpper(c)) {
            QVERIFY(isLower(image));
            letterImages.insert(image);
        } else if (isLower(c)) {
            QVERIFY(isUpper(image));
            letterImages.insert(image);
        } else {
            QCOMPARE(image, c);
        }
    }
    // Ten distinct digit images and 52 distinct letter images mean digits and letters are each
    // permuted among themselves, with no two sharing an image.
    QCOMPARE(digitImages.size(), 10);
    QCOMPARE(letterImages.size(), 52);
}

void TestScramble::fixedOutput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("scrambled");

    // Stored clerk passwords depend on these exact outputs: a failure here means the
    // substitution changed and every stored password would stop matching.
    QTest::newRow("one character only substituted") << u"x"_s << u"U"_s;
    // Texts of up to three characters are only substituted; from four characters on, the
    // substituted halves are also swapped.
    QTest::newRow("two characters not swapped") << u"ab"_s << u"KX"_s;
    QTest::newRow("three characters not swapped") << u"Ab1"_s << u"qX5"_s;
    QTest::newRow("halves swapped") << u"1234"_s << u"7659"_s;
    // With an odd length the halves are swapped over all but the last character, which stays at
    // the end: the first four come out as for "1234".
    QTest::newRow("odd length keeps the last") << u"12345"_s << u"76591"_s;
    // The halves are substituted character by character, not scrambled again: the first five
    // characters here are the substituted "12345", not the "76591" that scrambling "12345" alone
    // gives.
    QTest::newRow("mixed") << u"Pass-12345"_s << u"59761hKLL-"_s;
    QTest::newRow("all digits") << u"0123456789"_s << u"1430285976"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestScramble::fixedOutput()
{
    QFETCH(QString, text);
    QFETCH(QString, scrambled);

    QCOMPARE(codec::scrambleText(text), scrambled);
}

void TestScramble::scramblingTwiceGivesBack_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("even") << u"Secret99"_s;
    QTest::newRow("odd") << u"Secret9"_s;
    QTest::newRow("non-Latin") << u"密码Pwd١٢٣"_s;
    QTest::newRow("surrogate pairs across the middle") << u"a\U0001F511b\U0001F512"_s;
}

void TestScramble::scramblingTwiceGivesBack()
{
    QFETCH(QString, text);

    // Substituting twice restores each character and swapping the halves twice restores their
    // order, so scrambling is its own inverse.
    QCOMPARE(codec::scrambleText(codec::scrambleText(text)), text);
}

void TestScramble::passwordDigest_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("digest");

    // As with the scramble, these outputs must never change.
    QTest::newRow("empty is the mask") << QString() << u"1513920225"_s;
    QTest::newRow("abc") << u"abc"_s << u"1513920455"_s;
    // U+0100 has a low byte of 0 and digests like the empty password, so only the low byte of each
    // code unit counts.
    QTest::newRow("only low bytes count") << u"\u0100"_s << u"1513920225"_s;
    // Reordering the characters gives the same digest, so they are combined in a way that ignores
    // order.
    QTest::newRow("order does not matter") << u"cba"_s << u"1513920455"_s;
}

void TestScramble::passwordDigest()
{
    QFETCH(QString, password);
    QFETCH(QString, digest);

    QCOMPARE(codec::passwordDigest(password), digest);
}

QTEST_APPLESS_MAIN(TestScramble)
#include "tst_scramble.moc"
