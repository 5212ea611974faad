#pragma once

#include "lang/UiText.h"

#include <QString>
#include <QStringView>

namespace plu {

/// The current text of an interface text of the PLU catalogue. Keys of the UiText table are
/// read from it; the few texts that the PLU operations added (keys STR_PLUX_...) are read
/// from it too once the table carries them, and until then from their built-in defaults
/// here, so every message stays translatable through the same keys.
QString pluText(QStringView key);

/// pluText(key) formatted with args (printf-style, see lang::UiText::formatPattern()).
template <typename... Args> QString pluFormat(QStringView key, const Args&... args)
{
    return lang::UiText::formatPattern(pluText(key), {lang::FormatArg(args)...});
}

} // namespace plu
