/*
 * Turns account rows and voucher lines into a six-period cash flow. The kind and start date give
 * the periods, the accounts give a fixed-order row list, and a summing object adds voucher lines
 * into that list in place, chunk by chunk. Only after the last chunk are the result and running
 * total derived, then the reduced rows for the work table and the chart values. The row list is
 * the shared state: the summing object keeps a reference to it and indexes into it, so rows must
 * not be inserted, removed or reordered while lines are being added.
 */
#include "analysis/c_fluj_compute.h"

#include "platform/xbase/workarea.h"

#include <algorithm>
#include <string>

namespace tandoril::analysis {

namespace {

// Filled with blanks or cut to `width`.
QString fitted(const QString& text, int width) {
    return text.leftJustified(width, QLatin1Char(' '), true);
}

// A column missing from the record set (index below 0) and a NULL both read as empty text, so
// callers need no check of their own.
QString cell(const sql::RecordSet& rows, qsizetype row, int column) {
    return column < 0 ? QString() : rows.value(row, column).textOr(QString());
}

Decimal number(const sql::RecordSet& rows, qsizetype row, int column) {
    return column < 0 ? Decimal() : rows.value(row, column).toDecimal(); // NULL is 0
}

// The empty date of the books: the line query reads only the lines due after it.
const QDate kEmptyDate(1970, 1, 1);

// Only the first character decides: "1041" is income, "4212" is expense. An empty code counts as
// expense.
bool incomeSide(const QString& account) {
    return !account.isEmpty() && account.front() < QLatin1Char('4');
}

// The code and name also serve as the concept code and concept name, so a label row has something
// to show in the concept columns.
CashFlowRow labelRow(CashFlowRole role, const QString& code, const QString& name) {
    return {role, code, name, code, name, {}};
}

// Codes are padded to 10 characters because they are compared as whole strings later, both when
// lines look up their account and when rows join by concept.
CashFlowRow accountRow(const QString& account, const QString& name, const QString& icg,
                       const QString& icgName) {
    return {CashFlowRole::Account,
            fitted(account, 10),
            QLatin1Char(' ') + name,
            fitted(icg, 10),
            icgName.isEmpty() ? QStringLiteral(" ") : QLatin1Char(' ') + icgName,
            {}};
}

Decimal sum(const CashFlowAmounts& amounts) {
    Decimal total;
    for (const Decimal& amount : amounts)
        total += amount;
    return total;
}

const CashFlowRow* rowOf(const std::vector<CashFlowRow>& rows, CashFlowRole role) {
    for (const CashFlowRow& row : rows)
        if (row.role == role)
            return &row;
    return nullptr;
}

} // namespace

CashFlowPeriods F_DIA(const QDate& start) {
    CashFlowPeriods periods;
    for (int i = 0; i < 6; ++i)
        periods[i] = {start.addDays(i), start.addDays(i)};
    return periods;
}

CashFlowPeriods F_FECHA(const QDate& start) {
    CashFlowPeriods periods;
    for (int i = 0; i < 6; ++i)
        periods[i] = {start.addDays(7 * i), start.addDays(7 * i + 6)};
    return periods;
}

// A month outside 1 to 12 is pulled to the nearest end. Each period ends the day before the next
// month begins, which takes care of month lengths and leap years: from 11/2023 the fourth period
// is 01/02/2024 to 29/02/2024.
CashFlowPeriods F_MESES(int month, int year) {
    CashFlowPeriods periods;
    QDate first(year, std::clamp(month, 1, 12), 1);
    for (int i = 0; i < 6; ++i) {
        const QDate next = first.addMonths(1);
        periods[i] = {first, next.addDays(-1)};
        first = next;
    }
    return periods;
}

CashFlowPeriods cashFlowPeriods(int kind, const QDate& start) {
    switch (kind) {
    case Daily:
        return F_DIA(start);
    case Weekly:
        return F_FECHA(start);
    // Any kind other than daily or weekly is treated as monthly.
    default:
        return F_MESES(start.month(), start.year());
    }
}

QStringList cashFlowPeriodTexts(const CashFlowPeriods& periods) {
    QStringList texts;
    for (const CashFlowPeriod& period : periods)
        texts << period.first.toString(QStringLiteral("dd/MM/yyyy"));
    return texts;
}

sql::Statement cashFlowAccountQuery() {
    return {QStringLiteral(
                "SELECT cuenta,zep_plan.nombre,zep_plan.icg,icg0.nombre as icgnom  FROM (zep_plan left "
                "join zep_icg as icg0 on zep_plan.icg=icg0.icg)  WHERE  bd='3' and (cta='S' or "
                "cta='B' ) ORDER BY cuenta "),
            {}};
}

sql::Statement cashFlowLineQuery(const QDate& last, const DateCondition& dateCondition) {
    return {
        QStringLiteral("SELECT cuenta,moneda,debe,haber,tc,fechav,fechad  FROM  zep_vou  WHERE  fechav >") +
            dateCondition(kEmptyDate) + QStringLiteral(" and fechav <=") + dateCondition(last) +
            QLatin1Char(' '),
        {}};
}

std::vector<CashFlowRow> cashFlowRowList(const sql::RecordSet& accounts) {
    const int cuenta = accounts.columnIndex(u"cuenta");
    const int nombre = accounts.columnIndex(u"nombre");
    const int icg = accounts.columnIndex(u"icg");
    const int icgnom = accounts.columnIndex(u"icgnom");
    const QString blanks(10, QLatin1Char(' '));
    const QString rule(30, QLatin1Char('-'));

    std::vector<CashFlowRow> rows;
    rows.push_back(labelRow(CashFlowRole::Heading, blanks, fitted(QStringLiteral("Ingresos"), 30)));
    rows.push_back(
        labelRow(CashFlowRole::Account, fitted(QStringLiteral("10"), 10), QStringLiteral(" Caja / Banco")));
    // Both account loops share this index. The first stops at the first code that is not on the
    // income side and the second takes everything left, so the split relies on the accounts
    // arriving in code order.
    qsizetype row = std::max<qsizetype>(accounts.cursor(), 0);
    for (; row < accounts.rowCount(); ++row) {
        const QString account = cell(accounts, row, cuenta);
        if (!incomeSide(account))
            break;
        rows.push_back(accountRow(account, cell(accounts, row, nombre), cell(accounts, row, icg),
                                  cell(accounts, row, icgnom)));
    }
    rows.push_back(labelRow(CashFlowRole::Rule, blanks, rule));
    rows.push_back(labelRow(CashFlowRole::IncomeTotal, blanks, QStringLiteral("Saldo  Ingresos")));
    rows.push_back(labelRow(CashFlowRole::Rule, blanks, rule));
    rows.push_back(labelRow(CashFlowRole::Heading, QString(8, QLatin1Char(' ')), QStringLiteral("Egresos ")));
    for (; row < accounts.rowCount(); ++row)
        rows.push_back(accountRow(cell(accounts, row, cuenta), cell(accounts, row, nombre),
                                  cell(accounts, row, icg), cell(accounts, row, icgnom)));
    rows.push_back(labelRow(CashFlowRole::Rule, blanks, rule));
    rows.push_back(labelRow(CashFlowRole::ExpenseTotal, blanks, QStringLiteral("Saldo  Egresos")));
    rows.push_back(labelRow(CashFlowRole::Rule, blanks, rule));
    rows.push_back(labelRow(CashFlowRole::Result, blanks, QStringLiteral("Saldo Final")));
    rows.push_back(labelRow(CashFlowRole::Rule, blanks, QString(30, QLatin1Char('='))));
    rows.push_back(labelRow(CashFlowRole::Running, blanks, QStringLiteral("Saldo Acumulado")));
    return rows;
}

CashFlowSums::CashFlowSums(std::vector<CashFlowRow>& rows, const CashFlowPeriods& periods,
                           const Decimal& rate)
    : m_rows(rows), m_rate(rate) {
    // A role that is not found gives rows.size(), which the validity check below reads as
    // "missing".
    auto roleIndex = [&rows](CashFlowRole role) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].role == role)
                return i;
        return rows.size();
    };
    m_income = roleIndex(CashFlowRole::IncomeTotal);
    m_expense = roleIndex(CashFlowRole::ExpenseTotal);
    m_result = roleIndex(CashFlowRole::Result);
    m_running = roleIndex(CashFlowRole::Running);
    // Not a row list of cashFlowRowList: nothing is summed.
    m_valid = m_running != rows.size() && m_income != rows.size() && m_expense != rows.size() &&
              m_result != rows.size();
    // The first row with a code wins. The fixed cash and bank row "10" comes before the listed
    // accounts, so an account coded exactly "10" adds to that row.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].role == CashFlowRole::Account && !m_accountRows.contains(rows[i].code))
            m_accountRows.insert(rows[i].code, i);
    for (std::size_t p = 0; p < 6; ++p) {
        m_firstDays[p] = periods[p].first.toJulianDay();
        m_lastDays[p] = periods[p].last.toJulianDay();
    }
    m_emptyDay = kEmptyDate.toJulianDay();
}

// Each spelling of a code is resolved once and remembered, including codes with no row, so
// repeated lines skip the padding and the hash lookup. "1041" and "1041 " are remembered
// separately but reach the same row, as both pad to the same key. The target is returned by value
// because a later insert may move the table's entries.
CashFlowSums::Target CashFlowSums::targetOf(std::string_view account) {
    if (const Target* known = m_targets.find(account))
        return *known;
    const QString code = QString::fromUtf8(account.data(), static_cast<qsizetype>(account.size()));
    const auto found = m_accountRows.constFind(fitted(code, 10));
    const Target target{found == m_accountRows.cend() ? std::string::npos : *found,
                        incomeSide(code) ? m_income : m_expense};
    return m_targets.insert(account, target);
}

std::optional<std::size_t> CashFlowSums::periodOf(const Target& target, const QDate& due) const {
    if (!m_valid || target.row == std::string::npos || !due.isValid())
        return std::nullopt;
    const qint64 day = due.toJulianDay();
    // Weekly from 04/03/2024 the sixth period ends on 14/04/2024. A line due 12/03 goes to the
    // second period (11/03 to 17/03), one due 20/02 is overdue and stays in the first, and one due
    // 15/04 is left out.
    if (day <= m_emptyDay || day > m_lastDays[5])
        return std::nullopt;
    // The last period that holds the day, the first when none does.
    std::size_t period = 0;
    for (std::size_t k = 1; k < 6; ++k)
        if (day >= m_firstDays[k] && day <= m_lastDays[k])
            period = k;
    return period;
}

void CashFlowSums::addLine(const Target& target, std::size_t period, const Decimal& net,
                           std::string_view currency) {
    // Anything but exactly "S" is converted, an empty currency included. At a rate of 3.7, a net
    // of 10.33 gives 38.221 and is added as 38.22. Rounding each line before adding keeps the
    // account row and its side total in step.
    const Decimal amount = currency != "S" ? toCents(net * m_rate) : net;
    m_rows[target.row].amounts[period] += amount;
    m_rows[target.side].amounts[period] += amount;
}

void CashFlowSums::add(const sql::RecordSet& lines) {
    if (!m_valid || lines.rowCount() == 0)
        return;
    const int cuenta = lines.columnIndex(u"cuenta");
    const int moneda = lines.columnIndex(u"moneda");
    const int debe = lines.columnIndex(u"debe");
    const int haber = lines.columnIndex(u"haber");
    const int fechav = lines.columnIndex(u"fechav");
    for (qsizetype line = std::max<qsizetype>(lines.cursor(), 0); line < lines.rowCount(); ++line) {
        const Target target = targetOf(sql::textUtf8(lines, line, cuenta, m_scratch).value_or(""));
        // Accounts without a row are dropped before the due date is even read.
        if (target.row == std::string::npos)
            continue;
        const std::optional<std::size_t> period =
            periodOf(target, fechav < 0 ? QDate() : lines.value(line, fechav).toDate());
        if (!period)
            continue;
        // Debit minus credit makes credits negative, so amounts owed normally reach the expense
        // rows with a minus sign.
        addLine(target, *period, number(lines, line, debe) - number(lines, line, haber),
                sql::textUtf8(lines, line, moneda, m_currency).value_or(""));
    }
}

void CashFlowSums::finish() {
    if (!m_valid)
        return;
    // The expense total already carries its sign, so it is added: 1000 and -400 give 600. The
    // running total builds on the previous period, so the periods must go in ascending order:
    // results of 500, -200 and 100 run as 500, 300 and 400. Values are assigned, not accumulated,
    // so a second call gives the same figures.
    for (std::size_t p = 0; p < 6; ++p) {
        m_rows[m_result].amounts[p] = m_rows[m_income].amounts[p] + m_rows[m_expense].amounts[p];
        m_rows[m_running].amounts[p] =
            m_rows[m_result].amounts[p] + (p == 0 ? Decimal() : m_rows[m_running].amounts[p - 1]);
    }
}

void LLENA_FLU1(std::vector<CashFlowRow>& rows, const sql::RecordSet& lines, const CashFlowPeriods& periods,
                const Decimal& rate) {
    CashFlowSums sums(rows, periods, rate);
    sums.add(lines);
    sums.finish();
}

std::vector<CashFlowRow> cashFlowTableRows(const std::vector<CashFlowRow>& rows) {
    std::vector<CashFlowRow> table;
    for (const CashFlowRow& row : rows) {
        // Headings and rules drop out here because they never receive amounts. So does a row with
        // 100 in one period and -100 in another. The test looks at the row before joining, so a
        // joined row may end up at zero and still stay.
        if (sum(row.amounts) == Decimal())
            continue;
        CashFlowRow* joined = nullptr;
        // Totals have a blank code, which keeps them out of the joining. Accounts without a
        // concept all carry the same ten blanks as icg and therefore join each other.
        if (!row.code.trimmed().isEmpty())
            for (CashFlowRow& earlier : table)
                if (!earlier.code.trimmed().isEmpty() && earlier.icg == row.icg) {
                    joined = &earlier;
                    break;
                }
        if (joined == nullptr) {
            table.push_back(row);
            continue;
        }
        // The earlier amounts are saved first because the assignment overwrites the whole row.
        // Accounts 4211 with -100 and 4212 with -50 under one concept become a single row, in the
        // place of 4211, showing 4212 and -150.
        const CashFlowAmounts before = joined->amounts;
        *joined = row;
        for (std::size_t p = 0; p < 6; ++p)
            joined->amounts[p] += before[p];
    }
    return table;
}

void writeCashFlow(xbase::WorkArea& table, const std::vector<CashFlowRow>& tableRows) {
    table.zap();
    static const char* const fields[] = {"p1", "p2", "p3", "p4", "p5", "p6"};
    for (const CashFlowRow& row : tableRows) {
        // A refused append ends the writing; the rows already written stay.
        if (!table.tryAppend())
            break;
        table.setText("cuenta", row.code);
        table.setText("nombre", row.name);
        table.setText("icg", row.icg);
        table.setText("icgnom", row.icgName);
        for (std::size_t p = 0; p < 6; ++p)
            table.setNumber(fields[p], row.amounts[p]);
    }
    table.goTop();
}

QList<double> cashFlowRunning(const std::vector<CashFlowRow>& rows) {
    QList<double> values;
    const CashFlowRow* running = rowOf(rows, CashFlowRole::Running);
    // Without a running row the list still holds six zeros, one for each period label.
    for (std::size_t p = 0; p < 6; ++p)
        values << (running == nullptr ? 0.0 : running->amounts[p].toDouble());
    return values;
}

QString cashFlowChartTitle(int kind) {
    switch (kind) {
    case Daily:
        return QStringLiteral("FLUJO CAJA DIARIO");
    case Weekly:
        return QStringLiteral("FLUJO CAJA SEMANAL");
    default:
        return QStringLiteral("FLUJO CAJA MENSUAL");
    }
}

CashFlow cashFlowFrame(const CashFlowOptions& options, const sql::Query& query) {
    CashFlow flow;
    flow.periods = cashFlowPeriods(options.kind, options.start);
    flow.periodTexts = cashFlowPeriodTexts(flow.periods);
    // The row list is made before the line query runs: the runner's next statement replaces its rows.
    const sql::RecordSet* accounts = query(cashFlowAccountQuery());
    // When the account query fails, the list still has its headings, totals and the cash and bank
    // row, so the summing object remains valid.
    flow.rows = cashFlowRowList(accounts != nullptr ? *accounts : sql::RecordSet());
    return flow;
}

void finishCashFlow(CashFlow& flow, CashFlowSums& sums, bool read) {
    // The totals are rows of this list too, so clearing it removes every partial sum. This has to
    // happen before finish(), which then derives zeros and leaves no table rows.
    if (!read)
        for (CashFlowRow& row : flow.rows)
            row.amounts = {};
    sums.finish();
    flow.tableRows = cashFlowTableRows(flow.rows);
    flow.running = cashFlowRunning(flow.rows);
}

CashFlow computeCashFlow(const CashFlowOptions& options, const sql::Query& query, const sql::Stream& lines,
                         const DateCondition& dateCondition, const ChunkRead& chunkRead) {
    CashFlow flow = cashFlowFrame(options, query);
    // Built only once the row list is complete, since the constructor records row positions.
    CashFlowSums sums(flow.rows, flow.periods, options.rate);
    const bool read =
        lines(cashFlowLineQuery(flow.periods[5].last, dateCondition), [&](const sql::RecordSet& chunk) {
            // The chunk is summed before the caller's hook runs, and the hook is optional.
            sums.add(chunk);
            if (chunkRead)
                chunkRead();
            return true;
        });
    finishCashFlow(flow, sums, read);
    return flow;
}

} // namespace tandoril::analysis
