// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/lang/UiText.h"
#include "gui/plu/PluGridCommands.h"
#include "gui/plu/PluGridView.h"
#include "gui/plu/PluTableModel.h"
#include "gui/widgets/Dialogs.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

using namespace Qt::StringLiterals;
using plu::FieldCode;
using plu::GridRect;

// GridRect has to be registered as a metatype to serve as a QTest data column in
// deleteEscapeCtrlZ_data.
Q_DECLARE_METATYPE(plu::GridRect)

/// The grid with its commands wired to window shortcuts, as the main window does.
class TestPluCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void copyWithCtrlC();
    void pasteOntoSingleCell();
    void pasteBackRestoresPrices();
    void pasteBlockStartingEmpty();
    void pasteShapeQuestion_data();
    void pasteShapeQuestion();
    void pasteErrorStops();
    void deleteEscapeCtrlZ_data();
    void deleteEscapeCtrlZ();
    void undoClosesEditor();
    void clearAndUndoHistoryLimit();
    void cutPriceColumn();
    void fillArticleNumbers_data();
    void fillArticleNumbers();
    void insertAndDeleteRows();
    void newListAndSelectAll();

private:
    // Grid coordinates count from 1 and model indexes from 0; the text is compared without
    // surrounding blanks.
    QString cell(int gridColumn, int gridRow) const
    {
        return m_model->data(m_model->index(gridRow - 1, gridColumn - 1)).toString().trimmed();
    }
    QAction* action(const QKeySequence& keys, void (PluGridCommands::*slot)());
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_view, Qt::Key(key), modifiers);
    }

    std::unique_ptr<plu::PluTable> m_table;
    std::unique_ptr<QWidget> m_window;
    PluTableModel* m_model = nullptr;
    PluGridView* m_view = nullptr;
    PluGridCommands* m_commands = nullptr;
};

void TestPluCommands::initTestCase()
{
    // Run once: the message texts compared below are the default UI texts, and Dialogs answer on
    // their own so no box waits for input.
    lang::UiText::resetToDefaults();
    Dialogs::setAutoAnswer(true);
}

// Qt::WindowShortcut lets a key sent to the view, a child of the window, fire the command, as it
// does in the main window.
QAction* TestPluCommands::action(const QKeySequence& keys, void (PluGridCommands::*slot)())
{
    auto* act = new QAction(m_window.get());
    act->setShortcut(keys);
    act->setShortcutContext(Qt::WindowShortcut);
    m_window->addAction(act);
    connect(act, &QAction::triggered, m_commands, slot);
    return act;
}

void TestPluCommands::init()
{
    m_table = std::make_unique<plu::PluTable>();
    plu::PluTable& t = *m_table;
    // Table entries 1 to 3 appear as grid rows 1 to 3; a price of 1250 shows as "12.50" and 7 as
    // "0.07", and the stock of row 3 shows as "2.5".
    t[1].setBarcode(u"6901");
    t[1].setName(u"Apple");
    t[1].BATCHNO = 11;
    t[1].UNITPRICE = 1250;
    t[2].setName(u"Pear");
    t[2].BATCHNO = 12;
    t[2].UNITPRICE = 1200;
    t[3].setName(u"Plum");
    t[3].UNITPRICE = 7;
    t[3].PSTOCK = codec::PackedNumber::fromParts(25, 1, false);

    m_window = std::make_unique<QWidget>();
    m_model = new PluTableModel(t, m_window.get());
    // Grid columns are 1 barcode, 2 name, 3 article number, 4 unit price and 5 stock, the
    // numbering the GridRect values use.
    m_model->setColumns({{u"商品条码"_s, FieldCode::Barcode},
                         {u"商品名称"_s, FieldCode::Name},
                         {u"货号"_s, FieldCode::BatchNo},
                         {u"单价"_s, FieldCode::UnitPrice},
                         {u"库存量"_s, FieldCode::PStock}});
    // The grid has ten rows, which insertAndDeleteRows and selectAll rely on.
    m_model->setPluNum(10);
    m_view = new PluGridView(*m_model, m_window.get());
    auto* layout = new QVBoxLayout(m_window.get());
    layout->addWidget(m_view);
    m_commands = new PluGridCommands(*m_view, m_window.get());
    action(QKeySequence(u"Ctrl+C"_s), &PluGridCommands::copySelection);
    action(QKeySequence(u"Ctrl+X"_s), &PluGridCommands::cutSelection);
    action(QKeySequence(u"Ctrl+V"_s), &PluGridCommands::paste);
    action(QKeySequence(u"Ctrl+N"_s), &PluGridCommands::insertRow);
    action(QKeySequence(u"F4"_s), &PluGridCommands::deleteRows);
    action(QKeySequence(u"Ctrl+A"_s), &PluGridCommands::selectAll);
    m_window->resize(800, 500);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    m_view->setFocus();
    // Shortcuts reach the commands only once the window is shown, active and the view has focus.
    QTRY_VERIFY(m_view->hasFocus());
    // Messages and clipboard are cleared so each test sees only what it caused itself.
    Dialogs::clearShownMessages();
    QGuiApplication::clipboard()->clear();
}

void TestPluCommands::cleanup()
{
    // The window, which owns the model, view and commands, goes before the table the model refers
    // to.
    m_window.reset();
    m_table.reset();
}

void TestPluCommands::copyWithCtrlC()
{
    m_view->setSelectedRect(GridRect{1, 1, 3, 2});
    key(Qt::Key_C, Qt::ControlModifier);
    // GridRect is left, top, right, bottom: columns 1 to 3 of rows 1 and 2; every cell ends with a
    // TAB and every row with CR LF, and the empty barcode of row 2 leaves a bare TAB.
    QCOMPARE(QGuiApplication::clipboard()->text(), u"6901\tApple\t11\t\r\n\tPear\t12\t\r\n"_s);
    // Copy changes nothing.
    QCOMPARE(cell(2, 1), u"Apple"_s);
}

void TestPluCommands::pasteOntoSingleCell()
{
    m_view->setSelectedRect(GridRect{1, 1, 3, 2});
    key(Qt::Key_C, Qt::ControlModifier);
    m_view->setSelectedRect(GridRect{1, 6, 1, 6});
    // A single-cell target takes the clipboard's own shape, two rows by three columns, without
    // asking.
    key(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(Dialogs::shownMessages().isEmpty());
    // A two-by-three block from that cell.
    QCOMPARE(cell(1, 6), u"6901"_s);
    QCOMPARE(cell(2, 6), u"Apple"_s);
    QCOMPARE(cell(3, 6), u"11"_s);
    QCOMPARE(cell(1, 7), QString());
    QCOMPARE(cell(2, 7), u"Pear"_s);
    QCOMPARE(cell(3, 7), u"12"_s);
    // The pasted row is no longer blank, so its price shows "0.00"; row 8 stays blank and empty.
    QCOMPARE(cell(4, 6), u"0.00"_s);
    QCOMPARE(cell(2, 8), QString());
}

void TestPluCommands::pasteBackRestoresPrices()
{
    m_view->setSelectedRect(GridRect{1, 1, 5, 3});
    // Cutting the whole 5 by 3 block zeroes the prices and empties the texts.
    key(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE((*m_table)[1].UNITPRICE, 0u);
    QCOMPARE(cell(2, 1), QString());
    // Pasting the cut text back restores the stored values too, "12.50" back to 1250 and the stock
    // of row 3.
    key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE((*m_table)[1].UNITPRICE, 1250u);
    QCOMPARE((*m_table)[3].UNITPRICE, 7u);
    QCOMPARE((*m_table)[3].PSTOCK, codec::PackedNumber::fromParts(25, 1, false));
    QCOMPARE(cell(4, 1), u"12.50"_s);
    QCOMPARE(cell(1, 1), u"6901"_s);
}

void TestPluCommands::pasteBlockStartingEmpty()
{
    // Rows 2 and 3 have no barcode: the copied text begins with a TAB.
    m_view->setSelectedRect(GridRect{1, 2, 2, 3});
    key(Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(u'\t'));
    m_view->setSelectedRect(GridRect{1, 8, 1, 8});
    key(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(Dialogs::shownMessages().isEmpty());
    QCOMPARE(cell(2, 8), u"Pear"_s);
    QCOMPARE(cell(2, 9), u"Plum"_s);
}

void TestPluCommands::pasteShapeQuestion_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("OK pastes at the top-left") << QMessageBox::Ok;
    QTest::newRow("Cancel pastes nothing") << QMessageBox::Cancel;
}

void TestPluCommands::pasteShapeQuestion()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QGuiApplication::clipboard()->setText(u"a\t1\t2.5\t\r\nd\t2\t3\t\r\n"_s);
    // The 4 by 4 selection (columns 2 to 5, rows 5 to 8) differs from the clipboard's 3 by 2
    // block, which raises the question.
    m_view->setSelectedRect(GridRect{2, 5, 5, 8});
    Dialogs::answerNextMessage(answer);
    key(Qt::Key_V, Qt::ControlModifier);
    const QList<Dialogs::Shown> shown = Dialogs::shownMessages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, QMessageBox::Critical);
    QCOMPARE(shown[0].caption, u"系统错误！"_s);
    QCOMPARE(shown[0].text, u"复制区域与粘贴区域形状不同。要继续粘贴吗？"_s);
    const bool pasted = answer == QMessageBox::Ok;
    QCOMPARE(cell(2, 5), pasted ? u"a"_s : QString());
    QCOMPARE(cell(3, 5), pasted ? u"1"_s : QString());
    QCOMPARE(cell(4, 5), pasted ? u"2.50"_s : QString());
    QCOMPARE(cell(2, 6), pasted ? u"d"_s : QString());
    QCOMPARE(cell(4, 6), pasted ? u"3.00"_s : QString());
    // Only the 2 by 3 block: the rest of the 4 by 4 selection stays empty.
    QCOMPARE(cell(2, 7), QString());
}

void TestPluCommands::pasteErrorStops()
{
    // The "z" in the article-number column of the second line is not a number.
    QGuiApplication::clipboard()->setText(u"x1\t5\t\r\nx2\tz\t\r\nx3\t7\t\r\n"_s);
    m_view->setSelectedRect(GridRect{2, 5, 3, 7});
    key(Qt::Key_V, Qt::ControlModifier);
    const QList<Dialogs::Shown> shown = Dialogs::shownMessages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].caption, lang::UiText::text(lang::key::STR_SYSTEM_ERR));
    QCOMPARE(shown[0].text, u"您输入的数据格式不对，请输入正确的数据！"_s);
    // Pasting stops at the bad cell: the first line and the name before "z" are written, and the
    // third line is not.
    QCOMPARE(cell(2, 5), u"x1"_s);
    QCOMPARE(cell(3, 5), u"5"_s);
    QCOMPARE(cell(2, 6), u"x2"_s);
    QCOMPARE(cell(2, 7), QString());
}

void TestPluCommands::deleteEscapeCtrlZ_data()
{
    QTest::addColumn<GridRect>("rect");
    QTest::addColumn<bool>("escapeRestores");
    // One cell, or two rows of the name column.
    QTest::newRow("single cell") << GridRect{2, 1, 2, 1} << false;
    QTest::newRow("two rows") << GridRect{2, 1, 2, 2} << true;
}

void TestPluCommands::deleteEscapeCtrlZ()
{
    QFETCH(GridRect, rect);
    QFETCH(bool, escapeRestores);
    m_view->setSelectedRect(rect);
    // Delete clears the name and records one history entry.
    key(Qt::Key_Delete);
    QCOMPARE(cell(2, 1), QString());
    QCOMPARE((*m_table)[1].DECIMAL, quint8(0));
    QCOMPARE(m_commands->history().delHisCurrNo(), 1);
    // Escape restores only the two-row selection; the single cell needs Ctrl+Z, and either way the
    // history is used up.
    key(Qt::Key_Escape);
    QCOMPARE(cell(2, 1), escapeRestores ? u"Apple"_s : QString());
    if (!escapeRestores) {
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(cell(2, 1), u"Apple"_s);
    }
    QCOMPARE(m_commands->history().delHisCurrNo(), 0);
    // Undo with an empty history does nothing.
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(cell(2, 1), u"Apple"_s);
}

void TestPluCommands::undoClosesEditor()
{
    // Typing into the name of row 2 records the cell before the first letter.
    m_view->setSelectedRect(GridRect{2, 2, 2, 2});
    // The first letter opens the editor; it and the next two letters each record the cell, so the
    // count reaches 3.
    QTest::keyClick(m_view, 'F');
    QTRY_VERIFY(m_view->editor());
    QTest::keyClicks(m_view->editor(), u"ig"_s);
    QCOMPARE(m_view->editor()->text(), u"Fig"_s);
    // Every letter was recorded before it took effect.
    QCOMPARE(m_commands->history().delHisCurrNo(), 3);
    // Ctrl+Z inside the editor undoes one step, closes the editor and leaves the stored name
    // "Pear".
    QTest::keyClick(m_view->editor(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_commands->history().delHisCurrNo(), 2);
    QVERIFY(!m_view->isEditing());
    QCOMPARE((*m_table)[2].name(), u"Pear"_s);
    QCOMPARE(cell(2, 2), u"Pear"_s);
}

void TestPluCommands::clearAndUndoHistoryLimit()
{
    // NClearAct records without resetting DECIMAL; 101 clears keep the 100 latest.
    (*m_table)[1].DECIMAL = 2;
    // Each pass sets a new article number, 1 to 101, and then clears it, so the history holds the
    // values before each clear.
    for (int i = 0; i < 101; ++i) {
        (*m_table)[1].BATCHNO = quint32(i + 1);
        m_view->setSelectedRect(GridRect{3, 1, 3, 1});
        m_commands->clearSelection();
        QCOMPARE(cell(3, 1), QString());
    }
    QCOMPARE((*m_table)[1].DECIMAL, quint8(2));
    QCOMPARE(m_commands->history().delHisCurrNo(), 100);
    // The oldest record, value 1, fell past the limit of 100, so undo walks back from 101 to 2.
    for (int i = 101; i >= 2; --i) {
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(cell(3, 1), QString::number(i));
    }
    // The history is now empty, so one more undo leaves 2.
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(cell(3, 1), u"2"_s);
}

void TestPluCommands::cutPriceColumn()
{
    (*m_table)[4].UNITPRICE = 300; // a row with nothing but a price
    m_view->setSelectedRect(GridRect{4, 1, 4, 4});
    key(Qt::Key_X, Qt::ControlModifier);
    // The copied prices are written without trailing zeros: "12.5", "0.07" and "3".
    QCOMPARE(QGuiApplication::clipboard()->text(), u"12.5\t\r\n12\t\r\n0.07\t\r\n3\t\r\n"_s);
    QCOMPARE(cell(4, 1), u"0.00"_s);
    QCOMPARE(cell(4, 3), u"0.00"_s);
    // Rows 1 and 3 still hold other fields and show "0.00"; row 4 had only a price and becomes
    // blank.
    QCOMPARE(cell(4, 4), QString());
    // Cut is not recorded for undo.
    QCOMPARE(m_commands->history().delHisCurrNo(), 0);
}

void TestPluCommands::fillArticleNumbers_data()
{
    QTest::addColumn<quint32>("first");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("message"); // the error box, empty when none
    QTest::newRow("from 100") << 100u << QStringList{u"100"_s, u"101"_s, u"102"_s, u"103"_s, u"104"_s}
                              << QString();
    // From 0 nothing is written: row 2 keeps 12 and the others stay empty.
    QTest::newRow("from 0 nothing") << 0u << QStringList{QString(), u"12"_s, QString(), QString(), QString()}
                                    << QString();
    // Counting past the largest article number writes nothing, with the message of typing.
    QTest::newRow("past 999999") << 999998u
                                 << QStringList{u"999998"_s, u"12"_s, QString(), QString(), QString()}
                                 << lang::UiText::text(lang::key::InputErrorInfo1) + u"999999!"_s;
}

void TestPluCommands::fillArticleNumbers()
{
    QFETCH(quint32, first);
    QFETCH(QStringList, shown);
    QFETCH(QString, message);
    (*m_table)[1].BATCHNO = first;
    m_view->setSelectedRect(GridRect{3, 1, 3, 5});
    // The fill counts up from row 1's article number over the selected rows 1 to 5.
    m_commands->fill();
    for (int row = 1; row <= 5; ++row)
        QCOMPARE(cell(3, row), shown[row - 1]);
    const QList<Dialogs::Shown> boxes = Dialogs::shownMessages();
    QCOMPARE(boxes.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(boxes[0].caption, lang::UiText::text(lang::key::STR_SYSTEM_ERR));
        QCOMPARE(boxes[0].text, message);
    }
}

void TestPluCommands::insertAndDeleteRows()
{
    m_view->setSelectedRect(GridRect{2, 2, 2, 2});
    // Ctrl+N inserts a blank row at the current row 2; Pear and Plum move down one.
    key(Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(cell(2, 1), u"Apple"_s);
    QCOMPARE(cell(2, 2), QString());
    QCOMPARE(cell(2, 3), u"Pear"_s);
    QCOMPARE(cell(2, 4), u"Plum"_s);
    // The new blank row has DECIMAL 3.
    QCOMPARE((*m_table)[2].DECIMAL, quint8(3));

    m_view->setSelectedRect(GridRect{1, 2, 3, 3});
    // F4 deletes the whole rows 2 and 3 whatever the columns selected; Plum moves up with its
    // stock, and the list stays ten rows long.
    key(Qt::Key_F4);
    QCOMPARE(cell(2, 1), u"Apple"_s);
    QCOMPARE(cell(2, 2), u"Plum"_s);
    QCOMPARE(cell(5, 2), u"2.5"_s);
    QCOMPARE(cell(2, 3), QString());
    QCOMPARE(m_model->rowCount(), 10);
}

void TestPluCommands::newListAndSelectAll()
{
    key(Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A selects all five columns of all ten rows.
    QCOMPARE(m_view->selectedRect(), (GridRect{1, 1, 5, 10}));
    QSignalSpy emptied(m_commands, &PluGridCommands::listEmptied);
    // newList emits listEmptied once and blanks every row, leaving each blank row with DECIMAL 3.
    m_commands->newList();
    QCOMPARE(emptied.size(), 1);
    QCOMPARE(cell(2, 1), QString());
    QCOMPARE(cell(4, 1), QString());
    QVERIFY((*m_table)[3].isBlank());
    QCOMPARE((*m_table)[3].DECIMAL, quint8(3));
}

QTEST_MAIN(TestPluCommands)
#include "tst_plucommands.moc"
