// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/tables/TableColumns.h"
#include "core/tables/TableRecords.h"
#include "core/tables/edit/TableCells.h"
#include "gui/tables/SettingsTableModel.h"
#include "gui/tables/SettingsTableView.h"

#include <QLineEdit>
#include <QTest>

#include <memory>

/// One settings grid on the offscreen platform: the tables, the cells of one of them, the
/// model and the view, shown and active.
struct SettingsGridFixture
{
    SettingsGridFixture(tables::TableKind kind, QList<tables::SettingsColumn> columns,
                        tables::SettingsTables* shared = nullptr)
        : tables(shared ? shared : &own)
        , cells(kind, *tables)
        , model(cells, std::move(columns))
        , view(std::make_unique<SettingsTableView>(model))
    {
        view->resize(640, 480);
        view->show();
        view->activateWindow();
        view->setFocus();
        if (!QTest::qWaitForWindowActive(view.get()))
            qWarning("the grid did not become active");
    }

    /// Columns for kind with every field in a data column (grid column 1 on), so that the
    /// ID rules can be typed as well.
    static QList<tables::SettingsColumn> typedColumns(tables::TableKind kind)
    {
        QList<tables::SettingsColumn> columns = tables::defaultTableColumns(kind);
        columns.prepend({QStringLiteral("#"), 0, tables::edit::FieldKind::None});
        return columns;
    }

    QModelIndex index(int gridColumn, int gridRow) const { return model.index(gridRow - 1, gridColumn - 1); }

    /// Makes (gridColumn, gridRow) the current and only selected cell.
    void select(int gridColumn, int gridRow) const
    {
        view->setSelectedRect({gridColumn, gridRow, gridColumn, gridRow});
    }

    /// Types text key by key: into the open editor when there is one, else into the grid.
    void type(const QString& text) const
    {
        for (QChar c : text) {
            QWidget* target = view->editor() ? static_cast<QWidget*>(view->editor()) : view.get();
            QTest::keyClicks(target, QString(c));
        }
    }

    /// A key with modifiers, into the open editor when there is one, else into the grid.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QWidget* target = view->editor() ? static_cast<QWidget*>(view->editor()) : view.get();
        QTest::keyClick(target, key, modifiers);
    }

    /// Enter in the open editor: its text is stored and it closes.
    void commit() const
    {
        if (QLineEdit* editor = view->editor()) {
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
        }
    }

    /// Double click on a data cell.
    void doubleClick(int gridColumn, int gridRow) const
    {
        const QPoint centre = view->visualRect(index(gridColumn, gridRow)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
    }

    /// The cell as shown.
    QString cell(int gridColumn, int gridRow) const { return index(gridColumn, gridRow).data().toString(); }

    tables::SettingsTables own; ///< the tables unless the test shares its own
    tables::SettingsTables* tables;
    tables::edit::TableCells cells;
    SettingsTableModel model;
    std::unique_ptr<SettingsTableView> view;
};
