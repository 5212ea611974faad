// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"
#include "core/plu/FieldCode.h"

#include <QList>
#include <QString>

namespace lang {
class LanguageDb;
}

namespace plu {

/// One column of the PLU grid: its title and the field it shows.
struct PluColumn
{
    QString title;
    FieldCode code = FieldCode::None;

    friend bool operator==(const PluColumn&, const PluColumn&) = default;
};

/// The item codes of the grid's rows in the language database start with this and a dot.
inline constexpr QStringView PluGridPrefix = u"FrmMain.DGPluData";

/// The layout used when the language database has no visible grid row: barcode, name,
/// article number, price, purchase price, warning stock, department (titles PluTitle0 to
/// PluTitle6), tax item and flags (HFisItem, HFlags), stock (PluTitle10).
QList<PluColumn> defaultPluColumns();

/// loadGridTitle: the visible columns of the PLU grid in langCode, from the rows
/// 'FrmMain.DGPluData.%' with Value3 '1' in Value2 order: the title from the language's
/// column, the field code from Value1. Rows whose Value1 is not a field code are left out;
/// with no usable row the default layout is returned. Fails on a lookup error (the caller
/// then shows the default layout).
codec::Result<QList<PluColumn>> loadGridTitle(lang::LanguageDb& db, QStringView langCode);

/// Stores the layout: for column i the row whose Value1 is its field code gets the title in
/// langCode's column and Value2 = i + 1 as two digits ("01", "02", ...). Fails on a
/// database error or an unknown language.
codec::Result<void> storeGridTitle(lang::LanguageDb& db, QStringView langCode,
                                   const QList<PluColumn>& columns);

} // namespace plu
