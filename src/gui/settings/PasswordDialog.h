// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace lang {
class Language;
}

/// The password dialog of a clerk (FrmPwd, "设置/修改密码"): the password and its
/// confirmation (EdtPwd, EdtPwd2), each at most 8 characters shown as '*'. Both edits take
/// only the characters of a clerk password (tables::edit::isPasswordCharacter), typed or
/// pasted. OK closes the dialog only when both texts are the same; otherwise it says
/// STR_CONFIRMPWD_ERR and the focus goes back to EdtPwd.
class PasswordDialog : public QDialog
{
    Q_OBJECT

public:
    /// Translated from language when given.
    explicit PasswordDialog(lang::Language* language, QWidget* parent = nullptr);

    /// The password typed (the text of EdtPwd).
    QString password() const;

    QLineEdit* passwordEdit() const { return m_password; }
    QLineEdit* confirmEdit() const { return m_confirm; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

public slots:
    /// BtnOK: accepts when the two texts are equal (case-sensitive).
    void accept() override;

private:
    QLineEdit* m_password;
    QLineEdit* m_confirm;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
