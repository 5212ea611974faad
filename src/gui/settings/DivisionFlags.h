// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/tables/TableRecords.h"

#include <memory>

class PluFlagsDialog;
class QWidget;

namespace lang {
class Language;
}

/// The flags dialog of a division: the PLU flags dialog (FrmPara) with its discount group
/// hidden, showing the division's flag bits and keeping its decimals in the hidden
/// EdtDecimalNum. Translated from language when given.
std::unique_ptr<PluFlagsDialog> makeDivisionFlagsDialog(const tables::DivisionRecord& division,
                                                        lang::Language* language, QWidget* parent);

/// What an accepted flags dialog gives the division: Flags the sum of 2^i over the checked
/// items, Decimal from EdtDecimalNum. The other fields stay.
void applyDivisionFlags(const PluFlagsDialog& dialog, tables::DivisionRecord& division);
