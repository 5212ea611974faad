// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

RadioGroup::RadioGroup(QWidget* parent)
    : QGroupBox(parent)
    , m_group(new QButtonGroup(this))
    , m_layout(new QGridLayout(this))
{
    m_group->setExclusive(true);
    // idToggled fires for the button turned off as well as the one turned on; only the latter
    // emits, so each change of choice gives one signal with the new index.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            emit itemIndexChanged(id);
    });
}

QStringList RadioGroup::items() const
{
    QStringList texts;
    for (const QRadioButton* button : m_buttons)
        texts.append(button->text());
    return texts;
}

void RadioGroup::addItem(const QString& text)
{
    auto* button = new QRadioButton(text, this);
    // A button's id is its position in m_buttons, which is also what itemIndex() reports.
    m_group->addButton(button, int(m_buttons.size()));
    m_buttons.append(button);
    relayout();
}

void RadioGroup::setItems(const QStringList& texts)
{
    clear();
    for (const QString& text : texts)
        addItem(text);
}

void RadioGroup::clear()
{
    // Read before the buttons go, so clear() can report the change to -1, and only when there was
    // a choice.
    const bool hadChoice = itemIndex() >= 0;
    for (QRadioButton* button : std::as_const(m_buttons)) {
        // Taken out of the group before deletion so checkedId() never refers to a deleted button.
        m_group->removeButton(button);
        delete button;
    }
    m_buttons.clear();
    if (hadChoice)
        emit itemIndexChanged(-1);
}

int RadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    // Choosing the current item again emits nothing.
    if (index == itemIndex())
        return;
    if (index >= 0 && index < count()) {
        // The exclusive group unchecks the previous button, and idToggled emits the new index.
        m_buttons[index]->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked: lift the rule to clear the choice.
    m_group->setExclusive(false);
    for (QRadioButton* button : std::as_const(m_buttons))
        button->setChecked(false);
    m_group->setExclusive(true);
    emit itemIndexChanged(-1);
}

void RadioGroup::setColumns(int columns)
{
    m_columns = std::max(1, columns);
    relayout();
}

void RadioGroup::relayout()
{
    for (QRadioButton* button : std::as_const(m_buttons))
        m_layout->removeWidget(button);
    // Rows for column-by-column filling, at least one so an empty group divides safely: 5 items in
    // 2 columns give 3 rows, items 0–2 in column 0 and 3–4 in column 1.
    const int rows = std::max(1, int((m_buttons.size() + m_columns - 1) / m_columns));
    for (int i = 0; i < m_buttons.size(); ++i)
        m_layout->addWidget(m_buttons[i], i % rows, i / rows);
}
