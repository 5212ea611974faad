// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

/// What the cell delegates of the PLU and settings grids share: the in-place editor (a
/// frameless QLineEdit named "InplaceEditor"), which they keep track of while it is open, an
/// editor filled only until the user types into it, and the black frame round a single
/// selected cell. The per-grid rules (length caps, key checks, the write-back) stay in the
/// subclasses and the core.
class GridCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    /// The open editor, or nullptr.
    QLineEdit* editor() const { return m_editor; }
    /// The index the open editor edits.
    QModelIndex editedIndex() const { return m_index; }
    /// The view is closing editor: it is no longer the open one.
    void editorClosed(QWidget* editor) const;

    /// A frameless QLineEdit named "InplaceEditor" on index, which becomes the open editor,
    /// set up by the grid (setUpEditor()).
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const final;
    /// Fills an editor the user has not typed into yet; the text of one he has changed is
    /// his, even when the model reports its own cell changed by that typing.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    /// Draws the cell as the style does, with a black frame round a single selected cell.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    /// The grid's set-up of a new editor on index (its length, echo, alignment, signals).
    virtual void setUpEditor(QLineEdit* editor, const QModelIndex& index) const = 0;

private:
    mutable QPointer<QLineEdit> m_editor;
    mutable QPersistentModelIndex m_index;
};
