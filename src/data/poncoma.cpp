/*
 * Builds list items by doubling inner quotes first: d'or becomes ,'d''or'.
 */
#include "data/poncoma.h"

namespace tandoril::data {

QString PONCOMA(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1String(",'") + quoted + QLatin1Char('\'');
}

} // namespace tandoril::data
