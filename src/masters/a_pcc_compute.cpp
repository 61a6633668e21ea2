/*
 * Holds the rules of the account classification: which accounts are listed, how the stored codes
 * map to the dialog's choices, and what the dialog writes back. The mappings between cru and
 * choice must stay inverse to each other, since the dialog opens with one and saves with the
 * other.
 */
#include "masters/a_pcc_compute.h"

#include "platform/sql/sqltext.h"
#include "platform/text/collation.h"

namespace tandoril::masters {

// The third member, the columns of an added row, is empty because this window only changes
// accounts that exist.
BookTable classificationBookTable() {
    return {QStringLiteral("zep_plan"),
            QStringLiteral("cuenta"),
            {},
            {QStringLiteral("cru"), QStringLiteral("ccdp"), QStringLiteral("icg"), QStringLiteral("epg")}};
}

// The window's fill step copies these eight columns by name, so a column added or renamed here
// must change there too.
sql::Statement classifiedAccountsQuery() {
    return {
        QStringLiteral("SELECT cuenta,nombre,bd,rnf,cru,icg,epg,ccdp FROM zep_plan WHERE (%1)>0 AND bd='3'")
            .arg(sql::monthSum({QStringLiteral("haber"), QStringLiteral("debe")}, 0, 12)),
        {}};
}

QString levelLetter(const QString& bd) {
    const QString level = bd.trimmed();
    if (level == QLatin1String("1"))
        return QStringLiteral("B");
    if (level == QLatin1String("2"))
        return QStringLiteral("S");
    return QStringLiteral("R");
}

const QStringList& distributionChoices() {
    static const QStringList choices = {QStringLiteral("Sin Centro de Costo"),
                                        QStringLiteral("Cuenta de Pérdida"),
                                        QStringLiteral("Cuenta de Ganancia")};
    return choices;
}

int distributionChoice(const QString& cru) {
    const QString code = cru.trimmed();
    if (code == QLatin1String("P"))
        return 2;
    if (code == QLatin1String("G"))
        return 3;
    return 1;
}

// "P" opens as choice 2 and is saved as "P" again. The first choice gives one blank, which the
// store compares without trailing blanks, so an account that had no code is not seen as changed.
QString distributionCode(int choice) {
    switch (choice) {
    case 2:
        return QStringLiteral("P");
    case 3:
        return QStringLiteral("G");
    default:
        return QStringLiteral(" ");
    }
}

// Compares with capitals only, so callers must upper-case the text first.
bool validProjection(const QString& ccdp) {
    const QString code = ccdp.trimmed();
    return code.isEmpty() || code == QLatin1String("D") || code == QLatin1String("H");
}

MasterRow classificationRow(int choice, const QString& ccdp, const QString& icg, const QString& epg) {
    return {{QStringLiteral("cru"), distributionCode(choice)},
            {QStringLiteral("ccdp"), text::upper(ccdp).trimmed()},
            {QStringLiteral("icg"), text::upper(icg).trimmed()},
            {QStringLiteral("epg"), text::upper(epg).trimmed()}};
}

} // namespace tandoril::masters
