#include "statements/c_scc_compute.h"

#include "platform/text/collation.h"

#include <algorithm>
#include <map>

namespace tandoril::statements {

namespace {

// The columns of the lines query.
struct LineColumns {
    explicit LineColumns(const sql::RecordSet& rows)
        : cc(rows.columnIndex(u"cc")), nom(rows.columnIndex(u"nom")), icg(rows.columnIndex(u"icg")),
          nomicg(rows.columnIndex(u"nomicg")), mesv(rows.columnIndex(u"mesv")),
          debe(rows.columnIndex(u"debe")), haber(rows.columnIndex(u"haber")),
          moneda(rows.columnIndex(u"moneda")), tc(rows.columnIndex(u"tc")) {}
    int cc, nom, icg, nomicg, mesv, debe, haber, moneda, tc;
};

// Adds a line's amount into the sums: its own month (month mode) or its month and every later one up to
// December (running mode). The closing month "13" has no column.
void post(AclaAmounts& sums, int month, const Decimal& amount, bool monthMode) {
    if (month < 0 || month >= kAclaPeriods)
        return;
    const int last = monthMode ? month : kAclaPeriods - 1;
    for (int m = month; m <= last; ++m)
        sums[m] += amount;
}

// A row shows the negative of its sums (credit minus debit), with its total in month mode.
void finish(AclaRow& row, const AclaAmounts& sums, bool monthMode) {
    for (int m = 0; m < kAclaPeriods; ++m)
        row.months[m] = -sums[m];
    row.tot = monthMode ? periodSum(row.months) : Decimal();
}

struct Entry {
    QString unit; // the unit code at full width: the order of the rows
    SccRow row;
};

} // namespace

bool isUnitRange(const QString& from, const QString& to) {
    if (from.trimmed().isEmpty() || to.trimmed().isEmpty())
        return false;
    return text::compare(unitCode(to), unitCode(from)) >= 0;
}

sql::Statement sccQuery(const SccOptions& options) {
    return {QStringLiteral("SELECT zep_vou.cuenta,plan0.nombre,plan0.icg,icg0.nombre as nomicg,cc,cc0.codigo,"
                           "cc0.nom,mesv,debe,haber,moneda,tc FROM  ((zep_vou left join zep_cc as cc0 on "
                           "zep_vou.cc=cc0.codigo ) left join zep_plan as plan0 on "
                           "zep_vou.cuenta=plan0.cuenta)  left join zep_icg as icg0 on plan0.icg=icg0.icg   "
                           "where cc >= ? and cc<= ?  order by zep_vou.cc,zep_vou.cuenta  "),
            {unitCode(options.from), unitCode(options.to)}};
}

SccStatement sccStatement(const sql::RecordSet& lines, const SccOptions& options,
                          const std::vector<BusinessUnit>& units) {
    const LineColumns c(lines);
    const bool monthMode = options.monthMode();
    std::vector<Entry> entries;
    std::vector<QString> unitCodes;

    // One pass in the query's order (unit, then account): a unit row per run of one unit, and within it
    // one concept row per concept code, in the order the concepts first come.
    qsizetype row = std::max<qsizetype>(lines.cursor(), 0);
    while (row < lines.rowCount()) {
        const QString unit = unitCode(textAt(lines, row, c.cc));
        const QString unitName = textAt(lines, row, c.nom).trimmed();
        AclaAmounts unitSums{};
        std::vector<QString> conceptOrder;
        std::map<QString, std::pair<QString, AclaAmounts>> concepts; // code -> name, sums
        for (; row < lines.rowCount() && unitCode(textAt(lines, row, c.cc)) == unit; ++row) {
            const Decimal amount =
                lineAmount(numberAt(lines, row, c.debe), numberAt(lines, row, c.haber),
                           textAt(lines, row, c.moneda), numberAt(lines, row, c.tc), 1, false);
            const int month = monthNumber(textAt(lines, row, c.mesv));
            post(unitSums, month, amount, monthMode);
            if (!options.withConcepts())
                continue;
            const QString conceptCode = textAt(lines, row, c.icg).trimmed();
            auto [at, added] = concepts.try_emplace(conceptCode);
            if (added) {
                conceptOrder.push_back(conceptCode);
                at->second.first =
                    conceptCode.isEmpty() ? kNoConcept : textAt(lines, row, c.nomicg).trimmed();
            }
            post(at->second.second, month, amount, monthMode);
        }
        Entry unitEntry{unit, {SccRowKind::Unit, {}}};
        unitEntry.row.row.cuenta = unit.trimmed();
        unitEntry.row.row.ccosto = unit.trimmed();
        unitEntry.row.row.nombre = unitName;
        finish(unitEntry.row.row, unitSums, monthMode);
        entries.push_back(std::move(unitEntry));
        unitCodes.push_back(unit);
        for (const QString& conceptCode : conceptOrder) {
            Entry conceptEntry{unit, {SccRowKind::Concept, {}}};
            AclaRow& r = conceptEntry.row.row;
            r.cuenta = QStringLiteral("    ") + conceptCode;
            // The unit at full width, so that its concepts sort before its sub-units ("01        999" <
            // "0101").
            r.ccosto = unit + QStringLiteral("999");
            r.nombre = QStringLiteral("    ") + concepts[conceptCode].first;
            finish(r, concepts[conceptCode].second, monthMode);
            entries.push_back(std::move(conceptEntry));
        }
    }

    SccStatement statement;
    for (const Entry& entry : entries) {
        if (entry.row.kind != SccRowKind::Unit)
            continue;
        for (int m = 0; m < kAclaPeriods; ++m)
            statement.footers[m] += entry.row.row.months[m];
        statement.total += entry.row.row.tot;
    }

    const auto hasMember = [&unitCodes](const QString& prefix) {
        return std::any_of(unitCodes.begin(), unitCodes.end(),
                           [&prefix](const QString& code) { return code.startsWith(prefix); });
    };
    for (const BusinessUnit& heading : headingUnits(units, hasMember)) {
        Entry entry{heading.code, {SccRowKind::Heading, {}}};
        entry.row.row.cuenta = heading.code;
        entry.row.row.ccosto = heading.code;
        entry.row.row.nombre = heading.name;
        entries.push_back(std::move(entry));
    }

    // By unit code; at one code the heading first, then the unit, then its concepts in their order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int order = text::compare(a.unit, b.unit);
        if (order != 0)
            return order < 0;
        return static_cast<int>(a.row.kind) < static_cast<int>(b.row.kind);
    });
    for (Entry& entry : entries)
        statement.rows.push_back(std::move(entry.row));
    return statement;
}

SccStatement computeScc(const SccOptions& options, const std::vector<BusinessUnit>& units,
                        const sql::Query& query) {
    if (!isUnitRange(options.from, options.to))
        return {};
    const sql::RecordSet* lines = query(sccQuery(options));
    if (lines == nullptr)
        return {};
    return sccStatement(*lines, options, units);
}

std::vector<AclaRow> sccTableRows(const SccStatement& statement) {
    std::vector<AclaRow> rows;
    rows.reserve(statement.rows.size());
    for (const SccRow& row : statement.rows)
        rows.push_back(row.row);
    return rows;
}

Decimal unitAndSubUnitsTotal(const SccStatement& statement, const QString& unit) {
    const QString prefix = unit.trimmed();
    Decimal total;
    for (const SccRow& row : statement.rows)
        if (row.kind == SccRowKind::Unit && row.row.cuenta.startsWith(prefix))
            total += row.row.tot;
    return total;
}

} // namespace tandoril::statements
