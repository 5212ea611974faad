// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/codec/Result.h"

#include <QString>
#include <QStringView>

class QObject;
class QSqlQueryModel;
class QTableView;
class QWidget;

namespace lang {

class Language;

/// Translates a window, or a part of one, from the language database in the current
/// language of language. prefix is the item-code prefix, normally the window's own
/// objectName(): every window calls translateForm(language, u"FrmX", this) for itself
/// when it is created or shown.
///
/// When component is a window its title is set from the row P when that row gives a text. Then
/// every object inside component (children in creation order, depth first) that has an
/// objectName is translated by the rule of its exact class, with item codes P.C,
/// P.C.Caption, P.C.Hint, P.C.Item<i> (C its objectName); see docs/localization.md for the
/// table of rules. Objects without a name, and Qt's own parts (names starting with "qt_",
/// "__qt__" or "_q_"), are not translated but are looked through; windows inside component (dialogs
/// owned by it) are left alone. A named widget marked with setSubForm() gives the
/// objects inside it the prefix P.<its name>.
///
/// Fails when the current language has no column in languageItem (nothing is changed) or a
/// lookup fails (translation stops there).
codec::Result<void> translateForm(Language& language, QStringView prefix, QObject* component);

/// translateForm() for a window that has no place to show a failure (it translates itself
/// as it is created or shown): a failure is logged with qWarning() and the window keeps the
/// texts it has.
void translateFormOrWarn(Language& language, QStringView prefix, QObject* component);

/// Marks widget (which must have an objectName) as a sub-form, or unmarks it: the objects
/// inside it are translated with the prefix of its window followed by "." and its name.
void setSubForm(QWidget* widget, bool subForm = true);
/// Whether object is marked as a sub-form.
bool isSubForm(const QObject* object);

/// Sets the column titles of a SQL model from the rows P.F (F the name of each field of
/// the model's record) in the current language; a field without a row keeps its title.
/// Fails, changing nothing, when a row's Value4 is not a whole number or a lookup fails.
codec::Result<void> translateFields(Language& language, QStringView prefix, QSqlQueryModel* model);

/// As above for the model of view, which must be a QSqlQueryModel, and also shows a column
/// exactly when its row's Value3 is "1" and sets its width to Value4 characters (the
/// width of "0" in the view's font, plus a margin).
codec::Result<void> translateFields(Language& language, QStringView prefix, QTableView* view);

} // namespace lang
