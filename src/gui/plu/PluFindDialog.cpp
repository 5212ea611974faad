// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/plu/PluFindDialog.h"

#include "core/lang/UiText.h"
#include "core/plu/commands/PluFind.h"
#include "gui/lang/TranslateForm.h"
#include "gui/plu/PluGridView.h"
#include "gui/plu/PluTableModel.h"
#include "gui/widgets/Dialogs.h"
#include "gui/widgets/WindowPlacement.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

// The object names are the item codes for FrmFind that translateForm() uses; the Chinese texts are
// the defaults it replaces.
PluFindDialog::PluFindDialog(PluGridView& view, QWidget* parent)
    : QDialog(parent)
    , m_view(view)
{
    setObjectName(u"FrmFind"_s);
    setWindowTitle(u"查找"_s);
    setModal(false);

    auto* title = new QLabel(u"查找标题"_s, this);
    title->setObjectName(u"Label1"_s);
    m_cmSearch = new QComboBox(this);
    m_cmSearch->setObjectName(u"cmSearch"_s);
    // The position of each item is the field index that findPluRow() receives, so the order of the
    // items must match it.
    m_cmSearch->addItems({u"商品条码"_s, u"商品名称"_s, u"货号"_s, u"单价"_s, u"进价"_s, u"警告库存"_s,
                          u"库存量"_s, u"所属部门"_s, u"税种税目索引号"_s, u"参数"_s});
    auto* equals = new QLabel(u"＝"_s, this);
    equals->setObjectName(u"Label2"_s);
    m_edtContext = new QLineEdit(this);
    m_edtContext->setObjectName(u"EdtContext"_s);
    auto* find = new QPushButton(u"查找"_s, this);
    find->setObjectName(u"BtnFind"_s);
    find->setDefault(true);
    auto* cancel = new QPushButton(u"取消"_s, this);
    cancel->setObjectName(u"BtnCancel"_s);

    auto* fields = new QGridLayout;
    fields->addWidget(title, 0, 0);
    fields->addWidget(m_cmSearch, 0, 1);
    fields->addWidget(equals, 1, 0, Qt::AlignRight);
    fields->addWidget(m_edtContext, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(find);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(find, &QPushButton::clicked, this, &PluFindDialog::findFirst);
    // close() only hides the window, which is kept and shown again later.
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

// Each show translates the window and resets the field choice to item 0; the value typed last time
// stays in the box.
void PluFindDialog::showEvent(QShowEvent* event)
{
    if (lang::Language* language = m_view.language())
        lang::translateFormOrWarn(*language, objectName(), this);
    m_cmSearch->setCurrentIndex(0);
    roundfrmRect(this, parentWidget() ? parentWidget()->window() : nullptr);
    QDialog::showEvent(event);
}

// The search uses the model's table, the chosen field index, the typed text and PluNum.
void PluFindDialog::findFirst()
{
    PluTableModel& model = m_view.pluModel();
    const int row =
        plu::findPluRow(model.table(), m_cmSearch->currentIndex(), m_edtContext->text(), model.pluNum());
    // Rows found count from 1; any result of 0 or below is reported as no data. The window stays
    // open in both cases.
    if (row > 0) {
        m_view.selectWholeRow(row);
        return;
    }
    Dialogs::message(this, QMessageBox::Information, lang::UiText::text(lang::key::STR_SYSTEM_MSG),
                     lang::UiText::text(lang::key::STR_NODATA));
}
