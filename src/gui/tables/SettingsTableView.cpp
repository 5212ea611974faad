// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/tables/SettingsTableView.h"

#include "core/lang/UiText.h"
#include "core/plu/FixedCells.h"
#include "core/plu/commands/DelHistory.h"
#include "gui/tables/SettingsCellDelegate.h"
#include "gui/tables/SettingsTableModel.h"
#include "gui/widgets/Dialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionHeader>

using namespace Qt::StringLiterals;
using lang::UiText;
using tables::edit::CellBlock;
using tables::edit::FieldKind;
using tables::edit::GridRect;

namespace {

// Creates an action owned by parent, so it lives as long as the view; the empty sequence given for
// fill shows no key in the menu.
QAction* makeAction(QObject* parent, const QString& text, const QKeySequence& shortcut)
{
    auto* action = new QAction(text, parent);
    // Shown in the menu; the grid handles the keys itself, so that an open editor keeps them.
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WidgetShortcut);
    action->setShortcutVisibleInContextMenu(true);
    return action;
}

bool isCtrl(const QKeyEvent* event, Qt::Key key)
{
    // Masks out the keypad flag so that only Ctrl may be held: Ctrl+Shift+Z or Ctrl+Alt+Z does not
    // count as Ctrl+Z.
    return event->key() == key && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// Checks only that the grids' format is present, not that its bytes decode; paste() decodes them
// and reports a failure itself.
bool clipboardHoldsCells()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(QString::fromLatin1(tables::edit::CellBlockMimeType));
}

} // namespace

SettingsTableView::SettingsTableView(SettingsTableModel& model, QWidget* parent)
    : GridView(parent)
    , m_model(model)
{
    setModel(&model);
    // The delegate is built over the same model and owned by the view; its column steps (moving on
    // from an editor) arrive at moveToColumn().
    m_delegate = new SettingsCellDelegate(model, this);
    setGridDelegate(m_delegate);
    connect(m_delegate, &SettingsCellDelegate::columnStepRequested, this, &SettingsTableView::moveToColumn);

    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(true);
    // The first button child found is taken as the corner and painted by eventFilter(); with none,
    // m_corner stays null and no corner paint is intercepted.
    if (auto* corner = findChild<QAbstractButton*>()) {
        // The corner shows the row-number column's title.
        m_corner = corner;
        corner->installEventFilter(this);
    }

    m_deleteAct = makeAction(this, u"删除"_s, QKeySequence(Qt::Key_Delete));
    m_copyAct = makeAction(this, u"复制"_s, QKeySequence(Qt::CTRL | Qt::Key_C));
    m_cutAct = makeAction(this, u"剪切"_s, QKeySequence(Qt::CTRL | Qt::Key_X));
    m_pasteAct = makeAction(this, u"粘贴"_s, QKeySequence(Qt::CTRL | Qt::Key_V));
    m_fillAct = makeAction(this, u"填充"_s, QKeySequence());
    // Paste is offered while the clipboard holds cells a grid copied (this one or another).
    m_pasteAct->setEnabled(clipboardHoldsCells());
    // Only ever enables paste: once on, it stays on until swapClipboardActions() turns it off, and
    // paste() rechecks the format before reading anything.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        if (clipboardHoldsCells())
            m_pasteAct->setEnabled(true);
    });
    connect(m_deleteAct, &QAction::triggered, this, &SettingsTableView::deleteSelection);
    connect(m_copyAct, &QAction::triggered, this, &SettingsTableView::copySelection);
    connect(m_cutAct, &QAction::triggered, this, &SettingsTableView::cutSelection);
    connect(m_pasteAct, &QAction::triggered, this, &SettingsTableView::paste);
    connect(m_fillAct, &QAction::triggered, this, &SettingsTableView::fillSelection);
    m_menu = new QMenu(this);
    m_menu->addAction(m_deleteAct);
    m_menu->addSeparator();
    m_menu->addAction(m_copyAct);
    m_menu->addAction(m_cutAct);
    m_menu->addAction(m_pasteAct);
    m_menu->addSeparator();
    m_menu->addAction(m_fillAct);

    // A reset (setColumns(), reload()) may change the titles, so the widths are worked out again.
    connect(&model, &QAbstractItemModel::modelReset, this, &SettingsTableView::resetColumnWidths);
}

void SettingsTableView::setPopupMenuNames(const QString& menuName, const QStringList& actionNames)
{
    m_menu->setObjectName(menuName);
    // Names are applied by position: extra names are ignored and actions without a name keep their
    // objectName.
    const QList<QAction*> actions{m_deleteAct, m_copyAct, m_cutAct, m_pasteAct, m_fillAct};
    for (qsizetype i = 0; i < actions.size() && i < actionNames.size(); ++i)
        actions[i]->setObjectName(actionNames[i]);
}

void SettingsTableView::setDialogColumns(const QList<FieldKind>& fields)
{
    m_dialogFields = fields;
}

void SettingsTableView::setDoubleClickHandler(std::function<bool(int, int)> handler)
{
    m_doubleClickHandler = std::move(handler);
}

bool SettingsTableView::isDialogColumn(int gridColumn) const
{
    // Takes a grid column, that is a model column plus 1; the None field never counts, even if it
    // was registered.
    const FieldKind field = m_model.field(gridColumn);
    return field != FieldKind::None && m_dialogFields.contains(field);
}

void SettingsTableView::commitEditing()
{
    // commitData() sends the text through the delegate to the model's setData(); NoHint closes the
    // editor without moving the current cell.
    if (QLineEdit* open = editor()) {
        commitData(open);
        closeEditor(open, QAbstractItemDelegate::NoHint);
    }
}

// Commands ----------------------------------------------------------------------------------

void SettingsTableView::deleteSelection()
{
    // Cancelled, not committed, so text being typed is dropped rather than stored and then
    // cleared.
    cancelEditing();
    const GridRect rect = selectedRect();
    if (rect.isEmpty())
        return;
    // clearRange() returns the texts as they were before emptying, so the history entry lets undo
    // put them back.
    m_history.push(m_model.clearRange(rect));
}

void SettingsTableView::fillSelection()
{
    // Committed first so that text typed into the top cell is the value the fill starts from.
    commitEditing();
    const GridRect rect = selectedRect();
    if (rect.isEmpty())
        return;
    // A column that cannot start ends the fill with the PLU grid's message for a number
    // that cannot count.
    showFillOutcome(this, m_model.fill(rect));
}

void SettingsTableView::undo(bool escape)
{
    // With escape set, the history hands out only an entry covering several cells; nothing to take
    // means the key does nothing.
    std::optional<tables::edit::RangeTexts> entry = m_history.takeForUndo(escape);
    if (!entry)
        return;
    // The editor closes first, so that its text cannot overwrite the restored cells.
    cancelEditing();
    m_model.restoreRange(*entry);
}

void SettingsTableView::swapClipboardActions(bool copied)
{
    // While copy and cut are off, Ctrl+C and Ctrl+X are still used up by commandKey() but do
    // nothing, until a paste turns them back on.
    m_copyAct->setEnabled(!copied);
    m_cutAct->setEnabled(!copied);
    m_pasteAct->setEnabled(copied);
}

void SettingsTableView::copySelection()
{
    commitEditing();
    const GridRect rect = selectedRect();
    if (rect.isEmpty())
        return;
    const CellBlock block = m_model.copyBlock(rect);
    // If the block cannot be encoded the clipboard and the actions stay as they were.
    const std::optional<QByteArray> bytes = tables::edit::encodeCellBlock(block);
    if (!bytes)
        return;
    // One flag per selected column, left to right, telling cellBlockText() which columns hold
    // passwords.
    QList<bool> passwords;
    for (int c = rect.left; c <= rect.right; ++c)
        passwords.append(m_model.field(c) == FieldKind::Password);
    auto* mimeData = new QMimeData;
    mimeData->setData(QString::fromLatin1(tables::edit::CellBlockMimeType), *bytes);
    mimeData->setText(tables::edit::cellBlockText(block, passwords));
    // The clipboard takes ownership of the QMimeData.
    QGuiApplication::clipboard()->setMimeData(mimeData);
    swapClipboardActions(true);
}

void SettingsTableView::cutSelection()
{
    // Copies, then empties the cells; the texts clearRange() returns are dropped, so a cut is not
    // pushed to the history.
    copySelection();
    const GridRect rect = selectedRect();
    if (!rect.isEmpty())
        m_model.clearRange(rect);
}

void SettingsTableView::paste()
{
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    const QString mime = QString::fromLatin1(tables::edit::CellBlockMimeType);
    // Plain text is never pasted: only the grids' own format.
    if (!clipboard || !clipboard->hasFormat(mime))
        return;
    commitEditing();
    // target is empty both when the bytes do not decode and when pasteTarget() finds no place for
    // the block in the selection and the grid's bounds; both cases show the same message.
    const codec::Result<CellBlock> block = tables::edit::decodeCellBlock(clipboard->data(mime));
    const std::optional<GridRect> target =
        block ? tables::edit::pasteTarget(block.value(), selectedRect(), m_model.lastColumn(),
                                          m_model.lastRow())
              : std::nullopt;
    if (!target) {
        Dialogs::message(this, QMessageBox::Critical, UiText::text(lang::key::STR_SYSTEM_ERR),
                         UiText::text(lang::key::STR_CANNOT_PASTE));
        return;
    }
    // pasteBlock() checks every cell before writing, so a refusal leaves the grid untouched and
    // its error text is shown.
    if (const codec::Result<void> pasted = m_model.pasteBlock(block.value(), *target); !pasted) {
        Dialogs::message(this, QMessageBox::Critical, UiText::text(lang::key::STR_SYSTEM_ERR),
                         pasted.error());
        return;
    }
    // The selection becomes the cells that were written, which may differ from the selection the
    // paste started from.
    setSelectedRect(*target);
    swapClipboardActions(false);
}

// Keys -------------------------------------------------------------------------------------

bool SettingsTableView::commandKey(QKeyEvent* event, bool inEditor)
{
    // Delete in the grid is the clear command, which records the selection itself.
    const bool clear =
        !inEditor && event->key() == Qt::Key_Delete && !(event->modifiers() & ~Qt::KeypadModifier);
    if (clear) {
        deleteSelection();
        return true;
    }
    // A key that starts typing records the selection's current texts first, then returns false so
    // that the key still reaches the grid or the editor.
    if (plu::keyRecordsUndo(event->key(), event->modifiers())) {
        const GridRect rect = selectedRect();
        if (!rect.isEmpty())
            m_history.push(m_model.captureRange(rect));
        return false;
    }
    // Escape closes any editor unstored and then tries the Escape undo, which takes only an entry
    // of several cells.
    if (event->key() == Qt::Key_Escape && !event->modifiers()) {
        cancelEditing();
        undo(true);
        return true;
    }
    if (isCtrl(event, Qt::Key_Z)) {
        cancelEditing();
        undo(false);
        return true;
    }
    if (inEditor)
        return false; // the editor's own copy, cut and paste
    // Matched against the platform's standard bindings; a disabled action still uses up its key so
    // that nothing else acts on it.
    for (QAction* action : {m_copyAct, m_cutAct, m_pasteAct}) {
        if (event->matches(action == m_copyAct  ? QKeySequence::Copy
                           : action == m_cutAct ? QKeySequence::Cut
                                                : QKeySequence::Paste)) {
            if (action->isEnabled())
                action->trigger();
            return true;
        }
    }
    return false;
}

void SettingsTableView::keyPressEvent(QKeyEvent* event)
{
    if (commandKey(event, false))
        return;
    // Enter opens the cell (or its dialog) and stays in the grid: it never reaches the
    // window's default button, which would save and close.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & ~Qt::KeypadModifier)) {
        // EditKeyPressed with the event lets edit() send a dialog column to dialogCellRequested()
        // instead of opening an editor.
        if (currentIndex().isValid())
            edit(currentIndex(), EditKeyPressed, event);
        event->accept();
        return;
    }
    GridView::keyPressEvent(event);
}

bool SettingsTableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (index.isValid() && isDialogColumn(index.column() + 1)) {
        // Other triggers (a single click, the current cell changing) return false, so a dialog
        // column is never opened by selecting it.
        if (trigger != AnyKeyPressed && trigger != DoubleClicked && trigger != EditKeyPressed)
            return false;
        // One selected cell opens the window's dialog; the key is used up in any case.
        const GridRect rect = selectedRect();
        // With several cells selected the key is used up but no dialog is asked for; the row
        // passed on is the grid row, model row plus 1.
        if (rect.columnCount() == 1 && rect.rowCount() == 1)
            emit dialogCellRequested(m_model.field(index.column() + 1), index.row() + 1);
        return true;
    }
    return GridView::edit(index, trigger, event);
}

bool SettingsTableView::editorKeyPress(QLineEdit*, QKeyEvent* event)
{
    return commandKey(event, true);
}

bool SettingsTableView::eventFilter(QObject* object, QEvent* event)
{
    // The corner is painted here alone: returning true keeps the button's own paint from drawing
    // over the title.
    if (event->type() == QEvent::Paint && object == m_corner) {
        paintCorner(m_corner);
        return true;
    }
    return GridView::eventFilter(object, event);
}

void SettingsTableView::moveToColumn(const QModelIndex& from, int step)
{
    // index() is invalid past the first or last column, so a step off the edge leaves the editor
    // open and the cell unchanged.
    const QModelIndex next = m_model.index(from.row(), from.column() + step);
    if (!next.isValid())
        return;
    // The editor is committed before moving, so its text lands in the cell it was opened on.
    commitEditing();
    setCurrentIndex(next);
    // A dialog column is only selected: moving into it opens no dialog.
    if (!isDialogColumn(next.column() + 1))
        edit(next, EditKeyPressed, nullptr);
}

// Mouse --------------------------------------------------------------------------------------

void SettingsTableView::mousePressEvent(QMouseEvent* event)
{
    // The popup menu works on the selection as it is.
    if (event->button() == Qt::RightButton)
        return;
    GridView::mousePressEvent(event);
}

void SettingsTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The handler gets grid coordinates; if it returns false the double click goes on to the grid,
    // which may open an editor or, in a dialog column, emit dialogCellRequested().
    const QModelIndex pressed = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && pressed.isValid() && m_doubleClickHandler &&
        m_doubleClickHandler(pressed.column() + 1, pressed.row() + 1))
        return;
    GridView::mouseDoubleClickEvent(event);
}

void SettingsTableView::contextMenuEvent(QContextMenuEvent* event)
{
    // popup() does not block; the actions run later, on the selection as it stands.
    m_menu->popup(event->globalPos());
}

// Painting -----------------------------------------------------------------------------------

void SettingsTableView::sizeColumnsFromTitles()
{
    const QFontMetrics metrics = horizontalHeader()->fontMetrics();
    const QList<tables::SettingsColumn>& columns = m_model.columns();
    // Entry c of columns() sizes model column c - 1; e.g. four entries size model columns 0 to 2,
    // while entry 0's title sets the row-number header's minimum width.
    for (int c = 1; c < columns.size(); ++c)
        setColumnWidth(c - 1, titleWidth(metrics, columns[c].title) + 20);
    verticalHeader()->setMinimumWidth(titleWidth(metrics, m_model.cornerTitle()));
}

int SettingsTableView::titleCount() const
{
    // Counts the row-number column too.
    return int(m_model.columns().size());
}

void SettingsTableView::paintCorner(QWidget* corner)
{
    QPainter painter(corner);
    QStyleOptionHeader option;
    option.initFrom(corner);
    option.rect = corner->rect();
    // Drawn as a header section of its own, then the title is centred in the fixed cell text area
    // in the button text colour.
    option.position = QStyleOptionHeader::OnlyOneSection;
    corner->style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
    painter.setPen(option.palette.color(QPalette::ButtonText));
    painter.drawText(plu::fixedCellTextRect(option.rect), int(Qt::AlignCenter), m_model.cornerTitle());
}
