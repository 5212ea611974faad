// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"
#include "core/tables/TableRecords.h"
#include "core/tables/edit/TableCells.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace app {
class IniFile;
}
namespace lang {
class LanguageDb;
}

namespace tables {

/// One column of a settings grid: its title, the type code it was described with and the
/// field that code stands for in its table (edit::fieldKindOf).
struct SettingsColumn
{
    QString title;
    int typeCode = 0;
    edit::FieldKind field = edit::FieldKind::None;

    friend bool operator==(const SettingsColumn&, const SettingsColumn&) = default;
};

/// The item-code prefix of a table's grid rows in the language database
/// ("FrmClerk.DGClerkData", "FrmDept.DGDeptData", "FrmSettingDefault.DGDeptData" for both
/// default lists); empty for divisions and promoters, whose columns come from iap.ini.
QStringView languageGridPrefix(TableKind kind);

/// The column description a table falls back to when its source describes no column:
/// the row-number column, then the shown fields in record order, titled in English.
QList<SettingsColumn> defaultTableColumns(TableKind kind);

/// The columns of a clerk, department or default-list grid: every language row whose
/// ItemCode starts with the table's prefix and a dot, in table order, from grid column 0
/// (the row-number column) on; the title in langCode's column, the type code from Value1.
/// No row gives defaultTableColumns(); a lookup error fails with its text (the grid then
/// shows defaultTableColumns()).
codec::Result<QList<SettingsColumn>> languageTableColumns(lang::LanguageDb& db, TableKind kind,
                                                          QStringView langCode);

/// The columns of the division or promoter grid from iap.ini: the number of keys in section
/// DEPTATTRIBUTE (BUSINATTRIBUTE) is the column count c; column i (0 to c - 1) takes its
/// title from key DName (BName) and its type code from key TypeFlag (0 when missing) of
/// section DEPTName<i + 1> (BUSINName<i + 1>). No column gives defaultTableColumns().
QList<SettingsColumn> iniTableColumns(const app::IniFile& ini, TableKind kind);

/// The columns of any table, from the source its table uses; fails as languageTableColumns().
codec::Result<QList<SettingsColumn>> tableColumns(TableKind kind, lang::LanguageDb& db, QStringView langCode,
                                                  const app::IniFile& ini);

/// The fields of columns, index for index (what the cell-block rules take).
QList<edit::FieldKind> columnFields(const QList<SettingsColumn>& columns);

} // namespace tables
