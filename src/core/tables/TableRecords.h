// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <array>
#include <optional>

namespace tables {

/// A fixed array of records numbered First to Last (inclusive). Grid row r shows record r;
/// the records outside 1 to ShownRows are loaded and saved but not shown.
template <typename Record, int First, int Last, int Shown> class RecordTable
{
public:
    static constexpr int FirstRecord = First;
    static constexpr int LastRecord = Last;
    /// The grid shows rows 1 to ShownRows.
    static constexpr int ShownRows = Shown;
    static constexpr int Count = Last - First + 1;

    /// Record number (First to Last).
    Record& operator[](int number) { return m_records[size_t(number - First)]; }
    const Record& operator[](int number) const { return m_records[size_t(number - First)]; }
    static constexpr bool contains(int number) { return number >= First && number <= Last; }

    /// Empties every record.
    void clear() { m_records.fill(Record{}); }

    friend bool operator==(const RecordTable&, const RecordTable&) = default;

private:
    std::array<Record, size_t(Count)> m_records{};
};

/// A clerk (cashier). The clerk number is the row number.
struct ClerkRecord
{
    QString id;          ///< the clerk number as text (short text, up to 255 characters)
    QString name;        ///< up to 10 bytes in the code page reach the scale
    QString password;    ///< in clear in memory; scrambled only in the database
    quint16 purview = 0; ///< rights bits (ClerkRight)

    friend bool operator==(const ClerkRecord&, const ClerkRecord&) = default;
};

/// The rights bits of ClerkRecord::purview.
enum ClerkRight : quint16
{
    RightRefund = 1 << 0,
    RightPurchase = 1 << 1,
    RightSalesReport = 1 << 2,
    RightPurchaseReport = 1 << 3,
    RightXReport = 1 << 4,
    RightZReport = 1 << 5,
    RightPluSetting = 1 << 6,
    RightSetting = 1 << 7,
    RightCustomerSetting = 1 << 8,
};

/// A department: a name and a short reserved text.
struct DeptRecord
{
    QString id;
    QString name;
    QString reserved; ///< not shown in the grid

    friend bool operator==(const DeptRecord&, const DeptRecord&) = default;
};

/// A division (the upper level of article grouping).
struct DivisionRecord
{
    QString number; ///< the division number as text
    QString name;
    qint64 unitPrice = 0; ///< ten-thousandths (a currency value with four decimals)
    quint8 decimals = 0;  ///< decimals of the price
    quint8 flags = 0;     ///< DivisionFlag bits
    quint8 fiscalItem = 0;
    QString reserve; ///< not shown in the grid

    friend bool operator==(const DivisionRecord&, const DivisionRecord&) = default;
};

/// The bits of DivisionRecord::flags.
enum DivisionFlag : quint8
{
    DivisionDiscount = 1 << 0,
    DivisionRefund = 1 << 1,
    DivisionPriceChange = 1 << 2,
    DivisionBagged = 1 << 3,
};

/// A promoter (sales staff member).
struct PromoterRecord
{
    QString id;
    QString name;
    QString reserve;

    friend bool operator==(const PromoterRecord&, const PromoterRecord&) = default;
};

/// An entry of one of the two default-value lists.
struct DefaultRecord
{
    QString id;
    QString name;
    QString reserved; ///< not shown in the grid

    friend bool operator==(const DefaultRecord&, const DefaultRecord&) = default;
};

/// Clerks 1 to 100; the grid shows 1 to 99.
using ClerkTable = RecordTable<ClerkRecord, 1, 100, 99>;
/// Departments 0 to 99; record 0 is not used.
using DeptTable = RecordTable<DeptRecord, 0, 99, 99>;
/// Divisions 0 to 6; record 0 is kept in iap.ini but not shown.
using DivisionTable = RecordTable<DivisionRecord, 0, 6, 6>;
/// Promoters 0 to 50; record 0 is kept in iap.ini but not shown.
using PromoterTable = RecordTable<PromoterRecord, 0, 50, 50>;
/// Entries 0 to 70 of one default-value list; record 0 is not used.
using DefaultTable = RecordTable<DefaultRecord, 0, 70, 70>;

/// The six settings tables of one scale.
struct SettingsTables
{
    ClerkTable clerks;
    DeptTable departments;
    DivisionTable divisions;
    PromoterTable promoters;
    DefaultTable defaults1;
    DefaultTable defaults2;
};

/// The six tables, for messages, file names and dispatching.
enum class TableKind
{
    Clerk,
    Dept,
    Division,
    Promoter,
    Default1,
    Default2
};

/// The grid rows (1 to ShownRows) of kind's table in tables whose name is not empty.
int namedRows(TableKind kind, const SettingsTables& tables);

/// Ten-thousandths in a currency value's unit.
inline constexpr qint64 PriceScale = 10000;
/// The highest division price, in ten-thousandths (990000).
inline constexpr qint64 MaxDivisionPrice = 990000 * PriceScale;

/// Reads a decimal text ("12.5", "0.0001", "990000") into ten-thousandths by integer
/// arithmetic, never through a floating-point number or the locale. Blanks around the
/// text are ignored; one '.' or ',' separates the decimals; digits beyond the fourth
/// decimal are rounded half up. Nothing for an empty text, a sign, other characters or a
/// value beyond 64 bits.
std::optional<qint64> priceFromText(QStringView text);

/// Ten-thousandths as the shortest decimal text: "12.5", "12.345", "990000", "0".
QString priceToText(qint64 tenThousandths);

/// Ten-thousandths rounded half up to hundredths (12.345 gives 1235).
qint64 priceToHundredths(qint64 tenThousandths);

} // namespace tables
