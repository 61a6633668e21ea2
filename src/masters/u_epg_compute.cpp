/*
 * Describes the book table zep_epg and turns the dialog's values into a row for it.
 */
#include "masters/u_epg_compute.h"

#include "platform/text/collation.h"

namespace tandoril::masters {

BookTable formatBookTable() {
    return {QStringLiteral("zep_epg"),
            QStringLiteral("cuenta"),
            {QStringLiteral("cuenta"), QStringLiteral("nombre"), QStringLiteral("cta3")},
            {QStringLiteral("nombre"), QStringLiteral("cta3")}};
}

MasterRow formatRow(const QString& code, const QString& name, const QString& formula, bool adding) {
    MasterRow row{{QStringLiteral("nombre"), name}, {QStringLiteral("cta3"), formula}};
    // A change carries no code, matching the updated columns, which leave out the key. When
    // adding, " a10 " is stored as "A10".
    if (adding)
        row.insert(QStringLiteral("cuenta"), text::upper(code).trimmed());
    return row;
}

} // namespace tandoril::masters
