// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/lang/UiKey.h"
#include "core/lang/UiTextKeys.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace comm {

/// One scale of the scale list (a row of table CommuParaSet).
struct ScaleRow
{
    int index = -1;         ///< Index: the row identity the database assigns; -1 for a new row.
    QString connectionName; ///< ConnectionName: the scale's name, up to 50 characters.
    QString ipPort;         ///< IPPort: the scale's UDP port as text (may be empty).
    int scaleNo = 0;        ///< ScaleNo: unique over the list; a missing value reads as 0.
    QString ipAddress;      ///< IPAddress: dotted IPv4 address; unique over the list.
    bool isEnabled = false; ///< IsEnabled: marked as in use.
    bool isCurrent = false; ///< IsCurrent: the scale picked in the connection window.

    friend bool operator==(const ScaleRow&, const ScaleRow&) = default;
};

/// What the detail window offers for saving: the texts of its fields and the row edited.
struct ScaleInput
{
    int index = -1;         ///< m_nIndex: the edited row's Index, -1 for a new row.
    QString connectionName; ///< Edit1.
    QString scaleNo;        ///< Edit3 as typed.
    QString ipAddress;      ///< Edit4: the address built from the four address fields.
};

/// The scale list kept in table CommuParaSet of the main database: reading, adding,
/// changing and deleting scales, switching IsEnabled, choosing the current scale, and the
/// checks the detail window runs before it saves. Every value is bound, never spliced.
/// Failing calls return false (or nothing) and leave the reason in errorString().
class ScaleList
{
public:
    /// The UiText keys of the detail window's messages, in the order it checks them.
    static constexpr lang::UiKey MsgNoName = lang::key::STR_COMMSET_NONAME;
    static constexpr lang::UiKey MsgNoScaleNo = lang::key::STR_COMMSET_NOSCALENO;
    static constexpr lang::UiKey MsgScaleNoNotNumber = lang::key::STR_COMMSET_SCALENO_NOTNUMBER;
    static constexpr lang::UiKey MsgNoAddress = lang::key::STR_COMMSET_NOADDRESS;
    static constexpr lang::UiKey MsgAddressUsed = lang::key::STR_COMMSET_ADDRESS_USED;
    static constexpr lang::UiKey MsgScaleNoUsed = lang::key::STR_COMMSET_SCALENO_USED;
    /// The UiText key of the error of a change to a row that is not there (%d: its Index).
    static constexpr lang::UiKey MsgNoSuchScale = lang::key::STR_COMMSET_NOSCALE;
    /// The port the detail window always offers.
    static constexpr QStringView DefaultPort = u"5100";

    /// Works on the open database connection called connectionName.
    explicit ScaleList(QString connectionName);

    /// Every row, in Index order ("select * from CommuParaSet"); empty on failure.
    QList<ScaleRow> rows() const;
    /// The row with this Index, if there is one.
    std::optional<ScaleRow> row(int index) const;
    /// The row marked current, if there is one.
    std::optional<ScaleRow> current() const;

    /// Appends row (its index is ignored); returns the Index the database assigned, or -1.
    int add(const ScaleRow& row);
    /// Writes the five edited columns (name, port, number, address, IsEnabled) of the row
    /// with row.index; IsCurrent is left alone. False when no such row exists.
    bool update(const ScaleRow& row);
    /// Deletes the row with this Index (deleting the current scale leaves no current one).
    bool remove(int index);
    /// Inverts IsEnabled of the row with this Index.
    bool toggleEnabled(int index);
    /// Makes the row with this Index the only current one, in one transaction: IsCurrent
    /// is cleared on every other row. False, changing nothing, when no such row exists.
    bool setCurrent(int index);

    /// The detail window's checks, in order: name, scale number given, scale number an
    /// integer, address given, address unused by other rows, scale number unused by other
    /// rows (other rows: all rows for a new one, those with another Index when editing).
    /// Returns the message of the first failure in the current language, or an empty text
    /// when the input may be saved. A database failure while checking returns its error text.
    QString check(const ScaleInput& input) const;

    /// The address text of the four address fields: each in decimal without leading zeros,
    /// joined by "."; empty when the address is blank (every field empty, given as -1).
    static QString addressText(const std::array<int, 4>& fields);
    /// The four fields of a dotted address (missing or unreadable parts are -1).
    static std::array<int, 4> addressFields(QStringView address);
    /// The scale number as the detail window reads it (an integer, blanks around allowed).
    static std::optional<int> parseScaleNo(const QString& text);

    QString errorString() const { return m_error; }

private:
    bool exists(const QString& sql, const QVariant& value, int exceptIndex, bool* found) const;

    QString m_connectionName;
    mutable QString m_error;
};

} // namespace comm
