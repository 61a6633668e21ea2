/*
 * Builds the petty-cash book of one cash account for one month, from the queries to the rows, the
 * footers and the work table. computePettyCash() runs the account query and then the lines query
 * through the function it is given, and pettyCashBook() turns the results into an opening row
 * followed by one row for each line. orderPettyCash() then sorts them and derives the running
 * balance and the last replenishment, so it has to run again whenever rows are added or changed.
 * writePettyCash() and pettyCashTotals() rely on those derived values and do not recompute them.
 */
#include "posting/p_cajae_compute.h"

#include "platform/xbase/workarea.h"

#include <QStringList>
#include <algorithm>

namespace tandoril::posting {

namespace {

// "coalesce(debe00,0)+coalesce(debe01,0) as adebe": the months before `month` (a NULL month counts 0);
// "0 as adebe" for the opening month.
QString sumBefore(const QString& column, int month, const QString& name) {
    QStringList months;
    for (int m = 0; m < month; ++m)
        months << QStringLiteral("coalesce(%1%2,0)").arg(column).arg(m, 2, 10, QLatin1Char('0'));
    return (months.isEmpty() ? QStringLiteral("0") : months.join(QLatin1Char('+'))) + QStringLiteral(" as ") +
           name;
}

QString textAt(const sql::RecordSet& rows, qsizetype row, const char* column) {
    // A column missing from the record set reads as empty text, just as a null does, so a
    // misspelled name shows up as a blank and not as an error.
    const int index = rows.columnIndex(QLatin1String(column));
    return index < 0 ? QString() : rows.value(row, index).textOr(QString());
}

Decimal numberAt(const sql::RecordSet& rows, qsizetype row, const char* column) {
    const int index = rows.columnIndex(QLatin1String(column));
    return index < 0 ? Decimal() : rows.value(row, index).toDecimal();
}

QDate dateAt(const sql::RecordSet& rows, qsizetype row, const char* column) {
    const int index = rows.columnIndex(QLatin1String(column));
    return index < 0 ? QDate() : rows.value(row, index).toDate();
}

// The order of the book: the date as yyyymmdd (blanks for none), then the voucher number.
QString orderKey(const PettyCashRow& row) {
    const QString date =
        row.fecha.isValid() ? row.fecha.toString(QStringLiteral("yyyyMMdd")) : QString(8, u' ');
    // The number is padded on the left so that comparing text gives numeric order: voucher 9 comes
    // before voucher 10. Blanks sort before digits, so rows without a date come first.
    return date + QString::number(row.vou).rightJustified(5, u' ');
}

} // namespace

sql::Statement pettyCashSettingsQuery() {
    return {QStringLiteral("SELECT cta19,var5,toa,codimp,var3,pimp4,origen4,cta15,pigv,pimp42 FROM zep_var"),
            {}};
}

std::optional<PettyCashSettings> pettyCashSettings(const sql::RecordSet& row) {
    // A cursor still before the first row is negative and is taken as row 0; an empty result gives
    // no settings.
    const qsizetype at = std::max<qsizetype>(row.cursor(), 0);
    if (at >= row.rowCount())
        return std::nullopt;
    PettyCashSettings s;
    s.cashAccount = textAt(row, at, "cta19").leftJustified(10, u' ');
    s.year = textAt(row, at, "var5");
    s.openingOrigin = textAt(row, at, "toa");
    s.taxName = textAt(row, at, "codimp");
    s.deductionName = textAt(row, at, "var3");
    s.withholdingRate = numberAt(row, at, "pimp4");
    s.origin = textAt(row, at, "origen4");
    s.deductionAccount = textAt(row, at, "cta15");
    s.taxRate = numberAt(row, at, "pigv");
    s.deductionRate = numberAt(row, at, "pimp42");
    return s;
}

bool validBookMonth(const QString& month) {
    bool ok = false;
    const int m = month.toInt(&ok);
    // The size test has to come before at(), which needs both positions to exist. The digit tests
    // refuse " 5", which toInt() accepts.
    return month.size() == 2 && ok && m >= 0 && m <= 13 && month.at(0).isDigit() && month.at(1).isDigit();
}

// The opening row is dated the day before the month begins: month "03" of 2024 gives 29 February
// 2024. Months "00" and "01" both give 31 December of the year before, and "13" gives 31 December
// of the year itself. A bad year or month gives an invalid date.
QDate pettyCashOpeningDate(const QString& year, const QString& month) {
    bool ok = false;
    const int y = year.trimmed().toInt(&ok);
    if (!ok || y < 1 || y > 9999 || !validBookMonth(month))
        return {};
    const int m = month.toInt();
    if (m == 13)
        return QDate(y, 12, 31);
    return QDate(y, std::max(m, 1), 1).addDays(-1);
}

// Only the checked month number shapes the column names. Both currencies are summed because the
// row itself says, in sd, which one the account uses. Month "03" adds the columns 00 to 02.
std::optional<sql::Statement> pettyCashAccountQuery(const QString& account, const QString& month) {
    if (!validBookMonth(month))
        return std::nullopt;
    const int m = month.toInt();
    return sql::Statement{QStringLiteral("SELECT cuenta,nombre,cta,sd,") +
                              sumBefore(QStringLiteral("debe"), m, QStringLiteral("adebe")) + u',' +
                              sumBefore(QStringLiteral("haber"), m, QStringLiteral("ahaber")) + u',' +
                              sumBefore(QStringLiteral("debed"), m, QStringLiteral("adebed")) + u',' +
                              sumBefore(QStringLiteral("haberd"), m, QStringLiteral("ahaberd")) +
                              QStringLiteral(" FROM zep_plan WHERE cuenta=?"),
                          {account}};
}

// The left join keeps lines whose rut has no partner row. There is no order clause, as
// orderPettyCash() sorts the rows. Lines with a null t are dropped too, since null <> ? is not
// true.
sql::Statement pettyCashLinesQuery(const PettyCashOptions& options) {
    return {
        QStringLiteral("SELECT zep_vou.mtv,zep_vou.vou,zep_vou.debe,zep_vou.haber,zep_vou.glosa,zep_vou.t,"
                       "zep_vou.fecha,zep_vou.numero,zep_vou.doc,zep_vou.fechad,zep_vou.fechav,zep_vou.rut,"
                       "pc0.rs,zep_vou.tc,zep_vou.moneda,zep_vou.serie "
                       "FROM zep_vou left join zep_pc as pc0 on zep_vou.rut=pc0.rut "
                       "WHERE zep_vou.mesv=? and zep_vou.t<>? and zep_vou.cuenta=? and zep_vou.tc<>0"),
        {options.month, options.openingOrigin, options.account}};
}

void orderPettyCash(PettyCashBook& book) {
    if (book.rows.empty())
        return;
    // The opening row stays first whatever its date, so the sort starts after it; the check for an
    // empty book above keeps begin() + 1 valid. A stable sort leaves lines of the same date and
    // voucher in the order they were read.
    std::stable_sort(book.rows.begin() + 1, book.rows.end(),
                     [](const PettyCashRow& a, const PettyCashRow& b) { return orderKey(a) < orderKey(b); });
    Decimal total;
    // Index 0, the opening row, stands when no row has more debit than credit. An opening debit of
    // 500, a credit of 120 and a debit of 200 give balances of 500, 380 and 580, and the last
    // replenishment is row 2.
    book.lastReplenishment = 0;
    for (std::size_t i = 0; i < book.rows.size(); ++i) {
        PettyCashRow& row = book.rows[i];
        total += row.debe - row.haber;
        row.saldo = total;
        if (row.debe > row.haber)
            book.lastReplenishment = i;
    }
}

PettyCashBook pettyCashBook(const sql::RecordSet& account, const sql::RecordSet& lines,
                            const PettyCashOptions& options) {
    PettyCashBook book;
    const qsizetype at = std::max<qsizetype>(account.cursor(), 0);
    const bool found = at < account.rowCount();
    book.name = found ? textAt(account, at, "nombre") : QString();
    // The letter means opposite things in the two places: "S" in sd marks a dollar account, while
    // "S" as the book's currency is the local one.
    const bool dollars = found && textAt(account, at, "sd").trimmed() == QLatin1String("S");
    book.currency = dollars ? QStringLiteral("D") : QStringLiteral("S");
    const Decimal before = found ? numberAt(account, at, dollars ? "adebed" : "adebe") -
                                       numberAt(account, at, dollars ? "ahaberd" : "ahaber")
                                 : Decimal();

    PettyCashRow opening;
    opening.glosa = QStringLiteral("Saldo Inicial");
    opening.moneda = book.currency;
    opening.fecha = opening.fechad = opening.fechav = pettyCashOpeningDate(options.year, options.month);
    // The opening balance goes to the side that keeps it positive: -150 becomes a credit of 150. A
    // balance of 0 takes the second branch and leaves both sides at 0.
    if (before > Decimal())
        opening.debe = before;
    else
        opening.haber = -before;
    book.rows.push_back(opening);

    for (qsizetype row = std::max<qsizetype>(lines.cursor(), 0); row < lines.rowCount(); ++row) {
        PettyCashRow line;
        line.mtv = textAt(lines, row, "mtv");
        line.vou = static_cast<int>(numberAt(lines, row, "vou").toLongLong());
        line.debe = numberAt(lines, row, "debe");
        line.haber = numberAt(lines, row, "haber");
        line.glosa = textAt(lines, row, "glosa");
        line.t = textAt(lines, row, "t");
        line.fecha = dateAt(lines, row, "fecha");
        line.numero = textAt(lines, row, "numero");
        line.doc = textAt(lines, row, "doc");
        line.fechad = dateAt(lines, row, "fechad");
        line.fechav = dateAt(lines, row, "fechav");
        line.rut = textAt(lines, row, "rut");
        line.rs = textAt(lines, row, "rs"); // blank when the line has no partner row
        line.tc = numberAt(lines, row, "tc");
        line.moneda = textAt(lines, row, "moneda");
        // insertLine() puts tbien in the first character of serie, so it is read back from there.
        line.tbien = textAt(lines, row, "serie").left(1);
        book.rows.push_back(std::move(line));
    }
    orderPettyCash(book);
    return book;
}

// A failed query or a bad month gives no book. An account that is not found still gives one, with
// a blank name, an opening balance of 0 and whatever lines the second query returns.
std::optional<PettyCashBook> computePettyCash(const PettyCashOptions& options, const sql::Query& query) {
    const std::optional<sql::Statement> accountQuery = pettyCashAccountQuery(options.account, options.month);
    if (!accountQuery)
        return std::nullopt;
    const sql::RecordSet* account = query(*accountQuery);
    if (account == nullptr)
        return std::nullopt;
    const sql::RecordSet accountRow = *account; // the runner's rows last until its next statement
    const sql::RecordSet* lines = query(pettyCashLinesQuery(options));
    if (lines == nullptr)
        return std::nullopt;
    return pettyCashBook(accountRow, *lines, options);
}

// Replaces the whole content of the table. Starting at a later row leaves each saldo as computed
// for the full book, so a partial listing still shows the true balances. If a row cannot be
// appended, the ones already written stay.
void writePettyCash(xbase::WorkArea& table, const PettyCashBook& book, std::size_t from) {
    table.zap();
    for (std::size_t i = from; i < book.rows.size(); ++i) {
        const PettyCashRow& row = book.rows[i];
        if (!table.tryAppend())
            break;
        table.setText("mtv", row.mtv);
        table.setNumber("vou", Decimal(row.vou));
        table.setNumber("debe", row.debe);
        table.setNumber("haber", row.haber);
        table.setNumber("saldo", row.saldo);
        table.setText("glosa", row.glosa);
        table.setText("t", row.t);
        table.setNumber("tc", row.tc);
        table.setDate("fecha", row.fecha);
        table.setText("numero", row.numero);
        table.setText("doc", row.doc);
        table.setDate("fechad", row.fechad);
        table.setDate("fechav", row.fechav);
        table.setText("rut", row.rut);
        table.setText("rs", row.rs);
        table.setText("moneda", row.moneda);
        table.setText("tbien", row.tbien);
    }
    table.goTop();
}

// The opening row is counted in income or expense, so income minus expense equals the final
// balance: 700 less 120 gives 580. An empty book leaves the totals at 0.
PettyCashTotals pettyCashTotals(const PettyCashBook& book) {
    PettyCashTotals totals;
    for (const PettyCashRow& row : book.rows) {
        totals.income += row.debe;
        totals.expense += row.haber;
    }
    if (!book.rows.empty())
        totals.balance = book.rows.back().saldo;
    return totals;
}

// The default account is trimmed because it is stored padded to ten characters: default "101"
// accepts "10101". A blank default has an empty prefix and accepts any code.
bool beginsWithDefaultCash(const QString& code, const QString& defaultAccount) {
    const QString prefix = defaultAccount.trimmed();
    return code.left(prefix.size()) == prefix;
}

} // namespace tandoril::posting
