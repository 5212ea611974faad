// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/settings/SettingsWindows.h"

using namespace Qt::StringLiterals;
using tables::TableKind;

const QList<SettingsWindowDescription>& settingsWindows()
{
    static const QList<SettingsWindowDescription> windows = {
        {TableKind::Clerk, u"clerk"_s, u"FrmClerk"_s, u"收银员资料"_s, u"DGClerkData"_s, u"PMenuClerk"_s,
         u"BtnClerkOK"_s, u"BtnClerkCancel"_s, 1, u"ClerkAct"_s},
        {TableKind::Dept, u"dept"_s, u"FrmDept"_s, u"部门资料"_s, u"DGDeptData"_s, u"PMenuDept"_s,
         u"BtnDeptOK"_s, u"BtnDeptCancel"_s, 4, u"DeptAct"_s},
        {TableKind::Division, u"division"_s, u"FrmDptType"_s, u"部类资料"_s, u"DGDptData"_s,
         u"PMenuDptType"_s, u"BtnDptTypeOK"_s, u"BtnDptTypeCancel"_s, 3, u"DptTypeAct"_s},
        {TableKind::Promoter, u"promoter"_s, u"FrmBusin"_s, u"促销员资料"_s, u"DGBusinData"_s,
         u"PMenuBusin"_s, u"BtnBusinOK"_s, u"BtnBusinCancel"_s, 2, u"BusinAct"_s},
        {TableKind::Default1, u"default1"_s, u"FrmSettingDefault1"_s, u"Default1"_s, u"DGDeptData"_s,
         u"PMenuDept"_s, u"BtnDeptOK"_s, u"BtnDeptCancel"_s, 4, u"mnuDefault1"_s},
        {TableKind::Default2, u"default2"_s, u"FrmSettingDefault2"_s, u"Default2"_s, u"DGDeptData"_s,
         u"PMenuDept"_s, u"BtnDeptOK"_s, u"BtnDeptCancel"_s, 4, u"mnuDefault2"_s},
    };
    return windows;
}

const SettingsWindowDescription& settingsWindowOf(tables::TableKind table)
{
    return settingsWindows().at(int(table));
}
