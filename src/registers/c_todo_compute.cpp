#include "registers/c_todo_compute.h"

#include "platform/text/picture.h"

#include <algorithm>

namespace tandoril::registers {

namespace {

bool validMonth(const QString& month) {
    bool ok = false;
    const int number = month.trimmed().toInt(&ok);
    return ok && month.trimmed().size() == 2 && number >= 1 && number <= 12;
}

Decimal cents(const sql::Value& value) {
    return value.numberOr(0).amount();
}

// Credit minus debit of each line of a chunk, a dollar line at its own rate (each side first to the cent),
// handed to `add` one line at a time. The columns are looked up once: a chunk of the year result holds
// hundreds of thousands of lines.
template <typename Add> void forEachCreditAtOwnRate(const sql::RecordSet& lines, Add add) {
    const int debe = lines.columnIndex(u"debe");
    const int haber = lines.columnIndex(u"haber");
    const int moneda = lines.columnIndex(u"moneda");
    const int tc = lines.columnIndex(u"tc");
    for (qsizetype row = lines.cursor(); row < lines.rowCount(); ++row) {
        const Decimal net = cents(lines.value(row, haber)) - cents(lines.value(row, debe));
        const bool dollar = lines.value(row, moneda).textOr(QString()).startsWith(QLatin1Char('D'));
        add(dollar ? (net * lines.value(row, tc).numberOr(0)).amount() : net);
    }
}

QDate lastOfMonth(int year, int month) {
    const QDate first(year, month, 1);
    return first.addDays(first.daysInMonth() - 1);
}

const QString kPieTitles[2] = {QStringLiteral("INGRESOS"), QStringLiteral("GASTOS")};
const QString kRestLabels[2] = {QStringLiteral("OTRAS U.N."), QStringLiteral("OTROS")};
const QString kCountPicture = QStringLiteral("999,999,999");

} // namespace

std::pair<QDate, QDate> FSEMANA(const QDate& date) {
    const QDate monday = date.addDays(1 - date.dayOfWeek()); // Qt: Monday 1 .. Sunday 7
    return {monday, monday.addDays(6)};
}

FlowStart dashboardFlowStart(OptionPeriod period, const QDate& today) {
    switch (period) {
    case OptionPeriod::Weekly:
        return {2, FSEMANA(today.addDays(-7)).first};
    case OptionPeriod::Monthly:
        return {3, today};
    default:
        return {1, today};
    }
}

PieRange pieRange(OptionPeriod period, bool previous, const QDate& today, const QString& workingMonth) {
    switch (period) {
    case OptionPeriod::Daily: {
        const QDate day = previous ? today.addDays(-1) : today;
        return {false, day, day};
    }
    case OptionPeriod::Weekly: {
        const auto week = FSEMANA(previous ? today.addDays(-7) : today);
        return {false, week.first, week.second};
    }
    case OptionPeriod::Monthly: {
        if (previous) {
            const QDate before = QDate(today.year(), today.month(), 1).addMonths(-1);
            return {false, before, lastOfMonth(before.year(), before.month())};
        }
        // From the first of this month to the end of the working month of this year; a working month
        // outside 01..12 ends the range with this month.
        const int month = validMonth(workingMonth) ? workingMonth.trimmed().toInt() : today.month();
        return {false, QDate(today.year(), today.month(), 1), lastOfMonth(today.year(), month)};
    }
    case OptionPeriod::All:
        break;
    }
    return {true, {}, {}};
}

int cashFlowRowColor(const QString& cuenta, const QString& nombre) {
    constexpr int navy = 8388608;
    constexpr int maroon = 128;
    if (cuenta.isEmpty() || cuenta.at(0) == QLatin1Char(' ')) {
        if (nombre.startsWith(QStringLiteral("Saldo  I")))
            return navy;
        if (nombre.startsWith(QStringLiteral("Saldo  E")))
            return maroon;
        return 0;
    }
    return cuenta.at(0) < QLatin1Char('4') ? navy : maroon;
}

sql::Statement pieQuery(PieSide side, const PieRange& range, const DateCondition& dateCondition) {
    QString text = QStringLiteral(
        "SELECT plan0.icg as cuenta, icg0.nombre as nom, zep_vou.debe, zep_vou.haber, zep_vou.moneda "
        "FROM ((zep_vou left join zep_plan as plan0 on zep_vou.cuenta=plan0.cuenta) "
        "left join zep_icg as icg0 on plan0.icg=icg0.icg) WHERE plan0.cru=? and zep_vou.tc>0");
    if (!range.all)
        text += QStringLiteral(" and zep_vou.fecha>=%1 and zep_vou.fecha<=%2")
                    .arg(dateCondition(range.first), dateCondition(range.last));
    return {text, {side == PieSide::Income ? QStringLiteral("G") : QStringLiteral("P")}};
}

void addPieLines(std::vector<PieConcept>& concepts, const sql::RecordSet& lines, PieSide side,
                 const Decimal& rate) {
    const int code = lines.columnIndex(u"cuenta");
    const int name = lines.columnIndex(u"nom");
    const int debe = lines.columnIndex(u"debe");
    const int haber = lines.columnIndex(u"haber");
    const int moneda = lines.columnIndex(u"moneda");
    for (qsizetype row = lines.cursor(); row < lines.rowCount(); ++row) {
        Decimal debit = cents(lines.value(row, debe));
        Decimal credit = cents(lines.value(row, haber));
        if (lines.value(row, moneda).textOr(QString()).startsWith(QLatin1Char('D'))) {
            debit = (debit * rate).amount();
            credit = (credit * rate).amount();
        }
        const Decimal amount = side == PieSide::Income ? credit - debit : debit - credit;
        if (amount.isZero())
            continue;
        const QString key = lines.value(row, code).textOr(QStringLiteral(" "));
        const auto found = std::find_if(concepts.begin(), concepts.end(),
                                        [&key](const PieConcept& c) { return c.code == key; });
        if (found != concepts.end())
            found->amount += amount;
        else
            concepts.push_back({key, lines.value(row, name).textOr(QStringLiteral(" ")), amount});
    }
}

Pie pieSlices(std::vector<PieConcept> concepts, PieSide side) {
    // Largest first; equal amounts keep the order they came in.
    std::stable_sort(concepts.begin(), concepts.end(),
                     [](const PieConcept& a, const PieConcept& b) { return a.amount > b.amount; });
    Pie pie;
    for (std::size_t i = 0; i < 5; ++i) {
        pie.labels << (i < concepts.size() ? concepts[i].name : QStringLiteral(" "));
        pie.values << (i < concepts.size() ? concepts[i].amount.toDouble() : 0.0);
        if (i < concepts.size())
            pie.total += concepts[i].amount;
    }
    Decimal rest;
    for (std::size_t i = 5; i < concepts.size(); ++i)
        rest += concepts[i].amount;
    const int s = side == PieSide::Income ? 0 : 1;
    pie.labels << (concepts.size() > 5 ? kRestLabels[s] : QStringLiteral(" "));
    pie.values << rest.toDouble();
    pie.total += rest;
    pie.title = kPieTitles[s] + text::formatNumber(pie.total, kCountPicture);
    return pie;
}

// The months add up in any order, so the lines are read as the database finds them, unsorted, with the
// columns the sums need.
sql::Statement monthlyQuery() {
    return {
        QStringLiteral("SELECT plan0.ccdp, zep_vou.debe, zep_vou.haber, zep_vou.tc, zep_vou.moneda, "
                       "zep_vou.mesv FROM (zep_vou "
                       "left join zep_plan as plan0 on zep_vou.cuenta=plan0.cuenta) WHERE plan0.ccdp<>' ' "
                       "and zep_vou.tc>0"),
        {}};
}

void addMonthlyLines(MonthAmounts& months, const sql::RecordSet& lines) {
    const int debe = lines.columnIndex(u"debe");
    const int haber = lines.columnIndex(u"haber");
    const int tc = lines.columnIndex(u"tc");
    const int moneda = lines.columnIndex(u"moneda");
    const int ccdp = lines.columnIndex(u"ccdp");
    const int mesv = lines.columnIndex(u"mesv");
    for (qsizetype row = lines.cursor(); row < lines.rowCount(); ++row) {
        const QString month = lines.value(row, mesv).textOr(QString()).trimmed();
        if (!validMonth(month))
            continue;
        const Decimal debit = lines.value(row, debe).numberOr(0);
        const Decimal credit = lines.value(row, haber).numberOr(0);
        Decimal amount = lines.value(row, ccdp).textOr(QString()).startsWith(QLatin1Char('D'))
                             ? debit - credit
                             : credit - debit;
        if (lines.value(row, moneda).textOr(QString()).startsWith(QLatin1Char('D')))
            amount = amount * lines.value(row, tc).numberOr(0);
        months[static_cast<std::size_t>(month.toInt() - 1)] += amount.amount();
    }
}

MonthlySeries monthlySeries(const MonthAmounts& previous, const MonthAmounts& current, bool cumulative) {
    MonthlySeries series;
    Decimal runningPrevious, runningCurrent;
    for (std::size_t m = 0; m < 12; ++m) {
        runningPrevious = cumulative ? runningPrevious + previous[m] : previous[m];
        runningCurrent = cumulative ? runningCurrent + current[m] : current[m];
        series.previous << runningPrevious.toDouble();
        series.current << runningCurrent.toDouble();
    }
    return series;
}

const RegimeRates& regimeRates() {
    static const RegimeRates rates;
    return rates;
}

std::optional<sql::Statement> igvQuery(const TaxInputs& inputs) {
    if (!validMonth(inputs.workingMonth))
        return std::nullopt;
    const QString month = inputs.workingMonth.trimmed();
    const QString sales = inputs.salesVat.trimmed();
    QStringList conditions;
    QVariantList params;
    // The sales VAT code's prefix, over the purchase code's length and over its own.
    for (const qsizetype length : {inputs.purchaseVat.trimmed().size(), sales.size()}) {
        if (length == 0)
            continue;
        conditions << QStringLiteral("left(cuenta,%1)=?").arg(length);
        params << sales.left(length).leftJustified(length, QLatin1Char(' '));
    }
    if (conditions.isEmpty())
        return std::nullopt;
    return sql::Statement{
        QStringLiteral("SELECT cuenta, nombre, bd, rnf, debe%1 as totd, haber%1 as toth FROM "
                       "zep_plan WHERE %2 ORDER BY cuenta")
            .arg(month, conditions.join(QStringLiteral(" or "))),
        params};
}

Decimal XIGV(const sql::RecordSet* rows) {
    if (rows == nullptr || rows->isEmpty())
        return 0;
    const qsizetype last = rows->rowCount() - 1;
    return rows->value(last, rows->columnIndex(u"toth")).numberOr(0) -
           rows->value(last, rows->columnIndex(u"totd")).numberOr(0);
}

std::optional<sql::Statement> rentaQuery(const TaxInputs& inputs) {
    if (!validMonth(inputs.workingMonth))
        return std::nullopt;
    return sql::Statement{
        QStringLiteral("SELECT cuenta, nombre, bd, rnf, debe%1 as totd, haber%1 as toth FROM "
                       "zep_plan WHERE cuenta=?")
            .arg(inputs.workingMonth.trimmed()),
        {QStringLiteral("70")}};
}

Decimal rentaPorPagar(const sql::RecordSet* rows, const Decimal& prepayment) {
    if (rows == nullptr || rows->Eof())
        return 0;
    return (rows->Fields(u"toth").numberOr(0) - rows->Fields(u"totd").numberOr(0)) * prepayment / 100;
}

sql::Statement resultLinesQuery() {
    return {QStringLiteral("SELECT debe, haber, moneda, tc FROM zep_vou WHERE left(cuenta,2)>='60' and "
                           "left(cuenta,2)<='78' and left(cuenta,2)<>'69'"),
            {}};
}

sql::Statement paymentLinesQuery() {
    // The codes beginning with 167 as a range of codes, which the index on cuenta reads.
    return {
        QStringLiteral("SELECT debe, haber, moneda, tc FROM zep_vou WHERE cuenta>='167' and cuenta<'168'"),
        {}};
}

void addResultLines(Decimal& total, const sql::RecordSet& lines) {
    forEachCreditAtOwnRate(lines, [&total](const Decimal& credit) { total += credit; });
}

void addPaymentLines(Decimal& total, const sql::RecordSet& lines) {
    forEachCreditAtOwnRate(lines, [&total](const Decimal& credit) { total -= credit; });
}

bool regimeNeedsResult(const QString& regime) {
    return !regime.startsWith(QStringLiteral("RER"));
}

Decimal projection(const QString& regime, const Decimal& t, const Decimal& p) {
    const RegimeRates& r = regimeRates();
    if (!regimeNeedsResult(regime))
        return 0;
    if (regime.startsWith(QStringLiteral("RMT"))) {
        if (t * r.smallShare > r.threshold)
            return (t - r.threshold) * r.rate + r.thresholdTax - p;
        return t * r.largeShare * r.rate + t * r.smallShare * r.smallRate - p;
    }
    return t * r.rate - p;
}

DueDateTable parseDueDates(const QString& text) {
    QMap<QString, std::array<DueDateRow, 12>> rows;
    QMap<QString, std::array<bool, 12>> present;
    QStringList damaged;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(QLatin1Char(';'));
        const QString year = parts.value(0).trimmed();
        const QString month = parts.value(1).trimmed();
        if (parts.size() != 9 || !validMonth(month)) {
            damaged << year;
            continue;
        }
        DueDateRow row;
        for (std::size_t c = 0; c < row.size(); ++c)
            row[c] = parts.value(static_cast<int>(c) + 2).trimmed();
        const auto m = static_cast<std::size_t>(month.toInt() - 1);
        rows[year][m] = row;
        present[year][m] = true;
    }
    DueDateTable table;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        const auto& months = present[it.key()];
        if (!damaged.contains(it.key()) &&
            std::all_of(months.begin(), months.end(), [](bool p) { return p; }))
            table.insert(it.key(), it.value());
    }
    return table;
}

QString XFIGV(const DueDateTable& table, const TaxInputs& inputs) {
    const QString error = QStringLiteral("Error");
    if (!validMonth(inputs.workingMonth))
        return error;
    const auto year = table.constFind(inputs.year.trimmed());
    if (year == table.cend())
        return kNoDueDates;
    const DueDateRow& row = year.value()[static_cast<std::size_t>(inputs.workingMonth.trimmed().toInt() - 1)];
    if (inputs.goodTaxpayer.startsWith(QLatin1Char('S')))
        return row[0];
    const QChar digit = inputs.taxNumber.size() >= 11 ? inputs.taxNumber.at(10) : QChar();
    if (!digit.isDigit() || digit.unicode() > '9')
        return error;
    // 0 and 1 have columns of their own, then one column for each pair from 2-3 to 8-9.
    const int d = digit.unicode() - '0';
    return row[static_cast<std::size_t>(d <= 1 ? d + 1 : d / 2 + 2)];
}

QStringList taxPanelTexts(const TaxPanel& panel) {
    const QString amounts = QStringLiteral("999,999,999");
    return {text::formatNumber(panel.igv, amounts), text::formatNumber(panel.renta, amounts),
            text::formatNumber(panel.rate, QStringLiteral("999,999.999")), panel.dueDate,
            text::formatNumber(panel.projection, amounts)};
}

Dashboard computeDashboard(const DashboardInputs& in, const sql::Query& query, const sql::Stream& stream,
                           const DateCondition& dateCondition, const std::function<void()>& step) {
    const auto between = [&step] {
        if (step)
            step();
    };
    const masters::DashboardOptions& o = in.options;
    Dashboard result;

    const auto pie = [&](PieSide side, OptionPeriod period, bool previous) {
        std::vector<PieConcept> concepts;
        stream(pieQuery(side, pieRange(period, previous, in.today, in.tax.workingMonth), dateCondition),
               [&](const sql::RecordSet& chunk) {
                   addPieLines(concepts, chunk, side, in.rate);
                   between();
                   return true;
               });
        return pieSlices(std::move(concepts), side);
    };

    result.income = pie(PieSide::Income, o.incomePeriod, o.incomePrevious);
    between();

    MonthAmounts current{};
    stream(monthlyQuery(), [&](const sql::RecordSet& chunk) {
        addMonthlyLines(current, chunk);
        between();
        return true;
    });
    const MonthAmounts previous = masters::previousPeriodAmounts(query(masters::previousPeriodQuery()));
    result.monthly = monthlySeries(previous, current, o.cumulative);
    between();

    result.expense = pie(PieSide::Expense, o.expensePeriod, o.expensePrevious);
    between();

    TaxPanel& panel = result.panel;
    if (const auto igv = igvQuery(in.tax))
        panel.igv = XIGV(query(*igv));
    if (const auto renta = rentaQuery(in.tax))
        panel.renta = rentaPorPagar(query(*renta), in.tax.prepayment);
    panel.rate = in.tax.rate;
    Decimal t, p;
    if (regimeNeedsResult(in.tax.regime)) {
        stream(resultLinesQuery(), [&](const sql::RecordSet& chunk) {
            addResultLines(t, chunk);
            between();
            return true;
        });
        stream(paymentLinesQuery(), [&](const sql::RecordSet& chunk) {
            addPaymentLines(p, chunk);
            between();
            return true;
        });
    }
    panel.projection = projection(in.tax.regime, t, p);
    panel.dueDate = XFIGV(in.dueDates, in.tax);
    return result;
}

} // namespace tandoril::registers
