/*
 * Turns the chart's month totals into one row per account, then places under it the rows of its
 * business units, summed from the voucher lines. computeClac checks the options, runs the accounts
 * query and hands a copy of its rows to clacRows, which streams one further query per account that
 * needs unit rows. Amounts are gathered as debit minus credit, and the sign change and total of
 * the management view come last, over all rows at once. Account rows and unit rows accumulate by
 * different routes that must stay in step.
 */
#include "statements/c_clac_compute.h"

#include "platform/sql/sqltext.h"
#include "platform/text/collation.h"

#include <algorithm>

namespace tandoril::statements {

namespace {

// Two digits with a leading zero, so 3 gives "03" and 13 gives "13".
QString monthCode(int month) {
    return QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

// "debe00,debe01,...,debe13" for the stem of the currency.
QString monthList(const QString& stem) {
    QStringList columns;
    for (int m = 0; m <= 13; ++m)
        columns << sql::monthColumn(stem, monthCode(m));
    return columns.join(u',');
}

// Income and expense accounts (class "G" or "P", any non-blank class) get unit rows.
bool keptByUnit(const QString& cru) {
    return !cru.trimmed().isEmpty();
}

// Looks at the first character alone: "6010" gives -1, "1101" gives 1, and an empty code counts as
// a blank and gives 1.
int signOf(const QString& account) {
    const QChar first = account.isEmpty() ? QChar(u' ') : account.at(0);
    return QStringLiteral("679").contains(first) ? -1 : 1;
}

// Adds one chunk of an account's lines (ordered by unit) to its unit rows, those from firstUnitRow on, in
// the order of the units; a unit whose lines go on from the previous chunk adds to its row.
void appendUnitRows(std::vector<AclaRow>& rows, std::size_t firstUnitRow, const QString& account,
                    const sql::RecordSet& lines, const ClacOptions& options,
                    const std::vector<BusinessUnit>& units) {
    const int cc = lines.columnIndex(u"cc"), nom = lines.columnIndex(u"nom"),
              mesv = lines.columnIndex(u"mesv"), debe = lines.columnIndex(u"debe"),
              haber = lines.columnIndex(u"haber"), moneda = lines.columnIndex(u"moneda"),
              tc = lines.columnIndex(u"tc");
    const int working = monthNumber(options.workingMonth);
    // Starts at the record set's current row, or at the first when the cursor is negative.
    qsizetype row = std::max<qsizetype>(lines.cursor(), 0);
    while (row < lines.rowCount()) {
        const QString unit = unitCode(textAt(lines, row, cc));
        const QString name = textAt(lines, row, nom).trimmed();
        AclaAmounts sums{};
        // Units are compared as unitCode returns them, and so is the key taken from the first line
        // of the run; the inner loop therefore takes at least one line and the outer one moves on.
        for (; row < lines.rowCount() && unitCode(textAt(lines, row, cc)) == unit; ++row) {
            const int month = monthNumber(textAt(lines, row, mesv));
            if (month < 0)
                continue;
            const Decimal amount =
                lineAmount(numberAt(lines, row, debe), numberAt(lines, row, haber),
                           textAt(lines, row, moneda), numberAt(lines, row, tc), options.currency, false);
            // With working month "05", a line of 100 in month 3 adds 100 to month 3 alone when
            // monthly, and to months 3, 4 and 5 when accumulated. The monthly case does not look
            // at the working month: it relies on the query's limit on mesv. Months from
            // kAclaPeriods on add nothing.
            const int last = options.monthly() ? month : std::min(working, kAclaPeriods - 1);
            for (int m = month; m <= last && m < kAclaPeriods; ++m)
                sums[m] += amount;
        }
        const QString code = QStringLiteral("    ") + unit.trimmed();
        // The search begins at this account's own unit rows; from the start of the vector it would
        // find the same unit under an earlier account and add to that.
        auto found = std::find_if(rows.begin() + static_cast<std::ptrdiff_t>(firstUnitRow), rows.end(),
                                  [&code](const AclaRow& r) { return r.cuenta == code; });
        if (found == rows.end()) {
            rows.push_back({});
            // Taken again from the end because push_back may move the rows and invalidate the
            // iterator.
            found = rows.end() - 1;
        }
        found->cuenta = code;
        found->cuenta1 = account;
        const QString firstLevel = unitName(units, unit.left(2));
        // The cut at 40 falls on the first-level name: four blanks, a name of 30 and " / " make
        // 37, leaving it three characters.
        found->nombre = (QStringLiteral("    ") + name + QStringLiteral(" / ") + firstLevel).left(40);
        for (int m = 0; m < kAclaPeriods; ++m)
            found->months[m] += sums[m];
    }
}

} // namespace

// Equal codes pass and give a range of one account.
bool isAccountRange(const QString& from, const QString& to) {
    if (from.trimmed().isEmpty() || to.trimmed().isEmpty())
        return false;
    return text::compare(to.trimmed(), from.trimmed()) >= 0;
}

bool isClacMonth(const QString& month) {
    return month.size() == 2 && monthNumber(month) >= 0;
}

// The test adds debits and credits instead of subtracting them, so an account whose movements
// cancel is still listed. It covers months 00 to 13 whatever the working month: an account that
// moves only later appears with zeros.
sql::Statement clacAccountsQuery(const ClacOptions& options) {
    const QString debe = options.dollars() ? QStringLiteral("debed") : QStringLiteral("debe");
    const QString haber = options.dollars() ? QStringLiteral("haberd") : QStringLiteral("haber");
    return {QStringLiteral("SELECT cuenta,nombre,cru,rnf, ") + monthList(debe) + QLatin1Char(',') +
                monthList(haber) +
                QStringLiteral(" FROM  zep_plan where CUENTA >= ? and CUENTA <= ? and bd='3'  and ") +
                sql::monthSum({debe, haber}, 0, 13) + QStringLiteral(">0 order by cuenta"),
            {options.from.trimmed(), options.to.trimmed()}};
}

// The left join keeps lines whose unit is missing from zep_cc. Months are compared as text, which
// follows their order because they have two digits; the order by cc sets the order of the unit
// rows.
sql::Statement clacUnitLinesQuery(const QString& account, const QString& workingMonth) {
    return {QStringLiteral("SELECT cuenta,cc,cc0.codigo,cc0.nom,mesv,debe,haber,moneda,tc FROM  zep_vou left "
                           "join zep_cc as cc0 on zep_vou.cc=cc0.codigo  where cuenta = ? and cc<>'    ' "
                           "and mesv<=? order by cc  "),
            {account, workingMonth}};
}

std::vector<AclaRow> clacRows(const sql::RecordSet& accounts, const ClacOptions& options,
                              const std::vector<BusinessUnit>& units, const sql::Stream& unitLines) {
    const QString debe = options.dollars() ? QStringLiteral("debed") : QStringLiteral("debe");
    const QString haber = options.dollars() ? QStringLiteral("haberd") : QStringLiteral("haber");
    std::array<int, 14> debit{}, credit{};
    for (int m = 0; m <= 13; ++m) {
        debit[m] = accounts.columnIndex(sql::monthColumn(debe, monthCode(m)));
        credit[m] = accounts.columnIndex(sql::monthColumn(haber, monthCode(m)));
    }
    const int cuenta = accounts.columnIndex(u"cuenta"), nombre = accounts.columnIndex(u"nombre"),
              cru = accounts.columnIndex(u"cru"), rnf = accounts.columnIndex(u"rnf");
    // A working month of "13" is limited to the last period a row can hold.
    const int working = std::min(monthNumber(options.workingMonth), kAclaPeriods - 1);

    std::vector<AclaRow> rows;
    for (qsizetype row = std::max<qsizetype>(accounts.cursor(), 0); row < accounts.rowCount(); ++row) {
        AclaRow account;
        account.cuenta = account.cuenta1 = textAt(accounts, row, cuenta).trimmed();
        account.nombre = textAt(accounts, row, nombre);
        account.rnf = textAt(accounts, row, rnf);
        for (int m = 0; m <= working; ++m) {
            const Decimal movement = numberAt(accounts, row, debit[m]) - numberAt(accounts, row, credit[m]);
            // Movements of 100, 20 and -30 stay as they are when monthly and become 100, 120 and
            // 90 when accumulated.
            account.months[m] = options.monthly() || m == 0 ? movement : account.months[m - 1] + movement;
        }
        const bool withUnits = options.level == 2 && keptByUnit(textAt(accounts, row, cru));
        rows.push_back(account);
        if (!withUnits || !unitLines)
            continue;
        // An index, not an iterator, since the rows grow while the lines are read.
        const std::size_t firstUnitRow = rows.size();
        const bool read = unitLines(
            clacUnitLinesQuery(account.cuenta1, options.workingMonth), [&](const sql::RecordSet& lines) {
                appendUnitRows(rows, firstUnitRow, account.cuenta1, lines, options, units);
                return true;
            });
        // Chunks that arrived before the failure have already added rows; dropping them avoids
        // showing partial sums as complete.
        if (!read)
            rows.resize(firstUnitRow); // a failed read leaves the account without unit rows
    }
    for (AclaRow& row : rows) {
        if (options.view != 1)
            continue;
        // Uses cuenta1, which holds the account on unit rows too; their cuenta starts with blanks
        // and would always give 1. A -500 under account "7001" becomes 500.
        const int sign = signOf(row.cuenta1);
        for (Decimal& month : row.months)
            month = month * Decimal(sign);
        // Summed after the sign change, so the total agrees with the months shown; the accounting
        // view leaves tot as it was.
        row.tot = periodSum(row.months);
    }
    return rows;
}

// The options are checked before any query runs, so clacRows gets a working month it can use as an
// upper bound.
std::vector<AclaRow> computeClac(const ClacOptions& options, const std::vector<BusinessUnit>& units,
                                 const sql::Query& query, const sql::Stream& stream) {
    if (!isAccountRange(options.from, options.to) || !isClacMonth(options.workingMonth))
        return {};
    const sql::RecordSet* accounts = query(clacAccountsQuery(options));
    if (accounts == nullptr)
        return {};
    // The unit lines may share the runner, whose next statement replaces the accounts' rows: read a copy.
    const sql::RecordSet copy = *accounts;
    return clacRows(copy, options, units, stream);
}

} // namespace tandoril::statements
