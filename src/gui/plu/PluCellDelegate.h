// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>

class PluGridView;

/// The PLU grid's cells: draws them (the model's row colours, a black frame around a
/// single selected cell) and edits them in place with a QLineEdit whose keys go through
/// the grid's filters and limits and whose text is stored as it changes.
class PluCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit PluCellDelegate(PluGridView& view);

    /// The open editor, or nullptr.
    QLineEdit* editor() const { return m_editor; }
    /// The view closed editor.
    void editorClosed(QWidget* editor)
    {
        if (editor == m_editor)
            m_editor = nullptr;
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    PluGridView& m_view;
    mutable QPointer<QLineEdit> m_editor;
};
