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
    explicit Columns(const sql::RecordSet& rows) : m_rows(rows) {}

    sql::Value value(qsizetype row, QAnyStringView name) const {
        const int column = m_rows.columnIndex(name);
        return column < 0 ? sql::Value() : m_rows.value(row, column);
    }
    QString text(qsizetype row, QAnyStringView name) const { return value(row, name).textOr(QString()); }
    Decimal number(qsizetype row, QAnyStringView name) const { return value(row, name).toDecimal(); }

private:
    const sql::RecordSet& m_rows;
};

qsizetype firstRow(const sql::RecordSet& rows) {
    return std::max<qsizetype>(rows.cursor(), 0);
}

ResultRow fixedRow(const char* pg, const QString& nomi) {
    return {QString::fromLatin1(pg), conceptItem(QString()), nomi, {}};
}

void add(ResultAmounts& into, const ResultAmounts& amounts) {
    for (int m = 0; m < kResultMonths; ++m)
        into[m] += amounts[m];
}

Decimal sum(const ResultAmounts& amounts) {
    Decimal total;
    for (const Decimal& amount : amounts)
        total += amount;
    return total;
}

// A run of lines of one concept, as it is added to the statement.
struct Run {
    QString item;
    QString name;
    QString cls;
    ResultAmounts months{};
};

void postRun(std::vector<ResultRow>& concepts, const Run& run) {
    const auto found = std::find_if(concepts.begin(), concepts.end(),
                                    [&run](const ResultRow& row) { return row.item == run.item; });
    if (found != concepts.end()) {
        add(found->months, run.months);
        return;
    }
    const QString name = run.item.trimmed().isEmpty() ? kNoConcept : run.name;
    concepts.push_back({run.cls + u'1', run.item, name, run.months});
}

const QString kLikeEscape = QStringLiteral(" escape '\\'");

} // namespace

QString unitCode(const QString& code) {
    return code.left(10).leftJustified(10, u' ');
}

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

Decimal UnitResult::base() const {
    const Decimal income = incomeTotal();
    const Decimal expense = expenseTotal();
    return income + expense > Decimal() ? income : -expense;
}

Decimal lineSide(const Decimal& side, const QString& moneda, const Decimal& tc) {
    return moneda == QLatin1String("D") ? (side * tc).amount() : side;
}

Decimal lineAmount(const Decimal& debe, const Decimal& haber, const QString& moneda, const Decimal& tc) {
    return moneda == QLatin1String("D") ? ((haber - debe) * tc).amount() : haber - debe;
}

std::optional<Decimal> resultShare(const Decimal& amount, const Decimal& base) {
    if (base.isZero() || amount.isZero())
        return std::nullopt;
    const Decimal hundred(100);
    return (amount * hundred / base * (amount > Decimal() ? Decimal(1) : Decimal(-1))).amount();
}

sql::Statement unitResultQuery(const QString& unit) {
    return {QStringLiteral(
                "SELECT plan0.cru,fecha,debe,haber,tc,moneda,cc,plan0.icg as cuenta,icg0.nombre   FROM  "
                "(zep_vou left join zep_plan as plan0 on zep_vou.cuenta=plan0.cuenta)  left join zep_icg as "
                "icg0 on plan0.icg=icg0.icg  WHERE   cc LIKE ?") +
                kLikeEscape + QStringLiteral("  ORDER BY cc,icg0.icg,plan0.icg,zep_vou.mtv "),
            {sql::likePrefix(unit.trimmed())}};
}

UnitResult unitResultRows(const sql::RecordSet& lines, const ResultMonthOf& monthOf) {
    const Columns columns(lines);
    UnitResult result;
    std::vector<ResultRow> concepts;
    std::optional<Run> run;
    for (qsizetype row = firstRow(lines); row < lines.rowCount(); ++row) {
        const sql::Value code = columns.value(row, u"cuenta");
        const QString item = conceptItem(code.isNull() ? QStringLiteral(" ") : code.toString());
        if (!run || run->item != item) {
            if (run)
                postRun(concepts, *run);
            const sql::Value name = columns.value(row, u"nombre");
            const sql::Value cls = columns.value(row, u"cru");
            run = Run{item,
                      name.isNull() ? QStringLiteral(" ") : name.toString(),
                      cls.isNull() ? QStringLiteral(" ") : cls.toString().left(1).leftJustified(1, u' '),
                      {}};
        }
        const Decimal amount = lineAmount(columns.number(row, u"debe"), columns.number(row, u"haber"),
                                          columns.text(row, u"moneda"), columns.number(row, u"tc"));
        const int month = std::clamp(monthOf(lines, row), 0, kResultMonths - 1);
        run->months[month] += amount;
        (run->cls == QLatin1String("G") ? result.income : result.expense)[month] += amount;
    }
    if (run)
        postRun(concepts, *run);

    ResultAmounts net{};
    for (int m = 0; m < kResultMonths; ++m)
        net[m] = result.income[m] + result.expense[m];
    const QString dashes(30, u'-');
    result.rows = {
        fixedRow("G0", QStringLiteral("INGRESOS")),
        fixedRow("G8", dashes),
        {QStringLiteral("G9"), conceptItem(QString()), QStringLiteral("Total Ingresos"), result.income},
        fixedRow("P0", QStringLiteral("EGRESOS")),
        fixedRow("P8", dashes),
        {QStringLiteral("P9"), conceptItem(QString()), QStringLiteral("Total Egresos"), result.expense},
        fixedRow("R1", QString(30, u'=')),
        {QStringLiteral("R2"), conceptItem(QString()), QString::fromUtf8("Utilidad/Pérdida"), net}};
    result.rows.insert(result.rows.end(), concepts.begin(), concepts.end());
    std::stable_sort(result.rows.begin(), result.rows.end(), [](const ResultRow& a, const ResultRow& b) {
        return text::compare(a.pg + a.item, b.pg + b.item) < 0;
    });
    return result;
}

UnitResult computeUnitResult(const QString& unit, const sql::Query& query) {
    const sql::RecordSet empty;
    const sql::RecordSet* lines = unit.trimmed().isEmpty() ? nullptr : query(unitResultQuery(unit));
    return unitResultRows(lines != nullptr ? *lines : empty,
                          [](const sql::RecordSet&, qsizetype) { return 0; });
}

void writeUnitResult(xbase::WorkArea& table, const UnitResult& result) {
    table.zap();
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
    Decimal balance;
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
        line.codigo = columns.text(row, u"cuenta");
        line.nombre = columns.text(row, u"nombre");
        line.rs = columns.text(row, u"rs");
        if (result.empty() || result.back().codigo != line.codigo)
            balance = Decimal();
        balance = balance - line.debe + line.haber;
        line.saldo = balance;
        result.push_back(std::move(line));
    }
    return result;
}

std::vector<ConceptLine> computeConceptLines(const QString& unit, const QString& item,
                                             const sql::Query& query) {
    if (unit.trimmed().isEmpty())
        return {};
    const sql::RecordSet* lines = query(conceptLinesQuery(unit, item));
    return lines != nullptr ? conceptLines(*lines) : std::vector<ConceptLine>{};
}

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
