/*
 * Works out the dashboard's figures; it builds the statements and leaves running them to the query
 * and stream functions it is given. computeDashboard leads: it sets up the cash flow's frame,
 * loads the accounts into DashboardSums, then passes the posted lines once through add, which
 * feeds the cash flow, both pies, the months and the yearly result together. The sums then become
 * slices, series and the tax projection, while two further queries supply the monthly tax figures.
 * A query's rows must be used up before the next query runs.
 */
#include "registers/c_todo_compute.h"

#include "platform/text/collation.h"
#include "platform/text/picture.h"

#include <algorithm>

namespace tandoril::registers {

namespace {

// The length test refuses "1" although it is in range: callers put the text itself into column
// names such as debe01.
bool validMonth(const QString& month) {
    bool ok = false;
    const int number = month.trimmed().toInt(&ok);
    return ok && month.trimmed().size() == 2 && number >= 1 && number <= 12;
}

// A line's credit minus debit in local currency: a dollar line at `rate`, each figure to the cent.
Decimal creditAtRate(const Decimal& debit, const Decimal& credit, bool dollar, const Decimal& rate) {
    // A local line is returned without rounding, so the caller passes amounts already brought to
    // cents.
    const Decimal net = credit - debit;
    return dollar ? analysis::toCents(net * rate) : net;
}

// A text as the database compares it: upper case, without trailing blanks.
QString compared(const QString& text) {
    return text::upper(text::withoutTrailingBlanks(text));
}

// Both sides are normalised first, so "60" and "60  " compare equal and case makes no difference.
int compareAsDatabase(const QString& a, const QString& b) {
    return text::compare(compared(a), compared(b));
}

// Counting days from the first covers leap years: February 2024 has 29 days, so 1 plus 28 gives
// the 29th.
QDate lastOfMonth(int year, int month) {
    const QDate first(year, month, 1);
    return first.addDays(first.daysInMonth() - 1);
}

// Both arrays are indexed by side, 0 for income and 1 for expense, as pieSlices numbers them.
const QString kPieTitles[2] = {QStringLiteral("INGRESOS"), QStringLiteral("GASTOS")};
const QString kRestLabels[2] = {QStringLiteral("OTRAS U.N."), QStringLiteral("OTROS")};
const QString kCountPicture = QStringLiteral("999,999,999");

} // namespace

// The Monday and Sunday of the date's week. A Wednesday (3) goes back two days and a Sunday (7)
// six, so Sunday closes a week and does not open one.
std::pair<QDate, QDate> FSEMANA(const QDate& date) {
    const QDate monday = date.addDays(1 - date.dayOfWeek()); // Qt: Monday 1 .. Sunday 7
    return {monday, monday.addDays(6)};
}

FlowStart dashboardFlowStart(OptionPeriod period, const QDate& today) {
    switch (period) {
    case OptionPeriod::Weekly:
        // The weekly flow opens on the Monday of the week before: from Wednesday the 15th, seven
        // days back is the 8th, whose week begins on the 6th.
        return {2, FSEMANA(today.addDays(-7)).first};
    case OptionPeriod::Monthly:
        return {3, today};
    default:
        return {1, today};
    }
}

// The dates whose lines enter a pie, both ends included. `previous` moves the range back by one
// day, week or month and has no effect on All.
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
            // Going through the first of the month makes the step back exact: from 31 March it
            // reaches 1 February, and from January the December of the year before.
            const QDate before = QDate(today.year(), today.month(), 1).addMonths(-1);
            return {false, before, lastOfMonth(before.year(), before.month())};
        }
        // From the first of this month to the end of the working month of this year; a working month
        // outside 01..12 ends the range with this month.
        const int month = validMonth(workingMonth) ? workingMonth.trimmed().toInt() : today.month();
        // With today 10 May and working month "07" the range runs from 1 May to 31 July.
        return {false, QDate(today.year(), today.month(), 1), lastOfMonth(today.year(), month)};
    }
    case OptionPeriod::All:
        break;
    }
    // The dates stay invalid here, so a reader must test the flag before comparing them, as add
    // does.
    return {true, {}, {}};
}

// The text colour of a cash flow row, as a number with blue in the high byte and red in the low
// one. Rows without an account are told apart by their name, in which the two blanks after "Saldo"
// must match exactly; other such rows stay black.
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
    // Only the first character decides: "1041" is navy, "4212" maroon.
    return cuenta.at(0) < QLatin1Char('4') ? navy : maroon;
}

// Turns the concepts of one side into six slices: the five largest and one for the rest. The list
// is taken by value because it is sorted here, while the caller's own keeps its order.
Pie pieSlices(std::vector<PieConcept> concepts, PieSide side) {
    // Largest first; equal amounts keep the order they came in.
    std::stable_sort(concepts.begin(), concepts.end(),
                     [](const PieConcept& a, const PieConcept& b) { return a.amount > b.amount; });
    Pie pie;
    // Missing concepts are filled with a blank label and 0, so labels and values have six entries
    // each, even for an empty list.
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
    // Amounts 50, 40, 30, 20, 10, 6 and 4 leave a rest of 10 and a total of 150 + 10 = 160. With
    // five concepts or fewer the rest has no label and is 0.
    pie.labels << (concepts.size() > 5 ? kRestLabels[s] : QStringLiteral(" "));
    pie.values << rest.toDouble();
    pie.total += rest;
    // A total that fills every place of the picture (nine digits) keeps a blank before it, so that it
    // does not run into the word.
    const QString total = text::formatNumber(pie.total, kCountPicture);
    pie.title = kPieTitles[s] + (total.startsWith(u' ') ? total : u' ' + total);
    return pie;
}

// The twelve points of both chart lines. Amounts 10, 20, 30 come out as 10, 30, 60 when cumulative
// and unchanged otherwise. Adding is done in Decimal and only the finished point becomes a double,
// so no rounding error builds up.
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

// The accounts XIGV reads. None when the working month is not valid or both codes are blank.
std::optional<sql::Statement> igvQuery(const TaxInputs& inputs) {
    if (!validMonth(inputs.workingMonth))
        return std::nullopt;
    const QString month = inputs.workingMonth.trimmed();
    const QString sales = inputs.salesVat.trimmed();
    QStringList conditions;
    QVariantList params;
    // The sales VAT code's prefix, over the purchase code's length and over its own.
    for (const qsizetype length : {inputs.purchaseVat.trimmed().size(), sales.size()}) {
        // A prefix of length 0 would equal the empty start of each account and select the whole
        // plan.
        if (length == 0)
            continue;
        // With sales code "40111" and purchase code "4011" the conditions are
        // left(cuenta,4)="4011" or left(cuenta,5)="40111". A purchase code longer than the sales
        // code pads the value with blanks up to the length compared.
        conditions << QStringLiteral("left(cuenta,%1)=?").arg(length);
        params << sales.left(length).leftJustified(length, QLatin1Char(' '));
    }
    if (conditions.isEmpty())
        return std::nullopt;
    // The month is part of a column name and cannot be a bound parameter, which is why it is
    // checked above. The order by account matters as well, since XIGV takes the last row.
    return sql::Statement{
        QStringLiteral("SELECT cuenta, nombre, bd, rnf, debe%1 as totd, haber%1 as toth FROM "
                       "zep_plan WHERE %2 ORDER BY cuenta")
            .arg(month, conditions.join(QStringLiteral(" or "))),
        params};
}

// Credit minus debit of the last row alone, which in igvQuery's order is the highest account
// selected; the rows are not summed. NULL amounts count as 0, and so does a missing or empty
// result.
Decimal XIGV(const sql::RecordSet* rows) {
    if (rows == nullptr || rows->isEmpty())
        return 0;
    const qsizetype last = rows->rowCount() - 1;
    return rows->value(last, rows->columnIndex(u"toth")).numberOr(0) -
           rows->value(last, rows->columnIndex(u"totd")).numberOr(0);
}

// Reads the single account "70", not the accounts that begin with it, for the working month.
std::optional<sql::Statement> rentaQuery(const TaxInputs& inputs) {
    if (!validMonth(inputs.workingMonth))
        return std::nullopt;
    return sql::Statement{
        QStringLiteral("SELECT cuenta, nombre, bd, rnf, debe%1 as totd, haber%1 as toth FROM "
                       "zep_plan WHERE cuenta=?")
            .arg(inputs.workingMonth.trimmed()),
        {QStringLiteral("70")}};
}

// The prepayment is a percentage: credit 10,000, debit 2,000 and prepayment 1.5 give 8,000 * 1.5 /
// 100 = 120. Unlike XIGV, this reads the row the record set stands on.
Decimal rentaPorPagar(const sql::RecordSet* rows, const Decimal& prepayment) {
    if (rows == nullptr || rows->Eof())
        return 0;
    return (rows->Fields(u"toth").numberOr(0) - rows->Fields(u"totd").numberOr(0)) * prepayment / 100;
}

// Also decides whether DashboardSums gathers the result and the payments at all; projection
// returns 0 for the regimes refused here.
bool regimeNeedsResult(const QString& regime) {
    return !regime.startsWith(QStringLiteral("RER"));
}

// The yearly tax on the result t, less the payments p already made. The figure can be negative
// when the payments exceed the tax.
Decimal projection(const QString& regime, const Decimal& t, const Decimal& p) {
    const RegimeRates& r = regimeRates();
    if (!regimeNeedsResult(regime))
        return 0;
    if (regime.startsWith(QStringLiteral("RMT"))) {
        if (t * r.smallShare > r.threshold)
            return (t - r.threshold) * r.rate + r.thresholdTax - p;
        return t * r.largeShare * r.rate + t * r.smallShare * r.smallRate - p;
    }
    // Regimes other than RER and RMT pay one rate on the whole result: at 0.10, t 1,000 and p 40
    // give 60.
    return t * r.rate - p;
}

// Reads lines of the form year;month;dates, where # starts a remark. A year enters the table only
// when all twelve months are there and none of its lines is damaged, so a lookup never meets a
// half-filled year. Of two lines for the same month the later one counts.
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
        // Nine parts are the year, the month and the date columns of a row. The year is noted even
        // when the month is unreadable, because one bad line rejects the whole year.
        if (parts.size() != 9 || !validMonth(month)) {
            damaged << year;
            continue;
        }
        DueDateRow row;
        for (std::size_t c = 0; c < row.size(); ++c)
            row[c] = parts.value(static_cast<int>(c) + 2).trimmed();
        const auto m = static_cast<std::size_t>(month.toInt() - 1);
        rows[year][m] = row;
        // A year's flags all start false when its first line creates the entry, so a month that
        // never comes leaves its flag down.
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

// The due date for the working month, as text to show. A year the table lacks gives kNoDueDates,
// while an invalid month or an unusable tax number gives "Error".
QString XFIGV(const DueDateTable& table, const TaxInputs& inputs) {
    const QString error = QStringLiteral("Error");
    if (!validMonth(inputs.workingMonth))
        return error;
    const auto year = table.constFind(inputs.year.trimmed());
    if (year == table.cend())
        return kNoDueDates;
    const DueDateRow& row = year.value()[static_cast<std::size_t>(inputs.workingMonth.trimmed().toInt() - 1)];
    // The first column is for these taxpayers whatever their number, so it is chosen before the
    // number is looked at.
    if (inputs.goodTaxpayer.startsWith(QLatin1Char('S')))
        return row[0];
    // The eleventh character is the deciding digit. A shorter number yields a null character,
    // which fails the digit test below.
    const QChar digit = inputs.taxNumber.size() >= 11 ? inputs.taxNumber.at(10) : QChar();
    // isDigit also accepts digits of other scripts; the second test leaves only 0 to 9, which the
    // subtraction below needs.
    if (!digit.isDigit() || digit.unicode() > '9')
        return error;
    // 0 and 1 have columns of their own, then one column for each pair from 2-3 to 8-9.
    const int d = digit.unicode() - '0';
    // Digit 0 gives column 1 and 1 gives column 2; 2 and 3 give 3, and 8 and 9 give 6.
    return row[static_cast<std::size_t>(d <= 1 ? d + 1 : d / 2 + 2)];
}

// The texts follow the order in which the panel shows its figures; the rate alone keeps three
// decimals.
QStringList taxPanelTexts(const TaxPanel& panel) {
    const QString amounts = QStringLiteral("999,999,999");
    return {text::formatNumber(panel.igv, amounts), text::formatNumber(panel.renta, amounts),
            text::formatNumber(panel.rate, QStringLiteral("999,999.999")), panel.dueDate,
            text::formatNumber(panel.projection, amounts)};
}

// The left join keeps accounts whose concept is not in zep_icg; their name comes as NULL and is
// shown as a blank.
sql::Statement dashboardAccountQuery() {
    return {QStringLiteral("SELECT plan0.cuenta, plan0.cru, plan0.icg, icg0.nombre as nom, plan0.ccdp FROM "
                           "zep_plan as plan0 left join zep_icg as icg0 on plan0.icg=icg0.icg"),
            {}};
}

// No condition and no order: each line is read once and DashboardSums decides which figures it
// belongs to.
sql::Statement dashboardLineQuery() {
    return {QStringLiteral("SELECT cuenta, moneda, debe, haber, tc, fecha, fechav, mesv FROM zep_vou"), {}};
}

// Takes the accounts in completely, so their record set may be replaced afterwards. The cash flow
// sums are only pointed to and must outlive this object. Without an account list, no line can
// reach the pies or the months.
DashboardSums::DashboardSums(const DashboardInputs& in, const sql::RecordSet* accounts,
                             analysis::CashFlowSums* flow)
    : m_incomeRange(
          pieRange(in.options.incomePeriod, in.options.incomePrevious, in.today, in.tax.workingMonth)),
      m_expenseRange(
          pieRange(in.options.expensePeriod, in.options.expensePrevious, in.today, in.tax.workingMonth)),
      m_rate(in.rate), m_needsResult(regimeNeedsResult(in.tax.regime)), m_flow(flow) {
    if (accounts == nullptr)
        return;
    const int cuenta = accounts->columnIndex(u"cuenta");
    const int cru = accounts->columnIndex(u"cru");
    const int icg = accounts->columnIndex(u"icg");
    const int nom = accounts->columnIndex(u"nom");
    const int ccdp = accounts->columnIndex(u"ccdp");
    QHash<QString, std::size_t> concepts; // the distinct icg, numbered as they come
    for (qsizetype row = 0; row < accounts->rowCount(); ++row) {
        const sql::Value code = accounts->value(row, cuenta);
        if (code.isNull())
            continue;
        const QString side = compared(accounts->value(row, cru).textOr(QString()));
        const sql::Value mark = accounts->value(row, ccdp);
        Account account;
        account.income = side == QLatin1String("G");
        account.expense = side == QLatin1String("P");
        // A NULL mark is no mark, and a blank one equals ' '.
        account.monthly = !mark.isNull() && !compared(mark.textOr(QString())).isEmpty();
        // A mark beginning with D counts debit minus credit for the month; another non-blank mark
        // counts credit minus debit.
        account.debitMonthly = mark.textOr(QString()).startsWith(QLatin1Char('D'));
        account.icg = accounts->value(row, icg).textOr(QStringLiteral(" "));
        account.icgName = accounts->value(row, nom).textOr(QStringLiteral(" "));
        auto known = concepts.constFind(account.icg);
        // The size is taken before the insertion, so the first concept is number 0, the next 1,
        // and so on.
        if (known == concepts.cend())
            known = concepts.insert(account.icg, static_cast<std::size_t>(concepts.size()));
        account.conceptId = *known;
        // Codes that differ only in case or trailing blanks share one entry, and the last one read
        // stays.
        m_accounts.insert(compared(code.textOr(QString())), account);
    }
    // One place per concept and pie; npos means that the concept has not entered that pie yet.
    m_incomeAt.assign(concepts.size(), std::string::npos);
    m_expenseAt.assign(concepts.size(), std::string::npos);
}

// What an account code means for the sums, worked out at its first line and remembered, since the
// collated comparisons are too costly to repeat for each line. The remembered target points into
// m_accounts, which must therefore not change once lines are added.
DashboardSums::Target DashboardSums::targetOf(std::string_view code) {
    if (const Target* known = m_targets.find(code))
        return *known;
    const QString cuenta = QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size()));
    Target target;
    const auto found = m_accounts.constFind(compared(cuenta));
    target.account = found == m_accounts.cend() ? nullptr : &*found;
    const QString two = cuenta.left(2);
    // Accounts from 60 to 78 except 69 make up the result: "7011" counts, "6911" and "7911" do
    // not.
    target.result = compareAsDatabase(two, QStringLiteral("60")) >= 0 &&
                    compareAsDatabase(two, QStringLiteral("78")) <= 0 &&
                    compareAsDatabase(two, QStringLiteral("69")) != 0;
    // Compared as a text range, this takes 167 and the accounts under it, such as "1671", and
    // stops before 168.
    target.payment = compareAsDatabase(cuenta, QStringLiteral("167")) >= 0 &&
                     compareAsDatabase(cuenta, QStringLiteral("168")) < 0;
    if (m_flow != nullptr)
        target.flow = m_flow->targetOf(code);
    return m_targets.insert(code, target);
}

// The month 1..12 of a text "01".."12" (blanks around it allowed), 0 for anything else.
int monthOf(std::string_view text) {
    // Only the view is narrowed, so no text is copied for a line.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9')
        return 0;
    const int month = (text[0] - '0') * 10 + (text[1] - '0');
    return month >= 1 && month <= 12 ? month : 0;
}

// Adds one chunk of lines to the running sums, and may be called again for the next. Column
// positions are looked up anew for each chunk. One line can count in several figures, each with
// its own rate and rounding.
void DashboardSums::add(const sql::RecordSet& lines) {
    const int cuenta = lines.columnIndex(u"cuenta");
    const int moneda = lines.columnIndex(u"moneda");
    const int debe = lines.columnIndex(u"debe");
    const int haber = lines.columnIndex(u"haber");
    const int tc = lines.columnIndex(u"tc");
    const int fecha = lines.columnIndex(u"fecha");
    const int mesv = lines.columnIndex(u"mesv");
    const auto inRange = [](const PieRange& range, const QDate& date) {
        // A line without a valid date counts only when the range takes everything.
        return range.all || (date.isValid() && date >= range.first && date <= range.last);
    };
    // A concept joins its pie where its icg first came.
    const auto addToPie = [](std::vector<PieConcept>& concepts, std::vector<std::size_t>& at,
                             const Account& account, const Decimal& amount) {
        // A zero amount must not open a concept, or the pie would list a name with nothing behind
        // it.
        if (amount.isZero())
            return;
        std::size_t& place = at[account.conceptId];
        if (place == std::string::npos) {
            place = concepts.size();
            concepts.push_back({account.icg, account.icgName, amount});
        } else
            concepts[place].amount += amount;
    };
    const int fechav = lines.columnIndex(u"fechav");
    // The cash flow's period of a line, none when it sums no line of the account or not this one.
    const auto flowPeriod = [&](const analysis::CashFlowSums::Target& target,
                                qsizetype row) -> std::optional<std::size_t> {
        if (m_flow == nullptr || target.row == std::string::npos)
            return std::nullopt;
        // A result without the fechav column passes an invalid date instead of reading a column at
        // -1.
        return m_flow->periodOf(target, fechav < 0 ? QDate() : lines.value(row, fechav).toDate());
    };
    const auto addToFlow = [&](const analysis::CashFlowSums::Target& target, std::size_t period,
                               qsizetype row) {
        m_flow->addLine(target, period,
                        lines.value(row, debe).numberOr(0) - lines.value(row, haber).numberOr(0),
                        sql::textUtf8(lines, row, moneda, m_currency).value_or(""));
    };
    // Begins at the row the record set stands on, or at the first when the cursor is before it.
    for (qsizetype row = std::max<qsizetype>(lines.cursor(), 0); row < lines.rowCount(); ++row) {
        const std::optional<std::string_view> code = sql::textUtf8(lines, row, cuenta, m_code);
        if (!code) {
            if (m_flow != nullptr) { // the cash flow takes a NULL account as ""
                const analysis::CashFlowSums::Target target = m_flow->targetOf("");
                if (const std::optional<std::size_t> period = flowPeriod(target, row))
                    addToFlow(target, *period, row);
            }
            continue;
        }
        const Target target = targetOf(*code);
        const Account* account = target.account;
        const std::optional<std::size_t> period = flowPeriod(target.flow, row);
        // An account that matters to no other figure leaves here, which spares the rounding and
        // the rate for such lines.
        if (account == nullptr && !target.result && !target.payment) {
            if (period)
                addToFlow(target.flow, *period, row);
            continue;
        }
        // The amounts as the lines hold them, and to the cent.
        const Decimal lineDebit = lines.value(row, debe).numberOr(0);
        const Decimal lineCredit = lines.value(row, haber).numberOr(0);
        if (period)
            m_flow->addLine(target.flow, *period, lineDebit - lineCredit,
                            sql::textUtf8(lines, row, moneda, m_currency).value_or(""));
        const Decimal debit = analysis::toCents(lineDebit);
        const Decimal credit = analysis::toCents(lineCredit);
        const bool dollar = sql::textUtf8(lines, row, moneda, m_text).value_or("").starts_with('D');
        const sql::Value rateValue = lines.value(row, tc);
        const Decimal rate = rateValue.numberOr(0);
        // A line whose rate is NULL, 0 or negative stays out of the pies and the months, even in
        // local currency. The cash flow and the yearly result do not ask for this.
        const bool rated = !rateValue.isNull() && rate > Decimal();
        if (account != nullptr && rated) {
            if (account->income || account->expense) {
                const QDate date = lines.value(row, fecha).toDate();
                Decimal d = debit, c = credit;
                if (dollar) {
                    // The pies convert dollars at the dashboard's one rate, not the line's own:
                    // 100.00 at 3.75 becomes 375.00.
                    d = analysis::toCents(d * m_rate);
                    c = analysis::toCents(c * m_rate);
                }
                // Each side is signed so that its usual entries are positive: credit minus debit
                // for income, debit minus credit for expense.
                if (account->income && inRange(m_incomeRange, date))
                    addToPie(income, m_incomeAt, *account, c - d);
                if (account->expense && inRange(m_expenseRange, date))
                    addToPie(expense, m_expenseAt, *account, d - c);
            }
            if (account->monthly) {
                // The month comes from mesv, not from the line's date; a text that is no month
                // leaves the line out of the chart.
                if (const int month = monthOf(sql::textUtf8(lines, row, mesv, m_text).value_or(""))) {
                    // The month's amounts are read unrounded, as the lines hold them.
                    Decimal amount = account->debitMonthly ? lineDebit - lineCredit : lineCredit - lineDebit;
                    if (dollar)
                        amount = amount * rate;
                    // Rounded once per line, after converting at the line's own rate: 33.33 at
                    // 3.755 is 125.15415 and adds 125.15.
                    months[static_cast<std::size_t>(month - 1)] += analysis::toCents(amount);
                }
            }
        }
        // Dollars are converted at the line's own rate here, and a missing rate counts as 0, so
        // such a dollar line adds nothing. Payments are debits: 500 debited to "1671" is a net of
        // -500 and raises the payments by 500.
        if (m_needsResult && (target.result || target.payment)) {
            const Decimal net = creditAtRate(debit, credit, dollar, rate);
            if (target.result)
                result += net;
            else
                payments -= net;
        }
    }
}

analysis::CashFlowOptions dashboardFlowOptions(const DashboardInputs& in) {
    const FlowStart flow = dashboardFlowStart(in.options.cashFlowPeriod, in.today);
    return {1, flow.kind, flow.start, in.rate};
}

// Computes the whole dashboard. `step` is called after each chunk and between the stages so that
// the caller can keep its window alive; it may be empty.
Dashboard computeDashboard(const DashboardInputs& in, const sql::Query& query, const sql::Stream& stream,
                           const std::function<void()>& step) {
    const auto between = [&step] {
        if (step)
            step();
    };
    const masters::DashboardOptions& o = in.options;
    Dashboard result;

    // The runner's next statement replaces its rows: each account list is taken in before the next query.
    result.flow = analysis::cashFlowFrame(dashboardFlowOptions(in), query);
    // Built on the rows and periods of the frame, so the frame must exist first. It is declared
    // before `sums`, which keeps a pointer to it.
    analysis::CashFlowSums flowSums(result.flow.rows, result.flow.periods, in.rate);
    DashboardSums sums(in, query(dashboardAccountQuery()), &flowSums);
    const bool read = stream(dashboardLineQuery(), [&](const sql::RecordSet& chunk) {
        sums.add(chunk);
        between();
        return true;
    });
    analysis::finishCashFlow(result.flow, flowSums, read);
    // Replacing the sums leaves both pies empty, and the current months and the yearly result at
    // 0, rather than showing partial figures. The tax queries below still run.
    if (!read)
        sums = DashboardSums(in, nullptr); // nothing of a read that failed midway
    between();

    result.income = pieSlices(sums.income, PieSide::Income);
    // The previous year comes from a query of its own, whereas the current year is what add
    // gathered from the lines.
    const MonthAmounts previous = masters::previousPeriodAmounts(query(masters::previousPeriodQuery()));
    result.monthly = monthlySeries(previous, sums.months, o.cumulative);
    result.expense = pieSlices(sums.expense, PieSide::Expense);
    between();

    TaxPanel& panel = result.panel;
    // When no statement can be built, the panel keeps the figure it started with.
    if (const auto igv = igvQuery(in.tax))
        panel.igv = XIGV(query(*igv));
    if (const auto renta = rentaQuery(in.tax))
        panel.renta = rentaPorPagar(query(*renta), in.tax.prepayment);
    panel.rate = in.tax.rate;
    panel.projection = projection(in.tax.regime, sums.result, sums.payments);
    panel.dueDate = XFIGV(in.dueDates, in.tax);
    return result;
}

} // namespace tandoril::registers
