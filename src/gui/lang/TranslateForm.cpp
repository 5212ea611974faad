// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/lang/TranslateForm.h"

#include "core/lang/ItemCode.h"
#include "core/lang/Language.h"
#include "gui/widgets/CheckGroup.h"
#include "gui/widgets/CheckList.h"
#include "gui/widgets/RadioGroup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <optional>

using namespace Qt::StringLiterals;

namespace lang {

namespace {

// The name of the dynamic property that marks a widget as a sub-form; walk extends the code prefix
// for the children of a widget that carries it.
const char* const subFormProperty = "scaledeskSubForm";

/// A hint is "short|long": the short part is the tool tip, the long part the status-bar
/// text; a hint without '|' is both.
QString shortHint(const QString& hint)
{
    // For "short|long" this gives "short"; a hint without a bar gives the whole hint.
    return hint.section(u'|', 0, 0);
}

QString longHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    // Only the first bar splits: "a|b|c" gives "b|c" here, while shortHint gives "a".
    return bar < 0 ? hint : hint.mid(bar + 1);
}

template <typename T> void applyHint(T* target, const QString& hint)
{
    target->setToolTip(shortHint(hint));
    target->setStatusTip(longHint(hint));
}

/// The tab widget that shows page as one of its tabs, or nullptr.
QTabWidget* tabWidgetOf(QWidget* page)
{
    // A tab page's parent is the tab widget's internal stack, so the tab widget is the stack's
    // parent; the indexOf check rejects stacks that are not a tab widget's own page stack.
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

/// Whether name is one that Qt gives the parts of its own widgets (a tab widget's stack, a
/// tab bar's scroll buttons, a wizard's buttons).
bool isQtInternal(const QString& name)
{
    // Objects with such names never produce a language code; walk still visits their children.
    return name.startsWith(u"qt_"_s) || name.startsWith(u"__qt__"_s) || name.startsWith(u"_q_"_s);
}

template <typename T> bool isExactly(const QObject* object)
{
    // An exact metaObject match means a subclass of a handled class, for example of QLabel,
    // matches no rule, so the order of the rules in apply does not decide which one runs.
    return object->metaObject() == &T::staticMetaObject;
}

/// One run of translateForm: the language, and the first error met.
class Translator
{
public:
    // The language code is read once, so the whole walk uses one language even if the code changes
    // while it runs.
    explicit Translator(Language& language)
        : m_db(language.db())
        , m_code(language.code())
    {}

    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }

    /// The text of code, or nothing when there is no row (or after an error).
    std::optional<QString> text(const QString& code)
    {
        // After the first error every lookup returns nothing, so no further widget is changed and
        // walk soon stops.
        if (failed())
            return std::nullopt;
        std::optional<LangRow> row = m_db.row(code, m_code);
        if (m_db.hasError()) {
            m_error = m_db.errorString();
            return std::nullopt;
        }
        // A row whose cell is empty gives an empty text, not nothing, so textOrEmpty and
        // translation treat it differently.
        return row ? std::optional<QString>(row->text) : std::nullopt;
    }

    /// The translation of code for the rules that keep a text unless the language gives
    /// one: the text of the row when there is one and its cell is not empty.
    std::optional<QString> translation(const QString& code)
    {
        std::optional<QString> found = text(code);
        // An empty cell counts as no translation, so widgets under these rules keep their current
        // text.
        return found && !found->isEmpty() ? found : std::nullopt;
    }

    /// The text of code, or the empty text when there is no row.
    QString textOrEmpty(const QString& code) { return text(code).value_or(QString()); }

    QStringList itemTexts(const QString& prefix)
    {
        QStringList texts;
        if (failed())
            return texts;
        // Only one query is run for all the items of a control; the texts come back in the order
        // the database gives them.
        const QList<LangRow> rows = m_db.rowsStartingWith(prefix, m_code);
        if (m_db.hasError()) {
            m_error = m_db.errorString();
            return texts;
        }
        for (const LangRow& row : rows)
            texts.append(row.text);
        return texts;
    }

    void translateWindowTitle(QStringView prefix, QWidget* window)
    {
        // The window title uses the prefix itself as its code.
        if (const auto title = translation(prefix.toString()))
            window->setWindowTitle(*title);
    }

    void walk(const QString& prefix, QObject* parent)
    {
        // A copy: the rules that rebuild a group's items create and delete objects while the
        // walk runs, and it must never iterate a list that changes under it.
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
        const QObjectList children = parent->children();
        for (QObject* child : children) {
            if (failed())
                return;
            // A menu is a window of its own but belongs to this form, so it is still translated;
            // other child windows are skipped.
            if (child->isWidgetType()) {
                auto* widget = static_cast<QWidget*>(child);
                // A window inside this one (a dialog it owns) translates itself.
                if (widget->isWindow() && !qobject_cast<QMenu*>(widget))
                    continue;
            }
            const QString name = child->objectName();
            // Unnamed and Qt-internal objects are not translated, but walk still goes into them so
            // that their named children are reached.
            const bool named = !name.isEmpty() && !isQtInternal(name);
            if (named)
                apply(prefix, name, child);
            if (failed())
                return;
            // Only a named sub-form starts a new prefix for its children; any other container,
            // such as a plain group box, passes the form's prefix on unchanged.
            walk(named && isSubForm(child) ? ItemCode::component(prefix, name) : prefix, child);
        }
    }

private:
    /// The text and the hint of an action or a tool button: each only with a text.
    template <typename T> void translateCaptionAndHint(T* target, const QString& p, const QString& c)
    {
        // Each text is set only from a non-empty translation, so a missing row leaves the caption
        // or hint as it was.
        if (const auto caption = translation(ItemCode::caption(p, c)))
            target->setText(*caption);
        if (const auto hint = translation(ItemCode::hint(p, c)))
            applyHint(target, *hint);
    }

    void apply(const QString& p, const QString& c, QObject* object)
    {
        // Unlike labels, a push button with no row gets an empty caption and an empty hint.
        if (isExactly<QPushButton>(object)) {
            auto* button = static_cast<QPushButton*>(object);
            button->setText(textOrEmpty(ItemCode::caption(p, c)));
            applyHint(button, textOrEmpty(ItemCode::hint(p, c)));
        } else if (isExactly<QCheckBox>(object) || isExactly<QRadioButton>(object)) {
            // Check boxes and radio buttons get only a caption, and a missing row empties it.
            static_cast<QAbstractButton*>(object)->setText(textOrEmpty(ItemCode::caption(p, c)));
        } else if (isExactly<QLabel>(object)) {
            if (const auto caption = translation(ItemCode::caption(p, c)))
                static_cast<QLabel*>(object)->setText(*caption);
        } else if (isExactly<QGroupBox>(object)) {
            // A group box's title uses the component code, not the caption code.
            if (const auto title = translation(ItemCode::component(p, c)))
                static_cast<QGroupBox*>(object)->setTitle(*title);
        } else if (isExactly<QAction>(object)) {
            translateCaptionAndHint(static_cast<QAction*>(object), p, c);
        } else if (isExactly<QMenu>(object)) {
            auto* menu = static_cast<QMenu*>(object);
            if (const auto caption = translation(ItemCode::caption(p, c)))
                menu->setTitle(*caption);
            if (const auto hint = translation(ItemCode::hint(p, c)))
                applyHint(menu->menuAction(), *hint);
        } else if (isExactly<QToolButton>(object)) {
            translateCaptionAndHint(static_cast<QToolButton*>(object), p, c);
        } else if (isExactly<QWidget>(object)) {
            // A plain QWidget is translated only when it is a tab page, and then only its tab text
            // changes.
            auto* page = static_cast<QWidget*>(object);
            if (QTabWidget* tabs = tabWidgetOf(page)) {
                if (const auto caption = translation(ItemCode::caption(p, c)))
                    tabs->setTabText(tabs->indexOf(page), *caption);
            }
        } else if (isExactly<QComboBox>(object)) {
            translateComboBox(static_cast<QComboBox*>(object), p, c);
        } else if (isExactly<RadioGroup>(object)) {
            translateRadioGroup(static_cast<RadioGroup*>(object), p, c);
        } else if (isExactly<CheckGroup>(object)) {
            translateCheckGroup(static_cast<CheckGroup*>(object), p, c);
        } else if (isExactly<CheckList>(object)) {
            translateCheckList(static_cast<CheckList*>(object), p, c);
        }
    }

    void translateComboBox(QComboBox* combo, const QString& p, const QString& c)
    {
        const QStringList texts = itemTexts(ItemCode::itemPrefix(p, c));
        // With no item rows the combo box keeps its items and selection.
        if (texts.isEmpty())
            return;
        const int index = combo->currentIndex();
        combo->clear();
        combo->addItems(texts);
        // The old index is kept while it is still in range: index 4 with 3 new texts gives -1,
        // which means no selection.
        combo->setCurrentIndex(index < combo->count() ? index : -1);
    }

    void translateRadioGroup(RadioGroup* group, const QString& p, const QString& c)
    {
        const int index = group->itemIndex();
        // Unlike the combo box, the radio group is always rebuilt, so with no item rows it ends up
        // empty with index -1.
        group->clear();
        group->setTitle(textOrEmpty(ItemCode::caption(p, c)));
        const QStringList texts = itemTexts(ItemCode::itemPrefix(p, c));
        for (const QString& item : texts)
            group->addItem(item);
        group->setItemIndex(index < group->count() ? index : -1);
    }

    void translateCheckGroup(CheckGroup* group, const QString& p, const QString& c)
    {
        // Check states are saved by position, and only as many items as before are looked up; when
        // the row for item 1 is missing, item 2 is appended at position 1 with checked[2].
        const int count = group->count();
        QList<bool> checked;
        for (int i = 0; i < count; ++i)
            checked.append(group->isChecked(i));
        group->clear();
        group->setTitle(textOrEmpty(ItemCode::caption(p, c)));
        for (int i = 0; i < count; ++i) {
            if (const auto item = text(ItemCode::item(p, c, i)))
                group->addItem(*item, checked[i]);
        }
    }

    void translateCheckList(CheckList* list, const QString& p, const QString& c)
    {
        const int count = list->count();
        QList<bool> checked;
        for (int i = 0; i < count; ++i)
            checked.append(list->isChecked(i));
        // The list is cleared only when item 0 has a row; otherwise every saved check state is set
        // to false before the loop.
        if (!text(ItemCode::item(p, c, 0)))
            checked.fill(false);
        else
            list->clear();
        // Each old position looks up its item code, and every item found is added with the saved
        // state of that position.
        for (int i = 0; i < count; ++i) {
            if (const auto item = text(ItemCode::item(p, c, i)))
                list->addCheckItem(*item, checked[i]);
        }
    }

    LanguageDb& m_db;
    QString m_code;
    QString m_error;
};

/// Fails when the current language has no column in languageItem.
codec::Result<void> refuseUnknownLanguage(Language& language)
{
    // A language is known when the table languageItem has a column named by its code.
    if (language.db().hasLanguage(language.code()))
        return codec::Result<void>::success();
    return codec::Result<void>::failure(
        u"Unknown language code \"%1\": the table languageItem has no column of that name."_s.arg(
            language.code()));
}

} // namespace

void setSubForm(QWidget* widget, bool subForm)
{
    // false removes the property (an invalid QVariant) instead of storing false; isSubForm reads
    // both cases as false.
    widget->setProperty(subFormProperty, subForm ? QVariant(true) : QVariant());
}

bool isSubForm(const QObject* object)
{
    // A missing property converts to false.
    return object->property(subFormProperty).toBool();
}

codec::Result<void> translateForm(Language& language, QStringView prefix, QObject* component)
{
    // An unknown language fails before anything changes, giving one error instead of an error at
    // every lookup.
    codec::Result<void> known = refuseUnknownLanguage(language);
    if (!known)
        return known;
    Translator translator(language);
    if (component->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(component);
        // Only a top-level window gets a title; menus are excluded, although Qt treats them as
        // windows.
        if (widget->isWindow() && !qobject_cast<QMenu*>(widget))
            translator.translateWindowTitle(prefix, widget);
    }
    // On the first error the walk stops, and the changes made before it stay in place.
    translator.walk(prefix.toString(), component);
    if (translator.failed())
        return codec::Result<void>::failure(translator.error());
    return codec::Result<void>::success();
}

void translateFormOrWarn(Language& language, QStringView prefix, QObject* component)
{
    const codec::Result<void> translated = translateForm(language, prefix, component);
    // The failure is only logged, and the form keeps whatever texts were applied before the error.
    if (!translated)
        qWarning("Cannot translate %s: %s", qUtf8Printable(prefix.toString()),
                 qUtf8Printable(translated.error()));
}

namespace {

/// The displays of the fields of model's columns, one per column.
codec::Result<QList<FieldDisplay>> fieldDisplays(Language& language, QStringView prefix,
                                                 QSqlQueryModel* model)
{
    using Displays = codec::Result<QList<FieldDisplay>>;
    const codec::Result<void> known = refuseUnknownLanguage(language);
    if (!known)
        return Displays::failure(known.error());
    // The record gives the field names of the model's query in column order.
    const QSqlRecord record = model->record();
    QStringList fields;
    for (int i = 0; i < record.count(); ++i)
        fields.append(record.fieldName(i));
    // The field names are passed in column order, so display i belongs to column i.
    QList<FieldDisplay> displays = language.db().fieldDisplays(prefix, fields, language.code());
    if (language.db().hasError())
        return Displays::failure(language.db().errorString());
    return Displays::success(std::move(displays));
}

} // namespace

codec::Result<void> translateFields(Language& language, QStringView prefix, QSqlQueryModel* model)
{
    const codec::Result<QList<FieldDisplay>> read = fieldDisplays(language, prefix, model);
    if (!read)
        return codec::Result<void>::failure(read.error());
    const QList<FieldDisplay>& displays = read.value();
    for (int column = 0; column < displays.size(); ++column) {
        // Columns whose field has no language row keep their header.
        if (displays[column].found)
            model->setHeaderData(column, Qt::Horizontal, displays[column].label);
    }
    return codec::Result<void>::success();
}

codec::Result<void> translateFields(Language& language, QStringView prefix, QTableView* view)
{
    // qobject_cast also accepts subclasses of QSqlQueryModel; any other model fails without
    // changing the view.
    auto* model = qobject_cast<QSqlQueryModel*>(view->model());
    if (!model)
        return codec::Result<void>::failure(
            u"TranslateFields: the view %1 does not show a SQL model."_s.arg(view->objectName()));
    const codec::Result<QList<FieldDisplay>> read = fieldDisplays(language, prefix, model);
    if (!read)
        return codec::Result<void>::failure(read.error());
    const QList<FieldDisplay>& displays = read.value();
    // Widths are counted in digit widths: a width of 10 with a '0' 7 pixels wide gives 10 * 7 + 8
    // = 78 pixels.
    const int digit = view->fontMetrics().horizontalAdvance(u'0');
    constexpr int margin = 8;
    for (int column = 0; column < displays.size(); ++column) {
        const FieldDisplay& display = displays[column];
        if (!display.found)
            continue;
        model->setHeaderData(column, Qt::Horizontal, display.label);
        // A found field can hide its column; a field without a row leaves its column's visibility
        // and width as they were.
        view->setColumnHidden(column, !display.visible);
        view->setColumnWidth(column, display.width * digit + margin);
    }
    return codec::Result<void>::success();
}

} // namespace lang
