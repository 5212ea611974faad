// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModalHelper.h"
#include "TestHome.h"
#include "core/app/HomeDatabases.h"
#include "core/comm/ScaleList.h"
#include "core/lang/UiText.h"
#include "gui/comm/IpAddressEdit.h"
#include "gui/comm/ScaleEditDialog.h"
#include "gui/comm/ScaleListDialog.h"
#include "gui/comm/ScaleListModel.h"
#include "gui/widgets/Dialogs.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using comm::ScaleList;
using comm::ScaleRow;
using commtest::whenModal;

/// The scale list and its detail window, typed into as the user does, over a real database.
class TestScaleListWindows : public QObject
{
    Q_OBJECT

private slots:
    // Dialogs answers message boxes by itself for the whole run; deleteAsksFirst overrides the
    // next answer where it matters.
    void initTestCase() { Dialogs::setAutoAnswer(true); }
    void init();
    void cleanup();
    void modelPassesTheTester();
    void gridTitlesFromTheLanguage();
    void addThroughTheDetailWindow();
    void detailChecks_data();
    void detailChecks();
    void editKeepsOwnAddressAndNumber();
    void editFillsTheFields();
    void deleteAsksFirst();
    void enableDisableToggles();
    void pickModeShowsOnlyConfirm();
    void addressControl();

private:
    // Builds a row that passes the detail checks by default: port 5100 and enabled. index is left
    // unset, since ScaleList::add returns the one it assigns.
    static ScaleRow scale(const QString& name, int no, const QString& ip)
    {
        ScaleRow row;
        row.connectionName = name;
        row.scaleNo = no;
        row.ipAddress = ip;
        row.ipPort = u"5100"_s;
        row.isEnabled = true;
        return row;
    }
    /// Fills the detail window as the user types.
    static void type(QDialog* detail, const QString& name, const QString& no, const QString& address)
    {
        // Each field is emptied with select all and Delete before typing, so an empty value really
        // leaves the field empty; detailChecks relies on this for its blank rows.
        auto* edit1 = detail->findChild<QLineEdit*>(u"Edit1"_s);
        edit1->setFocus();
        edit1->selectAll();
        QTest::keyClick(edit1, Qt::Key_Delete);
        QTest::keyClicks(edit1, name);
        auto* edit3 = detail->findChild<QLineEdit*>(u"Edit3"_s);
        edit3->setFocus();
        edit3->selectAll();
        QTest::keyClick(edit3, Qt::Key_Delete);
        QTest::keyClicks(edit3, no);
        // The address control is cleared and focused on its first field; typeAtFocus then follows
        // the control as it moves the focus from field to field.
        auto* address1 = detail->findChild<IpAddressEdit*>(u"phIPAddress1"_s);
        address1->clear();
        address1->fieldEdit(1)->setFocus();
        typeAtFocus(detail, address);
    }
    /// Types text key by key into whichever control of window has the focus at each key.
    static void typeAtFocus(QWidget* window, const QString& text)
    {
        // The focused control is looked up again for every key, because a dot or a full field
        // moves the focus to the next field.
        for (const QChar c : text)
            QTest::keyClicks(window->focusWidget(), QString(c));
    }
    static QPushButton* button(QWidget* window, const char* name)
    {
        return window->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    std::unique_ptr<testsupport::TestHome> m_home;
    std::unique_ptr<app::HomeDatabases> m_dm;
    std::unique_ptr<QWidget> m_main;
    std::unique_ptr<ScaleList> m_list;
    ScaleListDialog* m_window = nullptr;
};

void TestScaleListWindows::init()
{
    Dialogs::clearShownMessages();
    m_home = std::make_unique<testsupport::TestHome>();
    m_dm = std::make_unique<app::HomeDatabases>(app::AppHome(m_home->path(), app::AppHome::Source::Option),
                                                u"test.scalelistwindows"_s);
    QVERIFY2(m_dm->open(), qPrintable(m_dm->errorString()));
    const auto switched = m_dm->language().switchTo(u"002"); // English captions
    QVERIFY2(switched.ok(), qPrintable(switched.error()));
    // The list writes to the same main connection the window reads, so rows added here show up in
    // the window.
    m_list = std::make_unique<ScaleList>(m_dm->mainConnection());
    m_main = std::make_unique<QWidget>();
    m_main->resize(900, 700);
    // Parented to m_main, which owns it; m_window is only borrowed.
    m_window = new ScaleListDialog(*m_dm, m_main.get());
}

void TestScaleListWindows::cleanup()
{
    // The main window goes first because the dialog holds a reference to the databases; the list
    // is released before the databases whose connection it uses.
    m_main.reset();
    m_window = nullptr;
    m_list.reset();
    m_dm.reset();
    m_home.reset();
}

void TestScaleListWindows::modelPassesTheTester()
{
    ScaleListModel model;
    // The tester watches the model from here on and reports any broken model rule as a QtTest
    // failure, including during setRows.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 7);
    ScaleRow a = scale(u"A"_s, 1, u"1.2.3.4"_s);
    a.index = 5;
    ScaleRow b = scale(u"B"_s, 2, u"1.2.3.5"_s);
    b.index = 9;
    b.isEnabled = false;
    b.isCurrent = true;
    model.setRows({a, b});
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(1, ScaleListModel::ConnectionName)).toString(), u"B"_s);
    QCOMPARE(model.data(model.index(1, ScaleListModel::ScaleNo)).toInt(), 2);
    // The enabled and current columns answer CheckStateRole with Qt's check states, not with plain
    // booleans.
    QCOMPARE(model.data(model.index(1, ScaleListModel::IsEnabled), Qt::CheckStateRole).toInt(),
             int(Qt::Unchecked));
    QCOMPARE(model.data(model.index(1, ScaleListModel::IsCurrent), Qt::CheckStateRole).toInt(),
             int(Qt::Checked));
    // rowOfIndex maps a stored index to a model row: index 9 sits in row 1, and an index that is
    // not loaded gives -1.
    QCOMPARE(model.rowOfIndex(9), 1);
    QCOMPARE(model.rowOfIndex(7), -1);
    // Without titles, a header shows the column's own name.
    QCOMPARE(model.headerData(ScaleListModel::IPAddress, Qt::Horizontal).toString(), u"IPAddress"_s);
    // A shorter title list leaves the columns beyond it on their default names, as IPPort shows.
    model.setTitles({u"No."_s, u"Name"_s});
    QCOMPARE(model.headerData(ScaleListModel::ConnectionName, Qt::Horizontal).toString(), u"Name"_s);
    QCOMPARE(model.headerData(ScaleListModel::IPPort, Qt::Horizontal).toString(), u"IPPort"_s);
    model.setRows({});
    QCOMPARE(model.rowCount(), 0);
}

void TestScaleListWindows::gridTitlesFromTheLanguage()
{
    m_list->add(scale(u"A"_s, 1, u"1.2.3.4"_s));
    whenModal(u"setcom_Form"_s, [this](QDialog*) {
        QCOMPARE(m_window->windowTitle(), u"Scale List"_s);
        const QPoint offset = m_window->frameGeometry().center() - m_main->frameGeometry().center();
        // Centring is checked inside the modal loop, once the platform frame exists, with 4 pixels
        // of slack.
        QVERIFY2(qAbs(offset.x()) <= 4 && qAbs(offset.y()) <= 4, "centred over the main window");
        const QAbstractItemModel* model = m_window->grid()->model();
        QCOMPARE(model->headerData(ScaleListModel::ConnectionName, Qt::Horizontal).toString(), u"Name"_s);
        QCOMPARE(model->headerData(ScaleListModel::IPAddress, Qt::Horizontal).toString(), u"IP Address"_s);
        // The stored index column is kept in the model but hidden in the grid.
        QVERIFY(m_window->grid()->isColumnHidden(ScaleListModel::Index));
        QVERIFY(!m_window->grid()->isColumnHidden(ScaleListModel::ScaleNo));
        QCOMPARE(button(m_window, "AHMOfficeButton6")->text(), u"Enable/Disable"_s);
        // AHMOfficeButton4 closes the list, and showList then returns Accepted.
        QTest::mouseClick(button(m_window, "AHMOfficeButton4"), Qt::LeftButton);
    });
    QCOMPARE(m_window->showList(), int(QDialog::Accepted));
    QCOMPARE(m_window->model().rowCount(), 1);
}

void TestScaleListWindows::addThroughTheDetailWindow()
{
    whenModal(u"setcom_Form"_s, [this](QDialog*) {
        // Outside pick mode the add button is shown and the confirm button is hidden.
        QVERIFY(!button(m_window, "AHMOfficeButton1")->isHidden());
        QVERIFY(button(m_window, "RzBitBtn2")->isHidden());
        // The detail window is queued before the click that opens it; the click returns only after
        // the detail window closes.
        whenModal(u"editcom_Form"_s, [](QDialog* detail) {
            QCOMPARE(detail->windowTitle(), u"Scale Details"_s);
            auto* port = detail->findChild<QLineEdit*>(u"Edit2"_s);
            QCOMPARE(port->text(), u"5100"_s);
            // The detail window fills in port 5100 for a new scale and does not let the user edit
            // it.
            QVERIFY(port->isReadOnly());
            QVERIFY(detail->findChild<QLineEdit*>(u"Edit4"_s)->isHidden());
            type(detail, u"Front counter"_s, u"7"_s, u"192.168.2.101"_s);
            detail->findChild<QCheckBox*>(u"CheckBox1"_s)->setChecked(true);
            QTest::mouseClick(button(detail, "RzBitBtn1"), Qt::LeftButton);
        });
        QTest::mouseClick(button(m_window, "AHMOfficeButton1"), Qt::LeftButton);
        // A cancelled detail window adds nothing.
        whenModal(u"editcom_Form"_s, [](QDialog* detail) {
            type(detail, u"Never"_s, u"8"_s, u"10.0.0.8"_s);
            QTest::mouseClick(button(detail, "RzBitBtn2"), Qt::LeftButton);
        });
        QTest::mouseClick(button(m_window, "AHMOfficeButton1"), Qt::LeftButton);
        QTest::mouseClick(button(m_window, "AHMOfficeButton4"), Qt::LeftButton);
    });
    m_window->showList();
    // No message means the first detail passed every check on the way in.
    QVERIFY(Dialogs::shownMessages().isEmpty());
    const QList<ScaleRow> rows = m_list->rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).connectionName, u"Front counter"_s);
    QCOMPARE(rows.at(0).scaleNo, 7);
    QCOMPARE(rows.at(0).ipAddress, u"192.168.2.101"_s);
    QCOMPARE(rows.at(0).ipPort, u"5100"_s);
    QVERIFY(rows.at(0).isEnabled);
    QVERIFY(!rows.at(0).isCurrent);
    // After an add, the grid selection moves to the new row.
    QCOMPARE(m_window->selectedRow()->index, rows.at(0).index);
}

void TestScaleListWindows::detailChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("no");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("message");
    QTest::newRow("no name") << QString() << u"3"_s << u"10.0.0.3"_s << ScaleList::MsgNoName.toString();
    QTest::newRow("no number") << u"C"_s << QString() << u"10.0.0.3"_s << ScaleList::MsgNoScaleNo.toString();
    QTest::newRow("number not a number")
        << u"C"_s << u"3a"_s << u"10.0.0.3"_s << ScaleList::MsgScaleNoNotNumber.toString();
    QTest::newRow("blank address") << u"C"_s << u"3"_s << QString() << ScaleList::MsgNoAddress.toString();
    QTest::newRow("address of another scale, new number")
        << u"C"_s << u"3"_s << u"10.0.0.1"_s << ScaleList::MsgAddressUsed.toString();
    QTest::newRow("number of another scale")
        << u"C"_s << u"1"_s << u"10.0.0.3"_s << ScaleList::MsgScaleNoUsed.toString();
    QTest::newRow("typed with dots and leading zeros") << u"C"_s << u"3"_s << u"010.0.0.003"_s << QString();
}

void TestScaleListWindows::detailChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, no);
    QFETCH(QString, address);
    QFETCH(QString, message);
    m_list->add(scale(u"A"_s, 1, u"10.0.0.1"_s));
    // Built directly rather than through the list, so the test can read the window's state after
    // the click without a modal loop.
    ScaleEditDialog detail(*m_list, m_dm->language(), m_main.get());
    // An empty row puts the window in add mode.
    detail.setRow(ScaleRow{});
    detail.show();
    type(&detail, name, no, address);
    // On a failed check the window shows one message through Dialogs and stays open; on success it
    // accepts and hides.
    QTest::mouseClick(button(&detail, "RzBitBtn1"), Qt::LeftButton);
    const QList<Dialogs::Shown> shown = Dialogs::shownMessages();
    if (message.isEmpty()) {
        QVERIFY(shown.isEmpty());
        QCOMPARE(detail.result(), int(QDialog::Accepted));
        QVERIFY(!detail.isVisible());
        QCOMPARE(detail.row().ipAddress, u"10.0.0.3"_s);
        // Edit4 holds the address text as it will be stored, after leading zeros are dropped.
        QCOMPARE(detail.findChild<QLineEdit*>(u"Edit4"_s)->text(), u"10.0.0.3"_s);
    } else {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).text, lang::UiText::textForKey(message));
        QCOMPARE(shown.at(0).caption, lang::UiText::text(lang::key::STR_SYSTEM_ERR));
        QVERIFY(detail.isVisible()); // the window stays open
    }
}

void TestScaleListWindows::editKeepsOwnAddressAndNumber()
{
    // A keeps its own address and number when edited; the "used" checks must not count the row
    // being edited.
    const int a = m_list->add(scale(u"A"_s, 1, u"10.0.0.1"_s));
    m_list->add(scale(u"B"_s, 2, u"10.0.0.2"_s));
    whenModal(u"setcom_Form"_s, [&](QDialog*) {
        m_window->selectIndex(a);
        whenModal(u"editcom_Form"_s, [](QDialog* detail) {
            auto* edit1 = detail->findChild<QLineEdit*>(u"Edit1"_s);
            edit1->setFocus();
            // Keys are added after the existing text, so the name becomes "A-renamed".
            QTest::keyClicks(edit1, u"-renamed"_s);
            QTest::mouseClick(button(detail, "RzBitBtn1"), Qt::LeftButton);
        });
        QTest::mouseClick(button(m_window, "AHMOfficeButton2"), Qt::LeftButton);
        QTest::mouseClick(button(m_window, "AHMOfficeButton4"), Qt::LeftButton);
    });
    m_window->showList();
    QVERIFY(Dialogs::shownMessages().isEmpty());
    const ScaleRow row = *m_list->row(a);
    QCOMPARE(row.connectionName, u"A-renamed"_s);
    QCOMPARE(row.scaleNo, 1);
    QCOMPARE(row.ipAddress, u"10.0.0.1"_s);
    QCOMPARE(m_list->rows().size(), 2);
}

void TestScaleListWindows::editFillsTheFields()
{
    ScaleRow stored = scale(u"Back"_s, 42, u"172.16.5.9"_s);
    stored.ipPort = u"6000"_s;
    stored.isEnabled = false;
    stored.index = m_list->add(stored);
    ScaleEditDialog detail(*m_list, m_dm->language(), m_main.get());
    // Loading a stored row puts the window in edit mode for that row's index and splits the
    // address over the four fields.
    detail.setRow(stored);
    QCOMPARE(detail.editedIndex(), stored.index);
    QCOMPARE(detail.findChild<QLineEdit*>(u"Edit1"_s)->text(), u"Back"_s);
    QCOMPARE(detail.findChild<QLineEdit*>(u"Edit2"_s)->text(), u"6000"_s);
    QCOMPARE(detail.findChild<QLineEdit*>(u"Edit3"_s)->text(), u"42"_s);
    auto* address = detail.findChild<IpAddressEdit*>(u"phIPAddress1"_s);
    QCOMPARE(address->field(1), 172);
    QCOMPARE(address->field(2), 16);
    QCOMPARE(address->field(3), 5);
    QCOMPARE(address->field(4), 9);
    QVERIFY(!detail.findChild<QCheckBox*>(u"CheckBox1"_s)->isChecked());
    // Reading the row back without any typing gives exactly the row that was loaded, unchecked
    // enabled box included.
    QCOMPARE(detail.row(), stored);
}

void TestScaleListWindows::deleteAsksFirst()
{
    const int a = m_list->add(scale(u"A"_s, 1, u"10.0.0.1"_s));
    const int b = m_list->add(scale(u"B"_s, 2, u"10.0.0.2"_s));
    QVERIFY(m_list->setCurrent(a));
    // refresh loads the rows into the grid; without it selectIndex would find nothing to select.
    m_window->refresh();
    m_window->selectIndex(a);

    // The next message box is answered No: the question is asked and nothing is deleted.
    Dialogs::answerNextMessage(QMessageBox::No);
    m_window->deleteScale();
    QCOMPARE(m_list->rows().size(), 2);
    QCOMPARE(Dialogs::shownMessages().size(), 1);
    QCOMPARE(Dialogs::shownMessages().at(0).text, lang::UiText::text(lang::key::STR_ISDELETE_COMMSET));
    QCOMPARE(Dialogs::shownMessages().at(0).caption, lang::UiText::text(lang::key::STR_SYSTEM_MSG));

    Dialogs::answerNextMessage(QMessageBox::Yes);
    m_window->deleteScale();
    QCOMPARE(m_list->rows().size(), 1);
    QCOMPARE(m_list->rows().at(0).index, b);
    // Deleting the current scale leaves the list with no current scale.
    QVERIFY(!m_list->current()); // the current scale went with it
    QCOMPARE(m_window->model().rowCount(), 1);

    // Nothing selected: nothing asked, nothing deleted.
    Dialogs::clearShownMessages();
    // With nothing selected, deleteScale neither asks nor deletes.
    m_window->grid()->clearSelection();
    m_window->deleteScale();
    QVERIFY(Dialogs::shownMessages().isEmpty());
    QCOMPARE(m_list->rows().size(), 1);
}

void TestScaleListWindows::enableDisableToggles()
{
    const int a = m_list->add(scale(u"A"_s, 1, u"10.0.0.1"_s));
    m_window->refresh();
    m_window->selectIndex(a);
    m_window->toggleEnabled();
    QVERIFY(!m_list->row(a)->isEnabled);
    // Toggling reloads the row but keeps the selection on the same stored index.
    QCOMPARE(m_window->selectedRow()->index, a); // the selection stays on the scale
    QVERIFY(!m_window->selectedRow()->isEnabled);
    m_window->toggleEnabled();
    QVERIFY(m_list->row(a)->isEnabled);
}

void TestScaleListWindows::pickModeShowsOnlyConfirm()
{
    m_window->setPickMode(true);
    QVERIFY(button(m_window, "AHMOfficeButton1")->isHidden());
    QVERIFY(button(m_window, "AHMOfficeButton2")->isHidden());
    QVERIFY(button(m_window, "AHMOfficeButton3")->isHidden());
    QVERIFY(!button(m_window, "AHMOfficeButton6")->isHidden());
    QVERIFY(!button(m_window, "RzBitBtn2")->isHidden());
    m_window->setPickMode(false);
    QVERIFY(!button(m_window, "AHMOfficeButton1")->isHidden());
    QVERIFY(button(m_window, "RzBitBtn2")->isHidden());

    // Nothing in the list: confirming picks nothing.
    whenModal(u"setcom_Form"_s,
              [this](QDialog*) { QTest::mouseClick(button(m_window, "RzBitBtn2"), Qt::LeftButton); });
    QVERIFY(!m_window->pickScale());
    QVERIFY(!m_window->pickMode());
}

void TestScaleListWindows::addressControl()
{
    IpAddressEdit edit;
    edit.show();
    // -1 marks an empty field.
    QCOMPARE(edit.fields(), (std::array<int, 4>{-1, -1, -1, -1}));
    edit.fieldEdit(1)->setFocus();
    // A dot or a third digit moves on; a number over 255 is refused.
    typeAtFocus(&edit, u"10.255999"_s);
    QCOMPARE(edit.field(1), 10);
    QCOMPARE(edit.field(2), 255);
    QCOMPARE(edit.field(3), 99);
    // The dot moves from the full field 3 on to field 4.
    typeAtFocus(&edit, u".7"_s);
    QCOMPARE(edit.field(4), 7);
    QCOMPARE(ScaleList::addressText(edit.fields()), u"10.255.99.7"_s);
    edit.setAddress(u"1.2.3"_s);
    // An address with three parts leaves the fourth field empty.
    QCOMPARE(edit.fields(), (std::array<int, 4>{1, 2, 3, -1}));
    edit.clear();
    // With every field empty, the address text is an empty string.
    QCOMPARE(ScaleList::addressText(edit.fields()), QString());
}

QTEST_MAIN(TestScaleListWindows)
#include "tst_scalelistwindows.moc"
