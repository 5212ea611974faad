// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"
#include "core/plu/PluFile.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace plu {

/// The PLU text file: CR LF lines in the configured code page, every column exactly 20
/// characters (its text, then NUL characters), the picture column 255. Line 1 holds the 13
/// column titles (UiText HBarCode ... HDiscount); every further line one PLU: BARCODE,
/// BATCHNO, NAME, UNITPRICE, INCOMINGPRICE (decimal text of hundredths, "12.5"),
/// WARNSTOCK, DEPTNO, FLAGS, FISITEM, DECIMAL, PSTOCK, DISCOUNTTYPE, DISCOUNT (the stored
/// integer), IMAGEPATH. ExtraNumber and ExtraCode are not part of it: they read as 0 and "".
class PluTextFile : public PluFileFormat
{
public:
    static constexpr int ColumnChars = 20;
    static constexpr int PictureChars = 255;

    QStringList extensions() const override;
    PluImport read(const QString& path, const PluFileOptions& options) const override;
    codec::Result<void> write(const QString& path, std::span<const PluRecord> rows,
                              const PluFileOptions& options) const override;

    /// The file's bytes for rows. Fails when the code page is unknown or a text holds a
    /// character the code page lacks (row, column and character named).
    static codec::Result<QByteArray> encode(std::span<const PluRecord> rows, const QString& codePage);
    /// Reads the bytes of a file: every data line becomes a row (the header line is
    /// skipped, a last line without CR LF counts, an empty end does not). Unreadable numbers
    /// read as 0; values that do not fit their field are errors, and so is a line past
    /// row MaxPluCount.
    static PluImport decode(QByteArrayView bytes, const QString& codePage);
};

} // namespace plu
