// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/settings/DivisionFlags.h"

#include "core/plu/PluRecord.h"
#include "gui/lang/TranslateForm.h"
#include "gui/plu/PluFlagsDialog.h"
#include "gui/widgets/RadioGroup.h"

#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

std::unique_ptr<PluFlagsDialog> makeDivisionFlagsDialog(const tables::DivisionRecord& division,
                                                        lang::Language* language, QWidget* parent)
{
    // The dialog reads a PLU record: one with the division's flags and decimals and no
    // discount (a rate of 0, which its checks accept).
    plu::PluRecord record;
    record.FLAGS = division.flags;
    record.DECIMAL = division.decimals;
    auto dialog = std::make_unique<PluFlagsDialog>(record, parent);
    if (language)
        lang::translateFormOrWarn(*language, dialog->objectName(), dialog.get());
    // The discount group: the kind, both rates and their labels.
    dialog->discountMode()->hide();
    dialog->discountEdit()->hide();
    dialog->zDiscountEdit()->hide();
    for (const QString& name : {u"LblDiscount"_s, u"LblZDiscount"_s}) {
        if (auto* label = dialog->findChild<QLabel*>(name))
            label->hide();
    }
    dialog->adjustSize();
    return dialog;
}

void applyDivisionFlags(const PluFlagsDialog& dialog, tables::DivisionRecord& division)
{
    plu::PluRecord record;
    plu::edit::EditState state;
    if (plu::edit::applyFlagsDialog(record, dialog.values(), state) != plu::edit::FlagsProblem::None)
        return;
    division.flags = record.FLAGS;
    division.decimals = record.DECIMAL;
}
