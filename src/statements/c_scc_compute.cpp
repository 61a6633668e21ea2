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
void finishRow(AclaRow& row, const AclaAmounts& sums, bool monthMode) {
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

// The statement built chunk by chunk in the query's order (unit, then account): a unit row per run of one
// unit, and within it one concept row per concept code, in the order the concepts first come. A run may
// go on across chunks.
class SccBuilder {
public:
    explicit SccBuilder(const SccOptions& options) : options_(options), monthMode_(options.monthMode()) {}

    void add(const sql::RecordSet& lines) {
        const LineColumns c(lines);
        for (qsizetype row = std::max<qsizetype>(lines.cursor(), 0); row < lines.rowCount(); ++row) {
            const QString unit = unitCode(textAt(lines, row, c.cc));
            if (!inRun_ || unit != unit_) {
                closeRun();
                inRun_ = true;
                unit_ = unit;
                unitName_ = textAt(lines, row, c.nom).trimmed();
            }
            const Decimal amount =
                lineAmount(numberAt(lines, row, c.debe), numberAt(lines, row, c.haber),
                           textAt(lines, row, c.moneda), numberAt(lines, row, c.tc), 1, false);
            const int month = monthNumber(textAt(lines, row, c.mesv));
            post(unitSums_, month, amount, monthMode_);
            if (!options_.withConcepts())
                continue;
            const QString conceptCode = textAt(lines, row, c.icg).trimmed();
            auto [at, added] = concepts_.try_emplace(conceptCode);
            if (added) {
                conceptOrder_.push_back(conceptCode);
                at->second.first =
                    conceptCode.isEmpty() ? kNoConcept : textAt(lines, row, c.nomicg).trimmed();
            }
            post(at->second.second, month, amount, monthMode_);
        }
    }

    SccStatement finish(const std::vector<BusinessUnit>& units) {
        closeRun();
        SccStatement statement;
        for (const Entry& entry : entries_) {
            if (entry.row.kind != SccRowKind::Unit)
                continue;
            for (int m = 0; m < kAclaPeriods; ++m)
                statement.footers[m] += entry.row.row.months[m];
            statement.total += entry.row.row.tot;
        }

        const auto hasMember = [this](const QString& prefix) {
            return std::any_of(unitCodes_.begin(), unitCodes_.end(),
                               [&prefix](const QString& code) { return code.startsWith(prefix); });
        };
        for (const BusinessUnit& heading : headingUnits(units, hasMember)) {
            Entry entry{heading.code, {SccRowKind::Heading, {}}};
            entry.row.row.cuenta = heading.code;
            entry.row.row.ccosto = heading.code;
            entry.row.row.nombre = heading.name;
            entries_.push_back(std::move(entry));
        }

        // By unit code; at one code the heading first, then the unit, then its concepts in their order.
        std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            const int order = text::compare(a.unit, b.unit);
            if (order != 0)
                return order < 0;
            return static_cast<int>(a.row.kind) < static_cast<int>(b.row.kind);
        });
        statement.rows.reserve(entries_.size());
        for (Entry& entry : entries_)
            statement.rows.push_back(std::move(entry.row));
        entries_.clear();
        return statement;
    }

private:
    // Ends the current unit's run: its unit row, then its concept rows.
    void closeRun() {
        if (!inRun_)
            return;
        inRun_ = false;
        Entry unitEntry{unit_, {SccRowKind::Unit, {}}};
        unitEntry.row.row.cuenta = unit_.trimmed();
        unitEntry.row.row.ccosto = unit_.trimmed();
        unitEntry.row.row.nombre = unitName_;
        finishRow(unitEntry.row.row, unitSums_, monthMode_);
        entries_.push_back(std::move(unitEntry));
        unitCodes_.push_back(unit_);
        for (const QString& conceptCode : conceptOrder_) {
            Entry conceptEntry{unit_, {SccRowKind::Concept, {}}};
            AclaRow& r = conceptEntry.row.row;
            r.cuenta = QStringLiteral("    ") + conceptCode;
            // The unit at full width, so that its concepts sort before its sub-units ("01        999" <
            // "0101").
            r.ccosto = unit_ + QStringLiteral("999");
            r.nombre = QStringLiteral("    ") + concepts_[conceptCode].first;
            finishRow(r, concepts_[conceptCode].second, monthMode_);
            entries_.push_back(std::move(conceptEntry));
        }
        unitSums_ = {};
        conceptOrder_.clear();
        concepts_.clear();
    }

    const SccOptions options_;
    const bool monthMode_;
    std::vector<Entry> entries_;
    std::vector<QString> unitCodes_;
    bool inRun_ = false;
    QString unit_;
    QString unitName_;
    AclaAmounts unitSums_{};
    std::vector<QString> conceptOrder_;
    std::map<QString, std::pair<QString, AclaAmounts>> concepts_; // code -> name, sums
};

SccStatement sccStatement(const sql::RecordSet& lines, const SccOptions& options,
                          const std::vector<BusinessUnit>& units) {
    SccBuilder builder(options);
    builder.add(lines);
    return builder.finish(units);
}

SccStatement computeScc(const SccOptions& options, const std::vector<BusinessUnit>& units,
                        const sql::Stream& stream) {
    if (!isUnitRange(options.from, options.to))
        return {};
    SccBuilder builder(options);
    const bool read = stream(sccQuery(options), [&builder](const sql::RecordSet& chunk) {
        builder.add(chunk);
        return true;
    });
    if (!read)
        return {};
    return builder.finish(units);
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
