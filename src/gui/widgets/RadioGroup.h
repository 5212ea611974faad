// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

/// A titled group of radio buttons managed as a list of item texts, of which one (or
/// none) is chosen: the choices of a setting. Its buttons are internal parts, not
/// controls of their own.
class RadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit RadioGroup(QWidget* parent = nullptr);

    QStringList items() const;
    int count() const { return int(m_buttons.size()); }
    void addItem(const QString& text);
    void setItems(const QStringList& texts);
    /// Removes every item; no item is chosen afterwards.
    void clear();

    /// The chosen item, -1 for none.
    int itemIndex() const;
    /// Chooses item index; -1 (or an index out of range) chooses none.
    void setItemIndex(int index);

    /// Lays the buttons out in columns (at least one), filled column by column.
    void setColumns(int columns);
    int columns() const { return m_columns; }

signals:
    /// The user or the program chose another item.
    void itemIndexChanged(int index);

private:
    void relayout();

    QButtonGroup* m_group;
    QGridLayout* m_layout;
    QList<QRadioButton*> m_buttons;
    int m_columns = 1;
};
