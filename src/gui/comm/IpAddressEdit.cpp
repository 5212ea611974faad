// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/comm/IpAddressEdit.h"

#include "core/comm/ScaleList.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

using namespace Qt::StringLiterals;

namespace {

/// One address field: empty or a decimal number from 0 to 255, nothing else. (QIntValidator
/// lets 999 through as an intermediate value, which a field must never hold.)
class ByteValidator : public QValidator
{
public:
    using QValidator::QValidator;

    // An empty field is acceptable, so a field can be cleared. More than three characters or any
    // non-digit is invalid. Three digits are read as a number: "255" and "007" pass, and "256" is
    // invalid.
    State validate(QString& input, int&) const override
    {
        if (input.isEmpty())
            return Acceptable;
        if (input.size() > 3)
            return Invalid;
        for (const QChar c : input) {
            if (c < u'0' || c > u'9')
                return Invalid;
        }
        return input.toInt() <= 255 ? Acceptable : Invalid;
    }
};

} // namespace

IpAddressEdit::IpAddressEdit(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // Builds four fields with a dot label between each pair. Each lambda captures its own field
    // number i.
    for (int i = 0; i < 4; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(u"Field%1"_s.arg(i + 1));
        edit->setValidator(new ByteValidator(edit));
        edit->setMaxLength(3);
        edit->setAlignment(Qt::AlignCenter);
        // This widget sees each field's key presses first (see eventFilter).
        edit->installEventFilter(this);
        m_fields[size_t(i)] = edit;
        if (i > 0)
            layout->addWidget(new QLabel(u"."_s, this));
        layout->addWidget(edit);
        // textEdited fires only on user input, so setText from setField never moves the focus.
        connect(edit, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            // Three digits fill a field: go on to the next one, as the platform's control does.
            if (text.size() == 3 && i < 3) {
                m_fields[size_t(i + 1)]->setFocus();
                m_fields[size_t(i + 1)]->selectAll();
            }
        });
    }
    // Focus given to the control, for example through a label's buddy, goes to the first field.
    setFocusProxy(m_fields[0]);
}

QLineEdit* IpAddressEdit::fieldEdit(int n) const
{
    // An n outside 1 to 4 gives nullptr. field() then returns -1 and setField() does nothing.
    return n >= 1 && n <= 4 ? m_fields[size_t(n - 1)] : nullptr;
}

int IpAddressEdit::field(int n) const
{
    const QLineEdit* edit = fieldEdit(n);
    if (!edit || edit->text().isEmpty())
        return -1;
    bool ok = false;
    const int value = edit->text().toInt(&ok, 10);
    // Also gives -1 for text that does not read as a number in 0 to 255.
    return ok && value >= 0 && value <= 255 ? value : -1;
}

void IpAddressEdit::setField(int n, int value)
{
    if (QLineEdit* edit = fieldEdit(n))
        edit->setText(value >= 0 && value <= 255 ? QString::number(value) : QString());
}

std::array<int, 4> IpAddressEdit::fields() const
{
    return {field(1), field(2), field(3), field(4)};
}

void IpAddressEdit::setAddress(const QString& address)
{
    // Each part goes through setField, so any part outside 0 to 255 leaves its field empty.
    const std::array<int, 4> parts = comm::ScaleList::addressFields(address);
    for (int n = 1; n <= 4; ++n)
        setField(n, parts[size_t(n - 1)]);
}

void IpAddressEdit::clear()
{
    for (QLineEdit* edit : m_fields)
        edit->clear();
}

bool IpAddressEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    for (int i = 0; i < 4; ++i) {
        QLineEdit* edit = m_fields[size_t(i)];
        if (watched != edit)
            continue;
        // In fields 1 to 3 a dot is always consumed, so it never appears as text. It moves on only
        // when the current field already holds digits. In field 4 the dot goes on to the edit,
        // whose validator refuses it.
        if ((key->text() == u"."_s || key->key() == Qt::Key_Period) && i < 3) {
            if (!edit->text().isEmpty()) {
                m_fields[size_t(i + 1)]->setFocus();
                m_fields[size_t(i + 1)]->selectAll();
            }
            return true;
        }
        // Backspace in an empty field, other than the first, is consumed. It puts the cursor at
        // the end of the previous field without deleting anything.
        if (key->key() == Qt::Key_Backspace && edit->text().isEmpty() && i > 0) {
            m_fields[size_t(i - 1)]->setFocus();
            m_fields[size_t(i - 1)]->end(false);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
