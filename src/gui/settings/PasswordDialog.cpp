// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/settings/PasswordDialog.h"

#include "core/lang/UiText.h"
#include "core/tables/edit/TableCells.h"
#include "gui/lang/TranslateForm.h"
#include "gui/widgets/Dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

using namespace Qt::StringLiterals;

namespace {

/// checkInputChar: an edit holds only password characters. Every other character, typed or
/// pasted, is dropped (the edit refuses the change).
class PasswordCharacters : public QValidator
{
public:
    using QValidator::QValidator;

    // One disallowed character rejects the whole input, so a paste with a single bad character
    // leaves the edit's old text unchanged; an empty input is Acceptable.
    State validate(QString& input, int& /*pos*/) const override
    {
        for (QChar c : std::as_const(input)) {
            if (!tables::edit::isPasswordCharacter(c))
                return Invalid;
        }
        return Acceptable;
    }
};

QLineEdit* makePasswordEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // Typing or pasting past MaxPasswordChars is cut off by the edit itself, before the validator
    // sees it.
    edit->setMaxLength(tables::edit::MaxPasswordChars);
    edit->setEchoMode(QLineEdit::Password);
    // The validator is a child of the edit and is destroyed along with it.
    edit->setValidator(new PasswordCharacters(edit));
    return edit;
}

QLabel* label(const QString& name, const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    // The buddy lets the label's mnemonic move the focus into its edit.
    l->setBuddy(buddy);
    return l;
}

} // namespace

PasswordDialog::PasswordDialog(lang::Language* language, QWidget* parent)
    : QDialog(parent)
    , m_password(makePasswordEdit(u"EdtPwd"_s, this))
    , m_confirm(makePasswordEdit(u"EdtPwd2"_s, this))
    , m_ok(new QPushButton(u"确定"_s, this))
    , m_cancel(new QPushButton(u"取消"_s, this))
{
    setObjectName(u"FrmPwd"_s);
    setWindowTitle(u"设置/修改密码"_s);
    m_ok->setObjectName(u"BtnOK"_s);
    // As the default button, Enter in either edit presses OK, which goes through the checking
    // accept().
    m_ok->setDefault(true);
    m_cancel->setObjectName(u"BtnCancel"_s);

    auto* form = new QFormLayout;
    form->addRow(label(u"LblPwd"_s, u"密码："_s, m_password, this), m_password);
    form->addRow(label(u"LblPwd2"_s, u"确认密码："_s, m_confirm, this), m_confirm);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Connected to the override, so both the button and Enter run the equality check.
    connect(m_ok, &QPushButton::clicked, this, &PasswordDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &PasswordDialog::reject);
    // Translation runs after every child has its object name; without a language the Chinese texts
    // set here stay.
    if (language)
        lang::translateFormOrWarn(*language, objectName(), this);
}

QString PasswordDialog::password() const
{
    return m_password->text();
}

void PasswordDialog::accept()
{
    // The texts are compared exactly; on a mismatch the dialog stays open with both texts kept.
    if (m_password->text() != m_confirm->text()) {
        Dialogs::message(this, QMessageBox::Critical, lang::UiText::text(lang::key::STR_SYSTEM_MSG),
                         lang::UiText::text(lang::key::STR_CONFIRMPWD_ERR));
        m_password->setFocus();
        return;
    }
    QDialog::accept();
}
