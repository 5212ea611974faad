// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/StartupFlags.h"

#include "core/storage/IniFile.h"

using namespace Qt::StringLiterals;

namespace app {

// Only section SYSTEM is read. Each key falls back to the default already in the struct.
StartupFlags StartupFlags::read(const IniFile& ini)
{
    StartupFlags flags;
    const auto section = u"SYSTEM";
    flags.datafile = ini.value(section, u"datafile", flags.datafile);
    flags.codepage = ini.value(section, u"codepage", flags.codepage);
    flags.LangEditor = ini.intValue(section, u"LangEditor", flags.LangEditor);
    flags.REPORT_FORMS_MENU = ini.intValue(section, u"REPORT_FORMS_MENU", flags.REPORT_FORMS_MENU);
    flags.RECEIPT_REPORT_MENU = ini.intValue(section, u"RECEIPT_REPORT_MENU", flags.RECEIPT_REPORT_MENU);
    flags.REPORT_DATE_TYPE = ini.intValue(section, u"REPORT_DATE_TYPE", flags.REPORT_DATE_TYPE);
    flags.HAVE_DEFAULT = ini.intValue(section, u"HAVE_DEFAULT", flags.HAVE_DEFAULT);
    flags.PURCHASE_REPORT = ini.intValue(section, u"PURCHASE_REPORT", flags.PURCHASE_REPORT);
    flags.LanguageMenuHave = ini.intValue(section, u"LanguageMenuHave", flags.LanguageMenuHave);
    return flags;
}

QStringList StartupFlags::hiddenMenus() const
{
    QStringList hidden;
    // Only an exact 0 hides a menu, and any other value keeps it. With the struct defaults,
    // LangEditor and HAVE_DEFAULT are 0, so N58 and mnuDefault are hidden.
    if (LangEditor == 0)
        hidden << u"N58"_s;
    if (REPORT_FORMS_MENU == 0)
        hidden << u"B1"_s;
    if (RECEIPT_REPORT_MENU == 0)
        hidden << u"R1"_s;
    // REPORT_DATE_TYPE hides nothing. It is only read through usesSolarDates().
    if (HAVE_DEFAULT == 0)
        hidden << u"mnuDefault"_s;
    if (PURCHASE_REPORT == 0)
        hidden << u"MenuPReport"_s;
    if (LanguageMenuHave == 0)
        hidden << u"mnuLanguage"_s;
    return hidden;
}

} // namespace app
