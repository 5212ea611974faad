// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/widgets/GridCellDelegate.h"

#include "gui/widgets/GridCells.h"

using namespace Qt::StringLiterals;

QWidget* GridCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(u"InplaceEditor"_s);
    editor->setFrame(false);
    // Remembered for editor() and editedIndex(); the QPointer clears itself if the editor is
    // deleted, and the persistent index follows moved rows and columns.
    m_editor = editor;
    m_index = index;
    setUpEditor(editor, index);
    return editor;
}

void GridCellDelegate::editorClosed(QWidget* editor) const
{
    // Only the recorded editor is forgotten, so closing an older editor leaves a newer open one in
    // place.
    if (editor == m_editor) {
        m_editor = nullptr;
        m_index = QPersistentModelIndex();
    }
}

void GridCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    // isModified() turns true once the user types, after which model refreshes no longer overwrite
    // his text.
    if (line && !line->isModified())
        line->setText(index.data(Qt::EditRole).toString());
}

void GridCellDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // Forgotten before the base class deletes it, while the pointer still matches.
    editorClosed(editor);
    QStyledItemDelegate::destroyEditor(editor, index);
}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    drawSingleCellFrame(painter, option);
}
