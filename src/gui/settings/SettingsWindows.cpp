// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/settings/SettingsWindows.h"

using namespace Qt::StringLiterals;
using tables::TableKind;

// The list is built once, on first use. settingsWindowOf() relies on entry i belonging to the
// TableKind whose value is i, so the order must follow the enum. The two default lists reuse the
// department grid, popup and button names.
const QList<SettingsWindowDescription>& settingsWindows()
{
    static const QList<SettingsWindowDescription> windows = {
        {TableKind::Clerk, u"FrmClerk"_s, u"收银员资料"_s, u"DGClerkData"_s, u"PMenuClerk"_s, u"BtnClerkOK"_s,
         u"BtnClerkCancel"_s, u"ClerkAct"_s},
        {TableKind::Dept, u"FrmDept"_s, u"部门资料"_s, u"DGDeptData"_s, u"PMenuDept"_s, u"BtnDeptOK"_s,
         u"BtnDeptCancel"_s, u"DeptAct"_s},
        {TableKind::Division, u"FrmDptType"_s, u"部类资料"_s, u"DGDptData"_s, u"PMenuDptType"_s,
         u"BtnDptTypeOK"_s, u"BtnDptTypeCancel"_s, u"DptTypeAct"_s},
        {TableKind::Promoter, u"FrmBusin"_s, u"促销员资料"_s, u"DGBusinData"_s, u"PMenuBusin"_s,
         u"BtnBusinOK"_s, u"BtnBusinCancel"_s, u"BusinAct"_s},
        {TableKind::Default1, u"FrmSettingDefault1"_s, u"Default1"_s, u"DGDeptData"_s, u"PMenuDept"_s,
         u"BtnDeptOK"_s, u"BtnDeptCancel"_s, u"mnuDefault1"_s},
        {TableKind::Default2, u"FrmSettingDefault2"_s, u"Default2"_s, u"DGDeptData"_s, u"PMenuDept"_s,
         u"BtnDeptOK"_s, u"BtnDeptCancel"_s, u"mnuDefault2"_s},
    };
    return windows;
}

const SettingsWindowDescription& settingsWindowOf(tables::TableKind table)
{
    // at() asserts in debug builds on a value outside the six entries.
    return settingsWindows().at(int(table));
}
