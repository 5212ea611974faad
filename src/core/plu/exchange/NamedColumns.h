// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/FieldRules.h"
#include "core/plu/PluFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace plu::exchange {

/// The most problems an import lists; a file with more is refused all the same.
inline constexpr int MaxListedErrors = 100;

/// Adds error to import unless the list is full; a full list gets one closing line.
void addError(PluImport& import, const QString& error);

/// The text a fixed text field (BARCODE, NAME, ExtraCode) is given: such a field ends at its
/// first zero character, so a text is cut there, as the field would cut it anyway.
QString fixedFieldText(PluField field, const QString& text);

/// The named column layout shared by the CSV format and named PLU sheets: a title row that
/// names PLU fields (pluFieldNames()) in any order, then one PLU per row.
class NamedColumns
{
public:
    /// How a column is called in messages ("UNITPRICE", "D (UNITPRICE)").
    using Label = std::function<QString(int index)>;

    /// Maps the titles of row titleRow; unknown and repeated titles are errors. Empty titles
    /// are skipped when skipEmpty, else errors too.
    NamedColumns(const QStringList& titles, int titleRow, bool skipEmpty, Label label, PluImport& import);

    /// The text of column index of the row being read (empty for a missing cell).
    using TextAt = std::function<QString(int index)>;

    /// Converts one data row. Values are read strictly; a problem is an error naming row
    /// and column.
    PluRecord readRow(const TextAt& textAt, int row, PluImport& import) const;

private:
    struct Column
    {
        int index = 0;
        PluField field = PluField::Barcode;
    };

    QList<Column> m_columns;
    Label m_label;
};

} // namespace plu::exchange
