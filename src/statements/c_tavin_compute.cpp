/*
 * Builds two things from the lines of zep_vou: a statement with one amount per month, and the list
 * of one concept's lines with a running balance. Each has a function that composes the query and a
 * compute function that runs it through the stream or query passed in. Both compute functions
 * check the unit and the working month before they read. resultMonth goes to the shared statement
 * builder and picks the column of a line; the table writer and the chart values rely on that same
 * month index.
 */
#include "statements/c_tavin_compute.h"

#include "platform/sql/sqltext.h"
#include "platform/xbase/workarea.h"
#include "statements/c_epg_compute.h"

#include <algorithm>

namespace tandoril::statements {

namespace {

const char* const kMonthFields[kResultMonths] = {"monto01", "monto02", "monto03", "monto04",
                                                 "monto05", "monto06", "monto07", "monto08",
                                                 "monto09", "monto10", "monto11", "monto12"};

bool readable(const MonthlyResultOptions& options) {
    return !options.unit.trimmed().isEmpty() && isWorkingMonth(options.workingMonth);
}

} // namespace

// "07" gives 6, while "00", "12", "13", a blank and text that is no number all give 11, so the
// index stays inside the twelve months.
int resultMonth(const QString& mesv) {
    bool ok = false;
    const int month = mesv.trimmed().toInt(&ok);
    return ok && month >= 1 && month <= 11 ? month - 1 : kResultMonths - 1;
}

// The left joins keep a line whose account is not in zep_plan or has no concept. The bound values
// follow the order of the question marks: unit prefix, then month.
sql::Statement monthlyResultQuery(const MonthlyResultOptions& options) {
    return {QStringLiteral(
                "SELECT plan0.cru,fecha,debe,haber,tc,moneda,cc,plan0.icg as cuenta,icg0.nombre,mesv   FROM  "
                "(zep_vou left join zep_plan as plan0 on zep_vou.cuenta=plan0.cuenta)  left join zep_icg as "
                "icg0 on plan0.icg=icg0.icg  WHERE   cc LIKE ? escape '\\' and mesv<=?  ORDER BY "
                "cc,icg0.icg,plan0.icg,zep_vou.mtv "),
            {sql::likePrefix(options.unit.trimmed()), options.workingMonth}};
}

UnitResult computeMonthlyResult(const MonthlyResultOptions& options, const sql::Stream& stream) {
    if (!readable(options))
        return UnitResultBuilder(resultMonth).finish();
    return streamUnitResult(monthlyResultQuery(options), resultMonth, stream);
}

void writeMonthlyResult(xbase::WorkArea& table, const UnitResult& result) {
    table.zap();
    for (const ResultRow& row : result.rows) {
        // A failed append ends the writing; the rows written before it stay in the table.
        if (!table.tryAppend())
            break;
        table.setText("pg", row.pg);
        table.setText("item", row.item);
        table.setText("nomi", row.nomi);
        for (int m = 0; m < kResultMonths; ++m)
            table.setNumber(kMonthFields[m], row.months[m]);
        table.setNumber("montoTT", row.total());
    }
    table.goTop();
}

// The values come in month order from the row marked "R2"; without such a row the list is empty.
QList<double> monthlyResultValues(const UnitResult& result) {
    QList<double> values;
    for (const ResultRow& row : result.rows)
        if (row.pg == QLatin1String("R2"))
            for (const Decimal& amount : row.months)
                values << amount.toDouble();
    return values;
}

sql::Statement monthlyConceptLinesQuery(const MonthlyResultOptions& options, const QString& item) {
    // A blank concept also takes the lines whose account has none or is missing from the plan,
    // which an equality test alone would drop because NULL equals nothing.
    const bool noConcept = item.trimmed().isEmpty();
    return {
        QStringLiteral("SELECT plan0.icg as cuenta,plan0.nombre,vou,fecha,fechad,t,debe,haber,tc,moneda,cc,"
                       "glosa,mesv,doc,zep_vou.numero,pc0.rs   FROM  (zep_vou left join zep_plan as plan0 "
                       "on zep_vou.cuenta=plan0.cuenta) left join zep_pc as pc0 on zep_vou.rut=pc0.rut "
                       "WHERE   cc LIKE ? escape '\\'") +
            (noConcept ? QStringLiteral(" and (plan0.icg=? or plan0.icg is null)")
                       : QStringLiteral(" and plan0.icg=?")) +
            QStringLiteral(" and mesv<=? ORDER BY cc,zep_vou.cuenta,zep_vou.mtv "),
        {sql::likePrefix(options.unit.trimmed()), item.trimmed(), options.workingMonth}};
}

std::vector<ConceptLine> monthlyConceptLines(const sql::RecordSet& lines) {
    std::vector<ConceptLine> result = conceptLines(lines);
    // One concept: the lines in date order (ties as the query gave them), one balance across accounts.
    std::stable_sort(result.begin(), result.end(),
                     [](const ConceptLine& a, const ConceptLine& b) { return a.fecha < b.fecha; });
    // Replaces the balances conceptLines gave, as the sort has changed the order. Debits lower it:
    // a debe of 100 and then a haber of 250 leave -100 and 150.
    Decimal balance;
    for (ConceptLine& line : result) {
        line.cc.clear();
        balance = balance - line.debe + line.haber;
        line.saldo = balance;
    }
    return result;
}

std::vector<ConceptLine> computeMonthlyConceptLines(const MonthlyResultOptions& options, const QString& item,
                                                    const sql::Query& query) {
    if (!readable(options))
        return {};
    // A failed query gives the same empty list as a concept without lines.
    const sql::RecordSet* lines = query(monthlyConceptLinesQuery(options, item));
    return lines != nullptr ? monthlyConceptLines(*lines) : std::vector<ConceptLine>{};
}

} // namespace tandoril::statements
