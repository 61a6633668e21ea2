/*
 * Describes the business units to the master-table frame and supplies what its dialog and delete
 * question need. Deleting a unit runs through three of these functions in turn: the query gives
 * the rows, the rows give a count, and the count gives the note.
 */
#include "masters/a_cc_compute.h"

#include "platform/text/collation.h"

namespace tandoril::masters {

BookTable unitBookTable() {
    return {QStringLiteral("zep_cc"),
            QStringLiteral("codigo"),
            {QStringLiteral("codigo"), QStringLiteral("nom")},
            {QStringLiteral("nom")}};
}

MasterRow unitRow(const QString& code, const QString& name, bool adding) {
    MasterRow row{{QStringLiteral("nom"), name}};
    if (adding)
        row.insert(QStringLiteral("codigo"), text::upper(code).trimmed());
    return row;
}

sql::Statement unitUsageQuery(const QString& unit) {
    return {QStringLiteral("SELECT count(*) AS lineas FROM zep_vou WHERE cc=?"), {unit.trimmed()}};
}

// A null set counts like an empty one, so both end as 0 and as a delete question without a note.
int unitUsageCount(const sql::RecordSet* rows) {
    if (rows == nullptr || rows->Eof())
        return 0;
    return static_cast<int>(rows->Fields(u"lineas").toLongLong());
}

QString unitUsageNote(int lines) {
    if (lines <= 0)
        return {};
    return lines == 1 ? QStringLiteral("Una línea de comprobante usa esta unidad de negocio.")
                      : QStringLiteral("%1 líneas de comprobantes usan esta unidad de negocio.").arg(lines);
}

} // namespace tandoril::masters
