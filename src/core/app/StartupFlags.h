// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace app {

class IniFile;

/// The SYSTEM section of iap.ini, read once at start and never written by the program:
/// the main database, the code page of the scale's texts and the flags that hide menus.
struct StartupFlags
{
    QString datafile = QStringLiteral("scales.db");
    /// Code page of every text field the scale stores (names, receipt texts).
    QString codepage = QStringLiteral("GBK");
    int LangEditor = 0;
    int REPORT_FORMS_MENU = 1;
    int RECEIPT_REPORT_MENU = 1;
    int REPORT_DATE_TYPE = 0;
    int HAVE_DEFAULT = 0;
    int PURCHASE_REPORT = 1;
    int LanguageMenuHave = 1;

    /// Reads the section; missing keys keep the defaults above.
    static StartupFlags read(const IniFile& ini);

    /// Whether dates of the journal and report windows are entered as solar dates.
    bool usesSolarDates() const { return REPORT_DATE_TYPE == 1; }
    /// Object names of the menus and menu items that a flag of 0 hides.
    QStringList hiddenMenus() const;
};

} // namespace app
