// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/PackedNumber.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <array>
#include <span>
#include <vector>

namespace plu {

/// Widths of the fixed text fields of a PLU, in UTF-16 characters.
inline constexpr int BarcodeChars = 16;
inline constexpr int NameChars = 20;
inline constexpr int ExtraCodeChars = 5;

/// The number of records of a PluTable: index 0 is the title row and never a PLU, index
/// 65536 is past the largest grid, so rows 1 to 65535 carry PLUs.
inline constexpr int PluTableSize = 65537;
inline constexpr int MaxPluCount = 65535;

/// The largest article number: the scale keeps it as 6 packed decimal digits.
inline constexpr quint32 MaxBatchNo = 999999;
/// DISCOUNTTYPE values.
inline constexpr quint8 DiscountRate = 0;   ///< a whole-number rate 0 to 10 in DISCOUNT
inline constexpr quint8 DiscountPeriod = 1; ///< 0.00 to 100.00 kept as hundredths in DISCOUNT
/// The largest DISCOUNT the scale can carry: bit 15 of the discount word marks a rate.
inline constexpr quint16 MaxDiscount = 0x7FFF;

/// FLAGS bits.
inline constexpr quint8 FlagAllowDiscount = 0x01;
inline constexpr quint8 FlagAllowReturn = 0x02;
inline constexpr quint8 FlagAllowPriceChange = 0x04;
inline constexpr quint8 FlagBaggedSale = 0x08;

/// One PLU (article) of a scale's catalogue. Texts are fixed UTF-16 fields: the characters
/// after the text are zero, a field filled to its width has no terminator. Use the text
/// accessors instead of touching the arrays.
struct PluRecord
{
    std::array<char16_t, BarcodeChars> BARCODE{};
    /// Article number (货号), shown unsigned; 0 means none.
    quint32 BATCHNO = 0;
    std::array<char16_t, NameChars> NAME{};
    /// Selling price in hundredths of the currency unit (two-decimal languages) or whole units.
    quint32 UNITPRICE = 0;
    /// Purchase price, same unit.
    quint32 INCOMINGPRICE = 0;
    /// Stock level below which the scale warns.
    codec::PackedNumber WARNSTOCK;
    /// A rate 0 to 10 (DISCOUNTTYPE 0) or hundredths of a period discount (DISCOUNTTYPE 1).
    quint16 DISCOUNT = 0;
    quint8 DISCOUNTTYPE = DiscountRate;
    quint8 DEPTNO = 0;
    /// FlagAllowDiscount | FlagAllowReturn | FlagAllowPriceChange | FlagBaggedSale.
    quint8 FLAGS = 0;
    /// Tax item index.
    quint8 FISITEM = 0;
    /// Decimal places; 0 means not yet set, an emptied record has 3.
    quint8 DECIMAL = 0;
    /// Stock quantity.
    codec::PackedNumber PSTOCK;
    /// A further numeric attribute; 0 means not set.
    quint16 ExtraNumber = 0;
    /// A further short code, one byte a character on the wire.
    std::array<char16_t, ExtraCodeChars> ExtraCode{};
    /// File name of the PLU's picture in the home's pluimage folder.
    QString IMAGEPATH;

    /// The texts: the characters up to the first zero character or the field's end.
    QString barcode() const { return fieldText(BARCODE); }
    QString name() const { return fieldText(NAME); }
    QString extraCode() const { return fieldText(ExtraCode); }
    /// Store a text, cut to the field's width (a surrogate pair is never split).
    void setBarcode(QStringView text) { setFieldText(BARCODE, text); }
    void setName(QStringView text) { setFieldText(NAME, text); }
    void setExtraCode(QStringView text) { setFieldText(ExtraCode, text); }

    /// A row without barcode, name and article number: its zero values are not shown.
    bool isBlank() const { return BARCODE[0] == 0 && NAME[0] == 0 && BATCHNO == 0; }

    /// Empties the record the way the grid does: every field 0 or empty, DECIMAL 3.
    void clear();

    /// Key of both hash tables and of the uniqueness check: the barcode, or when that is
    /// empty the article number in decimal.
    QString key() const;

    friend bool operator==(const PluRecord&, const PluRecord&) = default;

    static QString fieldText(std::span<const char16_t> field);
    static void setFieldText(std::span<char16_t> field, QStringView text);
};

/// The PLU list of the current scale: PluTableSize records, row n belongs to grid row n,
/// row 0 is never a PLU. Starts zeroed.
class PluTable
{
public:
    PluTable();

    PluRecord& operator[](int row) { return m_rows[size_t(row)]; }
    const PluRecord& operator[](int row) const { return m_rows[size_t(row)]; }
    static constexpr int size() { return PluTableSize; }

    /// getRecordCount: the number of PLU rows in use, that is the highest row at or below
    /// lastRow whose NAME is not empty (0 when none). Rows above it count even when empty;
    /// a nameless PLU at the end is not counted. lastRow is the grid's last row (its row
    /// count - 1); by default the largest grid.
    int getRecordCount(int lastRow = MaxPluCount) const;

    /// Empties rows from to to (inclusive, clamped to the table) as PluRecord::clear() does.
    void clearRows(int from, int to);
    /// Empties every record (the "New" command).
    void clearAll() { clearRows(0, PluTableSize - 1); }

    /// Rows 1 to count as a span (count clamped to MaxPluCount).
    std::span<const PluRecord> plus(int count) const;

    /// Replaces rows 1 to rows.size() by rows and empties every row after them.
    void assign(std::span<const PluRecord> rows);

private:
    std::vector<PluRecord> m_rows;
};

} // namespace plu
