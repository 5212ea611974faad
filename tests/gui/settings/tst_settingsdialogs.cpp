// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestHome.h"
#include "core/app/HomeDatabases.h"
#include "core/app/Workspace.h"
#include "core/lang/Language.h"
#include "core/lang/UiText.h"
#include "core/storage/IniFile.h"
#include "core/tables/TableRecords.h"
#include "gui/plu/PluFlagsDialog.h"
#include "gui/settings/DivisionFlags.h"
#include "gui/settings/PasswordDialog.h"
#include "gui/settings/RightsDialog.h"
#include "gui/widgets/CheckGroup.h"
#include "gui/widgets/Dialogs.h"
#include "gui/widgets/RadioGroup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

/// The clerk's password, rights and preview-rights dialogs and the division's flags dialog,
/// on real widgets over a real home.
class TestSettingsDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Each test starts with no recorded messages and with language 001, whose texts the Chinese
    // expectations below assume. Without this, a test that switched to 002 would leave English
    // texts for the tests after it.
    void init()
    {
        Dialogs::clearShownMessages();
        const auto switched = language().switchTo(u"001");
        QVERIFY2(switched.ok(), qPrintable(switched.error()));
    }

    void passwordKeyFilter_data();
    void passwordKeyFilter();
    void passwordPasteIsFiltered();
    void passwordMismatchKeepsTheDialog();
    void passwordMatchAccepts();
    void passwordInEnglish();

    void purviewControls();
    void purviewBitsRoundTrip_data();
    void purviewBitsRoundTrip();
    void purviewInEnglish();

    void previewItemsFromIni();
    void previewRightsRoundTrip();

    void divisionFlagsHideTheDiscount();
    void divisionFlagsApply();

private:
    // Dereferences m_workspace, so this works only after initTestCase has created and opened the
    // workspace.
    lang::Language& language() { return m_workspace->databases().language(); }

    // Declared before m_workspace, so the workspace is destroyed before the home it was opened
    // over.
    testsupport::TestHome m_home;
    std::unique_ptr<app::Workspace> m_workspace;
};

void TestSettingsDialogs::initTestCase()
{
    // Message boxes raised through Dialogs are answered without waiting for a user; the tests read
    // them back through Dialogs::shownMessages.
    Dialogs::setAutoAnswer(true);
    // The language is reached through the workspace's databases, so init has to follow a
    // successful open.
    m_workspace = std::make_unique<app::Workspace>(app::AppHome(m_home.path(), app::AppHome::Source::Option),
                                                   u"settingsdialogs"_s);
    QVERIFY2(m_workspace->open(), qPrintable(m_workspace->errorString()));
    const auto initialised = language().init();
    QVERIFY2(initialised.ok(), qPrintable(initialised.error()));
}

void TestSettingsDialogs::passwordKeyFilter_data()
{
    // Each row gives the keystrokes typed and the text the filter must keep: digits and the four
    // signs . % & ( pass, everything else is dropped, and the length stops at 8.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("digits") << u"1234"_s << u"1234"_s;
    QTest::newRow("the four signs") << u".%&("_s << u".%&("_s;
    QTest::newRow("letters dropped") << u"a1B2"_s << u"12"_s;
    QTest::newRow("apostrophe dropped") << u"1'2"_s << u"12"_s;
    QTest::newRow("other signs dropped") << u"1)-+ 2"_s << u"12"_s;
    // Ten digits typed, only the first eight kept: "1234567890" becomes "12345678".
    QTest::newRow("at most 8") << u"1234567890"_s << u"12345678"_s;
}

void TestSettingsDialogs::passwordKeyFilter()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    PasswordDialog dialog(&language());
    dialog.show();
    // Both edits are checked against the same row, since each of them must apply the same filter.
    for (QLineEdit* edit : {dialog.passwordEdit(), dialog.confirmEdit()}) {
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), kept);
        // Backspace removes the last kept character, for example "12" becomes "1", so the field
        // holds exactly the filtered text. The echo mode must stay Password.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), kept.left(kept.size() - 1));
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
    }
}

void TestSettingsDialogs::passwordPasteIsFiltered()
{
    // A null language is passed, and the filter still applies. insert() bypasses key events, as a
    // paste does.
    PasswordDialog dialog(nullptr);
    dialog.passwordEdit()->insert(u"12ab"_s);
    // "12ab" is refused as a whole, so the field stays empty instead of keeping "12".
    QCOMPARE(dialog.passwordEdit()->text(), QString());
    dialog.passwordEdit()->insert(u"12.%"_s);
    QCOMPARE(dialog.passwordEdit()->text(), u"12.%"_s);
}

void TestSettingsDialogs::passwordMismatchKeepsTheDialog()
{
    PasswordDialog dialog(&language());
    // Object names are fixed, and the title is the language 001 text.
    QCOMPARE(dialog.objectName(), u"FrmPwd"_s);
    QCOMPARE(dialog.windowTitle(), u"设置/修改密码"_s);
    QCOMPARE(dialog.passwordEdit()->objectName(), u"EdtPwd"_s);
    QCOMPARE(dialog.confirmEdit()->objectName(), u"EdtPwd2"_s);
    dialog.show();
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QTest::keyClicks(dialog.passwordEdit(), u"1234"_s);
    QTest::keyClicks(dialog.confirmEdit(), u"1243"_s);
    // OK with entries that differ: the dialog is not accepted and stays visible. One Critical
    // message is recorded with the system caption, and focus goes back to the first edit.
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(accepted.count(), 0);
    QVERIFY(dialog.isVisible());
    const QList<Dialogs::Shown> shown = Dialogs::shownMessages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, QMessageBox::Critical);
    QCOMPARE(shown[0].caption, lang::UiText::text(lang::key::STR_SYSTEM_MSG));
    QCOMPARE(shown[0].text, u"密码与确认密码不相同，请重输！"_s);
    QCOMPARE(dialog.focusWidget(), dialog.passwordEdit());
}

void TestSettingsDialogs::passwordMatchAccepts()
{
    PasswordDialog dialog(&language());
    dialog.show();
    QTest::keyClicks(dialog.passwordEdit(), u"12.%"_s);
    QTest::keyClicks(dialog.confirmEdit(), u"12.%"_s);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    // Matching entries accept the dialog, password() returns the typed text, and no message is
    // shown.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.password(), u"12.%"_s);
    QVERIFY(Dialogs::shownMessages().isEmpty());
}

void TestSettingsDialogs::passwordInEnglish()
{
    // The switch to 002 lasts only for this test, because init switches back before the next one.
    const auto switched = language().switchTo(u"002");
    QVERIFY2(switched.ok(), qPrintable(switched.error()));
    PasswordDialog dialog(&language());
    QCOMPARE(dialog.windowTitle(), u"Set Password"_s);
    QCOMPARE(dialog.okButton()->text(), u"OK"_s);
    QCOMPARE(dialog.cancelButton()->text(), u"Cancel"_s);
    QCOMPARE(dialog.findChild<QLabel*>(u"LblPwd2"_s)->text(), u"Confirm password:"_s);
}

void TestSettingsDialogs::purviewControls()
{
    // With purview 0, no item is checked. The group lays out rightCaptions() as nine items in two
    // columns.
    PurviewDialog dialog(0, &language());
    QCOMPARE(dialog.objectName(), u"FrmPurview"_s);
    QCOMPARE(dialog.windowTitle(), u"权限"_s);
    QCOMPARE(dialog.group()->objectName(), u"CGPurviewSet"_s);
    QCOMPARE(dialog.group()->title(), u"标记"_s);
    QCOMPARE(dialog.group()->columns(), 2);
    QCOMPARE(dialog.group()->items(), PurviewDialog::rightCaptions());
    QCOMPARE(dialog.group()->count(), 9);
}

void TestSettingsDialogs::purviewBitsRoundTrip_data()
{
    QTest::addColumn<int>("purview");
    QTest::addColumn<QList<int>>("toggled");
    QTest::addColumn<int>("expected");
    // Columns: the starting purview, the item indices to flip, and the expected result. 0x0105
    // sets bits 0, 2 and 8, and flipping nothing returns it unchanged.
    QTest::newRow("unchanged") << 0x0105 << QList<int>{} << 0x0105;
    // Checking items 0 and 8 on 0 gives 0x0001 | 0x0100 = 0x0101.
    QTest::newRow("set refund and customer") << 0 << QList<int>{0, 8} << 0x0101;
    // 0x0030 has bits 4 and 5 set; flipping item 4 clears bit 4 and leaves 0x0020.
    QTest::newRow("clear X report") << 0x0030 << QList<int>{4} << 0x0020;
    // All nine items checked gives the low nine bits, 0x01FF.
    QTest::newRow("all nine") << 0 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8} << 0x01FF;
    // Bits without an item (typed into the grid) are kept.
    QTest::newRow("high bits kept") << 0x8001 << QList<int>{0} << 0x8000;
}

void TestSettingsDialogs::purviewBitsRoundTrip()
{
    QFETCH(int, purview);
    QFETCH(QList<int>, toggled);
    QFETCH(int, expected);
    PurviewDialog dialog(quint16(purview), &language());
    // Each of the nine items starts checked exactly when its bit is set in the starting purview.
    for (int bit = 0; bit < 9; ++bit)
        QCOMPARE(dialog.group()->isChecked(bit), bool((purview >> bit) & 1));
    // Each listed item is flipped, and purview() then rebuilds the value from the checks and the
    // kept high bits.
    for (int bit : toggled)
        dialog.group()->setChecked(bit, !dialog.group()->isChecked(bit));
    QCOMPARE(int(dialog.purview()), expected);
}

void TestSettingsDialogs::purviewInEnglish()
{
    const auto switched = language().switchTo(u"002");
    QVERIFY2(switched.ok(), qPrintable(switched.error()));
    // 0x0003 sets bits 0 and 1, so only the first two items are checked. The first caption in 002
    // is "Refund".
    PurviewDialog dialog(0x0003, &language());
    QCOMPARE(dialog.windowTitle(), u"Rights"_s);
    QCOMPARE(dialog.group()->count(), 9);
    QCOMPARE(dialog.group()->items().first(), u"Refund"_s);
    QVERIFY(dialog.group()->isChecked(0));
    QVERIFY(dialog.group()->isChecked(1));
    QVERIFY(!dialog.group()->isChecked(2));
}

void TestSettingsDialogs::previewItemsFromIni()
{
    app::IniFile ini;
    // [ClerkPreview] holds three keys and BIT0 to BIT3 each name an item. The expected list shows
    // that BIT3's name is left out.
    ini.setContents(u"[ClerkPreview]\nA=1\nB=1\nC=1\n[BIT0]\nCPName=Sales\n[BIT1]\nCPName=Refunds\n"
                    u"[BIT2]\nCPName=Stock\n[BIT3]\nCPName=Not counted\n"_s);
    QCOMPARE(PreviewRightsDialog::previewRightItems(ini),
             (QStringList{u"Sales"_s, u"Refunds"_s, u"Stock"_s}));
    // Without the sections the dialog is empty.
    QCOMPARE(PreviewRightsDialog::previewRightItems(app::IniFile()), QStringList());
    // The shipped iap.ini lists the preview rights.
    app::IniFile shipped(m_home.filePath(u"iap.ini"_s));
    // The iap.ini in the test home is loaded from disk.
    QVERIFY(shipped.load());
    QVERIFY(!PreviewRightsDialog::previewRightItems(shipped).isEmpty());
}

void TestSettingsDialogs::previewRightsRoundTrip()
{
    // Items A, B and C with 0x0005, which sets bits 0 and 2, so A and C start checked.
    PreviewRightsDialog dialog({u"A"_s, u"B"_s, u"C"_s}, 0x0005, &language());
    QCOMPARE(dialog.objectName(), u"FrmParaSet"_s);
    QCOMPARE(dialog.group()->objectName(), u"ChkPara"_s);
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    // Translation does not take the items of iap.ini away.
    QCOMPARE(dialog.group()->items(), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    QCOMPARE(dialog.okButton()->text(), u"确定"_s);
    QVERIFY(dialog.group()->isChecked(0));
    QVERIFY(!dialog.group()->isChecked(1));
    QVERIFY(dialog.group()->isChecked(2));
    // Checking B and clearing C leaves bits 0 and 1, which is 0x0003.
    dialog.group()->setChecked(1, true);
    dialog.group()->setChecked(2, false);
    QCOMPARE(int(dialog.purview()), 0x0003);
}

void TestSettingsDialogs::divisionFlagsHideTheDiscount()
{
    tables::DivisionRecord division;
    // Flags 3 sets bits 0 and 1, so the first two items are checked and the third is not.
    division.flags = 3;
    division.decimals = 2;
    const auto dialog = makeDivisionFlagsDialog(division, &language(), nullptr);
    // The dialog must be shown, because isVisible is false for every widget of a window that was
    // never shown, and then the hidden-control checks would prove nothing.
    dialog->show();
    QCOMPARE(dialog->objectName(), u"FrmPara"_s);
    QCOMPARE(dialog->windowTitle(), u"参数"_s);
    QVERIFY(dialog->paraSet()->isVisible());
    QVERIFY(!dialog->discountMode()->isVisible());
    QVERIFY(!dialog->discountEdit()->isVisible());
    QVERIFY(!dialog->zDiscountEdit()->isVisible());
    QVERIFY(!dialog->findChild<QLabel*>(u"LblDiscount"_s)->isVisible());
    QVERIFY(!dialog->findChild<QLabel*>(u"LblZDiscount"_s)->isVisible());
    QVERIFY(!dialog->decimalEdit()->isVisible());
    // The decimal edit is hidden but still filled with the record's decimals, "2".
    QCOMPARE(dialog->decimalEdit()->text(), u"2"_s);
    QVERIFY(dialog->paraSet()->isChecked(0));
    QVERIFY(dialog->paraSet()->isChecked(1));
    QVERIFY(!dialog->paraSet()->isChecked(2));
}

void TestSettingsDialogs::divisionFlagsApply()
{
    tables::DivisionRecord division;
    division.name = u"Fruit"_s;
    division.flags = 3;
    division.decimals = 1;
    division.fiscalItem = 7;
    // No language is passed; applying the flags does not depend on translated texts.
    const auto dialog = makeDivisionFlagsDialog(division, nullptr, nullptr);
    dialog->show();
    // Checking "允许变价" on a row whose Flags is 3 gives 7.
    dialog->paraSet()->setChecked(2, true);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // Only the flags take the dialog's value: decimals 1, fiscal item 7 and the name keep what the
    // record held.
    applyDivisionFlags(*dialog, division);
    QCOMPARE(int(division.flags), 7);
    QCOMPARE(int(division.decimals), 1);
    QCOMPARE(int(division.fiscalItem), 7);
    QCOMPARE(division.name, u"Fruit"_s);
}

// Creates the application object and runs the slots. The .moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestSettingsDialogs)
#include "tst_settingsdialogs.moc"
