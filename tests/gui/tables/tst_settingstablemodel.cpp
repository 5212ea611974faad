// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsGridFixture.h"
#include "core/lang/UiText.h"
#include "gui/widgets/Dialogs.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QSet>
#include <QSignalSpy>

#include <functional>

using namespace Qt::StringLiterals;
using tables::TableKind;
using tables::edit::FieldKind;
using tables::edit::GridRect;

namespace {

/// A write into the model under test.
using Writer = std::function<void(SettingsTableModel&)>;
/// A grid cell as (grid column, grid row).
using Cell = std::pair<int, int>;

// Fills records 1, 2 and 4 only, so grid row 3 stays empty; Bob has an empty password and purview
// 0, and Dora's purview 0x105 appears as 261.
QList<tables::SettingsColumn> clerkColumns()
{
    return SettingsGridFixture::typedColumns(TableKind::Clerk);
}

void seedClerks(tables::SettingsTables& tables)
{
    tables.clerks[1] = {u"1"_s, u"Ann"_s, u"12"_s, 5};
    tables.clerks[2] = {u"2"_s, u"Bob"_s, QString(), 0};
    tables.clerks[4] = {u"4"_s, u"Dora"_s, u"9.%"_s, 0x105};
}

/// The cells dataChanged() named, one by one.
QSet<Cell> reportedCells(const QSignalSpy& spy)
{
    // Each dataChanged range is walked cell by cell and turned from model (row, column) into grid
    // (column + 1, row + 1); a cell named by two signals counts once.
    QSet<Cell> cells;
    for (const QList<QVariant>& signal : spy) {
        const auto topLeft = signal[0].value<QModelIndex>();
        const auto bottomRight = signal[1].value<QModelIndex>();
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
            for (int column = topLeft.column(); column <= bottomRight.column(); ++column)
                cells.insert({column + 1, row + 1});
        }
    }
    return cells;
}

} // namespace

Q_DECLARE_METATYPE(Writer)

/// SettingsTableModel as the one write path into a settings table.
class TestSettingsTableModel : public QObject
{
    Q_OBJECT

private slots:
    // Turns on the Dialogs auto-answer once for the whole run, before any model is built.
    void initTestCase() { Dialogs::setAutoAnswer(true); }
    void init() { lang::UiText::resetToDefaults(); }
    void modelTester();
    void display();
    void headers();
    void setDataRunsTheWriteBack();
    void writersReportExactlyTheChangedCells_data();
    void writersReportExactlyTheChangedCells();
    void undoDoesNotSkipTheNextWriteBack();
};

void TestSettingsTableModel::modelTester()
{
    tables::SettingsTables data;
    seedClerks(data);
    tables::edit::TableCells cells(TableKind::Clerk, data);
    SettingsTableModel model(cells, clerkColumns());
    // Attached before the first write, so it checks every signal the writes below emit.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(model.setData(model.index(2, 1), u"Cleo"_s));
    // The row argument is a grid row, so this writes the password of row 3.
    model.setCellValue(FieldKind::Password, 3, u"77"_s);
    // A GridRect is left column, top row, right column, bottom row: here columns 1 to 4 of rows 1
    // and 2.
    model.clearRange({1, 1, 4, 2});
    QCOMPARE(model.fill({1, 1, 2, 5}).stop, plu::FillStop::None);
    model.reload();
    // Three entries of the typed list give two model columns, and the row count is still 99
    // afterwards.
    model.setColumns(SettingsGridFixture::typedColumns(TableKind::Clerk).mid(0, 3));
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.rowCount(), 99);
}

void TestSettingsTableModel::display()
{
    tables::SettingsTables data;
    seedClerks(data);
    tables::edit::TableCells cells(TableKind::Clerk, data);
    SettingsTableModel model(cells, clerkColumns());
    // Columns: 1 ID, 2 Name, 3 Password, 4 Purview.
    QCOMPARE(model.index(0, 1).data().toString(), u"Ann"_s);
    // Passwords show one '*' per character ("12" gives "**", "9.%" gives "***"), while EditRole
    // returns the stored text.
    QCOMPARE(model.index(0, 2).data().toString(), u"**"_s);
    QCOMPARE(model.index(0, 2).data(Qt::EditRole).toString(), u"12"_s);
    QCOMPARE(model.index(3, 2).data().toString(), u"***"_s);
    QCOMPARE(model.index(3, 3).data().toString(), u"261"_s);
    // No ID and purview 0: empty.
    QCOMPARE(model.index(2, 3).data().toString(), QString());
    // The ID column's foreground is set on grid rows 1 and 3 and left unset on row 2.
    QCOMPARE(model.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(50, 50, 150));
    QVERIFY(!model.index(1, 0).data(Qt::ForegroundRole).isValid());
    QCOMPARE(model.index(2, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(50, 50, 150));
    QVERIFY(model.index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
}

void TestSettingsTableModel::headers()
{
    tables::SettingsTables data;
    tables::edit::TableCells cells(TableKind::Clerk, data);
    // The default columns have no ID column: three model columns, the corner titled No., and
    // vertical headers numbering rows 1 to 99.
    SettingsTableModel model(cells, tables::defaultTableColumns(TableKind::Clerk));
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.cornerTitle(), u"No."_s);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), u"Name"_s);
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), u"Rights"_s);
    QCOMPARE(model.headerData(0, Qt::Vertical).toInt(), 1);
    QCOMPARE(model.headerData(98, Qt::Vertical).toInt(), 99);
    // field() takes a grid column, where 0 is the corner and gives None; headerData() takes a
    // model column, so model column 2 (Rights) is grid column 3, the Purview column; a field not
    // shown, such as Price, gives 0.
    QCOMPARE(model.field(0), FieldKind::None);
    QCOMPARE(model.field(2), FieldKind::Password);
    QCOMPARE(model.gridColumnOf(FieldKind::Purview), 3);
    QCOMPARE(model.gridColumnOf(FieldKind::Price), 0);
}

void TestSettingsTableModel::setDataRunsTheWriteBack()
{
    tables::SettingsTables data;
    seedClerks(data);
    tables::edit::TableCells cells(TableKind::Clerk, data);
    SettingsTableModel model(cells, clerkColumns());
    QSignalSpy edited(&model, &SettingsTableModel::edited);
    QVERIFY(model.setData(model.index(0, 3), u"300"_s));
    QCOMPARE(data.clerks[1].purview, 300);
    // Beyond the field: refused, nothing changes.
    QVERIFY(!model.setData(model.index(0, 3), u"70000"_s));
    QVERIFY(!model.setData(model.index(0, 3), u"1a"_s));
    QCOMPARE(data.clerks[1].purview, 300);
    QCOMPARE(edited.size(), 1);
    // Only the edit role is written; a DisplayRole write returns false.
    QVERIFY(!model.setData(model.index(0, 1), u"x"_s, Qt::DisplayRole));
}

void TestSettingsTableModel::writersReportExactlyTheChangedCells_data()
{
    // Each row pairs a writer with exactly the grid cells (column, row) its dataChanged signals
    // must name.
    QTest::addColumn<Writer>("write");
    QTest::addColumn<QSet<Cell>>("expected");
    QTest::newRow("setData name") << Writer([](SettingsTableModel& m) { m.setData(m.index(0, 1), u"Al"_s); })
                                  << QSet<Cell>{{2, 1}};
    // Writing the text a cell already holds changes nothing, so no cell is named and edited is not
    // emitted.
    QTest::newRow("setData same text")
        << Writer([](SettingsTableModel& m) { m.setData(m.index(0, 1), u"Ann"_s); }) << QSet<Cell>{};
    // An ID on an empty row shows its purview 0.
    QTest::newRow("ID shows the purview")
        << Writer([](SettingsTableModel& m) { m.setData(m.index(2, 0), u"3"_s); })
        << QSet<Cell>{{1, 3}, {4, 3}};
    // Bob's purview 0 becomes 7, which names only grid column 4 of row 2.
    QTest::newRow("dialog result") << Writer([](SettingsTableModel& m) {
        m.setCellValue(FieldKind::Purview, 2, u"7"_s);
    }) << QSet<Cell>{{4, 2}};
    QTest::newRow("clear") << Writer([](SettingsTableModel& m) {
        // Columns 2 and 3 of rows 1 to 3: Ann's name and password and Bob's name change; Bob's
        // empty password and the empty row 3 are not named.
        m.clearRange({2, 1, 3, 3});
    }) << QSet<Cell>{{2, 1}, {3, 1}, {2, 2}};
    // The first row is the source, so only rows 2 and 3 are named.
    QTest::newRow("fill") << Writer([](SettingsTableModel& m) {
        (void)m.fill({2, 1, 2, 3});
    }) << QSet<Cell>{{2, 2}, {2, 3}};
    // The purview stays shown: it is not 0.
    QTest::newRow("cut") << Writer([](SettingsTableModel& m) {
        m.cutBlock({1, 4, 1, 4});
    }) << QSet<Cell>{{1, 4}};
    // A one-column, two-row block pasted into column 2 of the empty rows 5 and 6.
    QTest::newRow("paste") << Writer([](SettingsTableModel& m) {
        (void)m.pasteBlock({1, 2, {u"Xa"_s, u"Xb"_s}}, {2, 5, 2, 6});
    }) << QSet<Cell>{{2, 5}, {2, 6}};
}

void TestSettingsTableModel::writersReportExactlyTheChangedCells()
{
    QFETCH(Writer, write);
    QFETCH(QSet<Cell>, expected);
    tables::SettingsTables data;
    seedClerks(data);
    tables::edit::TableCells cells(TableKind::Clerk, data);
    SettingsTableModel model(cells, clerkColumns());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy edited(&model, &SettingsTableModel::edited);
    write(model);
    QCOMPARE(reportedCells(changed), expected);
    // edited fires once for a write that changed anything and never for one that changed nothing.
    QCOMPARE(edited.size(), expected.isEmpty() ? 0 : 1);
}

void TestSettingsTableModel::undoDoesNotSkipTheNextWriteBack()
{
    tables::SettingsTables data;
    seedClerks(data);
    tables::edit::TableCells cells(TableKind::Clerk, data);
    SettingsTableModel model(cells, clerkColumns());
    // Clears grid column 4 of row 1, Ann's purview 5, and keeps the old texts for the undo.
    const tables::edit::RangeTexts saved = model.clearRange({4, 1, 4, 1});
    QCOMPARE(data.clerks[1].purview, 0);
    model.restoreRange(saved);
    QCOMPARE(data.clerks[1].purview, 5);
    // The grid closed its editor before the undo: the next typed purview is stored.
    QVERIFY(model.setData(model.index(1, 3), u"9"_s));
    QCOMPARE(data.clerks[2].purview, 9);
}

QTEST_MAIN(TestSettingsTableModel)
#include "tst_settingstablemodel.moc"
