// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/comm/ScaleListDialog.h"

#include "core/app/HomeDatabases.h"
#include "core/lang/Language.h"
#include "core/lang/UiText.h"
#include "gui/comm/ScaleEditDialog.h"
#include "gui/comm/ScaleListModel.h"
#include "gui/lang/TranslateForm.h"
#include "gui/widgets/Dialogs.h"
#include "gui/widgets/WindowPlacement.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// autoDefault is off, so a button that gets the focus never becomes the one Enter presses.
QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

ScaleListDialog::ScaleListDialog(app::HomeDatabases& dm, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_list(dm.mainConnection())
{
    setObjectName(u"setcom_Form"_s);
    setWindowTitle(u"通讯参数设置"_s);

    m_model = new ScaleListModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(u"RzDBGrid1"_s);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    m_add = button(u"AHMOfficeButton1"_s, u"增加(&A)"_s, this);
    m_edit = button(u"AHMOfficeButton2"_s, u"编辑(&E)"_s, this);
    m_delete = button(u"AHMOfficeButton3"_s, u"删除(&D)"_s, this);
    m_enable = button(u"AHMOfficeButton6"_s, u"激活/禁用"_s, this);
    m_close = button(u"AHMOfficeButton4"_s, u"关闭(&X)"_s, this);
    m_confirm = button(u"RzBitBtn2"_s, u"确定(&D)"_s, this);
    // Shown only in pick mode (see setPickMode).
    m_confirm->setVisible(false);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_add, m_edit, m_delete, m_enable})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(640, 360);

    connect(m_add, &QPushButton::clicked, this, &ScaleListDialog::addScale);
    connect(m_edit, &QPushButton::clicked, this, &ScaleListDialog::editScale);
    connect(m_delete, &QPushButton::clicked, this, &ScaleListDialog::deleteScale);
    connect(m_close, &QPushButton::clicked, this, &ScaleListDialog::closeList);
    connect(m_enable, &QPushButton::clicked, this, &ScaleListDialog::toggleEnabled);
    connect(m_confirm, &QPushButton::clicked, this, &ScaleListDialog::confirmPick);
    // A double click confirms the row in pick mode and opens it for editing otherwise.
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        if (m_pickMode)
            confirmPick();
        else
            editScale();
    });
}

ScaleListDialog::~ScaleListDialog() = default;

// Pick mode hides add, edit and delete and shows the confirm button. The enable toggle and close
// stay in both modes.
void ScaleListDialog::setPickMode(bool pick)
{
    m_pickMode = pick;
    m_add->setVisible(!pick);
    m_edit->setVisible(!pick);
    m_delete->setVisible(!pick);
    m_confirm->setVisible(pick);
}

// Always opens in management mode, whatever mode was left before.
int ScaleListDialog::showList()
{
    setPickMode(false);
    lang::translateFormOrWarn(m_dm.language(), u"setcom_Form", this);
    roundfrmRect(this, parentWidget());
    return exec();
}

std::optional<comm::ScaleRow> ScaleListDialog::pickScale()
{
    setPickMode(true);
    lang::translateFormOrWarn(m_dm.language(), u"setcom_Form", this);
    roundfrmRect(this, parentWidget());
    // showEvent reloads the rows before the window appears.
    const int result = exec();
    std::optional<comm::ScaleRow> chosen;
    // The selection is read before setPickMode(false). The result is empty when the window was
    // rejected or no row was selected.
    if (result == QDialog::Accepted)
        chosen = selectedRow();
    setPickMode(false);
    return chosen;
}

void ScaleListDialog::showEvent(QShowEvent* event)
{
    // FormShow: the query is opened again, then the window and the grid titles translated.
    refresh();
    lang::translateFormOrWarn(m_dm.language(), u"setcom_Form", this);
    loadTitles();
    QDialog::showEvent(event);
}

void ScaleListDialog::loadTitles()
{
    lang::Language& language = m_dm.language();
    const QList<lang::FieldDisplay> shown =
        language.db().fieldDisplays(u"setcom_Form.RzDBGrid1", ScaleListModel::fieldNames(), language.code());
    // One display entry is expected per column, in the order of fieldNames.
    if (shown.size() != ScaleListModel::ColumnCount)
        return; // a lookup failed: the grid keeps its titles
    QStringList titles;
    const int zero = m_grid->fontMetrics().horizontalAdvance(u'0');
    for (int column = 0; column < ScaleListModel::ColumnCount; ++column) {
        const lang::FieldDisplay& field = shown.at(column);
        // A column with no entry gets an empty title and keeps its visibility and width.
        titles << (field.found ? field.label : QString());
        if (!field.found)
            continue;
        m_grid->setColumnHidden(column, !field.visible);
        if (field.width > 0)
            m_grid->setColumnWidth(column, field.width * zero + 8);
    }
    m_model->setTitles(titles);
}

void ScaleListDialog::refresh()
{
    // The selection is kept across the reload by the row's Index. When nothing was selected, the
    // first row is selected. When the old Index is gone, selectIndex clears the selection.
    const std::optional<comm::ScaleRow> selected = selectedRow();
    const QList<comm::ScaleRow> rows = m_list.rows();
    // A database error is shown, but the rows returned are still loaded.
    if (!m_list.errorString().isEmpty())
        showDatabaseError();
    m_model->setRows(rows);
    if (selected)
        selectIndex(selected->index);
    else if (!rows.isEmpty())
        selectIndex(rows.first().index);
}

std::optional<comm::ScaleRow> ScaleListDialog::selectedRow() const
{
    // Selection is single-row, so the first entry is the only one.
    const QModelIndexList rows = m_grid->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    return m_model->scale(rows.first().row());
}

void ScaleListDialog::selectIndex(int index)
{
    const int row = m_model->rowOfIndex(index);
    // No row has that Index: nothing stays selected.
    if (row < 0) {
        m_grid->clearSelection();
        return;
    }
    m_grid->selectRow(row);
    m_grid->scrollTo(m_model->index(row, 0));
}

void ScaleListDialog::showDatabaseError()
{
    Dialogs::message(this, QMessageBox::Critical, lang::UiText::text(lang::key::STR_SYSTEM_ERR),
                     m_list.errorString());
}

void ScaleListDialog::addScale()
{
    ScaleEditDialog detail(m_list, m_dm.language(), this);
    comm::ScaleRow fresh;
    fresh.ipPort = comm::ScaleList::DefaultPort.toString();
    detail.setRow(fresh);
    // The window is translated before adjustSize so its size fits the translated texts, then
    // centred over this list.
    lang::translateFormOrWarn(m_dm.language(), u"editcom_Form", &detail);
    detail.ensurePolished();
    detail.adjustSize();
    roundfrmRect(&detail, this);
    if (detail.exec() != QDialog::Accepted)
        return;
    // A negative result means the row was not added. The list is still reloaded, and only a new
    // Index is selected.
    const int index = m_list.add(detail.row());
    if (index < 0)
        showDatabaseError();
    refresh();
    if (index >= 0)
        selectIndex(index);
}

void ScaleListDialog::editScale()
{
    const std::optional<comm::ScaleRow> selected = selectedRow();
    if (!selected)
        return;
    ScaleEditDialog detail(m_list, m_dm.language(), this);
    detail.setRow(*selected);
    lang::translateFormOrWarn(m_dm.language(), u"editcom_Form", &detail);
    detail.ensurePolished();
    detail.adjustSize();
    roundfrmRect(&detail, this);
    if (detail.exec() != QDialog::Accepted)
        return;
    // On failure the error is shown and the list is reloaded anyway.
    if (!m_list.update(detail.row()))
        showDatabaseError();
    refresh();
}

void ScaleListDialog::deleteScale()
{
    const std::optional<comm::ScaleRow> selected = selectedRow();
    if (!selected)
        return; // nothing to delete: no question either
    const auto answer =
        Dialogs::message(this, QMessageBox::Question, lang::UiText::text(lang::key::STR_SYSTEM_MSG),
                         lang::UiText::text(lang::key::STR_ISDELETE_COMMSET),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    if (!m_list.remove(selected->index))
        showDatabaseError();
    // The selection is cleared first, so refresh selects the first row instead of looking for the
    // deleted Index.
    m_grid->clearSelection();
    refresh();
}

void ScaleListDialog::closeList()
{
    // Closing while picking chooses nothing: only RzBitBtn2 confirms a scale.
    if (m_pickMode)
        reject();
    else
        accept();
}

void ScaleListDialog::toggleEnabled()
{
    const std::optional<comm::ScaleRow> selected = selectedRow();
    if (!selected)
        return;
    // Toggles the enabled mark of the selected row by its Index, then reloads so the grid shows
    // the new state.
    if (!m_list.toggleEnabled(selected->index))
        showDatabaseError();
    refresh();
}

void ScaleListDialog::confirmPick()
{
    // Accepting is what makes pickScale return the selected row.
    accept();
}
