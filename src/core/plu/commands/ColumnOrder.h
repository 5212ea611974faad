// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/PluColumns.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace plu {

/// The message of a PLU count above MaxPluCount, formatted with MaxPluCount; the window's
/// own text, shown in a plain message box.
inline constexpr QStringView MaxPluPattern = u"超过最大PLU:%u!";

/// The text of MaxPluPattern for MaxPluCount: "超过最大PLU:65535!".
QString maxPluMessage();

/// BtnUPClick: moves title selected one place up; returns the new selected index. Nothing
/// moves (and selected is returned) with no selection (-1) or at the top.
int moveTitleUp(QStringList& titles, int selected);
/// BtnDownClick: one place down; nothing moves at the last index.
int moveTitleDown(QStringList& titles, int selected);

/// What applyAttributes decided.
struct AttributeResult
{
    /// The PLU count was above MaxPluCount: nothing changes; show message.
    bool refused = false;
    QString message;
    /// The new column set in display order, as long as the snapshot (its trailing entry
    /// included): title i of the new order with the field code that title had in the snapshot.
    QList<PluColumn> columns;
    int pluNum = 0;
};

/// applyAttributes: titles is the list of the attribute window in its new order, snapshot the
/// column set before (GridTitlesSnapshot with GridFieldCodes, trailing entry included),
/// pluNumText the text of EdtPluNum (pluNum when it is not a whole number). A count above
/// MaxPluCount is refused; a count below 0 becomes 0. A title is looked up in the snapshot
/// (first equal entry); a title not there gets FieldCode::None.
AttributeResult applyAttributes(const QStringList& titles, const QList<PluColumn>& snapshot,
                                QStringView pluNumText, int pluNum);

} // namespace plu
