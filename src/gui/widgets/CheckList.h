// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListWidget>
#include <QStringList>

/// A list whose every item carries a tick box: a choice of several entries from a list.
class CheckList : public QListWidget
{
    Q_OBJECT

public:
    explicit CheckList(QWidget* parent = nullptr);

    /// The texts of the items, in order.
    QStringList items() const;
    /// Appends an item with a tick box.
    void addCheckItem(const QString& text, bool checked = false);

    bool isChecked(int index) const;
    void setChecked(int index, bool checked);
};
