// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/commands/GridClipText.h"

using namespace Qt::StringLiterals;

namespace plu {

QString clipCellText(const PluRecord& record, FieldCode code)
{
    // Shortest differs from the Hundredths form of undo slots: a price of 1250 is copied as
    // "12.5", not "1250".
    return fieldText(record, code, {PriceStyle::Shortest, StockStyle::Packed});
}

QString getSelectedText(PluTable& table, const ColumnCodes& codes, GridRect rect, bool cut)
{
    rect = keptInTable(rect);
    QString text;
    if (rect.isEmpty())
        return text;
    for (int row = rect.top; row <= rect.bottom; ++row) {
        PluRecord& record = table[row];
        for (int column = rect.left; column <= rect.right; ++column) {
            const FieldCode code = codeAt(codes, column);
            // The text is appended before the optional clear, so cut copies the old value.
            text += clipCellText(record, code);
            text += u'\t';
            if (cut)
                clearField(record, code);
        }
        // The line break follows the last cell's TAB.
        text += u"\r\n"_s;
    }
    return text;
}

} // namespace plu
