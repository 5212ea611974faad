// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

namespace codec {

/// The digest stored for a user-list password: the sum of the low bytes of its characters,
/// XORed with a fixed mask, as signed decimal text. The mask never changes, since stored
/// digests are compared with fresh ones.
QString passwordDigest(QStringView password);

/// Scrambles a clerk password for storage: with at least four characters the two halves
/// change places (with an odd length the last character stays), then each digit becomes a
/// digit, each upper-case letter a lower-case one and each lower-case letter an upper-case
/// one through a fixed substitution; other characters stay. Scrambling twice gives back
/// the text, so the same call also unscrambles.
QString scrambleText(QStringView text);

} // namespace codec
