// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/PluRecord.h"
#include "core/plu/edit/FlagsEdit.h"

#include <QDialog>

class CheckGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class RadioGroup;

/// PluFlagsDialog ("参数"): the flags dialog of a PLU row. It shows the FLAGS bits (CGParaSet), the
/// discount kind (RGDiscount) with the rate (EdtDiscount) or the period discount
/// (EdtZDiscount), and keeps DECIMAL in the hidden EdtDecimalNum. The rules are the core's
/// (plu::edit::flagsDialogFrom, applyFlagsDialog); OK accepts only values they take.
class PluFlagsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PluFlagsDialog(const plu::PluRecord& record, QWidget* parent = nullptr);

    /// The values the controls hold now.
    plu::edit::FlagsDialogValues values() const;

    CheckGroup* paraSet() const { return m_paraSet; }
    RadioGroup* discountMode() const { return m_discountMode; }
    QLineEdit* discountEdit() const { return m_discount; }
    QLineEdit* zDiscountEdit() const { return m_zDiscount; }
    QLineEdit* decimalEdit() const { return m_decimal; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

public slots:
    /// Accepts when the core takes the values; otherwise shows InputErrorInfo and stays.
    void accept() override;

protected:
    /// Translation rebuilds the check boxes: they are connected again when shown.
    void showEvent(QShowEvent* event) override;

private:
    void updateEnabled();
    void connectFlagItems();

    CheckGroup* m_paraSet;
    RadioGroup* m_discountMode;
    QLabel* m_discountLabel;
    QLabel* m_zDiscountLabel;
    QLineEdit* m_discount;
    QLineEdit* m_zDiscount;
    QLineEdit* m_decimal;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
