// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/plu/PluGridView.h"
#include "gui/plu/PluTableModel.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>

/// A PLU grid in a window for the tests: one column per field code, in code order, so
/// grid column n shows field code n.
struct PluGridFixture
{
    PluGridFixture()
        : table(std::make_unique<plu::PluTable>())
        , model(*table)
        , window(std::make_unique<QWidget>())
    {
        QList<plu::PluColumn> columns;
        for (int code = plu::FirstFieldCode; code <= plu::LastFieldCode; ++code)
            columns.append({QStringLiteral("T%1").arg(code), plu::FieldCode(code)});
        model.setColumns(columns);
        model.setPluNum(100);
        view = new PluGridView(model, window.get());
        window->resize(1200, 500);
        view->resize(1200, 500);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    /// Makes grid cell (column, row) current, as a click on it would.
    void select(int gridColumn, int gridRow)
    {
        view->setFocus();
        view->setCurrentIndex(model.index(gridRow - 1, gridColumn - 1));
    }

    /// Types text key by key: into the open editor when there is one, else into the grid.
    void type(const QString& text)
    {
        for (QChar c : text) {
            QWidget* target = view->editor() ? static_cast<QWidget*>(view->editor()) : view;
            if (c.unicode() < 128)
                QTest::keyClicks(target, QString(c));
            else
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    /// Enter in the open editor: its text is stored and it closes.
    void commit()
    {
        if (QLineEdit* editor = view->editor()) {
            QTest::keyClick(editor, Qt::Key_Return);
            // The delegate stores and closes through a queued call.
            QCoreApplication::processEvents();
        }
    }

    QString cell(int gridColumn, int gridRow) const
    {
        return model.data(model.index(gridRow - 1, gridColumn - 1)).toString().trimmed();
    }

    std::unique_ptr<plu::PluTable> table;
    PluTableModel model;
    std::unique_ptr<QWidget> window;
    PluGridView* view = nullptr;
};
