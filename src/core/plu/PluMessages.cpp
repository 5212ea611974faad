/*
 * Looks up PLU interface texts by key in the shared UiText table.
 */
#include "plu/PluMessages.h"

using namespace Qt::StringLiterals;

namespace plu {

QString pluText(QStringView key)
{
    return lang::UiText::text(key);
}

} // namespace plu
