/*
 * Sums voucher lines by business unit, and lists the same lines one by one with a running balance.
 * For the summary, computeUnitExpenses checks the options, streams the query into a
 * UnitExpenseBuilder chunk by chunk, and finish() turns the merged units into sorted rows that
 * writeUnitExpenses stores and the label and value functions chart. For the detail,
 * computeUnitExpenseLines reads one whole record set and converts it line by line. Both paths
 * return an empty form of their result when the options make no run or the read fails.
 */
#include "statements/c_bal2_compute.h"

#include "platform/sql/sqltext.h"
#include "platform/xbase/workarea.h"

#include <algorithm>

namespace tandoril::statements {

namespace {

// The SQL text receives a single backslash, the escape character for the pattern that
// sql::likePrefix binds.
const QString kLikeEscape = QStringLiteral(" escape '\\'");

ResultRow amountRow(const char* pg, const QString& item, const QString& nomi, const Decimal& amount) {
    ResultRow row{QString::fromLatin1(pg), unitCode(item), nomi, {}};
    // The whole amount goes into the first month, so ResultRow::total(), which adds the months,
    // gives it back unchanged.
    row.months[0] = amount;
    return row;
}

bool isUnitRow(const ResultRow& row) {
    return row.pg == QLatin1String("1");
}

// One side of a line in the statement's currency: lineAmount of a line with only that credit.
Decimal sideIn(const Decimal& side, const QString& moneda, const Decimal& tc, int currency) {
    return lineAmount(Decimal(), side, moneda, tc, currency, true);
}

} // namespace

bool isUnitExpenseRun(const UnitExpenseOptions& options) {
    // A range of a single day passes, because equal dates are allowed.
    return !options.account.trimmed().isEmpty() && options.from.isValid() && options.to.isValid() &&
           options.from <= options.to;
}

// The account sorts before the unit, so a unit used by several accounts comes back in several
// separate runs; the builder has to merge them.
sql::Statement unitExpenseQuery(const UnitExpenseOptions& options) {
    return {
        QStringLiteral("SELECT zep_vou.cuenta,fecha,debe,haber,tc,moneda,cc,cc0.codigo,cc0.nom   FROM  "
                       "zep_vou  left join zep_cc as cc0 on zep_vou.cc=cc0.codigo  WHERE   zep_vou.cuenta "
                       "LIKE ?") +
            kLikeEscape +
            QStringLiteral(" and fecha>=? and fecha<=? ORDER BY zep_vou.cuenta,cc,zep_vou.mtv "),
        {sql::likePrefix(options.account.trimmed()), options.from, options.to}};
}

bool UnitExpenses::hasUnits() const {
    return std::any_of(rows.begin(), rows.end(), isUnitRow);
}

std::optional<Decimal> unitExpenseShare(const Decimal& amount, const Decimal& total) {
    // A zero total would divide by zero. Otherwise the sign is dropped: -50 of a total of 200
    // gives 25, and so does 50.
    if (total.isZero() || amount.isZero())
        return std::nullopt;
    return (amount * Decimal(100) / total).abs().rounded(3);
}

void UnitExpenseBuilder::closeRun() {
    if (m_run && !m_run->skipped) {
        // Merging by item joins runs of one unit under different accounts: 30 under one and 20
        // under the next make a single row of 50.
        mergeResultRow(m_units, amountRow("1", m_run->unit, m_run->name, m_run->amount));
        m_total += m_run->amount;
    }
    // Clearing the run makes a second call harmless, so finish() can close unconditionally.
    m_run.reset();
}

// The open run is a member and outlives the call, so a unit whose lines are split between two
// chunks is still summed as one run. Column positions are looked up again for each chunk.
void UnitExpenseBuilder::add(const sql::RecordSet& lines) {
    const int cc = lines.columnIndex(u"cc");
    const int nom = lines.columnIndex(u"nom");
    const int debe = lines.columnIndex(u"debe");
    const int haber = lines.columnIndex(u"haber");
    const int moneda = lines.columnIndex(u"moneda");
    const int tc = lines.columnIndex(u"tc");
    for (qsizetype row = std::max<qsizetype>(lines.cursor(), 0); row < lines.rowCount(); ++row) {
        const QString unit = unitCode(textAt(lines, row, cc));
        if (!m_run || m_run->unit != unit) {
            closeRun();
            // The name is taken from the run's first line only; later lines of the run add nothing
            // but their amounts.
            m_run = Run{unit, textAt(lines, row, nom).trimmed(), unit.trimmed().isEmpty(), {}};
        }
        if (!m_run->skipped)
            m_run->amount +=
                lineAmount(numberAt(lines, row, debe), numberAt(lines, row, haber),
                           textAt(lines, row, moneda), numberAt(lines, row, tc), m_currency, true);
    }
}

UnitExpenses UnitExpenseBuilder::finish(const std::vector<BusinessUnit>& units) {
    // No later line follows to close the last run, so without this call its unit would be missing
    // from the rows and the total.
    closeRun();
    UnitExpenses result;
    result.total = m_total;
    result.rows = m_units;
    // Looks at the units that had lines, not at result.rows, so a heading already added cannot
    // bring in another one.
    const auto listed = [this](const QString& prefix) {
        return std::any_of(m_units.begin(), m_units.end(),
                           [&prefix](const ResultRow& row) { return row.item.startsWith(prefix); });
    };
    for (const BusinessUnit& heading : headingUnits(units, listed))
        result.rows.push_back(amountRow("1", heading.code, heading.name, Decimal()));
    result.rows.push_back(amountRow("R1", QString(), QString(30, u'='), Decimal()));
    result.rows.push_back(amountRow("XX", QString(), QStringLiteral("Total"), m_total));
    // The sort is stable and headings were appended after the units, so a heading with the same
    // code as a listed unit stays below it.
    sortResultRows(result.rows);
    return result;
}

UnitExpenses computeUnitExpenses(const UnitExpenseOptions& options, const std::vector<BusinessUnit>& units,
                                 const sql::Stream& stream) {
    // Tested before the stream is touched, which lets CALCC2 pass an empty stream along with empty
    // options to get the zero rows.
    if (!isUnitExpenseRun(options))
        return UnitExpenseBuilder(options.currency).finish({});
    UnitExpenseBuilder builder(options.currency);
    const bool read = stream(unitExpenseQuery(options), [&builder](const sql::RecordSet& chunk) {
        builder.add(chunk);
        return true;
    });
    // After a failed read the half-filled builder is dropped and a new one supplies the rows, so
    // partial sums never appear.
    return read ? builder.finish(units) : UnitExpenseBuilder(options.currency).finish({});
}

void writeUnitExpenses(xbase::WorkArea& table, const UnitExpenses& expenses) {
    table.zap();
    for (const ResultRow& row : expenses.rows) {
        // A failed append ends the writing; the rows stored so far remain.
        if (!table.tryAppend())
            break;
        table.setText("pg", row.pg);
        table.setText("item", row.item);
        table.setText("nomi", row.nomi);
        table.setNumber("monto", row.total());
        table.setNumber("monto2", unitExpenseShare(row.total(), expenses.total).value_or(Decimal()));
    }
    table.goTop();
}

// Uses the same filter and order as unitExpenseValues, so label and value match by position.
// Headings are included, with a value of zero.
QStringList unitExpenseLabels(const UnitExpenses& expenses) {
    QStringList labels;
    for (const ResultRow& row : expenses.rows)
        if (isUnitRow(row))
            labels << row.nomi.trimmed();
    return labels;
}

QList<double> unitExpenseValues(const UnitExpenses& expenses) {
    QList<double> values;
    for (const ResultRow& row : expenses.rows)
        if (isUnitRow(row))
            values << row.total().abs().toDouble();
    return values;
}

sql::Statement unitExpenseLinesQuery(const UnitExpenseOptions& options, const QString& item, bool allUnits) {
    sql::Statement statement{
        QStringLiteral("SELECT zep_vou.cuenta,cc0.nom,vou,fecha,t,debe,haber,tc,moneda,cc,glosa,mesv   FROM  "
                       "zep_vou left join zep_cc as cc0 on zep_vou.cc=cc0.codigo  WHERE   zep_vou.cuenta "
                       "LIKE ?") +
            kLikeEscape,
        {sql::likePrefix(options.account.trimmed())}};
    // Text and parameters must grow in the same order, as the placeholders are positional: prefix,
    // unit, from, to for one unit, or prefix, from, to for all of them.
    if (!allUnits) {
        statement.text += QStringLiteral(" and zep_vou.cc=?");
        statement.params << unitCode(item).trimmed();
    }
    statement.text += QStringLiteral(" and fecha>=?  and fecha<=? ORDER BY cc,zep_vou.cuenta,zep_vou.mtv ");
    statement.params << options.from << options.to;
    return statement;
}

std::vector<ConceptLine> unitExpenseLines(const sql::RecordSet& lines, int currency) {
    const int columns[] = {
        lines.columnIndex(u"cc"),     lines.columnIndex(u"nom"),  lines.columnIndex(u"vou"),
        lines.columnIndex(u"fecha"),  lines.columnIndex(u"t"),    lines.columnIndex(u"glosa"),
        lines.columnIndex(u"mesv"),   lines.columnIndex(u"debe"), lines.columnIndex(u"haber"),
        lines.columnIndex(u"moneda"), lines.columnIndex(u"tc")};
    // The names bind by position and must follow the order of the array above.
    const auto [cc, nom, vou, fecha, t, glosa, mesv, debe, haber, moneda, tc] = columns;
    std::vector<ConceptLine> result;
    for (qsizetype row = std::max<qsizetype>(lines.cursor(), 0); row < lines.rowCount(); ++row) {
        ConceptLine line;
        line.cc = textAt(lines, row, cc);
        // runningBalances restarts where codigo changes, so the unit goes there; the query sorts
        // by cc first to keep each unit's lines together.
        line.codigo = line.cc;
        line.nombre = textAt(lines, row, nom);
        line.vou = vou < 0 ? 0 : static_cast<int>(lines.value(row, vou).toLongLong());
        line.fecha = fecha < 0 ? QDate() : lines.value(row, fecha).toDate();
        line.t = textAt(lines, row, t);
        line.glosa = textAt(lines, row, glosa);
        line.mesv = textAt(lines, row, mesv);
        line.moneda = textAt(lines, row, moneda);
        line.tc = numberAt(lines, row, tc);
        // Each side is converted on its own so that debit and credit remain separate columns.
        line.debe = sideIn(numberAt(lines, row, debe), line.moneda, line.tc, currency);
        line.haber = sideIn(numberAt(lines, row, haber), line.moneda, line.tc, currency);
        result.push_back(std::move(line));
    }
    runningBalances(result);
    return result;
}

std::vector<ConceptLine> computeUnitExpenseLines(const UnitExpenseOptions& options, const QString& item,
                                                 bool allUnits, const sql::Query& query) {
    if (!isUnitExpenseRun(options))
        return {};
    const sql::RecordSet* lines = query(unitExpenseLinesQuery(options, item, allUnits));
    return lines != nullptr ? unitExpenseLines(*lines, options.currency) : std::vector<ConceptLine>{};
}

} // namespace tandoril::statements
