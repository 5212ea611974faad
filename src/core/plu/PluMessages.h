#pragma once

#include "lang/UiText.h"

#include <QString>
#include <QStringView>

namespace plu {

/// The current text of an interface text of the PLU catalogue: an entry of the UiText table
/// (the PLU operations' own messages are its STR_PLUX_... entries).
QString pluText(QStringView key);

/// pluText(key) formatted with args (printf-style, see lang::UiText::formatPattern()).
template <typename... Args> QString pluFormat(QStringView key, const Args&... args)
{
    return lang::UiText::formatPattern(pluText(key), {lang::FormatArg(args)...});
}

} // namespace plu
