// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/tables/SettingsCellDelegate.h"

#include "core/lang/UiText.h"
#include "gui/tables/SettingsTableModel.h"
#include "gui/widgets/Dialogs.h"
#include "gui/widgets/GridCells.h"

#include <QKeyEvent>

using namespace Qt::StringLiterals;
using tables::edit::FieldKind;
using tables::edit::KeyVerdict;

SettingsCellDelegate::SettingsCellDelegate(SettingsTableModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{}

QWidget* SettingsCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                            const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(u"InplaceEditor"_s);
    editor->setFrame(false);
    editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const FieldKind field = m_model.field(index.column() + 1);
    // The cap also cuts text that arrives without keys (a paste into the editor).
    int cap = m_model.cells().lengthCap(field);
    if (field == FieldKind::Password) {
        cap = tables::edit::MaxPasswordChars;
        editor->setEchoMode(QLineEdit::Password);
    }
    if (cap > 0)
        editor->setMaxLength(cap);
    m_editor = editor;
    m_index = index;
    return editor;
}

void SettingsCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line && !line->isModified())
        line->setText(index.data(Qt::EditRole).toString());
}

void SettingsCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                        const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line && model == &m_model)
        m_model.setData(index, line->text(), Qt::EditRole);
}

void SettingsCellDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    if (editor == m_editor) {
        m_editor = nullptr;
        m_index = QPersistentModelIndex();
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool SettingsCellDelegate::acceptKey(QLineEdit* editor, const QModelIndex& index, QChar key) const
{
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
    if (!message.isEmpty()) {
        Dialogs::message(editor ? editor->window() : nullptr, QMessageBox::Critical,
                         lang::UiText::text(lang::key::STR_SYSTEM_ERR), message);
    }
    return verdict == KeyVerdict::Accept;
}

bool SettingsCellDelegate::eventFilter(QObject* object, QEvent* event)
{
    // The type first: a dying editor still sends events and is not cast then.
    if (event->type() == QEvent::KeyPress && object == m_editor && m_index.isValid()) {
        auto* key = static_cast<QKeyEvent*>(event);
        QLineEdit* line = m_editor;
        const bool plain = !(key->modifiers() & ~Qt::KeypadModifier);
        if (plain && key->key() == Qt::Key_Left && line->cursorPosition() == 0 && !line->hasSelectedText() &&
            m_index.column() >= 1) {
            emit columnStepRequested(m_index, -1);
            return true;
        }
        if (plain && key->key() == Qt::Key_Right && line->cursorPosition() == line->text().size() &&
            !line->hasSelectedText() && m_index.column() + 1 < m_model.columnCount()) {
            emit columnStepRequested(m_index, 1);
            return true;
        }
        const QChar typed = typedChar(key);
        if (!typed.isNull() && !acceptKey(line, m_index, typed))
            return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void SettingsCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    drawSingleCellFrame(painter, option);
}
