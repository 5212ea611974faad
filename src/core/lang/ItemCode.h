// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

/// Item codes of the language database: what a row of languageItem translates. A code is
/// made of a prefix (a window's name, or a window's name and a sub-form's name) and a
/// component's name, joined by dots.
namespace lang::ItemCode {

/// "P.C": a component C of the window or sub-form P.
inline QString component(QStringView prefix, QStringView name)
{
    QString code = prefix.toString();
    code += u'.';
    code += name;
    return code;
}

/// "P.C.Caption": the caption of a component.
inline QString caption(QStringView prefix, QStringView name)
{
    return component(prefix, name) + QStringLiteral(".Caption");
}

/// "P.C.Hint": the hint of a component.
inline QString hint(QStringView prefix, QStringView name)
{
    return component(prefix, name) + QStringLiteral(".Hint");
}

/// "P.C.Item<i>": item i of a list component, without a blank before the number.
inline QString item(QStringView prefix, QStringView name, int index)
{
    return component(prefix, name) + QStringLiteral(".Item") + QString::number(index);
}

/// "P.C.Item": the beginning that every item row of a list component shares (the pattern
/// P.C.Item% matches every row whose code begins with it).
inline QString itemPrefix(QStringView prefix, QStringView name)
{
    return component(prefix, name) + QStringLiteral(".Item");
}

/// "Const.<key>": an entry of the interface text table.
inline QString constant(QStringView key)
{
    QString code = QStringLiteral("Const.");
    code += key;
    return code;
}

} // namespace lang::ItemCode
