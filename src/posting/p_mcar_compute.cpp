/*
 * Builds what the portfolio window works with: the query for an account's lines, the copy of its
 * rows into the work table, the status list and the update of one edited line. portfolioQuery
 * selects the rows that writePortfolio copies, and the mtv kept with each row is the key
 * portfolioUpdate needs later. A status counts by its first character alone, both in the list and
 * in the books.
 */
#include "posting/p_mcar_compute.h"

#include "platform/xbase/workarea.h"

#include <algorithm>

namespace tandoril::posting {

QString portfolioTitle(bool receivables) {
    return receivables ? QStringLiteral("MANTENIMIENTO DE CTAS POR COBRAR ")
                       : QStringLiteral("MANTENIMIENTO DE CTAS POR PAGAR ");
}

QStringList portfolioStates() {
    return {QStringLiteral("1 Cartera"),   QStringLiteral("2 Descuento"), QStringLiteral("3 Cob.Garantia"),
            QStringLiteral("4 Cob.Libre"), QStringLiteral("5 Protesto"),  QStringLiteral("6 Renovado"),
            QStringLiteral("7 Otros")};
}

namespace {

// The entry of the status list (from 1) that begins with the status; 0 for a blank or unknown one.
int knownStateEntry(const QString& status) {
    // "3" or "3 Cob.Garantia" gives entry 3; "9" matches no entry and gives 0.
    const QString first = status.left(1);
    if (first.trimmed().isEmpty())
        return 0;
    const QStringList states = portfolioStates();
    for (int i = 0; i < states.size(); ++i)
        if (states[i].startsWith(first))
            return i + 1;
    return 0;
}

} // namespace

QStringList portfolioChoices(const QString& status) {
    QStringList choices = portfolioStates();
    // An unknown or blank status becomes an extra first entry, so the list can show it without
    // changing it.
    if (knownStateEntry(status) == 0)
        choices.prepend(status.left(1).trimmed());
    return choices;
}

int portfolioStateEntry(const QString& status) {
    // An unknown status gives 1, which is where portfolioChoices has put it.
    return std::max(knownStateEntry(status), 1);
}

std::optional<sql::Statement> portfolioQuery(const PortfolioOptions& options) {
    if (options.account.trimmed().isEmpty())
        return std::nullopt;
    sql::Statement query{
        QStringLiteral(
            "SELECT zep_vou.mtv,zep_vou.fechav,zep_vou.ecar,zep_vou.doc,zep_vou.numero,zep_vou.moneda,"
            "zep_vou.debe,zep_vou.haber,pc0.rs,zep_vou.mesc,zep_vou.t,zep_vou.vou,zep_vou.mesv,"
            "zep_vou.glosa FROM zep_vou left join zep_pc as pc0 on zep_vou.rut=pc0.rut "
            "WHERE zep_vou.cuenta=? and zep_vou.mesc='  ' and zep_vou.tc<>0"),
        {options.account}};
    // A blank partner leaves the condition out and lists the account's lines for all partners.
    if (!options.partner.trimmed().isEmpty()) {
        query.text += QStringLiteral(" and zep_vou.rut=?");
        query.params << options.partner;
    }
    query.text += options.order == 1   ? QStringLiteral(" ORDER BY zep_vou.fechav")
                  : options.order == 2 ? QStringLiteral(" ORDER BY zep_vou.doc,zep_vou.numero")
                                       : QStringLiteral(" ORDER BY zep_vou.rut,zep_vou.doc,zep_vou.numero");
    return query;
}

void writePortfolio(xbase::WorkArea& table, const sql::RecordSet& lines) {
    table.zap();
    for (qsizetype row = std::max<qsizetype>(lines.cursor(), 0); row < lines.rowCount(); ++row) {
        // A failed append ends the copy; the rows already written stay.
        if (!table.tryAppend())
            break;
        for (const char* field :
             {"mtv", "ecar", "doc", "numero", "moneda", "rs", "mesc", "t", "mesv", "glosa"})
            table.setText(field, lines.value(row, lines.columnIndex(QLatin1String(field))).textOr(QString()));
        for (const char* field : {"debe", "haber", "vou"})
            table.setNumber(field, lines.value(row, lines.columnIndex(QLatin1String(field))).toDecimal());
        table.setDate("fechav", lines.value(row, lines.columnIndex(u"fechav")).toDate());
    }
    table.goTop();
}

// Swapping the sides makes an open balance positive for both kinds: 100 in haber gives 100 for a
// payable.
Decimal portfolioAmount(const Decimal& debe, const Decimal& haber, bool receivables) {
    return receivables ? debe - haber : haber - debe;
}

std::optional<sql::Statement> portfolioUpdate(const QString& mtv, const QString& status, const QDate& due,
                                              const QString& description) {
    // mtv is the update's only condition, so a blank key yields no statement.
    if (mtv.trimmed().isEmpty())
        return std::nullopt;
    // "5 Protesto" is stored as "5", an empty status as one blank, and the description is cut at
    // 60 characters.
    return sql::Statement{QStringLiteral("UPDATE zep_vou SET ecar=?,fechav=?,glosa=? WHERE mtv=?"),
                          {status.left(1).leftJustified(1, u' '), due, description.left(60), mtv}};
}

} // namespace tandoril::posting
