// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/tables/TableColumns.h"

#include "core/lang/LanguageDb.h"
#include "core/storage/IniFile.h"

using namespace Qt::StringLiterals;

namespace tables {

namespace {

// The field is derived from the table kind and type code, so equal codes can mean different fields
// in different tables.
SettingsColumn column(TableKind kind, const QString& title, int typeCode)
{
    return {title, typeCode, edit::fieldKindOf(kind, typeCode)};
}

/// The sections and keys of the iap.ini column description of divisions or promoters.
struct IniColumnKeys
{
    QStringView countSection;
    QStringView columnSection;
    QStringView titleKey;
};

} // namespace

// Divisions and promoters return an empty view, which languageTableColumns takes as "use the
// defaults".
QStringView languageGridPrefix(TableKind kind)
{
    switch (kind) {
    case TableKind::Clerk:
        return u"FrmClerk.DGClerkData";
    case TableKind::Dept:
        return u"FrmDept.DGDeptData";
    case TableKind::Default1:
    case TableKind::Default2:
        return u"FrmSettingDefault.DGDeptData";
    case TableKind::Division:
    case TableKind::Promoter:
        break;
    }
    return {};
}

// Division type codes jump from 3 to 7 because each code names a record field, not a position;
// departments and both default lists fall through to number and name only.
QList<SettingsColumn> defaultTableColumns(TableKind kind)
{
    switch (kind) {
    case TableKind::Clerk:
        return {column(kind, u"No."_s, 1), column(kind, u"Name"_s, 2), column(kind, u"Password"_s, 3),
                column(kind, u"Rights"_s, 4)};
    case TableKind::Division:
        return {column(kind, u"No."_s, 1), column(kind, u"Name"_s, 2), column(kind, u"Price"_s, 3),
                column(kind, u"Tax Item"_s, 7), column(kind, u"Flags"_s, 8)};
    case TableKind::Promoter:
        return {column(kind, u"No."_s, 1), column(kind, u"Name"_s, 2), column(kind, u"Reserve"_s, 3)};
    case TableKind::Dept:
    case TableKind::Default1:
    case TableKind::Default2:
        break;
    }
    return {column(kind, u"No."_s, 1), column(kind, u"Name"_s, 2)};
}

codec::Result<QList<SettingsColumn>> languageTableColumns(lang::LanguageDb& db, TableKind kind,
                                                          QStringView langCode)
{
    using Columns = codec::Result<QList<SettingsColumn>>;
    const QStringView prefix = languageGridPrefix(kind);
    if (prefix.isEmpty())
        return Columns::success(defaultTableColumns(kind));
    // The added dot makes "FrmClerk.DGClerkData.0" match but not an item code that merely
    // continues the prefix.
    const QList<lang::LangRow> rows = db.rowsStartingWith(prefix.toString() + u'.', langCode);
    // The lookup returns rows rather than a result, so failure is read from the database object
    // right after the call.
    if (db.hasError())
        return Columns::failure(db.errorString());
    QList<SettingsColumn> columns;
    for (const lang::LangRow& row : rows)
        columns.append(column(kind, row.text, row.value(1).trimmed().toInt()));
    return Columns::success(columns.isEmpty() ? defaultTableColumns(kind) : columns);
}

QList<SettingsColumn> iniTableColumns(const app::IniFile& ini, TableKind kind)
{
    IniColumnKeys keys;
    if (kind == TableKind::Division)
        keys = {u"DEPTATTRIBUTE", u"DEPTName", u"DName"};
    else if (kind == TableKind::Promoter)
        keys = {u"BUSINATTRIBUTE", u"BUSINName", u"BName"};
    else
        return defaultTableColumns(kind);
    // Only the number of keys in the attribute section counts, not their values: three keys give
    // sections DEPTName1 to DEPTName3.
    const qsizetype count = ini.keys(keys.countSection).size();
    QList<SettingsColumn> columns;
    for (qsizetype i = 0; i < count; ++i) {
        const QString section = keys.columnSection.toString() + QString::number(i + 1);
        columns.append(
            column(kind, ini.value(section, keys.titleKey), ini.intValue(section, u"TypeFlag", 0)));
    }
    return columns.isEmpty() ? defaultTableColumns(kind) : columns;
}

codec::Result<QList<SettingsColumn>> tableColumns(TableKind kind, lang::LanguageDb& db, QStringView langCode,
                                                  const app::IniFile& ini)
{
    // Division and promoter columns come from the ini file and never fail.
    if (kind == TableKind::Division || kind == TableKind::Promoter)
        return codec::Result<QList<SettingsColumn>>::success(iniTableColumns(ini, kind));
    return languageTableColumns(db, kind, langCode);
}

// Keeps the column order, so index i of the result is the field of column i.
QList<edit::FieldKind> columnFields(const QList<SettingsColumn>& columns)
{
    QList<edit::FieldKind> fields;
    fields.reserve(columns.size());
    for (const SettingsColumn& c : columns)
        fields.append(c.field);
    return fields;
}

} // namespace tables
