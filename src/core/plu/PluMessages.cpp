#include "plu/PluMessages.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace plu {

namespace {

/// Texts added by the PLU operations, with their built-in (Chinese) defaults; the English
/// wording is listed in docs/plu.md.
const QHash<QString, QString>& ownTexts()
{
    static const QHash<QString, QString> texts = {
        {u"STR_PLUX_NOT_NUMBER"_s, u"第%d行，%s列：“%s”不是有效的数字"_s},
        {u"STR_PLUX_NOT_FIT"_s, u"第%d行，%s列：“%s”超出该字段的取值范围"_s},
        {u"STR_PLUX_TOO_LONG"_s, u"第%d行，%s列：“%s”超出该字段的长度"_s},
        {u"STR_PLUX_UNENCODABLE"_s, u"第%d行，%s列：字符“%s”（U+%s）无法用代码页%s表示"_s},
        {u"STR_PLUX_NAME_CUT"_s, u"第%d行，%s列：“%s”超过%d字节，将被截为“%s”"_s},
        {u"STR_PLUX_FILE_READ"_s, u"无法读取文件%s：%s"_s},
        {u"STR_PLUX_FILE_WRITE"_s, u"无法写入文件%s：%s"_s},
        {u"STR_PLUX_UNKNOWN_FORMAT"_s, u"不支持的文件类型：%s"_s},
        {u"STR_PLUX_TOO_MANY_ROWS"_s, u"文件中的单品超过%d个，从第%d行起无法导入"_s},
        {u"STR_PLUX_HASH_SIZE_ZERO"_s, u"散列表大小为0：请先从收款机读取散列表大小"_s},
        {u"STR_PLUX_HASH_TOO_BIG"_s, u"散列表溢出桶编号%d超出3字节链接的范围"_s},
        {u"STR_PLUX_BAD_CODEPAGE"_s, u"未知的代码页：%s"_s},
        {u"STR_PLUX_DB_ERROR"_s, u"数据库错误：%s"_s},
    };
    return texts;
}

} // namespace

QString pluText(QStringView key)
{
    if (lang::UiText::contains(key))
        return lang::UiText::text(key);
    const auto& texts = ownTexts();
    const auto it = texts.constFind(key.toString());
    if (it != texts.constEnd())
        return *it;
    return lang::UiText::text(key); // logs the unknown key
}

} // namespace plu
