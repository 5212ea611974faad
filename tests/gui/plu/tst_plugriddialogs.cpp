// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluGridFixture.h"
#include "TestFiles.h"
#include "TestHome.h"
#include "core/app/HomeDatabases.h"
#include "core/lang/Language.h"
#include "core/lang/ShippedLanguages.h"
#include "core/lang/UiText.h"
#include "gui/lang/TranslateForm.h"
#include "gui/plu/PluFlagsDialog.h"
#include "gui/widgets/CheckGroup.h"
#include "gui/widgets/Dialogs.h"
#include "gui/widgets/RadioGroup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

/// Runs act on the flags dialog as soon as it is shown (within a bounded number of tries);
/// act ends it with OK or Cancel.
void whenFlagsDialogShown(std::function<void(PluFlagsDialog&)> act)
{
    // The timer is parented to qApp so it outlives this function and keeps polling while a modal
    // dialog's event loop runs; it looks for a visible PluFlagsDialog among the top-level widgets
    // every 10 ms.
    auto* timer = new QTimer(qApp);
    // The counter sits behind a shared pointer because the lambda is not mutable and is copied
    // into the connection; every tick must see the same count.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, act] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<PluFlagsDialog*>(widget);
            if (dialog && dialog->isVisible()) {
                // The timer is stopped before act runs so it cannot fire again while act clicks
                // buttons and processes events. deleteLater defers the deletion to the event loop,
                // so the lambda being executed is not destroyed under itself.
                timer->deleteLater();
                timer->stop();
                act(*dialog);
                return;
            }
        }
        // At 10 ms a tick, 500 tries is about five seconds. After that the timer gives up quietly
        // and act never runs, so the test's own checks are what fail.
        if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

} // namespace

/// The PLU grid's dialogs: flags (PluFlagsDialog) and picture (ODImage), and their shipped texts.
class TestPluGridDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Dialogs answers its prompts by itself for the whole run. Tests queue answers with
    // answerNextFile and answerNextMessage and read back what was shown through shownMessages.
    void initTestCase() { Dialogs::setAutoAnswer(true); }
    void init()
    {
        // Every test starts from the default UI texts and an empty message record.
        // translatedInEnglish switches the language, and several tests count exactly how many
        // messages were shown.
        lang::UiText::resetToDefaults();
        Dialogs::clearShownMessages();
    }

    void flagsDialogControls();
    void flagsFromKey();
    void periodDiscountFromDoubleClick();
    void rateInDialogAndDiscountInGrid();
    void flagsCancelChangesNothing();
    void badDiscountStaysOpen();
    void enterOnLastFlagsCell();
    void pictureDialog();
    void pictureOfNamelessRow();
    void shippedTexts();
    void translatedInEnglish();
};

void TestPluGridDialogs::flagsDialogControls()
{
    plu::PluRecord record;
    // 0x09 sets bits 0 and 3, so items 0 ("allow discount") and 3 ("bagged sale") start checked
    // and item 1 does not, as checked below.
    record.FLAGS = 0x09;
    // A period discount is held in hundredths: 1250 is shown as "12.50" in the period edit.
    record.DISCOUNT = 1250;
    record.DISCOUNTTYPE = plu::DiscountPeriod;
    // The decimal count is carried by a hidden edit, so it survives the dialog without being
    // offered to the user.
    record.DECIMAL = 2;
    PluFlagsDialog dialog(record);
    QCOMPARE(dialog.objectName(), u"FrmPara"_s);
    QCOMPARE(dialog.windowTitle(), u"参数"_s);
    QCOMPARE(dialog.paraSet()->objectName(), u"CGParaSet"_s);
    QCOMPARE(dialog.paraSet()->title(), u"标记"_s);
    QCOMPARE(dialog.paraSet()->items(),
             (QStringList{u"允许打折"_s, u"允许退货"_s, u"允许变价"_s, u"袋装销售"_s}));
    QVERIFY(dialog.paraSet()->isChecked(0));
    QVERIFY(!dialog.paraSet()->isChecked(1));
    QVERIFY(dialog.paraSet()->isChecked(3));
    QCOMPARE(dialog.discountMode()->objectName(), u"RGDiscount"_s);
    QCOMPARE(dialog.discountMode()->items(), (QStringList{u"打折率"_s, u"时段打折"_s}));
    // Index 1 is the period discount. The period edit is therefore the enabled one and the rate
    // edit is disabled.
    QCOMPARE(dialog.discountMode()->itemIndex(), 1);
    QCOMPARE(dialog.zDiscountEdit()->objectName(), u"EdtZDiscount"_s);
    QCOMPARE(dialog.zDiscountEdit()->text(), u"12.50"_s);
    QVERIFY(dialog.zDiscountEdit()->isEnabled());
    QVERIFY(!dialog.discountEdit()->isEnabled());
    QCOMPARE(dialog.decimalEdit()->objectName(), u"EdtDecimalNum"_s);
    QVERIFY(dialog.decimalEdit()->isHidden());
    QCOMPARE(dialog.decimalEdit()->text(), u"2"_s);

    // The discount kind follows "allow discount"; the edits follow the kind.
    dialog.show();
    QVERIFY(dialog.discountMode()->isEnabled());
    // Unchecking item 0 disables the whole discount kind group, and checking it again re-enables
    // it.
    dialog.paraSet()->setChecked(0, false);
    QVERIFY(!dialog.discountMode()->isEnabled());
    dialog.paraSet()->setChecked(0, true);
    QVERIFY(dialog.discountMode()->isEnabled());
    // Switching to the rate swaps which of the two discount edits is enabled.
    dialog.discountMode()->setItemIndex(0);
    QVERIFY(dialog.discountEdit()->isEnabled());
    QVERIFY(!dialog.zDiscountEdit()->isEnabled());
}

void TestPluGridDialogs::flagsFromKey()
{
    PluGridFixture grid;
    (*grid.table)[2].setName(u"Apple"_s);
    // Grid column 10 is the flags cell. Grid coordinates are one-based (column, row).
    grid.select(10, 2);
    // The handler is armed before the key press because keyClick returns only after the dialog has
    // been closed. Every check below runs on the result.
    whenFlagsDialogShown([](PluFlagsDialog& dialog) {
        dialog.paraSet()->setChecked(0, true);
        dialog.paraSet()->setChecked(2, true);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    });
    // Any key on the flags cell opens the dialog instead of typing; "1" is not stored as text.
    QTest::keyClick(grid.view, Qt::Key_1);
    // Checking items 0 and 2 gives bits 1 + 4 = 5, which the grid cell and the view's edit state
    // both show as "5".
    QCOMPARE((*grid.table)[2].FLAGS, 5);
    QCOMPARE(grid.cell(10, 2), u"5"_s);
    QCOMPARE(grid.view->editState().flagsDialogResult, u"5"_s);
    QVERIFY(!grid.view->isEditing());
}

void TestPluGridDialogs::periodDiscountFromDoubleClick()
{
    PluGridFixture grid;
    (*grid.table)[3].setName(u"Pear"_s);
    (*grid.table)[3].DECIMAL = 2;
    grid.select(10, 3);
    whenFlagsDialogShown([](PluFlagsDialog& dialog) {
        dialog.paraSet()->setChecked(0, true);
        dialog.discountMode()->setItemIndex(1);
        dialog.zDiscountEdit()->clear();
        QTest::keyClicks(dialog.zDiscountEdit(), u"12.5"_s);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    });
    // Model index (2, 9) is grid row 3, column 10: model indexes are zero-based, grid positions
    // one-based.
    const QPoint centre = grid.view->visualRect(grid.model.index(2, 9)).center();
    QTest::mouseDClick(grid.view->viewport(), Qt::LeftButton, {}, centre);
    // "12.5" typed as a period discount is stored as 1250 hundredths and shown in grid column 11
    // as "12.50". FLAGS keeps only bit 0, and DECIMAL stays 2.
    QCOMPARE((*grid.table)[3].DISCOUNT, 1250);
    QCOMPARE((*grid.table)[3].DISCOUNTTYPE, plu::DiscountPeriod);
    QCOMPARE((*grid.table)[3].FLAGS, 1);
    QCOMPARE((*grid.table)[3].DECIMAL, 2);
    QCOMPARE(grid.cell(11, 3), u"12.50"_s);
}

void TestPluGridDialogs::rateInDialogAndDiscountInGrid()
{
    PluGridFixture grid;
    (*grid.table)[1].setName(u"Fig"_s);
    grid.select(10, 1);
    whenFlagsDialogShown([](PluFlagsDialog& dialog) {
        dialog.paraSet()->setChecked(0, true);
        dialog.discountMode()->setItemIndex(0);
        dialog.discountEdit()->setText(u"8"_s);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    });
    // Return on the flags cell also opens the dialog.
    QTest::keyClick(grid.view, Qt::Key_Return);
    // The dialog stores a rate as the typed number (8), yet grid column 11 shows it as 0.08.
    // Typing "8" straight into that grid cell below stores 800, shown as "8.00".
    QCOMPARE((*grid.table)[1].DISCOUNT, 8);
    QCOMPARE((*grid.table)[1].DISCOUNTTYPE, plu::DiscountRate);
    QCOMPARE(grid.cell(11, 1), u"0.08"_s);

    grid.select(11, 1);
    grid.type(u"8"_s);
    grid.commit();
    QCOMPARE((*grid.table)[1].DISCOUNT, 800);
    QCOMPARE(grid.cell(11, 1), u"8.00"_s);
}

void TestPluGridDialogs::flagsCancelChangesNothing()
{
    PluGridFixture grid;
    (*grid.table)[1].setName(u"Fig"_s);
    (*grid.table)[1].FLAGS = 2;
    // The whole record is copied so the comparison after Cancel covers every field, not just
    // FLAGS.
    const plu::PluRecord before = (*grid.table)[1];
    grid.select(10, 1);
    whenFlagsDialogShown([](PluFlagsDialog& dialog) {
        dialog.paraSet()->setChecked(3, true);
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    });
    // Cancel writes nothing back, even though item 3 was checked inside the dialog.
    QTest::keyClick(grid.view, Qt::Key_A);
    QCOMPARE((*grid.table)[1], before);
}

void TestPluGridDialogs::badDiscountStaysOpen()
{
    PluGridFixture grid;
    (*grid.table)[1].setName(u"Fig"_s);
    grid.select(10, 1);
    bool stayedOpen = false;
    whenFlagsDialogShown([&stayedOpen](PluFlagsDialog& dialog) {
        dialog.paraSet()->setChecked(0, true);
        dialog.discountMode()->setItemIndex(1);
        dialog.zDiscountEdit()->setText(u"100.5"_s);
        // accept() is called directly so the dialog's validation runs. "100.5" is refused with one
        // message and the dialog stays visible; "100" is then accepted and stored as 10000
        // hundredths.
        dialog.accept();
        stayedOpen = dialog.isVisible();
        dialog.zDiscountEdit()->setText(u"100"_s);
        dialog.accept();
    });
    QTest::keyClick(grid.view, Qt::Key_1);
    QVERIFY(stayedOpen);
    // Exactly one message: only the refused value raised one.
    QCOMPARE(Dialogs::shownMessages().size(), 1);
    QCOMPARE(Dialogs::shownMessages().last().text, u"您输入的数据格式不对，请输入正确的数据！"_s);
    QCOMPARE((*grid.table)[1].DISCOUNT, 10000);
}

void TestPluGridDialogs::enterOnLastFlagsCell()
{
    PluGridFixture grid;
    // With 20 PLUs, row 20 is the last row the grid allows.
    grid.model.setPluNum(20);
    grid.select(10, 20);
    bool shown = false;
    whenFlagsDialogShown([&shown](PluFlagsDialog& dialog) {
        shown = true;
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    });
    // Return on the flags cell of the last row shows the "count reached 20" notice and still opens
    // the flags dialog.
    QTest::keyClick(grid.view, Qt::Key_Return);
    QCOMPARE(Dialogs::shownMessages().size(), 1);
    QCOMPARE(Dialogs::shownMessages().last().text, u"单品数量已到20,不能再增加！"_s);
    QCOMPARE(Dialogs::shownMessages().last().caption, u"系统提示"_s);
    QVERIFY(shown);

    // Any other row: no message.
    grid.select(10, 19);
    whenFlagsDialogShown(
        [](PluFlagsDialog& dialog) { QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton); });
    QTest::keyClick(grid.view, Qt::Key_Return);
    // The count is still 1: Return on row 19 added no message.
    QCOMPARE(Dialogs::shownMessages().size(), 1);
}

void TestPluGridDialogs::pictureDialog()
{
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    PluGridFixture grid;
    // Pictures chosen for a PLU are copied into the "pluimage" folder under this home directory.
    grid.view->setHomeDir(home.path());
    (*grid.table)[2].setName(u"Apple"_s);
    const QString target = home.filePath(u"pluimage/apple.bmp"_s);
    // Model index (1, 13) is grid row 2, column 14, the picture cell.
    const QPoint centre = grid.view->visualRect(grid.model.index(1, 13)).center();

    // A new picture is copied into the picture folder.
    const QString first = elsewhere.filePath(u"apple.bmp"_s);
    QVERIFY(writeFile(first, "first"));
    // The queued file is what the file chooser returns on its next use.
    Dialogs::answerNextFile(first);
    QTest::mouseDClick(grid.view->viewport(), Qt::LeftButton, {}, centre);
    // Only the file name is stored in IMAGEPATH. The file itself is copied into the picture folder
    // without any question, because no file of that name exists there yet.
    QCOMPARE((*grid.table)[2].IMAGEPATH, u"apple.bmp"_s);
    QCOMPARE(readFile(target), QByteArray("first"));
    QVERIFY(Dialogs::shownMessages().isEmpty());
    QVERIFY(!grid.view->isEditing());

    // Another file of the same name: asked; No keeps the picture there.
    (*grid.table)[2].IMAGEPATH.clear();
    QVERIFY(writeFile(first, "second"));
    Dialogs::answerNextFile(first);
    // A file of the same name already sits in the picture folder, so the user is asked. "No" keeps
    // the old contents, but the name is still stored.
    Dialogs::answerNextMessage(QMessageBox::No);
    QTest::mouseDClick(grid.view->viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE(Dialogs::shownMessages().size(), 1);
    QCOMPARE(Dialogs::shownMessages().last().text, u"The Image File Is Exist,Do you replace it?"_s);
    QCOMPARE(Dialogs::shownMessages().last().caption, u"系统提示"_s);
    QCOMPARE((*grid.table)[2].IMAGEPATH, u"apple.bmp"_s);
    QCOMPARE(readFile(target), QByteArray("first"));

    // Yes replaces it.
    Dialogs::answerNextFile(first);
    Dialogs::answerNextMessage(QMessageBox::Yes);
    QTest::mouseDClick(grid.view->viewport(), Qt::LeftButton, {}, centre);
    // A second question was asked; "Yes" overwrites the copy with the new contents.
    QCOMPARE(Dialogs::shownMessages().size(), 2);
    QCOMPARE(readFile(target), QByteArray("second"));

    // The picture inside the folder: only the name, no question.
    (*grid.table)[2].IMAGEPATH.clear();
    // Choosing the file that is already inside the picture folder stores its name without copying
    // and without asking, so the message count stays at 2.
    Dialogs::answerNextFile(target);
    QTest::mouseDClick(grid.view->viewport(), Qt::LeftButton, {}, centre);
    QCOMPARE((*grid.table)[2].IMAGEPATH, u"apple.bmp"_s);
    QCOMPARE(Dialogs::shownMessages().size(), 2);

    // Typing into the picture cell does nothing.
    grid.select(14, 2);
    // The picture cell is edited only through the file chooser; typed text is ignored and opens no
    // editor.
    grid.type(u"x"_s);
    QVERIFY(!grid.view->isEditing());
    QCOMPARE((*grid.table)[2].IMAGEPATH, u"apple.bmp"_s);
}

void TestPluGridDialogs::pictureOfNamelessRow()
{
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    PluGridFixture grid;
    grid.view->setHomeDir(home.path());
    const QString picture = elsewhere.filePath(u"pear.bmp"_s);
    QVERIFY(writeFile(picture, "pear"));
    Dialogs::answerNextFile(picture);
    grid.select(14, 4);
    // Row 4 has no name, so no picture can be chosen for it.
    grid.view->editCellByDialog();
    QVERIFY((*grid.table)[4].IMAGEPATH.isEmpty());
    // The dialog was not shown: the answer is still waiting for the next one.
    (*grid.table)[5].setName(u"Pear"_s);
    grid.select(14, 5);
    grid.view->editCellByDialog();
    QCOMPARE((*grid.table)[5].IMAGEPATH, u"pear.bmp"_s);
    // The picture was copied under the name it was chosen with.
    QVERIFY(QFile::exists(home.filePath(u"pluimage/pear.bmp"_s)));
}

void TestPluGridDialogs::shippedTexts()
{
    const codec::Result<lang::ShippedLanguages> shipped = lang::ShippedLanguages::load();
    QVERIFY2(shipped.ok(), qPrintable(shipped.error()));
    // Rows are keyed by item code. A repeated code would overwrite the earlier row, leaving the
    // last one.
    QHash<QString, lang::ShippedItem> rows;
    for (const lang::ShippedItem& item : shipped.value().items())
        rows.insert(item.itemCode, item);

    const QStringList codes{u"FrmPara"_s,
                            u"FrmPara.CGParaSet.Caption"_s,
                            u"FrmPara.CGParaSet.Item0"_s,
                            u"FrmPara.CGParaSet.Item1"_s,
                            u"FrmPara.CGParaSet.Item2"_s,
                            u"FrmPara.CGParaSet.Item3"_s,
                            u"FrmPara.RGDiscount.Caption"_s,
                            u"FrmPara.RGDiscount.Item0"_s,
                            u"FrmPara.RGDiscount.Item1"_s,
                            u"FrmPara.LblDiscount.Caption"_s,
                            u"FrmPara.LblZDiscount.Caption"_s,
                            u"FrmPara.BtnOK.Caption"_s,
                            u"FrmPara.BtnCancel.Caption"_s,
                            u"FrmMain.lblFileNameCheck.Caption"_s};
    for (const QString& code : codes) {
        QVERIFY2(rows.contains(code), qPrintable(code));
        // Both language columns must be filled: "001" holds the texts checked below, and "002"
        // holds the English ones that translatedInEnglish switches to.
        QVERIFY2(!rows[code].texts.value(u"001"_s).isEmpty(), qPrintable(code));
        QVERIFY2(!rows[code].texts.value(u"002"_s).isEmpty(), qPrintable(code));
    }
    QCOMPARE(rows[u"FrmPara"_s].texts.value(u"001"_s), u"参数"_s);
    QCOMPARE(rows[u"FrmPara.CGParaSet.Caption"_s].texts.value(u"001"_s), u"标记"_s);
    QCOMPARE(rows[u"FrmPara.CGParaSet.Item3"_s].texts.value(u"001"_s), u"袋装销售"_s);
    QCOMPARE(rows[u"FrmPara.RGDiscount.Item1"_s].texts.value(u"001"_s), u"时段打折"_s);
    QCOMPARE(rows[u"FrmMain.lblFileNameCheck.Caption"_s].texts.value(u"001"_s),
             u"已有同名的图片文件，是否替换？"_s);

    // Every named control of the dialog has its rows.
    PluFlagsDialog dialog(plu::PluRecord{});
    // Every named push button of the dialog must have a "FrmPara.<name>.Caption" row; unnamed
    // buttons are skipped.
    const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    for (const QPushButton* button : buttons) {
        if (!button->objectName().isEmpty())
            QVERIFY2(rows.contains(u"FrmPara."_s + button->objectName() + u".Caption"_s),
                     qPrintable(button->objectName()));
    }
}

void TestPluGridDialogs::translatedInEnglish()
{
    testsupport::TestHome home;
    // The databases are opened in a temporary home so switching the language does not touch a real
    // one.
    app::HomeDatabases dm(app::AppHome(home.path(), app::AppHome::Source::Option), u"gridtexts"_s);
    QVERIFY2(dm.open(), qPrintable(dm.errorString()));
    const auto initialised = dm.language().init();
    QVERIFY2(initialised.ok(), qPrintable(initialised.error()));
    const auto switched = dm.language().switchTo(u"002");
    QVERIFY2(switched.ok(), qPrintable(switched.error()));

    PluFlagsDialog dialog(plu::PluRecord{});
    // translateForm applies the "FrmPara" rows of the current language to the dialog and its child
    // controls.
    QVERIFY(lang::translateForm(dm.language(), u"FrmPara", &dialog));
    QCOMPARE(dialog.windowTitle(), u"Parameters"_s);
    QCOMPARE(dialog.paraSet()->title(), u"Flags"_s);
    QCOMPARE(dialog.paraSet()->items(), (QStringList{u"Allow discount"_s, u"Allow return"_s,
                                                     u"Allow price change"_s, u"Bagged sale"_s}));
    QCOMPARE(dialog.discountMode()->items(), (QStringList{u"Discount rate"_s, u"Period discount"_s}));
    QCOMPARE(dialog.okButton()->text(), u"OK"_s);
    QCOMPARE(dialog.cancelButton()->text(), u"Cancel"_s);
    // Rebuilt by the translation, the check boxes still switch the discount kind.
    dialog.show();
    dialog.paraSet()->setChecked(0, false);
    QVERIFY(!dialog.discountMode()->isEnabled());
    dialog.paraSet()->setChecked(0, true);
    QVERIFY(dialog.discountMode()->isEnabled());

    // The picture question is a hidden label of the grid, translated with the main window.
    PluGridFixture grid;
    // The main window is given the form name "FrmMain" before its rows are applied.
    grid.window->setObjectName(u"FrmMain"_s);
    QVERIFY(lang::translateForm(dm.language(), u"FrmMain", grid.window.get()));
    // The question label is a child of the view, so it is translated together with the window that
    // holds the view.
    auto* question = grid.view->findChild<QLabel*>(u"lblFileNameCheck"_s);
    QVERIFY(question);
    QCOMPARE(question->text(), u"A picture of this name is already there. Replace it?"_s);
    // Switching back to "001" and translating again restores the Chinese text: translation can be
    // applied again in either direction.
    const auto switched2 = dm.language().switchTo(u"001");
    QVERIFY2(switched2.ok(), qPrintable(switched2.error()));
    QVERIFY(lang::translateForm(dm.language(), u"FrmMain", grid.window.get()));
    QCOMPARE(question->text(), u"已有同名的图片文件，是否替换？"_s);
}

QTEST_MAIN(TestPluGridDialogs)
#include "tst_plugriddialogs.moc"
