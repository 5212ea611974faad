// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/plu/PluAttributeDialog.h"

#include "core/plu/commands/ColumnOrder.h"
#include "gui/lang/TranslateForm.h"
#include "gui/plu/PluGridView.h"
#include "gui/plu/PluTableModel.h"
#include "gui/widgets/Dialogs.h"
#include "gui/widgets/WindowPlacement.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// The Chinese texts are the defaults. The object names are the item codes that translateForm()
// looks up under FrmAttribute each time the window is shown.
PluAttributeDialog::PluAttributeDialog(PluGridView& view, QWidget* parent)
    : QDialog(parent)
    , m_view(view)
{
    setObjectName(u"FrmAttribute"_s);
    setWindowTitle(u"属性"_s);
    setModal(true);

    auto* pages = new QTabWidget(this);
    pages->setObjectName(u"PageControl1"_s);
    // The page is made without a parent; addTab() gives it one.
    auto* page = new QWidget;
    page->setObjectName(u"TabSheet1"_s);
    pages->addTab(page, u"单品资料"_s);

    auto* order = new QGroupBox(u"字段显示顺序"_s, page);
    order->setObjectName(u"GroupBox1"_s);
    m_lbxField = new QListWidget(order);
    m_lbxField->setObjectName(u"LBxField"_s);
    auto* up = new QPushButton(u"上移"_s, order);
    up->setObjectName(u"BtnUP"_s);
    auto* down = new QPushButton(u"下移"_s, order);
    down->setObjectName(u"BtnDown"_s);
    // The stretches above and below keep the two buttons centred beside the list.
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(up);
    moves->addWidget(down);
    moves->addStretch();
    auto* orderLayout = new QHBoxLayout(order);
    orderLayout->addWidget(m_lbxField);
    orderLayout->addLayout(moves);

    auto* other = new QGroupBox(u"其他设置"_s, page);
    other->setObjectName(u"GroupBox2"_s);
    auto* countLabel = new QLabel(u"单品总数量："_s, other);
    countLabel->setObjectName(u"Label1"_s);
    m_edtPluNum = new QLineEdit(other);
    m_edtPluNum->setObjectName(u"EdtPluNum"_s);
    auto* otherLayout = new QHBoxLayout(other);
    otherLayout->addWidget(countLabel);
    otherLayout->addWidget(m_edtPluNum);

    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(order);
    pageLayout->addWidget(other);

    auto* ok = new QPushButton(u"确定"_s, this);
    ok->setObjectName(u"BtnOK"_s);
    ok->setDefault(true);
    auto* cancel = new QPushButton(u"取消"_s, this);
    cancel->setObjectName(u"BtnCancel"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(buttons);

    connect(up, &QPushButton::clicked, this, &PluAttributeDialog::moveTitleUp);
    connect(down, &QPushButton::clicked, this, &PluAttributeDialog::moveTitleDown);
    connect(ok, &QPushButton::clicked, this, &PluAttributeDialog::applyAndClose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns the model's columns plus exactly one more entry: m_trailing, or an empty column when the
// model already shows m_trailing's code. Example: with model columns A,B,C and m_trailing D, the
// result is A,B,C,D; if the model shows D, it is A,B,C,D,{}.
QList<plu::PluColumn> PluAttributeDialog::columnSet() const
{
    QList<plu::PluColumn> columns = m_view.pluModel().columns();
    // A layout loaded since (another language, another file) may show the hidden column again.
    const bool shown = std::any_of(columns.cbegin(), columns.cend(), [this](const plu::PluColumn& column) {
        return column.code == m_trailing.code;
    });
    columns.append(shown ? plu::PluColumn{} : m_trailing);
    return columns;
}

// The list and the count are rebuilt from the model on each show, so edits made before a cancel
// are thrown away.
void PluAttributeDialog::fill()
{
    m_lbxField->clear();
    for (const plu::PluColumn& column : columnSet())
        m_lbxField->addItem(column.title);
    m_edtPluNum->setText(QString::number(m_view.pluModel().pluNum()));
}

// The window is translated before the list is filled; it is then placed against the parent's
// top-level window, if there is one.
void PluAttributeDialog::showEvent(QShowEvent* event)
{
    if (lang::Language* language = m_view.language())
        lang::translateFormOrWarn(*language, objectName(), this);
    fill();
    roundfrmRect(this, parentWidget() ? parentWidget()->window() : nullptr);
    QDialog::showEvent(event);
}

// Only the texts of existing items are rewritten, so titles must not have more entries than the
// list has items.
void PluAttributeDialog::moveTo(QStringList titles, int selected)
{
    for (int i = 0; i < titles.size(); ++i)
        m_lbxField->item(i)->setText(titles[i]);
    m_lbxField->setCurrentRow(selected);
}

namespace {

QStringList titlesOf(const QListWidget* list)
{
    QStringList titles;
    for (int i = 0; i < list->count(); ++i)
        titles.append(list->item(i)->text());
    return titles;
}

} // namespace

// Nothing happens unless the current item is also selected. plu::moveTitleUp() reorders the copied
// titles and returns the row to select.
void PluAttributeDialog::moveTitleUp()
{
    if (m_lbxField->currentItem() == nullptr || !m_lbxField->currentItem()->isSelected())
        return;
    QStringList titles = titlesOf(m_lbxField);
    const int selected = plu::moveTitleUp(titles, m_lbxField->currentRow());
    moveTo(titles, selected);
}

void PluAttributeDialog::moveTitleDown()
{
    if (m_lbxField->currentItem() == nullptr || !m_lbxField->currentItem()->isSelected())
        return;
    QStringList titles = titlesOf(m_lbxField);
    const int selected = plu::moveTitleDown(titles, m_lbxField->currentRow());
    moveTo(titles, selected);
}

// applyAttributes() gets the listed titles, the column set that the titles came from, the typed
// count and the model's current count. A refusal shows its message and closes the window without
// changing the model.
void PluAttributeDialog::applyAndClose()
{
    PluTableModel& model = m_view.pluModel();
    const plu::AttributeResult result =
        plu::applyAttributes(titlesOf(m_lbxField), columnSet(), m_edtPluNum->text(), model.pluNum());
    if (result.refused) {
        Dialogs::message(this, QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                         result.message);
        reject();
        return;
    }
    QList<plu::PluColumn> columns = result.columns;
    // The last entry goes back into m_trailing, so it stays hidden from the grid but is listed
    // again the next time the window is shown.
    m_trailing = columns.takeLast();
    model.setColumns(columns);
    model.setPluNum(result.pluNum);
    m_view.resetColumnWidths();
    accept();
}
