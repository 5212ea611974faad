// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/plu/PluCellDelegate.h"

#include "gui/plu/PluGridView.h"
#include "gui/plu/PluNameList.h"
#include "gui/plu/PluTableModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

using namespace Qt::StringLiterals;

PluCellDelegate::PluCellDelegate(PluGridView& view)
    : QStyledItemDelegate(&view)
    , m_view(view)
{}

QWidget* PluCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                       const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(u"InplaceEditor"_s);
    editor->setFrame(false);
    // The key filters keep typed text inside the field; the length also bounds text that
    // arrives without keys (input methods).
    const plu::FieldCode code = m_view.pluModel().fieldCode(index.column() + 1);
    // Input methods bypass the key filters: only the free-text columns take them.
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
    PluGridView* view = &m_view;
    connect(editor, &QLineEdit::textEdited, view, [view, cell](const QString& text) {
        if (cell.isValid())
            view->storeEditorText(cell, text, false);
    });
    m_editor = editor;
    m_view.editorOpened(index);
    return editor;
}

void PluCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(index.data(Qt::EditRole).toString());
}

void PluCellDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        m_view.storeEditorText(index, line->text(), true);
}

void PluCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if ((option.state & QStyle::State_Selected) && m_view.singleCellSelected()) {
        painter->save();
        painter->setPen(QPen(Qt::black, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

bool PluCellDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* line = qobject_cast<QLineEdit*>(object);
    if (line && event->type() == QEvent::KeyPress) {
        if (m_view.editorKeyPress(line, static_cast<QKeyEvent*>(event)))
            return true;
    } else if (line && event->type() == QEvent::FocusOut) {
        // The focus moved into the name list: the editor stays open for the chosen name.
        if (QApplication::focusWidget() == &m_view.nameList())
            return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
