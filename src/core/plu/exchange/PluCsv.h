// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/plu/PluFile.h"
#include "core/plu/PluRecord.h"

#include <QByteArray>
#include <QByteArrayView>

#include <span>

namespace plu::exchange {

/// The CSV format of PLU lists: UTF-8, a title row naming the fields BARCODE, BATCHNO,
/// NAME, UNITPRICE, INCOMINGPRICE, WARNSTOCK, PSTOCK, DEPTNO, FISITEM, FLAGS, DISCOUNT,
/// DISCOUNTTYPE, DECIMAL, ExtraNumber, ExtraCode, IMAGEPATH (letter case not significant)
/// in any order, then one PLU per record.
class PluCsv
{
public:
    /// The file's bytes: the titles in field order, then rows; prices and DISCOUNT as decimal
    /// text of hundredths ("12.5"), stocks as packedToStr, texts as they are.
    static QByteArray encode(std::span<const PluRecord> rows);

    /// Reads a file's bytes. A missing column leaves its field empty; an unknown, repeated or
    /// empty title is an error. Values are read strictly: prices and DISCOUNT by the price
    /// rule ("12.5" is 1250), stocks by the stock rule, a decimal comma ("13,75") or other
    /// text that is not a number and every value its field cannot hold are errors naming the
    /// row (the title row is row 1) and the column; empty records at the end are ignored.
    /// Errors of the file's structure (a quote left open, bytes that are not UTF-8) name
    /// fileName and the line.
    static PluImport decode(QByteArrayView bytes, const QString& fileName = {});
};

} // namespace plu::exchange
