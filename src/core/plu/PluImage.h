// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"
#include "core/plu/FieldRules.h"
#include "core/plu/PluRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <span>

namespace plu {

/// Bytes of one record of the PLU table image ("PluData.hex") and of the stock image ("PluStock.hex").
inline constexpr int PluDataRecordSize = 64;
inline constexpr int PluStockRecordSize = 8;
/// Bytes of a name in the PLU table image.
inline constexpr int NameBytes = 20;
/// Bit 15 of the discount word marks a rate (DISCOUNTTYPE 0, DISCOUNT 1 to 10).
inline constexpr quint16 DiscountRateBit = 0x8000;
/// The largest discount rate (DISCOUNTTYPE 0).
inline constexpr quint16 MaxDiscountRate = 10;

/// One finding of the download check: the PLU row (1-based), the field and what is wrong.
struct DownloadIssue
{
    int row = 0;
    PluField field = PluField::Name;
    QString text; ///< the message, naming row, field and the character or the cut
};

/// What the download check found: errors stop a download, warnings are reported with it.
struct DownloadCheck
{
    QList<DownloadIssue> errors;
    QList<DownloadIssue> warnings;
    bool ok() const { return errors.isEmpty(); }
};

/// Checks rows before their images are built: characters of NAME that the code page
/// cannot hold and characters of BARCODE or ExtraCode above U+00FF (the image keeps one
/// byte a character) are errors, each reported with row, field and character; so are an
/// article number above 999999, a DISCOUNT beyond 15 bits and a DISCOUNTTYPE other than 0
/// or 1. A name longer than 20 bytes in the code page is a warning (it is cut at a
/// character boundary). An unknown code page is an error of row 0.
DownloadCheck checkDownloadRows(std::span<const PluRecord> rows, const QString& codePage);

/// The PLU table image of rows (PLU rows 1 to rows.size()): 64 big-endian bytes a PLU.
/// UNITPRICE, INCOMINGPRICE, WARNSTOCK, the discount word (DISCOUNT, with bit 15 set for a
/// rate of 1 to 10; no discount is 00 00), NAME in the code page cut to 20 bytes at a
/// character boundary, the barcode (or the article number's digits) one byte a character,
/// BATCHNO as 6 packed BCD digits, DEPTNO, FISITEM, FLAGS, 3, ExtraCode one byte a
/// character, ExtraNumber (0 sent as FFFF). Fails only for an unknown code page; run
/// checkDownloadRows() first.
codec::Result<QByteArray> buildPluDataImage(std::span<const PluRecord> rows, const QString& codePage);

/// Builds the PLU table image part by part with one name encoder for all parts, so that a
/// long list can report its progress and stop between parts. buildPluDataImage() is the
/// whole list as one part.
class PluDataImageBuilder
{
public:
    explicit PluDataImageBuilder(const QString& codePage);
    ~PluDataImageBuilder();
    PluDataImageBuilder(const PluDataImageBuilder&) = delete;
    PluDataImageBuilder& operator=(const PluDataImageBuilder&) = delete;

    /// False for an unknown code page (error() says so); nothing can be appended then.
    bool isValid() const;
    QString error() const;
    /// Appends the 64-byte records of rows.
    void append(std::span<const PluRecord> rows);
    /// The image built so far; the builder starts empty again.
    QByteArray take();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

/// The stock image: 8 bytes a PLU: PSTOCK big-endian, 00 00, ExtraNumber (0 sent as FFFF).
QByteArray buildPluStockImage(std::span<const PluRecord> rows);

/// The 6 decimal digits of an article number (at most 999999) as 3 bytes of packed BCD.
void batchNoToBcd(quint32 batchNo, quint8* out);

} // namespace plu
