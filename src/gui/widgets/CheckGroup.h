// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QCheckBox;
class QGridLayout;

/// A titled group of check boxes managed as a list of item texts, each ticked or not: the
/// bits of a set of flags. Its check boxes are internal parts, not controls of their own.
class CheckGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit CheckGroup(QWidget* parent = nullptr);

    QStringList items() const;
    int count() const { return int(m_boxes.size()); }
    void addItem(const QString& text, bool checked = false);
    void setItems(const QStringList& texts);
    /// Removes every item.
    void clear();

    bool isChecked(int index) const;
    void setChecked(int index, bool checked);

    /// Lays the check boxes out in columns (at least one), filled column by column.
    void setColumns(int columns);
    int columns() const { return m_columns; }

private:
    void relayout();

    QGridLayout* m_layout;
    QList<QCheckBox*> m_boxes;
    int m_columns = 1;
};
