// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/tables/SettingsCellDelegate.h"

#include "core/lang/UiText.h"
#include "gui/tables/SettingsTableModel.h"
#include "gui/widgets/Dialogs.h"
#include "gui/widgets/GridCells.h"

#include <QApplication>
#include <QKeyEvent>

using namespace Qt::StringLiterals;
using tables::edit::FieldKind;
using tables::edit::KeyVerdict;

SettingsCellDelegate::SettingsCellDelegate(SettingsTableModel& model, QObject* parent)
    : GridCellDelegate(parent)
    , m_model(model)
{}

void SettingsCellDelegate::setUpEditor(QLineEdit* editor, const QModelIndex& index) const
{
    editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // View column 0 maps to model field column 1, because entry 0 of the model's columns is the
    // corner heading.
    const FieldKind field = m_model.field(index.column() + 1);
    // The cap also cuts text that arrives without keys (a paste into the editor).
    int cap = m_model.cells().lengthCap(field);
    // A password's cap replaces the column's cap.
    if (field == FieldKind::Password) {
        cap = tables::edit::MaxPasswordChars;
        editor->setEchoMode(QLineEdit::Password);
    }
    // A cap of 0 or below leaves the editor's default maximum length in place.
    if (cap > 0)
        editor->setMaxLength(cap);
}

void SettingsCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                        const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    // The text is written only into the model this delegate was built for; any other model gets
    // nothing.
    if (line && model == &m_model)
        m_model.setData(index, line->text(), Qt::EditRole);
}

bool SettingsCellDelegate::acceptKey(QLineEdit* editor, const QModelIndex& index, QChar key) const
{
    // With no editor, the state stays at its defaults, that of a closed editor. An empty editor
    // counts as fully selected, so a first key replaces everything in it.
    tables::edit::CellEditor state;
    if (editor) {
        state.open = true;
        state.text = editor->text();
        state.someSelected = editor->hasSelectedText();
        state.allSelected = state.text.isEmpty() || editor->selectedText() == state.text;
    }
    const KeyVerdict verdict =
        m_model.cells().checkKey(m_model.field(index.column() + 1), index.row() + 1, key, state);
    const QString message = tables::edit::numberLimitMessage(verdict);
    // A message appears only for the verdicts that numberLimitMessage() maps to a text; it is
    // shown over the editor's window when there is an editor.
    if (!message.isEmpty()) {
        Dialogs::message(editor ? editor->window() : nullptr, QMessageBox::Critical,
                         lang::UiText::text(lang::key::STR_SYSTEM_ERR), message);
    }
    return verdict == KeyVerdict::Accept;
}

bool SettingsCellDelegate::eventFilter(QObject* object, QEvent* event)
{
    // The type first: a dying editor still sends events and is not cast then.
    const QModelIndex index =
        event->type() == QEvent::KeyPress && object == editor() ? editedIndex() : QModelIndex();
    if (index.isValid()) {
        auto* key = static_cast<QKeyEvent*>(event);
        QLineEdit* line = editor();
        // Only the keypad modifier is allowed, so keypad arrows step between cells while
        // Shift+Left still extends the selection.
        const bool plain = !(key->modifiers() & ~Qt::KeypadModifier);
        if (plain && key->key() == Qt::Key_Left && line->cursorPosition() == 0 && !line->hasSelectedText() &&
            index.column() >= 1) {
            emit columnStepRequested(index, -1);
            return true;
        }
        if (plain && key->key() == Qt::Key_Right && line->cursorPosition() == line->text().size() &&
            !line->hasSelectedText() && index.column() + 1 < m_model.columnCount()) {
            emit columnStepRequested(index, 1);
            return true;
        }
        const QChar typed = typedChar(key);
        // A refused character is consumed here, so the editor never receives it; keys that type no
        // character pass through.
        if (!typed.isNull() && !acceptKey(line, index, typed))
            return true;
    }
    return GridCellDelegate::eventFilter(object, event);
}

void SettingsCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString text = cell.text;
    // The background and selection as the style draws them, the text where the grid puts it.
    cell.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    drawInsetCellText(painter, cell, text);
    drawSingleCellFrame(painter, option);
}
