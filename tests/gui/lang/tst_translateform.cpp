// SPDX-License-Identifier: GPL-3.0-or-later
#include "LangTestDb.h"
#include "core/lang/Language.h"
#include "gui/lang/LanguageMenu.h"
#include "gui/lang/TranslateForm.h"
#include "gui/widgets/CheckGroup.h"
#include "gui/widgets/CheckList.h"
#include "gui/widgets/RadioGroup.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQueryModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

/// A push button of a class of its own: not a QPushButton for the translation rules.
class DerivedButton : public QPushButton
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;
};

namespace {

/// The window the tests translate: one control of every translated class, plus the cases
/// of naming and nesting. Texts start as "old ...".
class TestForm : public QWidget
{
public:
    TestForm()
    {
        // The object name matches the default prefix of translate(); tests that need a window with
        // no rows rename a second form to "FrmOther" or "FrmThird" and pass that prefix, so none
        // of the "FrmTest" rows can reach it.
        setObjectName(u"FrmTest"_s);
        setWindowTitle(u"old window"_s);
        auto* layout = new QVBoxLayout(this);
        auto* menuBar = new QMenuBar(this); // unnamed: looked through
        layout->setMenuBar(menuBar);
        // The menu is reached through the unnamed menu bar; its rule writes the title, so textOf
        // reads menu->title() rather than a text.
        menu = menuBar->addMenu(u"old menu"_s);
        menu->setObjectName(u"MnuFile"_s);
        menuItem = menu->addAction(u"old menu item"_s);
        menuItem->setObjectName(u"MnuItem"_s);
        // The action is parented to the window but placed in no widget, and its own tool tip "old
        // tip" lets hints() check that an action keeps its hint when no Hint row exists.
        action = new QAction(u"old action"_s, this);
        action->setObjectName(u"ActNew"_s);
        action->setToolTip(u"old tip"_s);

        // Each control made by add() starts with the text "old " plus its name, which is where
        // untranslated values such as "old BtnOK" in classRules_data come from.
        button = add<QPushButton>(layout, u"BtnOK"_s);
        checkBox = add<QCheckBox>(layout, u"ChkA"_s);
        radio = add<QRadioButton>(layout, u"RbA"_s);
        label = add<QLabel>(layout, u"Label1"_s);
        toolButton = add<QToolButton>(layout, u"ToolBtn"_s);
        derived = add<DerivedButton>(layout, u"BtnDerived"_s);
        // With an empty name the text becomes "old unnamed"; classRules_data pairs it with the
        // code "FrmTest..Caption", which only an unnamed object could match.
        unnamed = add<QPushButton>(layout, QString());
        // The names "qt_internal" and "__qt__passive_wizardbutton0" stand for Qt's own objects;
        // both tests give no rows, so a button rule applied to them would empty the text instead
        // of keeping "old ...".
        internal = add<QPushButton>(layout, u"qt_internal"_s);
        wizardButton = add<QPushButton>(layout, u"__qt__passive_wizardbutton0"_s);

        group = new QGroupBox(u"old group"_s, this);
        group->setObjectName(u"GroupBox1"_s);
        layout->addWidget(group);
        auto* inner = new QVBoxLayout(group);
        auto* plain = new QWidget(group); // an unnamed container
        inner->addWidget(plain);
        auto* plainLayout = new QVBoxLayout(plain);
        // The button sits two containers deep, inside the group box and then an unnamed plain
        // widget, and the test expects the code "FrmTest.BtnInGroup.Caption", so neither container
        // may add to the prefix.
        inGroup = add<QPushButton>(plainLayout, u"BtnInGroup"_s);

        subForm = new QWidget(this);
        subForm->setObjectName(u"Frame1"_s);
        // Marked as a sub-form, this widget's name is added to the prefix of everything inside it,
        // giving "FrmTest.Frame1.Label1.Caption" for the label below.
        lang::setSubForm(subForm);
        layout->addWidget(subForm);
        auto* subLayout = new QVBoxLayout(subForm);
        // The label deliberately reuses the name "Label1" of the window's own label, so the same
        // name under two prefixes shows which rows each one takes.
        inSubForm = add<QLabel>(subLayout, u"Label1"_s);

        tabs = new QTabWidget(this);
        tabs->setObjectName(u"PageControl1"_s);
        // The page is created without a parent; addTab gives it to the tab widget, and its rule
        // writes tab 0's text, not the page's window title.
        page = new QWidget;
        page->setObjectName(u"TabSheet1"_s);
        tabs->addTab(page, u"old tab"_s);
        layout->addWidget(tabs);

        combo = new QComboBox(this);
        combo->setObjectName(u"CBField"_s);
        combo->addItems({u"old a"_s, u"old b"_s, u"old c"_s});
        // Position 1 is set before translation so comboBox() can check that the current index
        // survives the items being replaced.
        combo->setCurrentIndex(1);
        layout->addWidget(combo);

        radioGroup = new RadioGroup(this);
        radioGroup->setObjectName(u"RGType"_s);
        radioGroup->setTitle(u"old radio group"_s);
        radioGroup->setItems({u"old 0"_s, u"old 1"_s});
        // Item 1 is chosen so radioGroup() can check that the choice is kept after the items
        // change.
        radioGroup->setItemIndex(1);
        layout->addWidget(radioGroup);

        checkGroup = new CheckGroup(this);
        checkGroup->setObjectName(u"CGFlags"_s);
        checkGroup->setTitle(u"old check group"_s);
        checkGroup->setItems({u"old 0"_s, u"old 1"_s, u"old 2"_s});
        // Only item 2 is ticked; checkGroup() expects that tick to follow the item to its new
        // position when an item before it has no row.
        checkGroup->setChecked(2, true);
        layout->addWidget(checkGroup);

        checkList = new CheckList(this);
        checkList->setObjectName(u"CLItems"_s);
        // Item 0 is ticked and item 1 is not, so checkList() can check that ticks are kept when
        // the texts are replaced.
        checkList->addCheckItem(u"old 0"_s, true);
        checkList->addCheckItem(u"old 1"_s);
        layout->addWidget(checkList);

        // A dialog owned by the window: a window of its own, translated when it is shown.
        child = new QDialog(this);
        child->setObjectName(u"FrmChild"_s);
        auto* childLayout = new QVBoxLayout(child);
        // A pass that reached this button would empty it, because buttons take an empty default;
        // "old BtnChild" afterwards therefore proves the dialog was skipped.
        inChild = add<QPushButton>(childLayout, u"BtnChild"_s);
    }

    // T must have setText(); the widget is created without a parent and gets one when the layout
    // puts it into the layout's widget.
    template <typename T> T* add(QLayout* layout, const QString& name)
    {
        auto* widget = new T;
        widget->setObjectName(name);
        widget->setText(u"old "_s + (name.isEmpty() ? u"unnamed"_s : name));
        layout->addWidget(widget);
        return widget;
    }

    // All these pointers refer to objects in the form's parent tree, which deletes them together
    // with the form.
    QMenu* menu;
    QAction* menuItem;
    QAction* action;
    QPushButton* button;
    QCheckBox* checkBox;
    QRadioButton* radio;
    QLabel* label;
    QToolButton* toolButton;
    DerivedButton* derived;
    QPushButton* unnamed;
    QPushButton* internal;
    QPushButton* wizardButton;
    QGroupBox* group;
    QPushButton* inGroup;
    QWidget* subForm;
    QLabel* inSubForm;
    QTabWidget* tabs;
    QWidget* page;
    QComboBox* combo;
    RadioGroup* radioGroup;
    CheckGroup* checkGroup;
    CheckList* checkList;
    QDialog* child;
    QPushButton* inChild;
};

/// The text that the translation of object changes.
QString textOf(TestForm& form, const QString& which)
{
    // Each name maps to the property its class's rule writes, such as a group box's title or tab
    // 0's text, so the data rows can name controls by a string.
    if (which == u"window")
        return form.windowTitle();
    if (which == u"button")
        return form.button->text();
    if (which == u"checkBox")
        return form.checkBox->text();
    if (which == u"radio")
        return form.radio->text();
    if (which == u"label")
        return form.label->text();
    if (which == u"group")
        return form.group->title();
    if (which == u"action")
        return form.action->text();
    if (which == u"menu")
        return form.menu->title();
    if (which == u"menuItem")
        return form.menuItem->text();
    if (which == u"toolButton")
        return form.toolButton->text();
    if (which == u"tab")
        return form.tabs->tabText(0);
    if (which == u"derived")
        return form.derived->text();
    if (which == u"unnamed")
        return form.unnamed->text();
    if (which == u"internal")
        return form.internal->text();
    if (which == u"wizardButton")
        return form.wizardButton->text();
    if (which == u"inGroup")
        return form.inGroup->text();
    if (which == u"inSubForm")
        return form.inSubForm->text();
    if (which == u"inChild")
        return form.inChild->text();
    // An unknown name from a data row ends the run at once, so a misspelt control name cannot pass
    // quietly.
    qFatal("unknown control %s", qUtf8Printable(which));
}

using Rows = QList<QPair<QString, QString>>;

} // namespace

/// translateForm, translateFields and the language menu on real widgets (offscreen).
class TestTranslateForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void classRules_data();
    void classRules();
    void hints();
    void comboBox();
    void radioGroup();
    void checkGroup();
    void checkList();
    void emptyLanguage();
    void unknownLanguageChangesNothing();
    void failureWithoutPlaceToShowIsLogged();
    void databaseFailureIsReported();
    void translateFieldsOfView();
    void translateFieldsOfModel();
    void translateFieldsRefusesBadWidth();
    void languageMenu();

private:
    /// Adds rows for language 002 (the current one); other languages get "<code> text".
    void addRows(const Rows& rows)
    {
        // For example, {"FrmTest.BtnOK.Caption", "OK"} stores "001 OK", "OK" and "003 OK", so only
        // the current language 002 yields the bare text the tests compare against.
        for (const auto& [code, text] : rows)
            m_db->addItem(code, u"001 "_s + text, text, u"003 "_s + text);
    }
    // The default prefix "FrmTest" is the object name TestForm gives itself; tests that rename a
    // form pass the new name as well.
    bool translate(QObject* component, const QString& prefix = u"FrmTest"_s)
    {
        const codec::Result<void> translated = lang::translateForm(*m_language, prefix, component);
        // The error is kept only on failure, for QVERIFY2 to print; init() clears it before each
        // test function.
        if (!translated)
            m_error = translated.error();
        return translated.ok();
    }

    std::unique_ptr<LangTestDb> m_db;
    std::unique_ptr<lang::Language> m_language;
    QString m_error;
};

// This runs before every test function and every data row, so each starts with a fresh database,
// language 002 current and no rows from earlier cases.
void TestTranslateForm::init()
{
    m_db = std::make_unique<LangTestDb>();
    m_db->addTestLanguages(u"002"_s);
    m_language = std::make_unique<lang::Language>(m_db->connection());
    const auto initialised = m_language->init();
    // A failed QVERIFY2 in init() stops the test function before any translation runs.
    QVERIFY2(initialised.ok(), qPrintable(initialised.error()));
    m_error.clear();
}

void TestTranslateForm::cleanup()
{
    // The Language is released first, since it was built on the database connection released next.
    m_language.reset();
    m_db.reset();
}

void TestTranslateForm::classRules_data()
{
    // Each case gives the rows to store, the control to read through textOf and the text expected
    // after one translateForm pass.
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("expected");

    // Windows: P, only when the row gives a text.
    QTest::newRow("window title") << Rows{{u"FrmTest"_s, u"Test Window"_s}} << u"window"_s
                                  << u"Test Window"_s;
    QTest::newRow("window without row") << Rows{} << u"window"_s << u"old window"_s;
    // QPushButton: P.C.Caption through a lookup with an empty default.
    QTest::newRow("button") << Rows{{u"FrmTest.BtnOK.Caption"_s, u"OK"_s}} << u"button"_s << u"OK"_s;
    // With no row, the lookup's empty default is written, so the button ends with an empty text
    // rather than its old one.
    QTest::newRow("button without row is emptied") << Rows{} << u"button"_s << u""_s;
    // The row lacks ".Caption" and so does not match; the button then takes the empty default, the
    // same as with no row.
    QTest::newRow("button: P.C is not its code")
        << Rows{{u"FrmTest.BtnOK"_s, u"OK"_s}} << u"button"_s << u""_s;
    // QCheckBox, QRadioButton: the same.
    QTest::newRow("check box") << Rows{{u"FrmTest.ChkA.Caption"_s, u"Tick"_s}} << u"checkBox"_s << u"Tick"_s;
    QTest::newRow("check box without row is emptied") << Rows{} << u"checkBox"_s << u""_s;
    QTest::newRow("radio button") << Rows{{u"FrmTest.RbA.Caption"_s, u"Choose"_s}} << u"radio"_s
                                  << u"Choose"_s;
    QTest::newRow("radio button without row is emptied") << Rows{} << u"radio"_s << u""_s;
    // QLabel: P.C.Caption, only when the row exists.
    QTest::newRow("label") << Rows{{u"FrmTest.Label1.Caption"_s, u"Name:"_s}} << u"label"_s << u"Name:"_s;
    QTest::newRow("label without row unchanged") << Rows{} << u"label"_s << u"old Label1"_s;
    // The row lacks ".Caption", so it is not the label's code and the old text stays.
    QTest::newRow("label: P.C is not its code")
        << Rows{{u"FrmTest.Label1"_s, u"x"_s}} << u"label"_s << u"old Label1"_s;
    // QGroupBox: P.C, only when the row exists.
    QTest::newRow("group box") << Rows{{u"FrmTest.GroupBox1"_s, u"Options"_s}} << u"group"_s << u"Options"_s;
    QTest::newRow("group box without row unchanged") << Rows{} << u"group"_s << u"old group"_s;
    // Group boxes use the bare "P.C" code, the opposite of labels, so a ".Caption" row is ignored
    // here.
    QTest::newRow("group box: Caption is not its code")
        << Rows{{u"FrmTest.GroupBox1.Caption"_s, u"x"_s}} << u"group"_s << u"old group"_s;
    // QAction: P.C.Caption, only when the row exists.
    QTest::newRow("action") << Rows{{u"FrmTest.ActNew.Caption"_s, u"&New"_s}} << u"action"_s << u"&New"_s;
    QTest::newRow("action without row unchanged") << Rows{} << u"action"_s << u"old action"_s;
    // The action is reached through the menu it belongs to and still uses the window's prefix,
    // with no part for the menu.
    QTest::newRow("menu item (an action inside a menu)")
        << Rows{{u"FrmTest.MnuItem.Caption"_s, u"&Open"_s}} << u"menuItem"_s << u"&Open"_s;
    // QMenu: its title from P.C.Caption, only when the row exists.
    QTest::newRow("menu") << Rows{{u"FrmTest.MnuFile.Caption"_s, u"&File"_s}} << u"menu"_s << u"&File"_s;
    QTest::newRow("menu without row unchanged") << Rows{} << u"menu"_s << u"old menu"_s;
    // QToolButton: P.C.Caption, only when the row exists.
    QTest::newRow("tool button") << Rows{{u"FrmTest.ToolBtn.Caption"_s, u"Go"_s}} << u"toolButton"_s
                                 << u"Go"_s;
    QTest::newRow("tool button without row unchanged") << Rows{} << u"toolButton"_s << u"old ToolBtn"_s;
    // A tab page: the tab's text from P.C.Caption, only when the row exists.
    QTest::newRow("tab page") << Rows{{u"FrmTest.TabSheet1.Caption"_s, u"General"_s}} << u"tab"_s
                              << u"General"_s;
    QTest::newRow("tab page without row unchanged") << Rows{} << u"tab"_s << u"old tab"_s;
    // Exact classes only, named objects only.
    QTest::newRow("derived class not translated")
        << Rows{{u"FrmTest.BtnDerived.Caption"_s, u"x"_s}} << u"derived"_s << u"old BtnDerived"_s;
    // A row with an empty name part exists, so the text would change if unnamed objects were
    // looked up at all.
    QTest::newRow("unnamed button not translated")
        << Rows{{u"FrmTest..Caption"_s, u"x"_s}} << u"unnamed"_s << u"old unnamed"_s;
    QTest::newRow("Qt's own parts not translated") << Rows{} << u"internal"_s << u"old qt_internal"_s;
    QTest::newRow("Qt's own buttons not translated")
        << Rows{} << u"wizardButton"_s << u"old __qt__passive_wizardbutton0"_s;
    // Containers: the window's prefix goes through them; a sub-form adds its name.
    QTest::newRow("button inside a group box")
        << Rows{{u"FrmTest.BtnInGroup.Caption"_s, u"Inner"_s}} << u"inGroup"_s << u"Inner"_s;
    QTest::newRow("label inside a sub-form")
        << Rows{{u"FrmTest.Frame1.Label1.Caption"_s, u"Framed"_s}} << u"inSubForm"_s << u"Framed"_s;
    // Only the window's own Label1 may take this row; the label inside Frame1 must keep "old
    // Label1", because its code carries "Frame1".
    QTest::newRow("sub-form does not take the window's rows")
        << Rows{{u"FrmTest.Label1.Caption"_s, u"Window label"_s}} << u"inSubForm"_s << u"old Label1"_s;
    // No rows are given; a visit would empty the button through its empty default, so an unchanged
    // text shows the dialog was not entered.
    QTest::newRow("dialog owned by the window left alone") << Rows{} << u"inChild"_s << u"old BtnChild"_s;
}

// A fresh form is built after the rows are stored; the translation must succeed even when the case
// stores no rows.
void TestTranslateForm::classRules()
{
    QFETCH(Rows, rows);
    QFETCH(QString, control);
    QFETCH(QString, expected);
    addRows(rows);
    TestForm form;
    QVERIFY2(translate(&form), qPrintable(m_error));
    QCOMPARE(textOf(form, control), expected);
}

void TestTranslateForm::hints()
{
    // A Hint text with "|" is split: the part before it goes to the tool tip and the part after it
    // to the status tip; a text without "|" goes to both, as the action shows.
    addRows({{u"FrmTest.BtnOK.Hint"_s, u"Accept|Accepts the changes and closes the window"_s},
             {u"FrmTest.ActNew.Hint"_s, u"New list"_s},
             {u"FrmTest.MnuFile.Hint"_s, u"Files"_s},
             {u"FrmTest.ToolBtn.Hint"_s, u"Run|Runs it"_s}});
    TestForm form;
    form.button->setToolTip(u"old"_s);
    form.checkBox->setToolTip(u"old check tip"_s);
    QVERIFY(translate(&form));
    QCOMPARE(form.button->toolTip(), u"Accept"_s);
    QCOMPARE(form.button->statusTip(), u"Accepts the changes and closes the window"_s);
    QCOMPARE(form.action->toolTip(), u"New list"_s);
    QCOMPARE(form.action->statusTip(), u"New list"_s);
    // A menu's hint is checked on its menuAction's status tip, not on the menu widget.
    QCOMPARE(form.menu->menuAction()->statusTip(), u"Files"_s);
    QCOMPARE(form.toolButton->toolTip(), u"Run"_s);
    QCOMPARE(form.toolButton->statusTip(), u"Runs it"_s);
    // Check boxes have no hint rule.
    QCOMPARE(form.checkBox->toolTip(), u"old check tip"_s);

    // Without rows: a button's hint is emptied, an action's stays.
    TestForm other;
    // Renamed with a matching prefix, this form finds none of the stored rows, which shows each
    // class's behaviour when its Hint row is missing.
    other.setObjectName(u"FrmOther"_s);
    other.button->setToolTip(u"old"_s);
    QVERIFY(translate(&other, u"FrmOther"_s));
    // The button's tool tip is emptied through the empty default, while the action's "old tip"
    // survives.
    QCOMPARE(other.button->toolTip(), u""_s);
    QCOMPARE(other.action->toolTip(), u"old tip"_s);
}

void TestTranslateForm::comboBox()
{
    // The rows are stored out of index order, and one code has the name "CBFieldX", which must not
    // count as "CBField".
    addRows({{u"FrmTest.CBField.Item1"_s, u"Name"_s},
             {u"FrmTest.CBField.Item0"_s, u"Barcode"_s},
             {u"FrmTest.CBFieldX.Item0"_s, u"other"_s},
             {u"FrmTest.CBField.Item2"_s, u"Price"_s},
             {u"FrmTest.CBField.Item3"_s, u"Stock"_s}});
    TestForm form;
    QVERIFY(translate(&form));
    QStringList items;
    for (int i = 0; i < form.combo->count(); ++i)
        items.append(form.combo->itemText(i));
    // Every matching row, in table order; the current position is kept.
    QCOMPARE(items, (QStringList{u"Name"_s, u"Barcode"_s, u"Price"_s, u"Stock"_s}));
    // Index 1 is kept even though it now shows "Barcode" instead of the second old text.
    QCOMPARE(form.combo->currentIndex(), 1);

    TestForm other;
    other.setObjectName(u"FrmOther"_s);
    QVERIFY(translate(&other, u"FrmOther"_s));
    // With no rows the combo box is not cleared: it keeps its three old items.
    QCOMPARE(other.combo->count(), 3);
    QCOMPARE(other.combo->itemText(0), u"old a"_s);
}

void TestTranslateForm::radioGroup()
{
    // Item2 is beyond the group's two old items and is still taken, so the group is not limited to
    // its old count.
    addRows({{u"FrmTest.RGType.Caption"_s, u"Type"_s},
             {u"FrmTest.RGType.Item0"_s, u"By weight"_s},
             {u"FrmTest.RGType.Item1"_s, u"By count"_s},
             {u"FrmTest.RGType.Item2"_s, u"By pack"_s}});
    TestForm form;
    QVERIFY(translate(&form));
    QCOMPARE(form.radioGroup->title(), u"Type"_s);
    QCOMPARE(form.radioGroup->items(), (QStringList{u"By weight"_s, u"By count"_s, u"By pack"_s}));
    QCOMPARE(form.radioGroup->itemIndex(), 1);

    // Without item rows the group loses its items, and its caption.
    TestForm other;
    other.setObjectName(u"FrmOther"_s);
    QVERIFY(translate(&other, u"FrmOther"_s));
    // With no rows the group is emptied: no items, no choice (-1) and an empty title.
    QCOMPARE(other.radioGroup->count(), 0);
    QCOMPARE(other.radioGroup->itemIndex(), -1);
    QCOMPARE(other.radioGroup->title(), u""_s);
}

void TestTranslateForm::checkGroup()
{
    // The group had three items; Item1 has no row, and Item3 is past the old count of three.
    addRows({{u"FrmTest.CGFlags.Caption"_s, u"Flags"_s},
             {u"FrmTest.CGFlags.Item0"_s, u"Discount"_s},
             {u"FrmTest.CGFlags.Item2"_s, u"Price change"_s},
             {u"FrmTest.CGFlags.Item3"_s, u"Beyond the count"_s}});
    TestForm form;
    QVERIFY(translate(&form));
    QCOMPARE(form.checkGroup->title(), u"Flags"_s);
    // Items 0 to n-1 that have a row; an item keeps its tick.
    QCOMPARE(form.checkGroup->items(), (QStringList{u"Discount"_s, u"Price change"_s}));
    QVERIFY(!form.checkGroup->isChecked(0));
    QVERIFY(form.checkGroup->isChecked(1));

    TestForm other;
    other.setObjectName(u"FrmOther"_s);
    QVERIFY(translate(&other, u"FrmOther"_s));
    // With no rows the group is emptied and its title cleared, like the radio group.
    QCOMPARE(other.checkGroup->count(), 0);
    QCOMPARE(other.checkGroup->title(), u""_s);
}

void TestTranslateForm::checkList()
{
    // Rows are given for two windows; "FrmOther" has only Item1, which checks the case without an
    // Item0 row.
    addRows({{u"FrmTest.CLItems.Item0"_s, u"First"_s},
             {u"FrmTest.CLItems.Item1"_s, u"Second"_s},
             {u"FrmOther.CLItems.Item1"_s, u"Only the second"_s}});
    TestForm form;
    QVERIFY(translate(&form));
    // With an Item0 row the list is replaced, and item 0 keeps the tick it had before.
    QCOMPARE(form.checkList->items(), (QStringList{u"First"_s, u"Second"_s}));
    QVERIFY(form.checkList->isChecked(0));
    QVERIFY(!form.checkList->isChecked(1));

    // Without the row of item 0 the list is not cleared: found items are added after it.
    TestForm other;
    other.setObjectName(u"FrmOther"_s);
    QVERIFY(translate(&other, u"FrmOther"_s));
    // The two old items stay and the one found text is appended after them.
    QCOMPARE(other.checkList->items(), (QStringList{u"old 0"_s, u"old 1"_s, u"Only the second"_s}));

    TestForm third;
    third.setObjectName(u"FrmThird"_s);
    QVERIFY(translate(&third, u"FrmThird"_s));
    // With no rows at all the list is left exactly as it was.
    QCOMPARE(third.checkList->items(), (QStringList{u"old 0"_s, u"old 1"_s}));
}

void TestTranslateForm::emptyLanguage()
{
    // Language 003 has rows for everything, but every cell is empty.
    for (const QString& code :
         {u"FrmTest"_s, u"FrmTest.BtnOK.Caption"_s, u"FrmTest.ChkA.Caption"_s, u"FrmTest.RbA.Caption"_s,
          u"FrmTest.Label1.Caption"_s, u"FrmTest.GroupBox1"_s, u"FrmTest.MnuFile.Caption"_s,
          u"FrmTest.ActNew.Caption"_s, u"FrmTest.TabSheet1.Caption"_s, u"FrmTest.ToolBtn.Caption"_s})
        m_db->addItem(code, u"中文"_s, u"English"_s, u""_s);
    // Language 003 holds an empty cell in every row, so rules with an empty default empty their
    // control, while rules that need a text treat the empty cell as no row and keep the old value.
    QVERIFY(m_language->switchTo(u"003"));
    TestForm form;
    QVERIFY(translate(&form));
    QCOMPARE(form.button->text(), u""_s);
    QCOMPARE(form.checkBox->text(), u""_s);
    QCOMPARE(form.radio->text(), u""_s);
    QCOMPARE(form.windowTitle(), u"old window"_s);
    QCOMPARE(form.label->text(), u"old Label1"_s);
    QCOMPARE(form.group->title(), u"old group"_s);
    QCOMPARE(form.menu->title(), u"old menu"_s);
    QCOMPARE(form.action->text(), u"old action"_s);
    QCOMPARE(form.tabs->tabText(0), u"old tab"_s);
    QCOMPARE(form.toolButton->text(), u"old ToolBtn"_s);

    // The same window in another language.
    QVERIFY(m_language->switchTo(u"002"));
    TestForm english;
    QVERIFY(translate(&english));
    QCOMPARE(english.button->text(), u"English"_s);
    QCOMPARE(english.label->text(), u"English"_s);
    QCOMPARE(english.windowTitle(), u"English"_s);
}

void TestTranslateForm::unknownLanguageChangesNothing()
{
    addRows({{u"FrmTest.Label1.Caption"_s, u"Name:"_s}});
    QVERIFY(m_language->switchTo(u"003"));
    // The current language's column is removed after switching to it, so the next lookup asks for
    // a code the table no longer has.
    m_db->exec(uR"(ALTER TABLE "languageItem" DROP COLUMN "003")"_s);
    m_language->db().reset();
    TestForm form;
    // The pass must fail with an error naming "003" and change nothing, not even the button, which
    // a pass that ran would have emptied.
    QVERIFY(!translate(&form));
    QVERIFY2(m_error.contains(u"\"003\""_s), qPrintable(m_error));
    QCOMPARE(form.button->text(), u"old BtnOK"_s);
    QCOMPARE(form.label->text(), u"old Label1"_s);
}

void TestTranslateForm::failureWithoutPlaceToShowIsLogged()
{
    addRows({{u"FrmTest.Label1.Caption"_s, u"Name:"_s}});
    TestForm english;
    // The pattern "." matches any warning, so a successful translateFormOrWarn must log nothing at
    // all.
    QTest::failOnWarning(QRegularExpression(u"."_s));
    lang::translateFormOrWarn(*m_language, u"FrmTest", &english);
    QCOMPARE(english.label->text(), u"Name:"_s);

    QVERIFY(m_language->switchTo(u"003"));
    m_db->exec(uR"(ALTER TABLE "languageItem" DROP COLUMN "003")"_s);
    m_language->db().reset();
    TestForm form;
    // The expected warning is registered before the call; it must begin with the prefix and the
    // error, and the label must keep its old text.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"^Cannot translate FrmTest: Unknown language code \"003\""_s));
    lang::translateFormOrWarn(*m_language, u"FrmTest", &form);
    QCOMPARE(form.label->text(), u"old Label1"_s);
}

void TestTranslateForm::databaseFailureIsReported()
{
    TestForm form;
    // The first pass succeeds, so the later failure comes only from the renamed table.
    QVERIFY(translate(&form));
    // The table goes away under the open program.
    m_db->exec(uR"(ALTER TABLE "languageItem" RENAME TO "gone")"_s);
    TestForm again;
    // Without "languageItem" the pass must fail and hand back a non-empty error.
    QVERIFY(!translate(&again));
    QVERIFY(!m_error.isEmpty());
}

void TestTranslateForm::translateFieldsOfView()
{
    m_db->exec(uR"(CREATE TABLE "Report" ("PluNo" INTEGER, "Amt" REAL, "Extra" TEXT))"_s);
    // Each row stores two further values after the texts; PluNo has "1" and "10", Amt "0" and "6".
    m_db->addItem(u"FrmReport.Grid.PluNo"_s, u"商品号"_s, u"PLU No."_s, {}, {{}, {}, u"1"_s, u"10"_s});
    m_db->addItem(u"FrmReport.Grid.Amt"_s, u"金额"_s, u"Amount"_s, {}, {{}, {}, u"0"_s, u"6"_s});
    QSqlQueryModel model;
    model.setQuery(uR"(SELECT "PluNo", "Amt", "Extra" FROM "Report")"_s, m_db->db());
    QTableView view;
    view.setModel(&model);
    // Column 2 has no row; its width of 77 is set beforehand to check that translateFields leaves
    // it alone.
    view.setColumnWidth(2, 77);
    const auto translated = lang::translateFields(*m_language, u"FrmReport.Grid", &view);
    QVERIFY2(translated.ok(), qPrintable(translated.error()));
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), u"PLU No."_s);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), u"Amount"_s);
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), u"Extra"_s);
    // PluNo ("1") stays visible, Amt ("0") is hidden, and Extra, with no row, keeps its visibility
    // and its header.
    QVERIFY(!view.isColumnHidden(0));
    QVERIFY(view.isColumnHidden(1));
    QVERIFY(!view.isColumnHidden(2));
    const int digit = view.fontMetrics().horizontalAdvance(u'0');
    // A width of 10 becomes ten widths of the digit '0' plus 8 pixels; with a 7-pixel digit that
    // is 78.
    QCOMPARE(view.columnWidth(0), 10 * digit + 8);
    QCOMPARE(view.columnWidth(2), 77);

    QTableView plain;
    // A view without a model has nothing to translate and is refused.
    const auto refused = lang::translateFields(*m_language, u"FrmReport.Grid", &plain);
    QVERIFY(!refused);
}

void TestTranslateForm::translateFieldsOfModel()
{
    m_db->exec(uR"(CREATE TABLE "Report" ("PluNo" INTEGER, "Amt" REAL))"_s);
    m_db->addItem(u"FrmReport.Grid.Amt"_s, u"金额"_s, u"Amount"_s, {}, {{}, {}, u"1"_s, u"6"_s});
    QSqlQueryModel model;
    model.setQuery(uR"(SELECT "PluNo", "Amt" FROM "Report")"_s, m_db->db());
    // Given the model alone, only header texts change; PluNo has no row and keeps its field name.
    QVERIFY(lang::translateFields(*m_language, u"FrmReport.Grid", &model));
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), u"PluNo"_s);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), u"Amount"_s);
    // A second pass after switching to 001 overwrites the header with that language's text.
    QVERIFY(m_language->switchTo(u"001"));
    QVERIFY(lang::translateFields(*m_language, u"FrmReport.Grid", &model));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), u"金额"_s);
}

void TestTranslateForm::translateFieldsRefusesBadWidth()
{
    m_db->exec(uR"(CREATE TABLE "Report" ("PluNo" INTEGER, "Amt" REAL))"_s);
    m_db->addItem(u"FrmReport.Grid.PluNo"_s, u"商品号"_s, u"PLU No."_s, {}, {{}, {}, u"0"_s, u"10"_s});
    // The width "wide" is not a number; the error must name both the code and the bad value.
    m_db->addItem(u"FrmReport.Grid.Amt"_s, u"金额"_s, u"Amount"_s, {}, {{}, {}, u"1"_s, u"wide"_s});
    QSqlQueryModel model;
    model.setQuery(uR"(SELECT "PluNo", "Amt" FROM "Report")"_s, m_db->db());
    QTableView view;
    view.setModel(&model);
    const auto refused = lang::translateFields(*m_language, u"FrmReport.Grid", &view);
    QVERIFY(!refused);
    QVERIFY2(refused.error().contains(u"FrmReport.Grid.Amt"_s) && refused.error().contains(u"\"wide\""_s),
             qPrintable(refused.error()));
    // Nothing was applied, not even the good field before it.
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), u"PluNo"_s);
    QVERIFY(!view.isColumnHidden(0));
}

void TestTranslateForm::languageMenu()
{
    // A language with a four-character code is added, plus one whose first flag is false; the
    // second must not appear in the menu.
    m_db->addLanguage(u"1004"_s, u"Long"_s, true, false, true, false);
    m_db->addLanguage(u"005"_s, u"Disabled"_s, false, false, true, false);
    QVERIFY(m_language->init());
    QMenu menu;
    menu.setObjectName(u"mnuLanguage"_s);
    QAction* editor = menu.addAction(u"Language Edit"_s);
    // The menu gets one checkable action per listed language in an exclusive group, named
    // "mnuLang" plus the code, with only the current language, 002, ticked.
    QActionGroup* group = lang::fillLanguageMenu(&menu, *m_language);
    QVERIFY(group->isExclusive());
    QStringList names;
    QStringList titles;
    for (QAction* item : group->actions()) {
        names.append(item->objectName());
        titles.append(item->text());
        QVERIFY(item->isCheckable());
        QCOMPARE(item->isChecked(), item->objectName() == u"mnuLang002"_s);
    }
    QCOMPARE(names, (QStringList{u"mnuLang001"_s, u"mnuLang002"_s, u"mnuLang003"_s, u"mnuLang1004"_s}));
    QCOMPARE(titles, (QStringList{u"简体中文"_s, u"English"_s, u"Right To Left"_s, u"Long"_s}));
    // The four language actions plus "Language Edit" make five.
    QCOMPARE(menu.actions().size(), 5);
    // The name "mnuLang1004" gives back "004", not "1004".
    QCOMPARE(lang::Language::codeFromMenuItemName(names.last()), u"004"_s);

    // Filling again replaces the language items and nothing else.
    QVERIFY(m_language->switchTo(u"003"));
    // A second fill after switching to 003 replaces only the language actions: still five,
    // "Language Edit" first, and 003 now ticked.
    lang::fillLanguageMenu(&menu, *m_language);
    QCOMPARE(menu.actions().size(), 5);
    QCOMPARE(menu.actions().first(), editor);
    QVERIFY(menu.findChild<QAction*>(u"mnuLang003"_s)->isChecked());

    // Ticking 001 unticks 003, since the group is exclusive.
    lang::checkLanguageItem(&menu, u"001"_s);
    QVERIFY(menu.findChild<QAction*>(u"mnuLang001"_s)->isChecked());
    QVERIFY(!menu.findChild<QAction*>(u"mnuLang003"_s)->isChecked());
}

// QTEST_MAIN with Qt Widgets creates the QApplication the widget tests need.
QTEST_MAIN(TestTranslateForm)
#include "tst_translateform.moc"
