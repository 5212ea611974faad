// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/plu/PluColumns.h"

#include "core/lang/LanguageDb.h"
#include "core/lang/UiText.h"
#include "core/storage/Database.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace plu {

QList<PluColumn> defaultPluColumns()
{
    using lang::UiText;
    // Titles are looked up each time this is called, so they follow the current UI language; the
    // order here is the grid's column order.
    return {
        {UiText::text(lang::key::PluTitle0), FieldCode::Barcode},
        {UiText::text(lang::key::PluTitle1), FieldCode::Name},
        {UiText::text(lang::key::PluTitle2), FieldCode::BatchNo},
        {UiText::text(lang::key::PluTitle3), FieldCode::UnitPrice},
        {UiText::text(lang::key::PluTitle4), FieldCode::IncomingPrice},
        {UiText::text(lang::key::PluTitle5), FieldCode::WarnStock},
        {UiText::text(lang::key::PluTitle6), FieldCode::DeptNo},
        {UiText::text(lang::key::HFisItem), FieldCode::FisItem},
        {UiText::text(lang::key::HFlags), FieldCode::Flags},
        {UiText::text(lang::key::PluTitle10), FieldCode::PStock},
    };
}

codec::Result<QList<PluColumn>> loadGridTitle(lang::LanguageDb& db, QStringView langCode)
{
    using Columns = codec::Result<QList<PluColumn>>;
    const auto rows = db.visibleGridColumns(PluGridPrefix, langCode);
    // The error state is checked after the lookup; any rows it returned are then ignored.
    if (db.hasError())
        return Columns::failure(db.errorString());
    QList<PluColumn> columns;
    for (const auto& row : rows) {
        bool ok = false;
        // Column 1 of a row carries the field code (Value1); surrounding blanks are allowed. A
        // non-number or a code outside 1 to 14 is skipped, and duplicate codes are kept.
        const int code = row.value(1).trimmed().toInt(&ok);
        if (ok && isValidFieldCode(code))
            columns.append({row.text, FieldCode(code)});
    }
    // An empty result is still a success, only with the default layout.
    return Columns::success(columns.isEmpty() ? defaultPluColumns() : columns);
}

codec::Result<void> storeGridTitle(lang::LanguageDb& db, QStringView langCode,
                                   const QList<PluColumn>& columns)
{
    // Returns before any transaction starts, and before the code is spliced into the SQL below.
    if (!db.hasLanguage(langCode))
        return codec::Result<void>::failure(u"Unknown language \"%1\""_s.arg(langCode));
    QSqlDatabase connection = app::Database::connection(db.connectionName());
    app::Transaction transaction(connection);
    // The language code was checked against the table's columns, so it can name one.
    const QString sql =
        uR"(UPDATE "languageItem" SET "%1" = ?, "Value2" = ? WHERE "ItemCode" LIKE ? AND "Value1" = ?)"_s.arg(
            langCode);
    QSqlQuery query(connection);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // Zero-padded to two digits: i = 0 gives "01" and i = 8 gives "09"; from the hundredth
        // column on, right(2) keeps only the last two digits ("100" becomes "00").
        const QString order = u"%1"_s.arg(i + 1, 2, 10, QLatin1Char('0')).right(2);
        // Every row under the grid prefix whose Value1 equals the code is updated; a code with no
        // row changes nothing and is not an error.
        if (!app::Database::exec(query, sql,
                                 {columns[i].title, order, PluGridPrefix.toString() + u".%"_s,
                                  QString::number(int(columns[i].code))}))
            return codec::Result<void>::failure(app::Database::errorText(query));
    }
    // All updates are committed together; an earlier failure returns without committing.
    if (!transaction.commit())
        return codec::Result<void>::failure(transaction.errorString());
    // Called only after a successful commit.
    db.reset();
    return codec::Result<void>::success();
}

} // namespace plu
