// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

#include <array>

class QLineEdit;

/// An IPv4 address control: four fields, each empty or a number from 0 to 255, joined by
/// dots. Typing a dot or a third digit moves on to the next field; Backspace in an empty
/// field moves back. The fields are named Field1 to Field4.
class IpAddressEdit : public QWidget
{
    Q_OBJECT

public:
    explicit IpAddressEdit(QWidget* parent = nullptr);

    /// Field n (1 to 4): its number, or -1 when it is empty.
    int field(int n) const;
    /// Sets field n (1 to 4); a value outside 0-255 empties it.
    void setField(int n, int value);
    /// The four fields (-1 for an empty one).
    std::array<int, 4> fields() const;
    /// Fills the fields from a dotted address; missing or unreadable parts stay empty.
    void setAddress(const QString& address);
    /// Empties every field.
    void clear();
    /// The edit of field n (1 to 4).
    QLineEdit* fieldEdit(int n) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<QLineEdit*, 4> m_fields{};
};
