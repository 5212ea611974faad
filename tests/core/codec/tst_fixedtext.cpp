// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/ByteCopy.h"
#include "core/codec/FixedText.h"

#include <QTest>

#include <array>

using namespace Qt::StringLiterals;
using codec::UnencodableChar;

// Tests writing text into fixed-size 16-bit and byte fields in a named code page, reading such
// fields back, and finding the characters a code page cannot hold.
class TestFixedText : public QObject
{
    Q_OBJECT

private slots:
    void fixedWide_data();
    void fixedWide();
    void fixedBytes_data();
    void fixedBytes();
    void fixedBytesUnknownCodePage();
    void bytesToStr_data();
    void bytesToStr();
    void bytesToStrUnknownCodePage();
    void fieldRoundTrip_data();
    void fieldRoundTrip();
    void unencodableChars_data();
    void unencodableChars();
    void unencodableCharsUnknownCodePage();
};

void TestFixedText::fixedWide_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("field");

    // The 16-bit field is filled to its width: longer text is cut, and shorter text is padded with
    // zeros.
    QTest::newRow("longer text keeps width characters") << u"Apples"_s << 4 << u"Appl"_s;
    QTest::newRow("shorter text, rest zero") << u"Fig"_s << 5 << u"Fig\0\0"_s;
    QTest::newRow("exact") << u"Pear"_s << 4 << u"Pear"_s;
    QTest::newRow("empty text") << QString() << 3 << u"\0\0\0"_s;
    QTest::newRow("empty field") << u"Kiwi"_s << 0 << QString();
    // The apple needs two UTF-16 units, and only one is left in a width of 3, so the pair is left
    // out whole and that unit is zeroed rather than holding half the pair.
    QTest::newRow("pair that does not fit is left out") << u"ab\U0001F34E"_s << 3 << u"ab\0"_s;
    QTest::newRow("pair that fits") << u"ab\U0001F34E"_s << 4 << u"ab\U0001F34E"_s;
}

void TestFixedText::fixedWide()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, field);

    // The field sits between guard characters that must stay untouched.
    std::array<char16_t, 10> buffer;
    buffer.fill(u'#');
    // The field is the width units starting at index 1, between the guard characters at 0 and
    // width + 1.
    codec::strToFixedWide(std::span(buffer).subspan(1, size_t(width)), text);
    QCOMPARE(QStringView(buffer.data() + 1, width), field);
    QCOMPARE(buffer[0], u'#');
    QCOMPARE(buffer[size_t(width) + 1], u'#');
}

void TestFixedText::fixedBytes_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("field");

    // Fields start filled with 0xEE so that the bytes left alone show.
    QTest::newRow("GBK fits") << u"GBK"_s << u"中文AB"_s << 8 << QByteArray::fromHex("D6D0CEC44142EEEE");
    // Unlike the 16-bit field, the byte field is not padded, so any bytes the text does not use
    // keep their old value.
    QTest::newRow("GBK exact") << u"GBK"_s << u"中文AB"_s << 6 << QByteArray::fromHex("D6D0CEC44142");
    QTest::newRow("GBK cut between characters")
        << u"GBK"_s << u"中文AB"_s << 5 << QByteArray::fromHex("D6D0CEC441");
    // With three bytes, 中 takes two; 文 needs two more, so it is left out and the third byte stays
    // 0xEE.
    QTest::newRow("GBK never half a character")
        << u"GBK"_s << u"中文AB"_s << 3 << QByteArray::fromHex("D6D0EE");
    QTest::newRow("GBK first character too wide") << u"GBK"_s << u"中"_s << 1 << QByteArray::fromHex("EE");
    QTest::newRow("Arabic") << u"windows-1256"_s << u"سلام"_s << 6 << QByteArray::fromHex("D3E1C7E3EEEE");
    // a takes one byte and é takes two, leaving two; € needs three, so it is left out.
    QTest::newRow("UTF-8 cut") << u"UTF-8"_s << u"aé€"_s << 5 << QByteArray::fromHex("61C3A9EEEE");
    QTest::newRow("empty text") << u"GBK"_s << QString() << 2 << QByteArray::fromHex("EEEE");
    QTest::newRow("empty field") << u"GBK"_s << u"A"_s << 0 << QByteArray();
}

void TestFixedText::fixedBytes()
{
    QFETCH(QString, codePage);
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(QByteArray, field);

    QByteArray buffer(size + 1, '\xEE');
    const codec::Result<qsizetype> written =
        codec::strToFixedBytes(codec::writableBytes(buffer).first(size_t(size)), text, codePage);
    QVERIFY2(written.ok(), qPrintable(written.error()));
    QCOMPARE(buffer.first(size), field);
    // The count written equals the field bytes that changed from 0xEE, for example 3 - 1 = 2 in
    // the three-byte GBK row; none of the encoded bytes here is 0xEE.
    QCOMPARE(written.value(), field.size() - field.count('\xEE'));
    QCOMPARE(buffer.back(), '\xEE');
}

void TestFixedText::fixedBytesUnknownCodePage()
{
    QByteArray buffer(4, '\xEE');
    const codec::Result<qsizetype> written =
        codec::strToFixedBytes(codec::writableBytes(buffer), u"abc", u"no-such-code-page");
    // An unknown code page is an error naming that code page, and the buffer is left exactly as it
    // was.
    QVERIFY(!written.ok());
    QVERIFY(written.error().contains(u"no-such-code-page"));
    QCOMPARE(buffer, QByteArray(4, '\xEE'));
}

void TestFixedText::bytesToStr_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // Decoding stops at the first NUL, so the bytes FF D6 D0 after it are never read.
    QTest::newRow("ends at the first NUL")
        << u"GBK"_s << QByteArray::fromHex("D6D0CEC400FFD6D0") << u"中文"_s;
    QTest::newRow("no NUL: the whole field") << u"GBK"_s << QByteArray::fromHex("D6D0CEC4") << u"中文"_s;
    // The trailing lone CE cannot form a character and is dropped, with no replacement character
    // added.
    QTest::newRow("incomplete last character dropped")
        << u"GBK"_s << QByteArray::fromHex("D6D0CE") << u"中"_s;
    // A NUL in the first byte gives an empty string, even though 0x41 follows.
    QTest::newRow("leading NUL") << u"GBK"_s << QByteArray::fromHex("0041") << QString();
    QTest::newRow("empty") << u"GBK"_s << QByteArray() << QString();
    QTest::newRow("Arabic") << u"windows-1256"_s << QByteArray::fromHex("D3E1C7E300") << u"سلام"_s;
    // A leading UTF-8 byte order mark is decoded as U+FEFF and kept in the text.
    QTest::newRow("byte order mark kept") << u"UTF-8"_s << QByteArray::fromHex("EFBBBF41") << u"\uFEFFA"_s;
}

void TestFixedText::bytesToStr()
{
    QFETCH(QString, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    const codec::Result<QString> decoded = codec::bytesToStr(bytes, codePage);
    QVERIFY2(decoded.ok(), qPrintable(decoded.error()));
    QCOMPARE(decoded.value(), text);
}

void TestFixedText::bytesToStrUnknownCodePage()
{
    QVERIFY(!codec::bytesToStr("abc", u"no-such-code-page").ok());
}

void TestFixedText::fieldRoundTrip_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QString>("text");

    QTest::newRow("GBK") << u"GBK"_s << u"苹果 Apple 1kg"_s;
    QTest::newRow("windows-1256") << u"windows-1256"_s << u"تفاح Apple"_s;
    QTest::newRow("windows-1251") << u"windows-1251"_s << u"Яблоко"_s;
    QTest::newRow("UTF-8") << u"UTF-8"_s << u"Äpfel 苹果 \U0001F34E"_s;
}

void TestFixedText::fieldRoundTrip()
{
    QFETCH(QString, codePage);
    QFETCH(QString, text);

    // Whatever the field size, a cleared field reads back as a whole-character prefix.
    for (int size = 0; size <= 24; ++size) {
        // The field starts as zeros, and the writer leaves unused bytes alone, so a NUL follows
        // the written prefix whenever the text falls short of the field, and that NUL is where
        // decoding stops.
        QByteArray field(size, '\0');
        QVERIFY(codec::strToFixedBytes(codec::writableBytes(field), text, codePage).ok());
        const QString back = codec::bytesToStr(field, codePage).value();
        QVERIFY2(text.startsWith(back), qPrintable(back));
        // A high surrogate at the end would mean a pair was cut in half, which the UTF-8 row with
        // its emoji would show.
        QVERIFY(back.isEmpty() || !back.back().isHighSurrogate());
        // 24 bytes hold each whole text; in UTF-8, for example, Ä 2 + pfel 4 + space 1 + 苹果 6 +
        // space 1 + the apple 4 = 18 bytes.
        if (size == 24)
            QCOMPARE(back, text);
    }
}

void TestFixedText::unencodableChars_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<UnencodableChar>>("found");

    // In this text, A is at 0, 中 at 1, ā at 2, € at 3 and the emoji at 4, so each expected entry
    // pairs a start position with the full code point, never a surrogate half.
    const QString mixed = u"A中ā€\U0001F600é"_s;
    // GBK holds every character here except the emoji.
    QTest::newRow("GBK") << u"GBK"_s << mixed << QList<UnencodableChar>{{4, U'\U0001F600'}};
    QTest::newRow("windows-1256") << u"windows-1256"_s << mixed
                                  << QList<UnencodableChar>{{1, U'中'}, {2, U'ā'}, {4, U'\U0001F600'}};
    QTest::newRow("Latin-1") << u"ISO-8859-1"_s << mixed
                             << QList<UnencodableChar>{{1, U'中'}, {2, U'ā'}, {3, U'€'}, {4, U'\U0001F600'}};
    // UTF-8 can hold any character, so nothing is reported.
    QTest::newRow("UTF-8 holds everything") << u"UTF-8"_s << mixed << QList<UnencodableChar>();
    QTest::newRow("UTF-8 holds a leading byte order mark")
        << u"UTF-8"_s << u"\uFEFFA"_s << QList<UnencodableChar>();
    // Empty text reports nothing and is not an error.
    QTest::newRow("empty") << u"GBK"_s << QString() << QList<UnencodableChar>();
}

void TestFixedText::unencodableChars()
{
    QFETCH(QString, codePage);
    QFETCH(QString, text);
    QFETCH(QList<UnencodableChar>, found);

    const codec::Result<QList<UnencodableChar>> result = codec::unencodableChars(text, codePage);
    QVERIFY2(result.ok(), qPrintable(result.error()));
    QCOMPARE(result.value(), found);
}

void TestFixedText::unencodableCharsUnknownCodePage()
{
    // An unknown code page makes the result an error, not an empty list.
    QVERIFY(!codec::unencodableChars(u"abc", u"no-such-code-page").ok());
}

QTEST_APPLESS_MAIN(TestFixedText)
#include "tst_fixedtext.moc"
