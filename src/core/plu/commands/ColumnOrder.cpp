// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/commands/ColumnOrder.h"

#include "core/lang/UiText.h"
#include "core/plu/PluRecord.h"

namespace plu {

QString maxPluMessage()
{
    return lang::UiText::formatPattern(MaxPluPattern, {MaxPluCount});
}

int moveTitleUp(QStringList& titles, int selected)
{
    // Index 0 cannot move up, and an index outside the list is returned unchanged.
    if (selected <= 0 || selected >= titles.size())
        return selected;
    titles.swapItemsAt(selected - 1, selected);
    return selected - 1;
}

int moveTitleDown(QStringList& titles, int selected)
{
    // The last index, size() - 1, cannot move down; for an empty list every index fails this test.
    if (selected < 0 || selected >= titles.size() - 1)
        return selected;
    titles.swapItemsAt(selected, selected + 1);
    return selected + 1;
}

AttributeResult applyAttributes(const QStringList& titles, const QList<PluColumn>& snapshot,
                                QStringView pluNumText, int pluNum)
{
    AttributeResult result;
    bool ok = false;
    // Text that does not parse falls back to pluNum: "abc" with pluNum 500 gives 500. The limit is
    // checked before the clamp, so "-5" becomes 0 while "70000" is refused.
    const qint64 typed = pluNumText.trimmed().toLongLong(&ok, 10);
    const qint64 count = ok ? typed : pluNum;
    if (count > MaxPluCount) {
        result.refused = true;
        result.message = maxPluMessage();
        return result;
    }
    result.pluNum = int(std::max<qint64>(count, 0));
    // The result is as long as the snapshot; a missing title reads as empty.
    for (qsizetype i = 0; i < snapshot.size(); ++i) {
        PluColumn column;
        column.title = titles.value(i);
        // On duplicate titles, every one of them gets the code of the first match.
        for (const PluColumn& old : snapshot) {
            if (old.title == column.title) {
                column.code = old.code;
                break;
            }
        }
        result.columns.append(column);
    }
    return result;
}

} // namespace plu
