// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/plu/PluFlagsDialog.h"

#include "core/lang/UiText.h"
#include "gui/widgets/CheckGroup.h"
#include "gui/widgets/Dialogs.h"
#include "gui/widgets/RadioGroup.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Every widget is created with this window as parent, so the window owns it.
PluFlagsDialog::PluFlagsDialog(const plu::PluRecord& record, QWidget* parent)
    : QDialog(parent)
    , m_paraSet(new CheckGroup(this))
    , m_discountMode(new RadioGroup(this))
    , m_discountLabel(new QLabel(u"打折率"_s, this))
    , m_zDiscountLabel(new QLabel(u"时段打折"_s, this))
    , m_discount(new QLineEdit(this))
    , m_zDiscount(new QLineEdit(this))
    , m_decimal(new QLineEdit(this))
    , m_ok(new QPushButton(u"确定"_s, this))
    , m_cancel(new QPushButton(u"取消"_s, this))
{
    setObjectName(u"FrmPara"_s);
    setWindowTitle(u"参数"_s);

    m_paraSet->setObjectName(u"CGParaSet"_s);
    m_paraSet->setTitle(u"标记"_s);
    m_paraSet->setItems({u"允许打折"_s, u"允许退货"_s, u"允许变价"_s, u"袋装销售"_s});
    m_paraSet->setColumns(2);

    m_discountMode->setObjectName(u"RGDiscount"_s);
    m_discountMode->setTitle(u"打折方式"_s);
    m_discountMode->setItems({u"打折率"_s, u"时段打折"_s});
    m_discountMode->setColumns(2);

    m_discountLabel->setObjectName(u"LblDiscount"_s);
    m_zDiscountLabel->setObjectName(u"LblZDiscount"_s);
    m_discount->setObjectName(u"EdtDiscount"_s);
    // With a length of 2, "10" still fits. The validator still accepts half-typed text, so
    // checkFlagsDialog() in accept() makes the final check.
    m_discount->setMaxLength(2);
    m_discount->setValidator(new QIntValidator(0, 10, m_discount));
    m_zDiscount->setObjectName(u"EdtZDiscount"_s);
    m_zDiscount->setMaxLength(6);
    // The C locale makes '.' the decimal point whatever the user's locale is. The length of 6 fits
    // "100.00".
    auto* period = new QDoubleValidator(0.0, 100.0, 2, m_zDiscount);
    period->setNotation(QDoubleValidator::StandardNotation);
    period->setLocale(QLocale::c());
    m_zDiscount->setValidator(period);
    m_decimal->setObjectName(u"EdtDecimalNum"_s);
    // This box is never shown, but its text is loaded from the record and returned by values()
    // unchanged.
    m_decimal->hide();
    m_ok->setObjectName(u"BtnOK"_s);
    m_ok->setDefault(true);
    m_cancel->setObjectName(u"BtnCancel"_s);

    auto* edits = new QGridLayout;
    edits->addWidget(m_discountLabel, 0, 0);
    edits->addWidget(m_discount, 0, 1);
    edits->addWidget(m_zDiscountLabel, 1, 0);
    edits->addWidget(m_zDiscount, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_paraSet);
    layout->addWidget(m_discountMode);
    layout->addLayout(edits);
    layout->addWidget(m_decimal);
    layout->addLayout(buttons);

    // The widgets are loaded from the record before any signal is connected. updateEnabled() then
    // makes the enabled states match the loaded values.
    const plu::edit::FlagsDialogValues values = plu::edit::flagsDialogFrom(record);
    for (int i = 0; i < plu::edit::FlagItemCount; ++i)
        m_paraSet->setChecked(i, values.checked[size_t(i)]);
    m_discountMode->setItemIndex(values.discountMode);
    m_discount->setText(values.discountText);
    m_zDiscount->setText(values.zDiscountText);
    m_decimal->setText(values.decimalText);
    updateEnabled();

    // Item 0 of the flags ("allow discount") switches the discount kind on and off; the kind
    // switches its edit. The check boxes are the group's parts, found as children.
    connectFlagItems();
    connect(m_discountMode, &RadioGroup::itemIndexChanged, this, &PluFlagsDialog::updateEnabled);
    connect(m_ok, &QPushButton::clicked, this, &PluFlagsDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &PluFlagsDialog::reject);
}

// Reads the current state of the widgets. Flag items past the group's count read as unchecked, and
// any discount mode other than 1 reads as 0.
plu::edit::FlagsDialogValues PluFlagsDialog::values() const
{
    plu::edit::FlagsDialogValues values;
    for (int i = 0; i < plu::edit::FlagItemCount; ++i)
        values.checked[size_t(i)] = i < m_paraSet->count() && m_paraSet->isChecked(i);
    values.discountMode = m_discountMode->itemIndex() == 1 ? 1 : 0;
    values.discountText = m_discount->text();
    values.zDiscountText = m_zDiscount->text();
    values.decimalText = m_decimal->text();
    return values;
}

// On any problem a warning is shown and the window stays open with the user's input.
void PluFlagsDialog::accept()
{
    if (plu::edit::checkFlagsDialog(values()) != plu::edit::FlagsProblem::None) {
        Dialogs::message(this, QMessageBox::Warning, lang::UiText::text(u"STR_SYSTEM_MSG"),
                         lang::UiText::text(u"InputErrorInfo"));
        return;
    }
    QDialog::accept();
}

void PluFlagsDialog::showEvent(QShowEvent* event)
{
    // The check boxes are found as children at the time of the call, so calling again on show also
    // reaches boxes made since. Qt::UniqueConnection keeps one connection per box.
    connectFlagItems();
    updateEnabled();
    QDialog::showEvent(event);
}

void PluFlagsDialog::connectFlagItems()
{
    const QList<QCheckBox*> boxes = m_paraSet->findChildren<QCheckBox*>();
    for (QCheckBox* box : boxes)
        connect(box, &QCheckBox::toggled, this, &PluFlagsDialog::updateEnabled, Qt::UniqueConnection);
}

// The enabled rules come from the FlagsDialogValues read now, so this stays right whichever check
// box or mode changed.
void PluFlagsDialog::updateEnabled()
{
    const plu::edit::FlagsDialogValues now = values();
    m_discountMode->setEnabled(now.discountModeEnabled());
    m_discount->setEnabled(now.discountEnabled());
    m_zDiscount->setEnabled(now.zDiscountEnabled());
}
