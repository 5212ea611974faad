// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/CheckGroup.h"

#include <QCheckBox>
#include <QGridLayout>

CheckGroup::CheckGroup(QWidget* parent)
    : QGroupBox(parent)
    , m_layout(new QGridLayout(this))
{}

QStringList CheckGroup::items() const
{
    QStringList texts;
    for (const QCheckBox* box : m_boxes)
        texts.append(box->text());
    return texts;
}

void CheckGroup::addItem(const QString& text, bool checked)
{
    auto* box = new QCheckBox(text, this);
    box->setChecked(checked);
    m_boxes.append(box);
    relayout();
}

void CheckGroup::setItems(const QStringList& texts)
{
    clear();
    for (const QString& text : texts)
        addItem(text);
}

void CheckGroup::clear()
{
    qDeleteAll(m_boxes);
    m_boxes.clear();
}

bool CheckGroup::isChecked(int index) const
{
    return index >= 0 && index < count() && m_boxes[index]->isChecked();
}

void CheckGroup::setChecked(int index, bool checked)
{
    if (index >= 0 && index < count())
        m_boxes[index]->setChecked(checked);
}

void CheckGroup::setColumns(int columns)
{
    // At least one column, so relayout() never divides by zero.
    m_columns = std::max(1, columns);
    relayout();
}

void CheckGroup::relayout()
{
    for (QCheckBox* box : std::as_const(m_boxes))
        m_layout->removeWidget(box);
    // Fills column by column: 5 boxes in 2 columns give 3 rows, boxes 0 to 2 in the first column
    // and 3 and 4 in the second; no boxes still gives 1 row.
    const int rows = std::max(1, int((m_boxes.size() + m_columns - 1) / m_columns));
    for (int i = 0; i < m_boxes.size(); ++i)
        m_layout->addWidget(m_boxes[i], i % rows, i / rows);
}
