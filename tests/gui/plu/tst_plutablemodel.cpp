// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluGridFixture.h"
#include "core/lang/UiText.h"
#include "core/plu/PluSamples.h"
#include "core/plu/edit/FlagsEdit.h"
#include "core/plu/edit/PictureEdit.h"
#include "gui/plu/PluGridCommands.h"
#include "gui/plu/PluNameList.h"
#include "gui/widgets/Dialogs.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

using namespace Qt::StringLiterals;
using plu::FieldCode;
using plu::GridRect;

namespace {

/// A write into the model under test.
using Writer = std::function<void(PluTableModel&)>;

/// A grid cell as (grid column, grid row).
using Cell = std::pair<int, int>;

/// The list every writer starts from: a few PLUs, a blank row between them.
void fillSeed(plu::PluTable& table)
{
    // Row 4 is left blank between the PLUs, and rows past 5 stay empty for the writers to fill.
    table[1].setBarcode(u"6901");
    table[1].setName(u"Apple");
    table[1].BATCHNO = 11;
    table[1].UNITPRICE = 1250;
    table[1].DECIMAL = 2;
    table[2].setName(u"Pear");
    table[2].BATCHNO = 12;
    table[2].UNITPRICE = 1200;
    table[3].setName(u"Plum");
    table[3].PSTOCK = codec::PackedNumber::fromParts(25, 1, false);
    table[5].setName(u"Fig");
    table[5].BATCHNO = 15;
    table[5].DEPTNO = 3;
}

/// Every cell text of the model, by cell.
QMap<Cell, QString> cellTexts(const PluTableModel& model)
{
    // Keys are one-based (grid column, grid row), the same coordinates the GridRect arguments of
    // the writers use.
    QMap<Cell, QString> texts;
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column)
            texts.insert({column + 1, row + 1}, model.index(row, column).data().toString());
    }
    return texts;
}

} // namespace

// Writer must be registered as a metatype to serve as a QTest data column.
Q_DECLARE_METATYPE(Writer)

/// PluTableModel as the one write path into the PLU list: the model tester through a real
/// editing session, and the cells each writer reports.
class TestPluTableModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Dialogs::setAutoAnswer(true); }
    void init()
    {
        lang::UiText::resetToDefaults();
        Dialogs::clearShownMessages();
    }

    void testerThroughEditing();
    void writersReportChangedCells_data();
    void writersReportChangedCells();
    void typedCellGoesThroughSetData();
    void refusedValueChangesNothing();
};

void TestPluTableModel::testerThroughEditing()
{
    PluGridFixture grid;
    // The tester checks the model's invariants on every signal it emits, and reports breaches as
    // QtTest failures.
    QAbstractItemModelTester tester(&grid.model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    PluGridCommands commands(*grid.view, grid.window.get());
    fillSeed(*grid.table);
    // fillSeed wrote into the table after the model was built, so the model is told that rows 1 to
    // 5 changed.
    grid.model.recordsChanged(1, 5);

    // Typing: a barcode on a blank row, a price, a name; Escape undoes an editor's typing.
    grid.select(1, 4);
    grid.type(u"4711"_s);
    grid.commit();
    grid.select(4, 4);
    // Column 4 holds the price in hundredths: "3.5" is stored as 350.
    grid.type(u"3.5"_s);
    grid.commit();
    grid.select(2, 4);
    grid.type(u"Kiwi"_s);
    grid.commit();
    grid.select(3, 4);
    grid.type(u"99"_s);
    // Escape throws away the "99" typed into the batch cell, so BATCHNO stays 0.
    QTest::keyClick(grid.view->editor(), Qt::Key_Escape);
    QCOMPARE((*grid.table)[4].barcode(), u"4711"_s);
    QCOMPARE((*grid.table)[4].name(), u"Kiwi"_s);
    QCOMPARE((*grid.table)[4].UNITPRICE, 350u);
    QCOMPARE((*grid.table)[4].BATCHNO, 0u);

    // The name list writes the chosen name.
    grid.select(2, 6);
    grid.type(u"Pe"_s);
    // "Pe" narrows the name list to "Pear"; Down moves into the list and Return writes the chosen
    // name.
    QTest::keyClick(grid.view->editor(), Qt::Key_Down);
    QTest::keyClick(&grid.view->nameList(), Qt::Key_Return);
    QCOMPARE((*grid.table)[6].name(), u"Pear"_s);
    grid.view->cancelEditing();

    // The commands: clear and undo, copy and paste, fill, rows.
    grid.view->setSelectedRect({1, 1, 4, 2});
    commands.clearSelection();
    QVERIFY((*grid.table)[1].name().isEmpty());
    commands.undo(false);
    QCOMPARE((*grid.table)[1].name(), u"Apple"_s);
    commands.copySelection();
    // Pasting the copied two rows at row 7 fills rows 7 and 8, so row 8 receives "Pear".
    grid.view->setSelectedRect({1, 7, 1, 7});
    commands.paste();
    QCOMPARE((*grid.table)[8].name(), u"Pear"_s);
    grid.view->setSelectedRect({3, 1, 3, 9});
    // Fill numbers the batch column from row 1's 11, one up per row, so row 9 gets 19.
    commands.fill();
    QCOMPARE((*grid.table)[9].BATCHNO, 19u);
    grid.view->setSelectedRect({1, 2, 1, 2});
    commands.insertRow();
    QVERIFY((*grid.table)[2].isBlank());
    grid.view->setSelectedRect({1, 2, 1, 3});
    // This deletes the blank row just inserted and "Pear" (moved to row 3), so "Plum", pushed to
    // row 4, comes back up to row 2.
    commands.deleteRows();
    QCOMPARE((*grid.table)[2].name(), u"Plum"_s);

    // The actions' writers and the shape of the grid.
    plu::PluTable uploaded;
    uploaded[1] = plu::samplePlu(1);
    uploaded[2] = plu::samplePlu(2);
    grid.model.replaceTable(uploaded);
    grid.model.setPluNum(3);
    grid.model.rebuildSamples(10);
    grid.model.setPluNum(20);
    grid.model.setCellFormat({false});
    grid.model.setColumns(plu::defaultPluColumns());
    commands.newList();
    QCOMPARE(grid.model.rowCount(), 20);
    QVERIFY((*grid.table)[1].isBlank());
    // None of the writers above showed a message.
    QVERIFY(Dialogs::shownMessages().isEmpty());
}

void TestPluTableModel::writersReportChangedCells_data()
{
    // prepare runs before the snapshot and its changes are not counted. writer is the write under
    // test, and changes says whether any cell text should differ.
    QTest::addColumn<Writer>("prepare");
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<bool>("changes");

    const Writer none;
    // at turns one-based grid coordinates into a zero-based model index.
    const auto at = [](PluTableModel& model, int gridColumn, int gridRow) {
        return model.index(gridRow - 1, gridColumn - 1);
    };

    QTest::newRow("typed barcode on a blank row shows its zeros")
        << none << Writer([at](PluTableModel& m) { m.setData(at(m, 1, 4), u"77"_s); }) << true;
    QTest::newRow("typing a price") << none << Writer([at](PluTableModel& m) {
        m.setData(at(m, 4, 2), u"3.5"_s, PluTableModel::TypingRole);
    }) << true;
    QTest::newRow("typed name") << none
                                << Writer([at](PluTableModel& m) { m.setData(at(m, 2, 3), u"Sloe"_s); })
                                << true;
    QTest::newRow("typing a name stores nothing yet") << none << Writer([at](PluTableModel& m) {
        m.setData(at(m, 2, 3), u"Sloe"_s, PluTableModel::TypingRole);
    }) << false;
    QTest::newRow("duplicate name refused")
        << none << Writer([at](PluTableModel& m) { m.setData(at(m, 2, 3), u"Apple"_s); }) << false;
    // Row 1's batch number is already 11, so writing "11" changes no text and must report nothing.
    QTest::newRow("same value again")
        << none << Writer([at](PluTableModel& m) { m.setData(at(m, 3, 1), u"11"_s); }) << false;
    QTest::newRow("clear with undo record") << none << Writer([](PluTableModel& m) {
        m.captureCells({2, 1, 4, 3}, true, false);
    }) << true;
    QTest::newRow("Delete resets decimals") << none << Writer([](PluTableModel& m) {
        m.captureCells({4, 1, 4, 1}, true, true);
    }) << true;
    QTest::newRow("record without clearing") << none << Writer([](PluTableModel& m) {
        m.captureCells({1, 1, 14, 5}, false, false);
    }) << false;
    // The capture is shared through a pointer so that what prepare records reaches the separate
    // writer lambda.
    auto captured = std::make_shared<plu::CellSlots>();
    QTest::newRow("undo") << Writer([captured](PluTableModel& m) {
        *captured = m.captureCells({1, 1, 3, 5}, true, false);
    }) << Writer([captured](PluTableModel& m) { m.restoreCells(*captured); })
                          << true;
    QTest::newRow("copy") << none << Writer([](PluTableModel& m) {
        m.cellsText({1, 1, 14, 5}, false);
    }) << false;
    QTest::newRow("cut") << none << Writer([](PluTableModel& m) { m.cellsText({4, 1, 4, 3}, true); }) << true;
    QTest::newRow("paste") << none << Writer([](PluTableModel& m) {
        m.pasteText({2, 6, 3, 7}, u"Lime\t21\t\r\nSloe\t22\t\r\n");
    }) << true;
    QTest::newRow("fill article numbers") << none << Writer([](PluTableModel& m) {
        m.fill({3, 1, 3, 6}, FieldCode::BatchNo);
    }) << true;
    QTest::newRow("insert row") << none << Writer([](PluTableModel& m) { m.insertEmptyRow(2); }) << true;
    QTest::newRow("insert row past the grid")
        << none << Writer([](PluTableModel& m) { QVERIFY(!m.insertEmptyRow(13)); }) << false;
    QTest::newRow("delete rows") << none << Writer([](PluTableModel& m) { m.deleteRows(2, 3); }) << true;
    QTest::newRow("new list") << none << Writer([](PluTableModel& m) { m.clearList(); }) << true;
    QTest::newRow("Escape in the editor") << Writer([at](PluTableModel& m) {
        m.setData(at(m, 1, 2), u"55"_s);
    }) << Writer([](PluTableModel& m) {
        plu::PluRecord pear = m.record(2);
        pear.BARCODE = {};
        m.restoreRecord(2, pear);
    }) << true;
    QTest::newRow("name list") << none
                               << Writer([](PluTableModel& m) { m.writeCompletedName(4, u"Apple pie"); })
                               << true;
    QTest::newRow("flags dialog") << none << Writer([](PluTableModel& m) {
        plu::edit::FlagsDialogValues values = plu::edit::flagsDialogFrom(m.record(1));
        values.checked = {true, false, true, false};
        values.discountText = u"8"_s;
        QVERIFY(m.applyFlagsDialog(1, values) == plu::edit::FlagsProblem::None);
    }) << true;
    QTest::newRow("picture") << none << Writer([](PluTableModel& m) {
        // The temporary home lives only as long as this lambda; the picture need exist only while
        // applyPicture runs.
        QTemporaryDir home;
        const QString folder = QDir(home.path()).filePath(plu::edit::PictureFolderName.toString());
        QVERIFY(QDir().mkpath(folder));
        const QString file = QDir(folder).filePath(u"fig.bmp"_s);
        QFile picture(file);
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write("BM");
        picture.close();
        QVERIFY(m.applyPicture(5, plu::edit::decidePicture(home.path(), file), file, false));
    }) << true;
    QTest::newRow("open a text file") << none << Writer([](PluTableModel& m) {
        const std::vector<plu::PluRecord> rows{plu::samplePlu(1), m.record(2)};
        m.applyTextFileRows(rows);
    }) << true;
    QTest::newRow("import a workbook") << none << Writer([](PluTableModel& m) {
        const std::vector<plu::PluRecord> rows{m.record(1), plu::samplePlu(2)};
        m.applySheetRows(rows);
    }) << true;
    QTest::newRow("refresh from the database") << none << Writer([](PluTableModel& m) {
        const std::vector<plu::PluRecord> rows{m.record(1), m.record(2), m.record(3)};
        m.replaceRows(rows);
    }) << true;
    QTest::newRow("upload") << none << Writer([](PluTableModel& m) {
        plu::PluTable uploaded(m.table());
        uploaded[3].setName(u"Quince");
        uploaded[10] = plu::samplePlu(10);
        m.replaceTable(uploaded);
    }) << true;
    QTest::newRow("sample PLUs") << none << Writer([](PluTableModel& m) { m.rebuildSamples(3); }) << true;
}

void TestPluTableModel::writersReportChangedCells()
{
    QFETCH(Writer, prepare);
    QFETCH(Writer, writer);
    QFETCH(bool, changes);

    plu::PluTable table;
    fillSeed(table);
    PluTableModel model(table);
    QList<plu::PluColumn> columns;
    // One column per field code, titled "T<code>", so every field has a cell whose text can be
    // compared.
    for (int code = plu::FirstFieldCode; code <= plu::LastFieldCode; ++code)
        columns.append({QStringLiteral("T%1").arg(code), FieldCode(code)});
    model.setColumns(columns);
    model.setPluNum(12);
    if (prepare)
        prepare(model);

    // The snapshot and the spies start after prepare, so only the writer's signals are checked.
    const QMap<Cell, QString> before = cellTexts(model);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    writer(model);
    const QMap<Cell, QString> after = cellTexts(model);
    // No writer may reset the model; each must report its cells through dataChanged.
    QCOMPARE(reset.size(), 0);

    QSet<Cell> expected;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (after.value(it.key()) != it.value())
            expected.insert(it.key());
    }
    QCOMPARE(!expected.isEmpty(), changes);

    QSet<Cell> reported;
    for (const QList<QVariant>& signal : std::as_const(changed)) {
        const auto topLeft = signal.at(0).value<QModelIndex>();
        const auto bottomRight = signal.at(1).value<QModelIndex>();
        QVERIFY(topLeft.isValid() && bottomRight.isValid());
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
            for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
                const Cell cell{column + 1, row + 1};
                // The signals' ranges may not overlap: each cell is reported at most once.
                QVERIFY2(!reported.contains(cell), "a cell is reported once");
                reported.insert(cell);
            }
        }
    }
    // Reported must equal changed exactly, with no missed cells and no extra ones.
    QCOMPARE(reported, expected);
    if (changes)
        QVERIFY(model.isModified());
}

void TestPluTableModel::typedCellGoesThroughSetData()
{
    // The delegate's closing editor stores through setData(): a model watched from outside
    // sees the typed cell change.
    PluGridFixture grid;
    fillSeed(*grid.table);
    QSignalSpy changed(&grid.model, &QAbstractItemModel::dataChanged);
    grid.select(3, 2);
    grid.type(u"42"_s);
    grid.commit();
    QCOMPARE((*grid.table)[2].BATCHNO, 42u);
    QVERIFY(!changed.isEmpty());
    // Model index (1, 2) is grid row 2, column 3, the batch cell just typed into. The last
    // dataChanged must cover only that cell.
    const QModelIndex batchNo = grid.model.index(1, 2);
    QCOMPARE(changed.last().at(0).value<QModelIndex>(), batchNo);
    QCOMPARE(changed.last().at(1).value<QModelIndex>(), batchNo);
    QVERIFY(grid.model.isModified());
}

void TestPluTableModel::refusedValueChangesNothing()
{
    PluGridFixture grid;
    fillSeed(*grid.table);
    // Model index (2, 1) is the name cell of grid row 3, "Plum".
    const QModelIndex name = grid.model.index(2, 1);
    // "Apple" is row 1's name. The refusal is recorded in lastStore together with row 1's batch
    // number, 11.
    QVERIFY(!grid.model.setData(name, u"Apple"_s));
    QCOMPARE(grid.model.lastStore().kind, plu::edit::StoreResult::DuplicateName);
    QCOMPARE(grid.model.lastStore().otherBatchNo, qint64(11));
    QCOMPARE((*grid.table)[3].name(), u"Plum"_s);
    // Grid column 8 of row 3 refuses "300" as a bad format.
    QVERIFY(!grid.model.setData(grid.model.index(2, 7), u"300"_s));
    QCOMPARE(grid.model.lastStore().kind, plu::edit::StoreResult::BadFormat);
    // DisplayRole is not a write role; even a refused write through it leaves the name alone.
    QVERIFY(!grid.model.setData(name, u"Pear"_s, Qt::DisplayRole));
    QCOMPARE((*grid.table)[3].name(), u"Plum"_s);
}

QTEST_MAIN(TestPluTableModel)
#include "tst_plutablemodel.moc"
