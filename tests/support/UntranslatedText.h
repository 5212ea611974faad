// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRegularExpression>
#include <QString>

namespace testsupport {

/// Whether a text meant for a Chinese reader is still English: after the mnemonic marks,
/// placeholders, version numbers and the names that stay as they are (programs, file types,
/// units, link kinds, the names of languages) are taken out, it holds Latin letters and no
/// Chinese character (full-width punctuation alone does not make a text Chinese).
inline bool isUntranslated(QString text)
{
    static const QRegularExpression kept(QStringLiteral(
        "%[-0-9.]*[a-z]|\\bv?[0-9]+(\\.[0-9]+)+\\b|"
        "\\b(PLU|USB|Excel|kg|IP|TCP|UDP|LAN|ID|COM|X|Z|ScaleDesk|Dudov|English|hex|xlsx|csv|txt|html)\\b"));
    static const QRegularExpression chinese(QStringLiteral("[\\x{2E80}-\\x{9FFF}\\x{F900}-\\x{FAFF}]"));
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    text.remove(u'&');
    text.remove(kept);
    return text.contains(latin) && !text.contains(chinese);
}

} // namespace testsupport
