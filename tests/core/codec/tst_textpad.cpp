// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/TextPad.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestTextPad : public QObject
{
    Q_OBJECT

private slots:
    void padding_data();
    void padding();
    void padHexFF_data();
    void padHexFF();
    void removeChar_data();
    void removeChar();
    void passwordMask_data();
    void passwordMask();
};

using PadFunction = QString (*)(QStringView, qsizetype);
// Registering the function pointer type lets it be a QTest data column, so one test body runs each
// pad function.
Q_DECLARE_METATYPE(PadFunction)

void TestTextPad::padding_data()
{
    QTest::addColumn<PadFunction>("pad");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("padded");

    // Padding only lengthens: text already at or over the width comes back unchanged, never cut.
    QTest::newRow("zeros in front") << &codec::padLeftZeros << u"5"_s << 3 << u"005"_s;
    QTest::newRow("zeros, long enough") << &codec::padLeftZeros << u"1234"_s << 3 << u"1234"_s;
    QTest::newRow("zeros, empty text") << &codec::padLeftZeros << QString() << 2 << u"00"_s;
    QTest::newRow("spaces behind") << &codec::padRightSpaces << u"ab"_s << 4 << u"ab  "_s;
    QTest::newRow("spaces, long enough") << &codec::padRightSpaces << u"abc"_s << 2 << u"abc"_s;
    // The _s literal keeps the embedded NULs, so the expected string has four characters.
    QTest::newRow("NULs behind") << &codec::padWithNul << u"ab"_s << 4 << u"ab\0\0"_s;
    // A negative width counts as already reached and returns the text as it is.
    QTest::newRow("negative width") << &codec::padWithNul << u"ab"_s << -1 << u"ab"_s;
}

void TestTextPad::padding()
{
    QFETCH(PadFunction, pad);
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, padded);

    QCOMPARE(pad(text, width), padded);
}

void TestTextPad::padHexFF_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("padded");

    // The bytes present are the digit count halved and rounded down, and "ff" is added for each
    // missing one: "12" has 1 of 3, so two "ff" follow.
    QTest::newRow("two bytes missing") << u"12"_s << 3 << u"12ffff"_s;
    QTest::newRow("full") << u"1234"_s << 2 << u"1234"_s;
    // "123" counts as one byte, so a single "ff" is added and the result has five digits, not
    // four.
    QTest::newRow("odd digit count") << u"123"_s << 2 << u"123ff"_s;
    QTest::newRow("empty") << QString() << 2 << u"ffff"_s;
    // Zero bytes wanted adds nothing, even to empty text.
    QTest::newRow("no bytes") << QString() << 0 << QString();
}

void TestTextPad::padHexFF()
{
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QFETCH(QString, padded);

    QCOMPARE(codec::padHexFF(text, bytes), padded);
}

void TestTextPad::removeChar_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("character");
    QTest::addColumn<QString>("result");

    QTest::newRow("every occurrence") << u"1.2.3"_s << QChar(u'.') << u"123"_s;
    // Every occurrence is removed, then blanks at both ends are trimmed, while blanks inside
    // remain.
    QTest::newRow("then trimmed") << u" 12.5 "_s << QChar(u'.') << u"125"_s;
    QTest::newRow("blanks left inside") << u"a-b c"_s << QChar(u'-') << u"ab c"_s;
    QTest::newRow("nothing to remove") << u"abc"_s << QChar(u'x') << u"abc"_s;
    // Removing every character leaves an empty string.
    QTest::newRow("only the character") << u"..."_s << QChar(u'.') << QString();
}

void TestTextPad::removeChar()
{
    QFETCH(QString, text);
    QFETCH(QChar, character);
    QFETCH(QString, result);

    QCOMPARE(codec::removeChar(text, character), result);
}

void TestTextPad::passwordMask_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mask");

    QTest::newRow("plain") << u"abc"_s << u"***"_s;
    QTest::newRow("empty") << QString() << QString();
    // One '*' is written per character, and a surrogate pair counts as one character, not two code
    // units.
    QTest::newRow("surrogate pair is one character") << u"a\U0001F511"_s << u"**"_s;
}

void TestTextPad::passwordMask()
{
    QFETCH(QString, text);
    QFETCH(QString, mask);

    QCOMPARE(codec::passwordMask(text), mask);
}

QTEST_APPLESS_MAIN(TestTextPad)
#include "tst_textpad.moc"
