// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/plu/PluCellDelegate.h"

#include "gui/plu/PluTableModel.h"
#include "gui/widgets/GridCells.h"

#include <QAbstractItemView>
#include <QApplication>

using namespace Qt::StringLiterals;

PluCellDelegate::PluCellDelegate(PluTableModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{}

QWidget* PluCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                       const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(u"InplaceEditor"_s);
    editor->setFrame(false);
    const plu::FieldCode code = m_model.fieldCode(index.column() + 1);
    // The key filters keep typed text inside the field; the length also bounds text that
    // arrives without keys (input methods), which only the free-text columns take.
    editor->setAttribute(Qt::WA_InputMethodEnabled,
                         code == plu::FieldCode::Name || code == plu::FieldCode::ExtraCode);
    switch (code) {
    case plu::FieldCode::Barcode:
        editor->setMaxLength(plu::BarcodeChars);
        break;
    case plu::FieldCode::Name:
        editor->setMaxLength(plu::NameChars);
        break;
    case plu::FieldCode::ExtraCode:
        editor->setMaxLength(plu::ExtraCodeChars - 1);
        break;
    default:
        break;
    }
    const QPersistentModelIndex cell(index);
    PluTableModel* model = &m_model;
    connect(editor, &QLineEdit::textEdited, editor, [model, cell](const QString& text) {
        if (cell.isValid())
            model->setData(cell, text, PluTableModel::TypingRole);
    });
    m_editor = editor;
    emit editorCreated(editor, index);
    return editor;
}

void PluCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line && !line->isModified())
        line->setText(index.data(Qt::EditRole).toString());
}

void PluCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line && model == &m_model && !m_model.setData(index, line->text(), Qt::EditRole))
        emit storeRefused(index, m_model.lastStore());
}

void PluCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    drawSingleCellFrame(painter, option);
}

bool PluCellDelegate::eventFilter(QObject* object, QEvent* event)
{
    // The focus moved into the companion popup: the editor stays open for its choice.
    if (event->type() == QEvent::FocusOut && m_companion && QApplication::focusWidget() == m_companion)
        return false;
    return QStyledItemDelegate::eventFilter(object, event);
}
