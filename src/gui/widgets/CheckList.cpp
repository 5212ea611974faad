// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/CheckList.h"

CheckList::CheckList(QWidget* parent)
    : QListWidget(parent)
{}

QStringList CheckList::items() const
{
    QStringList texts;
    for (int i = 0; i < count(); ++i)
        texts.append(item(i)->text());
    return texts;
}

void CheckList::addCheckItem(const QString& text, bool checked)
{
    // The item is created with this list as its view, which appends it at the end;
    // Qt::ItemIsUserCheckable lets the user toggle its tick box.
    auto* entry = new QListWidgetItem(text, this);
    entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
    entry->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool CheckList::isChecked(int index) const
{
    const QListWidgetItem* entry = item(index);
    // An index out of range gives a null item, read as not ticked; a partially checked item is not
    // ticked either.
    return entry && entry->checkState() == Qt::Checked;
}

void CheckList::setChecked(int index, bool checked)
{
    if (QListWidgetItem* entry = item(index))
        entry->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}
