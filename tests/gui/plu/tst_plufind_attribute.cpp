// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestHome.h"
#include "core/app/HomeDatabases.h"
#include "core/lang/Language.h"
#include "core/lang/UiText.h"
#include "core/storage/AppHome.h"
#include "gui/plu/PluAttributeDialog.h"
#include "gui/plu/PluFindDialog.h"
#include "gui/plu/PluGridView.h"
#include "gui/plu/PluTableModel.h"
#include "gui/widgets/Dialogs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using plu::FieldCode;
using plu::GridRect;

// Qt Test fixture for the find dialog and the attribute dialog. init builds a fresh 10-row,
// 4-column grid for each test function, so no state carries from one test to the next.
class TestPluFindAttribute : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void findWindow();
    void find_data();
    void find();
    void findShowSelectsFirstItem();
    void attributeWindow();
    void attributeReorder();
    void attributeMoveLimits();
    void attributeCount_data();
    void attributeCount();
    void attributeCancelLeavesNoTrace();
    void attributeHiddenColumnStaysListed();
    void translatedFromShippedRows();

private:
    // Takes 1-based grid coordinates and reads 0-based model indexes, so cell(4, 3) reads model
    // index (2, 3). The text is trimmed because price cells come back padded with leading spaces.
    QString cell(int gridColumn, int gridRow) const
    {
        return m_model->data(m_model->index(gridRow - 1, gridColumn - 1)).toString().trimmed();
    }
    // Looks the button up by objectName and returns null when none matches, so
    // QVERIFY(button(...)) doubles as an existence check.
    QPushButton* button(QWidget* window, const QString& name) const
    {
        return window->findChild<QPushButton*>(name);
    }
    // Returns the attribute dialog's list entries in their current order, including the trailing
    // empty entry.
    QStringList listed() const;
    // When the title is not in the list, indexOf gives -1 and that is passed on to setCurrentRow
    // unchanged.
    void select(const QString& title);

    // Holds the records that the model is built over. cleanup destroys the window, and with it the
    // model, before this table.
    std::unique_ptr<plu::PluTable> m_table;
    std::unique_ptr<QWidget> m_window;
    // These four pointers are owned by m_window through their Qt parent. They dangle after cleanup
    // until the next init assigns them again.
    PluTableModel* m_model = nullptr;
    PluGridView* m_view = nullptr;
    PluFindDialog* m_find = nullptr;
    PluAttributeDialog* m_attribute = nullptr;
};

// Resetting the UI texts makes captions and titles start in the default (Chinese) language. With
// auto-answer on, message boxes do not block, and tests read them back through
// Dialogs::shownMessages.
void TestPluFindAttribute::initTestCase()
{
    lang::UiText::resetToDefaults();
    Dialogs::setAutoAnswer(true);
}

// Record 3 is the only exact "Apple" and carries barcode, batch number 33 and price 1250, which is
// shown as 12.50. Record 4 has price 12. Record 20 lies beyond the 10 rows set below, so it stays
// out of reach until the row count is raised.
void TestPluFindAttribute::init()
{
    m_table = std::make_unique<plu::PluTable>();
    plu::PluTable& t = *m_table;
    t[1].setName(u"apple");
    t[2].setName(u"Apple pie");
    t[3].setName(u"Apple");
    t[3].setBarcode(u"6903");
    t[3].BATCHNO = 33;
    t[3].UNITPRICE = 1250;
    t[4].setName(u"Fig");
    t[4].UNITPRICE = 12;
    t[20].setName(u"Old");

    m_window = std::make_unique<QWidget>();
    m_window->resize(700, 400);
    m_model = new PluTableModel(t, m_window.get());
    // The grid shows these four columns in this order, so grid column 4 is the unit price. The
    // attribute list shows these titles followed by one empty entry.
    m_model->setColumns({{u"商品条码"_s, FieldCode::Barcode},
                         {u"商品名称"_s, FieldCode::Name},
                         {u"货号"_s, FieldCode::BatchNo},
                         {u"单价"_s, FieldCode::UnitPrice}});
    // With 10 rows, record 20 ("Old") is not part of the grid, which the last find row relies on.
    m_model->setPluNum(10);
    m_view = new PluGridView(*m_model, m_window.get());
    m_view->resize(700, 400);
    m_find = new PluFindDialog(*m_view, m_window.get());
    m_attribute = new PluAttributeDialog(*m_view, m_window.get());
    m_window->show();
    // Mouse and key events are only delivered properly once the window is actually exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Anything shown during setup is cleared, so message counts in each test start at zero.
    Dialogs::clearShownMessages();
}

void TestPluFindAttribute::cleanup()
{
    // The window and its children go first, because the model was constructed over the table.
    m_window.reset();
    m_table.reset();
}

void TestPluFindAttribute::findWindow()
{
    QCOMPARE(m_find->objectName(), u"FrmFind"_s);
    QCOMPARE(m_find->windowTitle(), u"查找"_s);
    QVERIFY(!m_find->isModal());
    QCOMPARE(m_find->fieldList()->objectName(), u"cmSearch"_s);
    QCOMPARE(m_find->valueBox()->objectName(), u"EdtContext"_s);
    // The field list always holds 10 entries, independent of the 4 columns the grid shows.
    QCOMPARE(m_find->fieldList()->count(), 10);
    QCOMPARE(m_find->fieldList()->itemText(8), u"税种税目索引号"_s);
    QVERIFY(button(m_find, u"BtnFind"_s));
    QVERIFY(button(m_find, u"BtnCancel"_s));
    m_find->show();
    QVERIFY(m_find->isVisible());
    // The find window is not modal, and Cancel only hides it.
    QTest::mouseClick(button(m_find, u"BtnCancel"_s), Qt::LeftButton);
    QVERIFY(!m_find->isVisible());
}

void TestPluFindAttribute::find_data()
{
    // item is the field-list index: 1 is the name, 2 the article number and 3 the unit price. row
    // is the grid row expected to be found, or 0 when the "no data" message is expected.
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("row"); // 0: STR_NODATA
    // Records 1 ("apple") and 2 ("Apple pie") are skipped, so the name match is exact and
    // case-sensitive.
    QTest::newRow("name exactly") << 1 << u"Apple"_s << 3;
    QTest::newRow("price 12.5") << 3 << u"12.5"_s << 3;
    // "12" lands on record 4 (stored price 12), not on record 3 (shown as 12.50). The typed value
    // is therefore not read as 12.00.
    QTest::newRow("price 12") << 3 << u"12"_s << 4;
    QTest::newRow("article number") << 2 << u"33"_s << 3;
    QTest::newRow("no match") << 1 << u"Kiwi"_s << 0;
    // Record 20 matches by name, but it lies beyond the 10-row grid, so the search reports no
    // data.
    QTest::newRow("beyond the grid's rows") << 1 << u"Old"_s << 0;
}

void TestPluFindAttribute::find()
{
    QFETCH(int, item);
    QFETCH(QString, value);
    QFETCH(int, row);
    // Starting from a known cell at row 7 lets the failure branch prove that a miss leaves the
    // current row alone.
    m_view->setSelectedRect(GridRect{2, 7, 2, 7});
    m_find->show();
    m_find->fieldList()->setCurrentIndex(item);
    // The value box keeps its text between shows, so it is cleared before typing.
    m_find->valueBox()->clear();
    QTest::keyClicks(m_find->valueBox(), value);
    QTest::mouseClick(button(m_find, u"BtnFind"_s), Qt::LeftButton);
    if (row > 0) {
        QCOMPARE(m_view->currentGridRow(), row);
        // The whole row is selected, as a click on its number does.
        QCOMPARE(m_view->selectedRect(), (GridRect{1, row, 4, row}));
        QVERIFY(Dialogs::shownMessages().isEmpty());
    } else {
        // A failed search leaves the current row at 7 and shows exactly one message.
        QCOMPARE(m_view->currentGridRow(), 7);
        const QList<Dialogs::Shown> shown = Dialogs::shownMessages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, u"系统提示"_s);
        QCOMPARE(shown[0].text, u"无相关数据！"_s);
    }
    // The window stays open.
    QVERIFY(m_find->isVisible());
}

// Showing the window again resets the field choice to the first entry but keeps the typed value.
void TestPluFindAttribute::findShowSelectsFirstItem()
{
    m_find->show();
    m_find->fieldList()->setCurrentIndex(5);
    m_find->valueBox()->setText(u"x"_s);
    m_find->hide();
    m_find->show();
    QCOMPARE(m_find->fieldList()->currentIndex(), 0);
    QCOMPARE(m_find->valueBox()->text(), u"x"_s);
}

QStringList TestPluFindAttribute::listed() const
{
    QStringList titles;
    for (int i = 0; i < m_attribute->fieldList()->count(); ++i)
        titles.append(m_attribute->fieldList()->item(i)->text());
    return titles;
}

void TestPluFindAttribute::select(const QString& title)
{
    const QStringList titles = listed();
    m_attribute->fieldList()->setCurrentRow(int(titles.indexOf(title)));
}

// The attribute dialog is modal, unlike the find window. open fills the list from the grid's
// current columns plus a trailing empty entry, and fills the count box from the current row count.
void TestPluFindAttribute::attributeWindow()
{
    QCOMPARE(m_attribute->objectName(), u"FrmAttribute"_s);
    QCOMPARE(m_attribute->windowTitle(), u"属性"_s);
    QVERIFY(m_attribute->isModal());
    for (const QString& name : {u"BtnUP"_s, u"BtnDown"_s, u"BtnOK"_s, u"BtnCancel"_s})
        QVERIFY2(button(m_attribute, name), qPrintable(name));
    QCOMPARE(m_attribute->fieldList()->objectName(), u"LBxField"_s);
    QCOMPARE(m_attribute->pluNumBox()->objectName(), u"EdtPluNum"_s);
    m_attribute->open();
    QCOMPARE(listed(), (QStringList{u"商品条码"_s, u"商品名称"_s, u"货号"_s, u"单价"_s, QString()}));
    QCOMPARE(m_attribute->pluNumBox()->text(), u"10"_s);
}

// BatchNo starts at list index 2, so two clicks on Up move it to the top, and the selection
// follows the moved entry.
void TestPluFindAttribute::attributeReorder()
{
    m_attribute->open();
    select(u"货号"_s);
    QTest::mouseClick(button(m_attribute, u"BtnUP"_s), Qt::LeftButton);
    QTest::mouseClick(button(m_attribute, u"BtnUP"_s), Qt::LeftButton);
    QCOMPARE(listed(), (QStringList{u"货号"_s, u"商品条码"_s, u"商品名称"_s, u"单价"_s, QString()}));
    QCOMPARE(m_attribute->fieldList()->currentRow(), 0);
    m_attribute->pluNumBox()->setText(u"20"_s);
    // OK applies both the new column order and the row count of 20 in one step.
    QTest::mouseClick(button(m_attribute, u"BtnOK"_s), Qt::LeftButton);
    QVERIFY(!m_attribute->isVisible());
    QCOMPARE(m_attribute->result(), int(QDialog::Accepted));

    // Grid column 1 shows the article number, column 2 the barcode, and every cell rule
    // follows its field code.
    QCOMPARE(m_model->fieldCode(1), FieldCode::BatchNo);
    QCOMPARE(m_model->fieldCode(2), FieldCode::Barcode);
    QCOMPARE(m_model->headerData(0, Qt::Horizontal).toString(), u"货号"_s);
    // Row 3 is record 3: batch 33 is now in column 1, the barcode in column 2, and the price stays
    // in column 4.
    QCOMPARE(cell(1, 3), u"33"_s);
    QCOMPARE(cell(2, 3), u"6903"_s);
    QCOMPARE(cell(4, 3), u"12.50"_s);
    // With 20 rows, record 20 becomes visible. Its name now sits in grid column 3 because the name
    // column moved down one place.
    QCOMPARE(m_model->rowCount(), 20);
    QCOMPARE(cell(3, 20), u"Old"_s);
    Dialogs::clearShownMessages();
    QVERIFY(Dialogs::shownMessages().isEmpty());
}

// Up on the first entry, Down on the last one (the empty entry at row 4), and Down with nothing
// selected all leave the order unchanged.
void TestPluFindAttribute::attributeMoveLimits()
{
    m_attribute->open();
    const QStringList before = listed();
    select(u"商品条码"_s);
    QTest::mouseClick(button(m_attribute, u"BtnUP"_s), Qt::LeftButton);
    QCOMPARE(listed(), before);
    m_attribute->fieldList()->setCurrentRow(4);
    QTest::mouseClick(button(m_attribute, u"BtnDown"_s), Qt::LeftButton);
    QCOMPARE(listed(), before);
    m_attribute->fieldList()->clearSelection();
    QTest::mouseClick(button(m_attribute, u"BtnDown"_s), Qt::LeftButton);
    QCOMPARE(listed(), before);
}

void TestPluFindAttribute::attributeCount_data()
{
    // 65535 is accepted. 65536 is refused with a message and the count stays at 10. Non-numeric
    // text keeps the count at 10 without any message.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("refused");
    QTest::newRow("65535") << u"65535"_s << 65535 << false;
    QTest::newRow("65536") << u"65536"_s << 10 << true;
    QTest::newRow("not a number") << u"ten"_s << 10 << false;
}

void TestPluFindAttribute::attributeCount()
{
    QFETCH(QString, text);
    QFETCH(int, rows);
    QFETCH(bool, refused);
    m_attribute->open();
    // This moves UnitPrice from list index 3 to index 2, swapping it with BatchNo, so grid column
    // 3 shows which order was applied.
    select(u"单价"_s);
    QTest::mouseClick(button(m_attribute, u"BtnUP"_s), Qt::LeftButton);
    m_attribute->pluNumBox()->setText(text);
    QTest::mouseClick(button(m_attribute, u"BtnOK"_s), Qt::LeftButton);
    // The dialog closes even when the count is refused.
    QVERIFY(!m_attribute->isVisible());
    QCOMPARE(m_model->rowCount(), rows);
    const QList<Dialogs::Shown> shown = Dialogs::shownMessages();
    QCOMPARE(shown.size(), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(shown[0].text, u"超过最大PLU:65535!"_s);
        // The order change of the same confirmation is dropped as well.
        QCOMPARE(m_model->fieldCode(3), FieldCode::BatchNo);
    } else {
        // For "ten", the count is silently kept while the new order is still applied.
        QCOMPARE(m_model->fieldCode(3), FieldCode::UnitPrice);
    }
}

// Cancel discards both the reorder and the new count. Reopening rebuilds the list from the grid,
// not from the cancelled session.
void TestPluFindAttribute::attributeCancelLeavesNoTrace()
{
    m_attribute->open();
    select(u"单价"_s);
    QTest::mouseClick(button(m_attribute, u"BtnUP"_s), Qt::LeftButton);
    m_attribute->pluNumBox()->setText(u"30"_s);
    QTest::mouseClick(button(m_attribute, u"BtnCancel"_s), Qt::LeftButton);
    QVERIFY(!m_attribute->isVisible());
    QCOMPARE(m_model->fieldCode(4), FieldCode::UnitPrice);
    QCOMPARE(m_model->rowCount(), 10);
    m_attribute->open();
    QCOMPARE(listed(), (QStringList{u"商品条码"_s, u"商品名称"_s, u"货号"_s, u"单价"_s, QString()}));
    QCOMPARE(m_attribute->pluNumBox()->text(), u"10"_s);
}

void TestPluFindAttribute::attributeHiddenColumnStaysListed()
{
    // The trailing empty entry moved up hides the last column, which stays in the list and
    // can be brought back.
    m_attribute->open();
    // Row 4 is the empty entry. Moving it up swaps it with the price title, which leaves the price
    // after the empty entry.
    m_attribute->fieldList()->setCurrentRow(4);
    QTest::mouseClick(button(m_attribute, u"BtnUP"_s), Qt::LeftButton);
    QTest::mouseClick(button(m_attribute, u"BtnOK"_s), Qt::LeftButton);
    // The column count stays at 4, but column 4 now carries FieldCode::None, so its cells are
    // blank.
    QCOMPARE(m_model->columnCount(), 4);
    QCOMPARE(m_model->fieldCode(4), FieldCode::None);
    QCOMPARE(cell(4, 3), QString());

    m_attribute->open();
    // Titles listed after the empty entry are the hidden ones.
    QCOMPARE(listed(), (QStringList{u"商品条码"_s, u"商品名称"_s, u"货号"_s, QString(), u"单价"_s}));
    // Moving the empty entry up again puts it back after the price title, which restores column 4
    // to UnitPrice.
    m_attribute->fieldList()->setCurrentRow(4);
    QTest::mouseClick(button(m_attribute, u"BtnUP"_s), Qt::LeftButton);
    QTest::mouseClick(button(m_attribute, u"BtnOK"_s), Qt::LeftButton);
    QCOMPARE(m_model->fieldCode(4), FieldCode::UnitPrice);
    QCOMPARE(cell(4, 3), u"12.50"_s);
}

void TestPluFindAttribute::translatedFromShippedRows()
{
    // A temporary home provides the databases that the language table is read from.
    testsupport::TestHome home;
    app::HomeDatabases dm(app::AppHome::resolve(home.path(), {}));
    QVERIFY2(dm.open(), qPrintable(dm.errorString()));
    lang::Language& language = dm.language();
    // After this switch, and once the view is given the language, the asserted texts are English.
    const auto switched = language.switchTo(u"002");
    QVERIFY2(switched.ok(), qPrintable(switched.error()));
    m_view->setLanguage(&language);

    m_find->show();
    QCOMPARE(m_find->windowTitle(), u"Find"_s);
    QCOMPARE(m_find->fieldList()->count(), 10);
    QCOMPARE(m_find->fieldList()->itemText(2), u"Article No."_s);
    // Showing the find window still resets the selection to the first field after a language
    // change.
    QCOMPARE(m_find->fieldList()->currentIndex(), 0);
    QCOMPARE(button(m_find, u"BtnFind"_s)->text(), u"&Find"_s);
    m_find->hide();

    m_attribute->open();
    QCOMPARE(m_attribute->windowTitle(), u"Properties"_s);
    QCOMPARE(m_attribute->findChild<QGroupBox*>(u"GroupBox1"_s)->title(), u"Column Order"_s);
    QCOMPARE(m_attribute->findChild<QTabWidget*>(u"PageControl1"_s)->tabText(0), u"PLU"_s);
    QCOMPARE(button(m_attribute, u"BtnCancel"_s)->text(), u"Cancel"_s);
    // The titles are the grid's, not translated here.
    QCOMPARE(listed().first(), u"商品条码"_s);
    // reject closes the modal dialog without applying anything.
    m_attribute->reject();

    // Switching back restores the Chinese texts the next time the window is shown.
    const auto switched2 = language.switchTo(u"001");
    QVERIFY2(switched2.ok(), qPrintable(switched2.error()));
    m_find->show();
    QCOMPARE(m_find->windowTitle(), u"查找"_s);
    QCOMPARE(m_find->fieldList()->itemText(2), u"货号"_s);
    QCOMPARE(button(m_find, u"BtnCancel"_s)->text(), u"取消"_s);
    m_find->hide();
    // This detaches the view from the language object owned by dm, which is destroyed when the
    // function returns, while the view lives on until cleanup.
    m_view->setLanguage(nullptr);
}

// QTEST_MAIN creates the application and runs the private slots in order, calling init and cleanup
// around each test function.
QTEST_MAIN(TestPluFindAttribute)
#include "tst_plufind_attribute.moc"
