// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/comm/ScaleEditDialog.h"

#include "core/lang/UiText.h"
#include "gui/comm/IpAddressEdit.h"
#include "gui/lang/TranslateForm.h"
#include "gui/widgets/Dialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Makes a label with the given object name whose mnemonic focuses buddy.
QLabel* label(const QString& name, const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setBuddy(buddy);
    return l;
}

} // namespace

ScaleEditDialog::ScaleEditDialog(comm::ScaleList& list, lang::Language& language, QWidget* parent)
    : QDialog(parent)
    , m_list(list)
    , m_language(language)
{
    setObjectName(u"editcom_Form"_s);
    setWindowTitle(u"通讯参数明细设置"_s);

    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(u"Edit1"_s);
    m_nameEdit->setMaxLength(50);
    // Read-only: setRow fills it with the default port or the row's own port.
    m_portEdit = new QLineEdit(comm::ScaleList::DefaultPort.toString(), this);
    m_portEdit->setObjectName(u"Edit2"_s);
    m_portEdit->setReadOnly(true);
    m_scaleNoEdit = new QLineEdit(this);
    m_scaleNoEdit->setObjectName(u"Edit3"_s);
    m_address = new IpAddressEdit(this);
    m_address->setObjectName(u"phIPAddress1"_s);
    // A hidden edit that holds the dotted address text. setRow copies the row's address into it,
    // saveScale rewrites it from the four fields, and row() reads it. So row() read without a save
    // still gives the address the window was filled with.
    m_addressText = new QLineEdit(this);
    m_addressText->setObjectName(u"Edit4"_s);
    m_addressText->setVisible(false);
    m_enabledBox = new QCheckBox(u"启用"_s, this);
    m_enabledBox->setObjectName(u"CheckBox1"_s);
    m_saveButton = new QPushButton(u"保存(&S)"_s, this);
    m_saveButton->setObjectName(u"RzBitBtn1"_s);
    m_saveButton->setDefault(true);
    m_closeButton = new QPushButton(u"关闭(&C)"_s, this);
    m_closeButton->setObjectName(u"RzBitBtn2"_s);

    auto* form = new QFormLayout;
    form->addRow(label(u"Label1"_s, u"名称  "_s, m_nameEdit, this), m_nameEdit);
    form->addRow(label(u"Label2"_s, u"端口"_s, m_portEdit, this), m_portEdit);
    form->addRow(label(u"Label3"_s, u"称号"_s, m_scaleNoEdit, this), m_scaleNoEdit);
    form->addRow(label(u"Label4"_s, u"IP地址"_s, m_address, this), m_address);
    form->addRow(QString(), m_enabledBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_addressText);
    layout->addLayout(buttons);

    connect(m_saveButton, &QPushButton::clicked, this, &ScaleEditDialog::saveScale);
    connect(m_closeButton, &QPushButton::clicked, this, &ScaleEditDialog::closeWithoutSaving);
}

// The window is translated at every showing under "editcom_Form".
void ScaleEditDialog::showEvent(QShowEvent* event)
{
    lang::translateFormOrWarn(m_language, u"editcom_Form", this);
    QDialog::showEvent(event);
}

void ScaleEditDialog::setRow(const comm::ScaleRow& row)
{
    // A negative index marks a new scale.
    m_index = row.index;
    m_nameEdit->setText(row.connectionName);
    // The port is not editable: a new scale gets the usual 5100, an existing one keeps its own.
    m_portEdit->setText(row.index < 0 ? comm::ScaleList::DefaultPort.toString() : row.ipPort);
    // A new scale shows an empty number rather than its default one.
    m_scaleNoEdit->setText(row.index < 0 ? QString() : QString::number(row.scaleNo));
    m_address->setAddress(row.ipAddress);
    m_addressText->setText(row.ipAddress);
    m_enabledBox->setChecked(row.isEnabled);
}

comm::ScaleRow ScaleEditDialog::row() const
{
    comm::ScaleRow row;
    row.index = m_index;
    row.connectionName = m_nameEdit->text();
    row.ipPort = m_portEdit->text();
    // Text that parseScaleNo cannot read becomes 0; the checks in saveScale see the raw text
    // instead.
    row.scaleNo = comm::ScaleList::parseScaleNo(m_scaleNoEdit->text()).value_or(0);
    row.ipAddress = m_addressText->text();
    row.isEnabled = m_enabledBox->isChecked();
    return row;
}

void ScaleEditDialog::saveScale()
{
    // The address text is rebuilt from the fields before the checks, so the checks and row() see
    // the same address.
    m_addressText->setText(comm::ScaleList::addressText(m_address->fields()));
    comm::ScaleInput input;
    input.index = m_index;
    input.connectionName = m_nameEdit->text();
    input.scaleNo = m_scaleNoEdit->text();
    input.ipAddress = m_addressText->text();
    // An empty message means every check passed. Otherwise the message is shown and the window
    // stays open for correction.
    const QString message = m_list.check(input);
    if (!message.isEmpty()) {
        Dialogs::message(this, QMessageBox::Warning, lang::UiText::text(lang::key::STR_SYSTEM_ERR), message);
        return;
    }
    accept();
}

void ScaleEditDialog::closeWithoutSaving()
{
    reject();
}
