// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/plu/PluCellDelegate.h"

#include "gui/plu/PluTableModel.h"

#include <QApplication>

PluCellDelegate::PluCellDelegate(PluTableModel& model, QObject* parent)
    : GridCellDelegate(parent)
    , m_model(model)
{}

void PluCellDelegate::setUpEditor(QLineEdit* editor, const QModelIndex& index) const
{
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
    emit editorCreated(editor, index);
}

void PluCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line && model == &m_model && !m_model.setData(index, line->text(), Qt::EditRole))
        emit storeRefused(index, m_model.lastStore());
}

bool PluCellDelegate::eventFilter(QObject* object, QEvent* event)
{
    // The focus moved into the companion popup: the editor stays open for its choice.
    if (event->type() == QEvent::FocusOut && m_companion && QApplication::focusWidget() == m_companion)
        return false;
    return GridCellDelegate::eventFilter(object, event);
}
