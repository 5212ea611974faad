/*
 * Looks up exchange-format message texts by forwarding each key to pluText().
 */
#include "plu/exchange/ExchangeTexts.h"

using namespace Qt::StringLiterals;

namespace plu::exchange {

QString exchangeText(QStringView key)
{
    return pluText(key);
}

} // namespace plu::exchange
