#pragma once

#include "plu/PluMessages.h"

#include <QString>
#include <QStringView>

namespace plu::exchange {

/// The current text of a message of the exchange formats (a UiText entry, see pluText()).
QString exchangeText(QStringView key);

/// exchangeText(key) formatted with args (printf-style, see lang::UiText::formatPattern()).
template <typename... Args> QString exchangeFormat(QStringView key, const Args&... args)
{
    return lang::UiText::formatPattern(exchangeText(key), {lang::FormatArg(args)...});
}

} // namespace plu::exchange
