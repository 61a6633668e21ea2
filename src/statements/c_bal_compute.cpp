/*
 * Builds the operating result of a unit from its voucher lines, and the detail of the lines behind
 * one concept. UnitResultBuilder takes the lines in chunks, collects runs of equal concept, adds
 * them to monthly income and expense, and finish() surrounds the concepts with fixed headings and
 * totals before sorting. The row merging, sorting, running balances and line writing are shared
 * with the expenses by business unit, so a change to them affects both statements.
 */
#include "statements/c_bal_compute.h"

#include "platform/sql/sqltext.h"
#include "platform/text/collation.h"
#include "platform/xbase/workarea.h"

#include <algorithm>

namespace tandoril::statements {

namespace {

// Reads the columns of a record set by name, a missing column as NULL.
class Columns {
public:
    // Keeps only a reference, so the record set must outlive this object.
    explicit Columns(const sql::RecordSet& rows) : m_rows(rows) {}

    // Looks the name up on every call, which is why UnitResultBuilder::add finds its column
    // positions once per chunk instead.
    sql::Value value(qsizetype row, QAnyStringView name) const {
        const int column = m_rows.columnIndex(name);
        return column < 0 ? sql::Value() : m_rows.value(row, column);
    }
    QString text(qsizetype row, QAnyStringView name) const { return value(row, name).textOr(QString()); }
    Decimal number(qsizetype row, QAnyStringView name) const { return value(row, name).toDecimal(); }

private:
    const sql::RecordSet& m_rows;
};

// A negative cursor counts as row 0.
qsizetype firstRow(const sql::RecordSet& rows) {
    return std::max<qsizetype>(rows.cursor(), 0);
}

// The item is ten blanks and the months are zero, so the row has the same shape as a concept row
// when sorted and written.
ResultRow fixedRow(const char* pg, const QString& nomi) {
    return {QString::fromLatin1(pg), conceptItem(QString()), nomi, {}};
}

void addInto(ResultAmounts& into, const ResultAmounts& amounts) {
    for (int m = 0; m < kResultMonths; ++m)
        into[m] += amounts[m];
}

Decimal sum(const ResultAmounts& amounts) {
    Decimal total;
    for (const Decimal& amount : amounts)
        total += amount;
    return total;
}

const QString kLikeEscape = QStringLiteral(" escape '\\'");

} // namespace

// Cuts or pads to exactly ten characters, so "41" becomes "41" and eight blanks. Run detection and
// merging compare these codes as plain text and rely on the equal width.
QString conceptItem(const QString& code) {
    return code.left(10).leftJustified(10, u' ');
}

Decimal ResultRow::total() const {
    return sum(months);
}

Decimal UnitResult::incomeTotal() const {
    return sum(income);
}

Decimal UnitResult::expenseTotal() const {
    return sum(expense);
}

// Expenses are credit minus debit and so normally negative. Income 1000 with expenses -600 leaves
// 400, and the base is 1000; income 500 with expenses -800 leaves -300, and the base is 800. A sum
// of exactly zero also takes the expense side.
Decimal UnitResult::base() const {
    const Decimal income = incomeTotal();
    const Decimal expense = expenseTotal();
    return income + expense > Decimal() ? income : -expense;
}

// Only currency "D" is multiplied by the rate: 100 at 3.75 becomes 375. Any other code returns the
// side unchanged.
Decimal lineSide(const Decimal& side, const QString& moneda, const Decimal& tc) {
    return moneda == QLatin1String("D") ? (side * tc).amount() : side;
}

// A negative amount is multiplied by -1, so the share takes its sign from the base alone: -150 on
// a base of 600 gives 25. A zero base is turned away before the division.
std::optional<Decimal> resultShare(const Decimal& amount, const Decimal& base) {
    if (base.isZero() || amount.isZero())
        return std::nullopt;
    const Decimal hundred(100);
    return (amount * hundred / base * (amount > Decimal() ? Decimal(1) : Decimal(-1))).amount();
}

// The concept code is returned under the name cuenta, which is what the builder reads. The left
// joins keep lines whose account or concept has no match. Sorting starts with cc, so under a
// prefix that covers several units the same concept can return in several runs.
sql::Statement unitResultQuery(const QString& unit) {
    return {QStringLiteral(
                "SELECT plan0.cru,fecha,debe,haber,tc,moneda,cc,plan0.icg as cuenta,icg0.nombre   FROM  "
                "(zep_vou left join zep_plan as plan0 on zep_vou.cuenta=plan0.cuenta)  left join zep_icg as "
                "icg0 on plan0.icg=icg0.icg  WHERE   cc LIKE ?") +
                kLikeEscape + QStringLiteral("  ORDER BY cc,icg0.icg,plan0.icg,zep_vou.mtv "),
            {sql::likePrefix(unit.trimmed())}};
}

void UnitResultBuilder::closeRun() {
    if (!m_run)
        return;
    // The row's pg is the class letter followed by "1", which puts concepts after the "0" heading
    // and before the "8" dashes of their class. A blank item gets the fixed name for lines without
    // a concept.
    mergeResultRow(m_concepts, {m_run->cls + u'1', m_run->item,
                                m_run->item.trimmed().isEmpty() ? kNoConcept : m_run->name, m_run->months});
    m_run.reset();
}

void UnitResultBuilder::add(const sql::RecordSet& lines) {
    const int code = lines.columnIndex(u"cuenta");
    const int name = lines.columnIndex(u"nombre");
    const int cls = lines.columnIndex(u"cru");
    const int debe = lines.columnIndex(u"debe");
    const int haber = lines.columnIndex(u"haber");
    const int moneda = lines.columnIndex(u"moneda");
    const int tc = lines.columnIndex(u"tc");
    const int mesv = lines.columnIndex(u"mesv");
    // A column the query did not select reads as NULL; unitResultQuery, for one, does not select
    // mesv.
    const auto value = [&lines](qsizetype row, int column) {
        return column < 0 ? sql::Value() : lines.value(row, column);
    };
    // NULL becomes one blank, so a line without a concept still yields a ten-blank item and forms
    // a run of its own.
    const auto textOrBlank = [&value](qsizetype row, int column) {
        const sql::Value v = value(row, column);
        return v.isNull() ? QStringLiteral(" ") : v.toString();
    };
    for (qsizetype row = firstRow(lines); row < lines.rowCount(); ++row) {
        const QString item = conceptItem(textOrBlank(row, code));
        if (!m_run || m_run->item != item) {
            closeRun();
            // Name and class come from the run's first line and hold for the whole run. The class
            // is forced to exactly one character, a blank if there is none.
            m_run =
                Run{item, textOrBlank(row, name), textOrBlank(row, cls).left(1).leftJustified(1, u' '), {}};
        }
        const Decimal amount = lineAmount(value(row, debe).toDecimal(), value(row, haber).toDecimal(),
                                          value(row, moneda).textOr(QString()), value(row, tc).toDecimal());
        // A month outside the range is moved to the nearest end, so the indexing below stays
        // within the arrays.
        const int month = std::clamp(m_monthOf(value(row, mesv).textOr(QString())), 0, kResultMonths - 1);
        // The amount goes both to the concept and to a grand total: class "G" counts as income,
        // any other class, blank included, as expense.
        m_run->months[month] += amount;
        (m_run->cls == QLatin1String("G") ? m_income : m_expense)[month] += amount;
    }
}

UnitResult UnitResultBuilder::finish() {
    closeRun();
    UnitResult result;
    result.income = m_income;
    result.expense = m_expense;
    // The net is a plain sum because expenses already carry their sign: 1000 and -600 give 400.
    ResultAmounts net{};
    for (int m = 0; m < kResultMonths; ++m)
        net[m] = result.income[m] + result.expense[m];
    const QString blank = conceptItem(QString());
    const QString dashes(30, u'-');
    // The order here does not matter, as the digit in pg fixes the place: 0 heading, 1 concepts, 8
    // dashes, 9 total. The concepts are added below and the sort moves them in between.
    result.rows = {fixedRow("G0", QStringLiteral("INGRESOS")),
                   fixedRow("G8", dashes),
                   {QStringLiteral("G9"), blank, QStringLiteral("Total Ingresos"), result.income},
                   fixedRow("P0", QStringLiteral("EGRESOS")),
                   fixedRow("P8", dashes),
                   {QStringLiteral("P9"), blank, QStringLiteral("Total Egresos"), result.expense},
                   fixedRow("R1", QString(30, u'=')),
                   {QStringLiteral("R2"), blank, QString::fromUtf8("Utilidad/Pérdida"), net}};
    result.rows.insert(result.rows.end(), m_concepts.begin(), m_concepts.end());
    sortResultRows(result.rows);
    return result;
}

// Matches on item alone. A row already held keeps its own pg and name and only gains the months;
// the search is linear, in the order of first appearance.
void mergeResultRow(std::vector<ResultRow>& rows, ResultRow row) {
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&row](const ResultRow& held) { return held.item == row.item; });
    if (found != rows.end())
        addInto(found->months, row.months);
    else
        rows.push_back(std::move(row));
}

// Padding pg to two characters keeps the item from sliding into its second place: "1" with item
// "05" compares as "1 05", not "105". Rows with equal keys keep the order in which they were
// added.
void sortResultRows(std::vector<ResultRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const ResultRow& a, const ResultRow& b) {
        return text::compare(a.pg.leftJustified(2, u' ') + a.item, b.pg.leftJustified(2, u' ') + b.item) < 0;
    });
}

UnitResult unitResultRows(const sql::RecordSet& lines, ResultMonthOf monthOf) {
    UnitResultBuilder builder(monthOf);
    builder.add(lines);
    return builder.finish();
}

// Chunks feed one builder, so a concept may span them. If the stream reports failure, what was
// added is discarded and the fixed rows come back with zero amounts.
UnitResult streamUnitResult(const sql::Statement& statement, ResultMonthOf monthOf,
                            const sql::Stream& stream) {
    UnitResultBuilder builder(monthOf);
    const bool read = stream(statement, [&builder](const sql::RecordSet& chunk) {
        builder.add(chunk);
        return true;
    });
    return read ? builder.finish() : UnitResultBuilder(monthOf).finish();
}

UnitResult computeUnitResult(const QString& unit, const sql::Stream& stream) {
    // This statement does not split by month, so every line is assigned to month 0 and a row's
    // total is that single cell.
    const ResultMonthOf firstMonth = [](const QString&) { return 0; };
    // A blank prefix would match every unit, so it gives the empty statement without a query.
    if (unit.trimmed().isEmpty())
        return UnitResultBuilder(firstMonth).finish();
    return streamUnitResult(unitResultQuery(unit), firstMonth, stream);
}

void writeUnitResult(xbase::WorkArea& table, const UnitResult& result) {
    table.zap();
    // Computed once before the loop, since each call adds up all months of income and expense.
    const Decimal base = result.base();
    for (const ResultRow& row : result.rows) {
        if (!table.tryAppend())
            break;
        table.setText("pg", row.pg);
        table.setText("item", row.item);
        table.setText("nomi", row.nomi);
        table.setNumber("monto", row.total());
        table.setNumber("monto2", resultShare(row.total(), base).value_or(Decimal()));
    }
    table.goTop();
}

// Charts the "P1" concepts and the net result. unitResultValues uses the same test in the same
// order, so labels and values pair by position.
QStringList unitResultLabels(const UnitResult& result) {
    QStringList labels;
    for (const ResultRow& row : result.rows)
        if (row.pg == QLatin1String("P1") || row.pg == QLatin1String("R2"))
            labels << row.nomi.trimmed();
    return labels;
}

QList<double> unitResultValues(const UnitResult& result) {
    QList<double> values;
    for (const ResultRow& row : result.rows)
        if (row.pg == QLatin1String("P1") || row.pg == QLatin1String("R2"))
            values << row.total().abs().toDouble();
    return values;
}

sql::Statement conceptLinesQuery(const QString& unit, const QString& item) {
    // Lines without a concept may hold a blank code or none at all, so that case also accepts
    // NULL. Both variants have one placeholder, which keeps the parameter list the same.
    const bool noConcept = item.trimmed().isEmpty();
    return {
        QStringLiteral("SELECT zep_vou.cuenta,plan0.nombre,vou,fecha,fechad,t,debe,haber,tc,moneda,cc,glosa,"
                       "mesv,doc,zep_vou.numero,pc0.rs   FROM  ((zep_vou left join zep_plan as plan0 on "
                       "zep_vou.cuenta=plan0.cuenta) left join zep_pc as pc0 on zep_vou.rut=pc0.rut  )  "
                       "left join zep_icg as icg0 on plan0.icg=icg0.icg  WHERE   cc LIKE ?") +
            kLikeEscape +
            (noConcept ? QStringLiteral(" and (plan0.icg=? or plan0.icg is null)")
                       : QStringLiteral(" and plan0.icg=?")) +
            QStringLiteral("  ORDER BY zep_vou.cuenta,zep_vou.fechad,zep_vou.mtv "),
        {sql::likePrefix(unit.trimmed()), item.trimmed()}};
}

std::vector<ConceptLine> conceptLines(const sql::RecordSet& lines) {
    const Columns columns(lines);
    std::vector<ConceptLine> result;
    for (qsizetype row = firstRow(lines); row < lines.rowCount(); ++row) {
        ConceptLine line;
        line.cc = columns.text(row, u"cc");
        line.vou = static_cast<int>(columns.value(row, u"vou").toLongLong());
        line.fecha = columns.value(row, u"fecha").toDate();
        line.fechad = columns.value(row, u"fechad").toDate();
        line.t = columns.text(row, u"t");
        line.glosa = columns.text(row, u"glosa");
        line.mesv = columns.text(row, u"mesv");
        line.doc = columns.text(row, u"doc");
        line.numero = columns.text(row, u"numero");
        line.moneda = columns.text(row, u"moneda");
        line.tc = columns.number(row, u"tc");
        line.debe = lineSide(columns.number(row, u"debe"), line.moneda, line.tc);
        line.haber = lineSide(columns.number(row, u"haber"), line.moneda, line.tc);
        // The account is the balance key, and the query sorts by account first, so each account's
        // lines are adjacent.
        line.codigo = columns.text(row, u"cuenta");
        line.nombre = columns.text(row, u"nombre");
        line.rs = columns.text(row, u"rs");
        result.push_back(std::move(line));
    }
    runningBalances(result);
    return result;
}

// Credit raises the balance and debit lowers it: a debit of 100 and then a credit of 30 give -100
// and -70. It restarts whenever codigo differs from the line before, so lines must arrive grouped
// by codigo.
void runningBalances(std::vector<ConceptLine>& lines) {
    Decimal balance;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == 0 || lines[i - 1].codigo != lines[i].codigo)
            balance = Decimal();
        balance = balance - lines[i].debe + lines[i].haber;
        lines[i].saldo = balance;
    }
}

std::vector<ConceptLine> computeConceptLines(const QString& unit, const QString& item,
                                             const sql::Query& query) {
    if (unit.trimmed().isEmpty())
        return {};
    // A null record set means the query gave nothing to read, and the list is then empty.
    const sql::RecordSet* lines = query(conceptLinesQuery(unit, item));
    return lines != nullptr ? conceptLines(*lines) : std::vector<ConceptLine>{};
}

// Also stores the lines of the unit expense detail. That one does not set fechad, doc, numero or
// rs, so those fields receive the defaults of ConceptLine.
void writeConceptLines(xbase::WorkArea& table, const std::vector<ConceptLine>& lines) {
    table.zap();
    for (const ConceptLine& line : lines) {
        if (!table.tryAppend())
            break;
        table.setText("cc", line.cc);
        table.setNumber("vou", Decimal(line.vou));
        table.setDate("fecha", line.fecha);
        table.setDate("fechad", line.fechad);
        table.setText("t", line.t);
        table.setText("glosa", line.glosa);
        table.setText("mesv", line.mesv);
        table.setText("doc", line.doc);
        table.setText("numero", line.numero);
        table.setText("moneda", line.moneda);
        table.setNumber("tc", line.tc);
        table.setNumber("debe", line.debe);
        table.setNumber("haber", line.haber);
        table.setText("codigo", line.codigo);
        table.setText("nombre", line.nombre);
        table.setText("rs", line.rs);
        table.setNumber("saldo", line.saldo);
    }
    table.goTop();
}

} // namespace tandoril::statements
