// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/codec/FixedText.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace codec {

namespace {

QString unknownCodePageError(QAnyStringView codePageName)
{
    return u"Unknown code page \"%1\""_s.arg(codePageName.toString());
}

// Decoders keep a leading byte order mark as a character instead of dropping it, so that
// bytes and text correspond one to one.
constexpr QStringConverter::Flags DecoderFlags = QStringConverter::Flag::ConvertInitialBom;

// Code page names are plain ASCII, which is what the converters take.
QByteArray codecName(QAnyStringView codePageName)
{
    return codePageName.toString().toLatin1();
}

// The length of the character starting at index: 2 for a surrogate pair, else 1.
qsizetype characterLength(QStringView text, qsizetype index)
{
    const bool pair =
        index + 1 < text.size() && text[index].isHighSurrogate() && text[index + 1].isLowSurrogate();
    return pair ? 2 : 1;
}

} // namespace

void strToFixedWide(std::span<char16_t> field, QStringView text)
{
    std::fill(field.begin(), field.end(), u'\0');
    qsizetype count = std::min<qsizetype>(qsizetype(field.size()), text.size());
    if (count > 0 && count < text.size() && text[count - 1].isHighSurrogate() && text[count].isLowSurrogate())
        --count;
    std::copy_n(text.utf16(), count, field.begin());
}

Result<qsizetype> strToFixedBytes(std::span<quint8> field, QStringView text, QAnyStringView codePageName)
{
    QStringEncoder encoder(codecName(codePageName).constData());
    if (!encoder.isValid())
        return Result<qsizetype>::failure(unknownCodePageError(codePageName));

    // Encoding one character at a time tells where each character's bytes end, so the
    // cut can fall between characters.
    qsizetype written = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = characterLength(text, i);
        const QByteArray bytes = encoder.encode(text.mid(i, length));
        if (written + bytes.size() > qsizetype(field.size()))
            break;
        std::copy(bytes.cbegin(), bytes.cend(), field.begin() + written);
        written += bytes.size();
        i += length;
    }
    return Result<qsizetype>::success(written);
}

Result<QString> bytesToStr(QByteArrayView bytes, QAnyStringView codePageName)
{
    QStringDecoder decoder(codecName(codePageName).constData(), DecoderFlags);
    if (!decoder.isValid())
        return Result<QString>::failure(unknownCodePageError(codePageName));
    const qsizetype end = bytes.indexOf('\0');
    return Result<QString>::success(decoder.decode(end < 0 ? bytes : bytes.first(end)));
}

Result<QList<UnencodableChar>> unencodableChars(QStringView text, QAnyStringView codePageName)
{
    const QByteArray name = codecName(codePageName);
    QStringEncoder encoder(name.constData());
    QStringDecoder decoder(name.constData(), DecoderFlags);
    if (!encoder.isValid() || !decoder.isValid())
        return Result<QList<UnencodableChar>>::failure(unknownCodePageError(codePageName));

    QList<UnencodableChar> found;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = characterLength(text, i);
        const QStringView character = text.mid(i, length);
        const QByteArray bytes = encoder.encode(character);
        const QString back = decoder.decode(bytes);
        if (back != character)
            found.append({i, character.toUcs4().value(0)});
        i += length;
    }
    return Result<QList<UnencodableChar>>::success(found);
}

} // namespace codec
