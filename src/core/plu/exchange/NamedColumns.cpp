// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/exchange/NamedColumns.h"

#include "core/lang/UiText.h"

#include <array>

namespace plu::exchange {

// The list stops at MaxListedErrors entries plus one closing line, so it never holds more than 101
// entries. Errors after that are dropped, though the caller can still see that errors exist.
void addError(PluImport& import, const QString& error)
{
    if (import.errors.size() < MaxListedErrors)
        import.errors.append(error);
    else if (import.errors.size() == MaxListedErrors)
        import.errors.append(lang::UiText::text(u"STR_PLUX_MORE_ERRORS"));
}

// Only BARCODE, NAME and ExtraCode are cut at the first zero character, so "AB" followed by a zero
// and "CD" becomes "AB". Texts of every other field and texts without a zero are returned as
// given.
QString fixedFieldText(PluField field, const QString& text)
{
    const bool isFixed =
        field == PluField::Barcode || field == PluField::Name || field == PluField::ExtraCode;
    const qsizetype nul = isFixed ? text.indexOf(QChar(0)) : -1;
    return nul < 0 ? text : text.left(nul);
}

// Titles are trimmed before matching. seen is indexed by the field's ordinal, so the first column
// naming a field wins and later ones only add an error. Each Column keeps its position i in the
// file, so readRow fetches cells by that position whatever order the titles come in.
NamedColumns::NamedColumns(const QStringList& titles, int titleRow, bool skipEmpty, Label label,
                           PluImport& import)
    : m_label(std::move(label))
{
    std::array<bool, PluFieldCount> seen{};
    for (int i = 0; i < titles.size(); ++i) {
        const QString title = titles[i].trimmed();
        if (title.isEmpty()) {
            if (!skipEmpty)
                addError(import, lang::UiText::format(u"STR_PLUX_EMPTY_COLUMN", titleRow, m_label(i)));
            continue;
        }
        const std::optional<PluField> field = pluFieldFromName(title);
        if (!field) {
            addError(import, lang::UiText::format(u"STR_PLUX_UNKNOWN_COLUMN", titleRow, m_label(i), title));
            continue;
        }
        if (seen[size_t(*field)]) {
            addError(import, lang::UiText::format(u"STR_PLUX_REPEATED_COLUMN", titleRow, m_label(i), title));
            continue;
        }
        seen[size_t(*field)] = true;
        m_columns.append(Column{i, *field});
    }
}

// Only mapped columns are written; other fields keep PluRecord's defaults. The record is returned
// even when a problem was reported, and the error names the row and the column's label.
PluRecord NamedColumns::readRow(const TextAt& textAt, int row, PluImport& import) const
{
    PluRecord record;
    for (const Column& column : m_columns) {
        const QString text = fixedFieldText(column.field, textAt(column.index));
        const ValueProblem problem = setFieldFromText(record, column.field, text, ReadMode::Strict);
        if (problem != ValueProblem::None)
            addError(import, describeProblem(row, m_label(column.index), text, problem));
    }
    return record;
}

} // namespace plu::exchange
