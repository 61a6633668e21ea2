/*
 * Turns the open partner lines of one side into aged rows, chart figures and drill-down options.
 * Lines arrive from the query in chunks, and the accumulator sums them unrounded per partner until
 * finish() rounds each bucket, drops partners that net to zero and appends the closing rows. The
 * resulting Aging feeds both the table writer and the chart values. A bucket is known by its index
 * 0 to 7, which ties field names, labels and amounts together by position.
 */
#include "analysis/r_ad_compute.h"

#include "platform/xbase/workarea.h"

namespace tandoril::analysis {

namespace {

const char* const kBucketFields[kAgingBuckets] = {"m90", "m91", "m92", "m93", "m94", "m95", "m96", "m97"};

// Stands in for a missing due date; being decades in the past, it puts the line in m90.
const QDate kEmptyDate(1970, 1, 1);

Decimal sum(const AgingAmounts& amounts) {
    Decimal total;
    for (const Decimal& amount : amounts)
        total += amount;
    return total;
}

} // namespace

// The tests run from the most overdue down, each relying on the earlier ones having failed: 45
// misses 61 and stops at 31 for bucket 1, 0 gives 3, -1 and -15 give 4, -16 gives 5.
int agingBucket(qint64 days) {
    if (days >= 61)
        return 0;
    if (days >= 31)
        return 1;
    if (days >= 16)
        return 2;
    if (days >= 0)
        return 3;
    if (days >= -15)
        return 4;
    if (days >= -30)
        return 5;
    if (days >= -60)
        return 6;
    return 7;
}

QString agingMark(AgingRowKind kind) {
    switch (kind) {
    case AgingRowKind::Separator:
        return QStringLiteral("1");
    case AgingRowKind::Totals:
        return QStringLiteral("2");
    case AgingRowKind::Partner:
        break;
    }
    return QStringLiteral(" ");
}

// Trims first so that a padded mark still matches; an unknown or empty mark counts as a partner
// row.
AgingRowKind agingKind(const QString& mark) {
    const QString m = mark.trimmed();
    if (m == QLatin1String("1"))
        return AgingRowKind::Separator;
    if (m == QLatin1String("2"))
        return AgingRowKind::Totals;
    return AgingRowKind::Partner;
}

// The left join to zep_pc keeps lines whose partner has no record there, with a NULL name, while
// the test on plan0.cta drops lines whose account is not in zep_plan.
sql::Statement agingQuery(AgingSide side) {
    return {QStringLiteral(
                "SELECT zep_vou.cuenta,moneda,debe,haber,tc,fechav,glosa,doc,zep_vou.numero,zep_vou.rut,ecar,"
                "mesc,plan0.cta,pc0.rs FROM ( zep_vou left join zep_pc as pc0 on zep_vou.rut=pc0.rut ) left "
                "join zep_plan as plan0 on zep_vou.cuenta=plan0.cuenta WHERE plan0.cta='S' and plan0.rnf=? "
                "and mesc='  ' ORDER BY zep_vou.rut"),
            {side == AgingSide::Receivable ? QStringLiteral("A") : QStringLiteral("P")}};
}

void AgingAccumulator::add(const sql::RecordSet& lines) {
    const int moneda = lines.columnIndex(u"moneda"), debe = lines.columnIndex(u"debe"),
              haber = lines.columnIndex(u"haber"), tc = lines.columnIndex(u"tc"),
              fechav = lines.columnIndex(u"fechav"), rut = lines.columnIndex(u"rut"),
              rs = lines.columnIndex(u"rs");
    const auto value = [&lines](qsizetype line, int column) {
        return column < 0 ? sql::Value() : lines.value(line, column);
    };
    for (qsizetype line = std::max<qsizetype>(lines.cursor(), 0); line < lines.rowCount(); ++line) {
        if (value(line, tc).toDecimal().isZero())
            continue; // exchange difference
        Decimal amount = value(line, debe).toDecimal() - value(line, haber).toDecimal();
        if (value(line, moneda).toString().trimmed() == QLatin1String("D"))
            amount = amount * m_options.rate;
        // The rounded amount decides, but the unrounded one is added below: 0.004 is dropped,
        // 0.006 goes in as 0.006. Skipping before the partner is registered leaves no entry for a
        // partner with only such lines.
        if (amount.amount().isZero())
            continue;
        QDate due = value(line, fechav).toDate();
        if (!due.isValid())
            due = kEmptyDate;
        const QString code = value(line, rut).toString();
        // The map stores the position the next push_back will take, so both must grow together. A
        // code already seen, even in an earlier chunk, keeps its position and its first name.
        auto [found, added] = m_byCode.try_emplace(code, m_partners.size());
        if (added)
            m_partners.push_back({code, value(line, rs).toString().left(30), {}});
        // daysTo() is positive once the due date has passed: due 1 March and today 11 March give
        // 10, bucket 3.
        m_partners[found->second]
            .buckets[static_cast<std::size_t>(agingBucket(due.daysTo(m_options.today)))] += amount;
    }
}

Aging AgingAccumulator::finish() const {
    Aging aging;
    for (const Partner& partner : m_partners) {
        AgingRow row;
        row.codigo = partner.codigo;
        row.nombre = partner.nombre;
        for (std::size_t bucket = 0; bucket < kAgingBuckets; ++bucket) {
            // Rounding comes before totalling: two partners with 0.006 each show 0.01 and add up
            // to 0.02, not to 0.01.
            row.buckets[bucket] = partner.buckets[bucket].amount();
            aging.totals[bucket] += row.buckets[bucket];
        }
        row.total = sum(row.buckets);
        // 50 in m91 and -50 in m95 hide the partner while both bucket totals keep their share; the
        // grand total is unaffected, as the hidden row adds zero.
        if (!row.total.isZero())
            aging.rows.push_back(std::move(row));
    }
    aging.rows.push_back({AgingRowKind::Separator, QString(), QStringLiteral("================"), {}, {}});
    aging.rows.push_back(
        {AgingRowKind::Totals, QString(), QStringLiteral("TOTALES"), aging.totals, sum(aging.totals)});
    return aging;
}

Aging agingRows(const sql::RecordSet& lines, const AgingOptions& options) {
    AgingAccumulator accumulator(options);
    accumulator.add(lines);
    return accumulator.finish();
}

Aging computeAging(const AgingOptions& options, const sql::Stream& stream) {
    AgingAccumulator accumulator(options);
    const bool read = stream(agingQuery(options.side), [&accumulator](const sql::RecordSet& chunk) {
        accumulator.add(chunk);
        return true;
    });
    // A stream that fails midway may already have added lines, so a fresh accumulator replaces the
    // partial sums.
    return read ? accumulator.finish() : AgingAccumulator(options).finish();
}

void writeAging(xbase::WorkArea& table, const Aging& aging) {
    table.zap();
    for (const AgingRow& row : aging.rows) {
        if (!table.tryAppend())
            break;
        table.setText("bd", agingMark(row.kind));
        table.setText("codigo", row.codigo);
        table.setText("nombre", row.nombre);
        if (row.kind == AgingRowKind::Separator)
            continue; // no amounts
        for (std::size_t bucket = 0; bucket < kAgingBuckets; ++bucket)
            table.setNumber(kBucketFields[bucket], row.buckets[bucket]);
        table.setNumber("total", row.total);
    }
    table.goTop();
}

QStringList agingLabels() {
    return {QStringLiteral("61-Más"), QStringLiteral("31-60"), QStringLiteral("16-30"),
            QStringLiteral("01-15"),  QStringLiteral("00-15"), QStringLiteral("16-30"),
            QStringLiteral("31-60"),  QStringLiteral("61-Más")};
}

QList<double> agingValues(const Aging& aging, AgingSide side) {
    QList<double> values;
    for (std::size_t bucket = 0; bucket < kAgingBuckets; ++bucket) {
        const bool overdue = bucket < 4;
        // Receivable: overdue 500 becomes -500 and the rest keeps its sign. Payable: overdue -200
        // stays and a not yet due -300 becomes 300.
        const bool negated = overdue == (side == AgingSide::Receivable);
        const double amount = aging.totals[bucket].toDouble();
        values << (negated ? -amount : amount);
    }
    return values;
}

QString agingTitle(AgingSide side) {
    return side == AgingSide::Receivable ? QStringLiteral("CUENTAS VENCIDAS Y VIGENTES POR COBRAR")
                                         : QStringLiteral("CUENTAS VENCIDAS Y VIGENTES POR PAGAR");
}

QString agingPrintTitle(AgingSide side) {
    return side == AgingSide::Receivable ? QStringLiteral("  POR COBRAR") : QStringLiteral("  POR PAGAR");
}

bool hasAgingStatement(const QString& codigo, AgingRowKind kind) {
    // A code made only of spaces counts as missing.
    return kind == AgingRowKind::Partner && !codigo.trimmed().isEmpty();
}

EcarOptions agingStatementOptions(AgingSide side, const QString& codigo, int currency) {
    EcarOptions options;
    options.mode = 2;
    options.code = side == AgingSide::Receivable ? kReceivable : kPayable;
    options.name = QStringLiteral(" ");
    options.stateText = kEveryState;
    options.from = QDate(1970, 1, 1);
    options.to = QDate(2999, 1, 1);
    options.status = QStringLiteral("   ");
    options.currency = currency;
    options.partner = codigo;
    return options;
}

} // namespace tandoril::analysis
