#include "plu/exchange/ExchangeTexts.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace plu::exchange {

namespace {

/// Texts added by the exchange formats, with their built-in (Chinese) defaults; the English
/// wording is listed in docs/plu.md.
const QHash<QString, QString>& ownTexts()
{
    static const QHash<QString, QString> texts = {
        {u"STR_PLUX_UNKNOWN_COLUMN"_s, u"第%d行，%s列：“%s”不是单品字段的名称"_s},
        {u"STR_PLUX_REPEATED_COLUMN"_s, u"第%d行，%s列：字段“%s”重复出现"_s},
        {u"STR_PLUX_EMPTY_COLUMN"_s, u"第%d行，%s列：列名为空"_s},
        {u"STR_PLUX_NO_TITLES"_s, u"文件中没有标题行"_s},
        {u"STR_PLUX_EXTRA_FIELDS"_s, u"第%d行：字段多于标题行的列数"_s},
        {u"STR_PLUX_SHEET_TITLES"_s, u"第1行的标题不是单品字段的名称，且没有给出表格的列布局"_s},
        {u"STR_PLUX_MORE_ERRORS"_s, u"还有更多错误未列出"_s},
    };
    return texts;
}

} // namespace

QString exchangeText(QStringView key)
{
    if (!lang::UiText::contains(key)) {
        const auto& texts = ownTexts();
        const auto it = texts.constFind(key.toString());
        if (it != texts.constEnd())
            return *it;
    }
    return pluText(key);
}

} // namespace plu::exchange
