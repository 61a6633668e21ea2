/*
 * Lists the bank and cash accounts that moved and derives the chart data and drill-down options.
 * One query brings each account's yearly debits and credits in both currencies; bankBalanceRows()
 * keeps the balance in the account's own currency, converts it to local money at the given rate
 * and adds up the totals in the same pass. The table, the labels and the values are then read from
 * those rows in the same order.
 */
#include "analysis/r_sbco_compute.h"

#include "platform/sql/sqltext.h"
#include "platform/xbase/workarea.h"

namespace tandoril::analysis {

namespace {

// " coalesce(debe00,0)+...+coalesce(debe12,0) as tdebes": a column's sum over the months 00 to 12.
QString yearSum(const QString& column, const QString& name) {
    // Without coalesce a single NULL month would make the whole sum NULL.
    return sql::monthSum({column}, 0, 12) + QStringLiteral(" as ") + name;
}

Decimal number(const sql::RecordSet& rows, qsizetype row, int column) {
    return column < 0 ? Decimal() : rows.value(row, column).toDecimal(); // NULL is 0
}

QString text(const sql::RecordSet& rows, qsizetype row, int column) {
    return column < 0 ? QString() : rows.value(row, column).textOr(QString());
}

} // namespace

// left(cuenta,2)<='10' compares text, so 10 passes and 11 does not. The left join keeps accounts
// without a concept record, whose name comes back NULL.
sql::Statement bankBalanceQuery() {
    return {
        QStringLiteral("SELECT cuenta,sd,zep_plan.icg,icg0.nombre as icgnom,") + QLatin1Char(' ') +
            yearSum(QStringLiteral("debe"), QStringLiteral("tdebes")) + QLatin1Char(',') +
            yearSum(QStringLiteral("haber"), QStringLiteral("thabers ")) + QStringLiteral(", ") +
            yearSum(QStringLiteral("debed"), QStringLiteral("tdebed")) + QLatin1Char(',') +
            yearSum(QStringLiteral("haberd"), QStringLiteral("thaberd")) +
            QStringLiteral("   FROM (zep_plan left join zep_icg as icg0 on zep_plan.icg=icg0.icg) WHERE   "
                           "cta='B' and left(cuenta,2)<='10'  ORDER BY cuenta "),
        {}};
}

BankBalances bankBalanceRows(const sql::RecordSet& accounts, const Decimal& rate) {
    const int sd = accounts.columnIndex(u"sd");
    const int icg = accounts.columnIndex(u"icg");
    const int icgnom = accounts.columnIndex(u"icgnom");
    const int tdebes = accounts.columnIndex(u"tdebes");
    const int thabers = accounts.columnIndex(u"thabers");
    const int tdebed = accounts.columnIndex(u"tdebed");
    const int thaberd = accounts.columnIndex(u"thaberd");

    BankBalances result;
    for (qsizetype row = std::max<qsizetype>(accounts.cursor(), 0); row < accounts.rowCount(); ++row) {
        const Decimal debes = number(accounts, row, tdebes);
        const Decimal habers = number(accounts, row, thabers);
        const Decimal debed = number(accounts, row, tdebed);
        const Decimal haberd = number(accounts, row, thaberd);
        // Debits and credits are added, not netted: 500 in and 500 out give 1000, so the account
        // is listed with balance 0.
        if (debed + haberd + debes + habers <= Decimal())
            continue; // no movement in the year
        BankBalanceRow line;
        // Holds the concept code, not the account number the query sorts by; two accounts of one
        // concept give two rows with the same code.
        line.cuenta = text(accounts, row, icg);
        line.nombre = text(accounts, row, icgnom);
        Decimal unrounded;
        // Only one of montod and montos is filled. With "S", debits 1000 and credits 400 at rate
        // 3.75 give montod 600 and monto 2250; other values, NULL included, count as local.
        if (text(accounts, row, sd) == QLatin1String("S")) {
            line.montod = debed - haberd;
            unrounded = line.montod * rate;
            result.totals.dollars += line.montod;
        } else {
            line.montos = debes - habers;
            unrounded = line.montos;
            result.totals.local += line.montos;
        }
        line.monto = unrounded.amount();
        // Adds the unrounded amount: two rows of 10.004 show 10.00 each but total 20.008.
        result.totals.total += unrounded;
        result.rows.push_back(std::move(line));
    }
    return result;
}

BankBalances computeBankBalances(const BankBalanceOptions& options, const sql::Query& query) {
    const sql::RecordSet* accounts = query(bankBalanceQuery());
    // A null result yields no rows and zero totals.
    if (accounts == nullptr)
        return {};
    return bankBalanceRows(*accounts, options.rate);
}

void writeBankBalances(xbase::WorkArea& table, const BankBalances& balances) {
    table.zap();
    for (const BankBalanceRow& row : balances.rows) {
        if (!table.tryAppend())
            break;
        table.setText("cuenta", row.cuenta);
        table.setText("nombre", row.nombre);
        table.setNumber("montos", row.montos);
        table.setNumber("montod", row.montod);
        table.setNumber("monto", row.monto);
    }
    table.goTop();
}

QStringList bankBalanceLabels(const BankBalances& balances) {
    QStringList labels;
    for (const BankBalanceRow& row : balances.rows)
        labels << row.nombre.trimmed(); // the stored name's padding would only shift the label
    return labels;
}

// One value per row, zero balances included, so that each pairs by position with its label.
QList<double> bankBalanceValues(const BankBalances& balances) {
    QList<double> values;
    for (const BankBalanceRow& row : balances.rows)
        values << row.monto.toDouble();
    return values;
}

BankBalancePeriod bankBalancePeriod(const QString& year, const QString& month, const QDate& today) {
    bool yearOk = false;
    int y = year.trimmed().toInt(&yearOk);
    if (!yearOk || y < 1 || y > 9999)
        y = today.year();
    // Unreadable text converts to 0 and so becomes 1, and 13 becomes 12, which keeps the date
    // valid: "2023" with "00" starts on 1 January 2023.
    const int m = std::clamp(month.trimmed().toInt(), 1, 12);
    return {QDate(y, m, 1), today};
}

bool hasBankStatement(const QString& conceptCode) {
    return !conceptCode.trimmed().isEmpty();
}

// The row's concept goes in as the code and the partner is fixed, whereas the aging's drill-down
// puts the side in the code and the row's partner in the partner.
EcarOptions bankStatementOptions(const QString& code, const QString& name, const BankBalancePeriod& period,
                                 int currency) {
    EcarOptions options;
    options.mode = 1;
    options.code = code;
    options.name = name;
    options.stateText = kEveryState;
    options.from = period.from;
    options.to = period.to;
    options.status = QStringLiteral("   ");
    options.currency = currency;
    options.partner = QStringLiteral("000");
    return options;
}

} // namespace tandoril::analysis
