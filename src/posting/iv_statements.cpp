/*
 * Composes the SQL of voucher posting as text plus bound values, converts a line's amounts between
 * the two currencies and words the refusals for numbers the books cannot hold; it runs nothing
 * itself. Month codes become part of column names, where no placeholder can stand, so a code has
 * to pass validMonth() before it reaches a statement. Totals and balances have two forms: the
 * addTo functions let the database add, while setTotal() and setPartner() write results worked out
 * beforehand, which totalRefusal() and balanceRefusal() can check first. Voucher, key and day
 * conditions are fragments that the select, update, delete and count builders complete, so their
 * values must stay in placeholder order.
 */
#include "posting/iv_statements.h"

#include <QVariant>
#include <array>
#include <utility>

namespace tandoril::posting {

using sql::Statement;

namespace {

const QString kBlank2 = QStringLiteral("  ");

// Longer text is cut without notice: eleven characters at width 10 lose the last one. Lookups cut
// their values to the same widths as insertLine(), so a value too long for its column still finds
// the row it was stored in.
QVariant text(const QString& value, int width) {
    return value.left(width);
}

} // namespace

bool validMonth(const QString& month) {
    // The characters are tested before the conversion because toInt() skips blanks and would read
    // " 5" as 5, which would then end up inside a column name.
    if (month.size() != 2 || !month.at(0).isDigit() || !month.at(1).isDigit())
        return false;
    const int number = month.toInt();
    return number >= 0 && number <= 13;
}

// The user code is padded or cut to exactly five characters, so the month starts at the same
// position in each key: "ANA" and "03" give "ANA  03".
QString keyPrefix(const QString& user, const QString& month) {
    return user.leftJustified(5, QLatin1Char(' '), true) + month;
}

// The length must be exactly that of the prefix plus six, so a longer or shorter key is refused
// before its end is read. With prefix "ANA  03", key "ANA  03200015" gives 200015; a tail that is
// not a number gives no counter.
std::optional<int> keyCounter(const QString& key, const QString& prefix) {
    if (key.size() != prefix.size() + 6 || !key.startsWith(prefix))
        return std::nullopt;
    bool ok = false;
    const int counter = key.right(6).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return counter;
}

// Blanks around the code do not matter, so "D " is a dollar line; anything else, an empty code
// included, counts as local currency.
bool isDollar(const QString& moneda) {
    return moneda.trimmed() == QLatin1String("D");
}

QString storedCurrency(const QString& moneda) {
    return isDollar(moneda) ? QStringLiteral("D") : QStringLiteral("S");
}

// The line's own currency passes through unrounded and only the converted side is rounded. At rate
// 3.75 a dollar debit of 100 gives 375.00 local and 100 dollars; a local debit of 375 gives 375
// local and 100.00 dollars.
MonthAmounts monthAmounts(const QString& moneda, const Decimal& debe, const Decimal& haber,
                          const Decimal& tc) {
    if (isDollar(moneda))
        return {(debe * tc).amount(), (haber * tc).amount(), debe, haber};
    // This keeps the divisions below from dividing by zero. The dollar branch needs no such test,
    // since multiplying by 0 simply gives 0 local.
    if (tc.isZero())
        return {debe, haber, Decimal(), Decimal()};
    return {debe, haber, (debe / tc).amount(), (haber / tc).amount()};
}

namespace {

// Why `value` (an amount, or the noun given) cannot go into a column of `digits` digits with `decimals`
// decimals of books of `kind`, or empty; `what` gives the words that name the field, and the line when there
// is one: it is called only for a value refused, so that checking a value builds no text.
template <typename What>
QString valueRefusal(const Decimal& value, int digits, int decimals, sql::Kind kind, const What& what,
                     const QString& noun = QStringLiteral("El importe")) {
    // `digits` counts both sides of the decimal point, so the message subtracts: 17 digits with 2
    // decimals leave 15 whole ones. The column's range is tested before exactness, so a value
    // failing both is reported as too large or too fine.
    if (!value.fitsColumn(digits, decimals))
        return QStringLiteral("%1 %2 %3 no cabe en los libros, que guardan hasta %4 enteros y %5 decimales. "
                              "No se grabó nada.")
            .arg(noun, value.toString(), what(), QString::number(digits - decimals),
                 QString::number(decimals));
    if (!sql::keepsExactly(kind, value))
        return QStringLiteral("%1 %2 %3 no se puede guardar exacto en el archivo de la empresa. No se grabó "
                              "nada.")
            .arg(noun, value.toString(), what());
    return QString();
}

template <typename What> QString amountRefusal(const Decimal& value, sql::Kind kind, const What& what) {
    return valueRefusal(value, kAmountDigits, Decimal::kAmountPlaces, kind, what);
}

QString balanceColumn(bool dollar) {
    return dollar ? QStringLiteral("saldod") : QStringLiteral("saldos");
}

// The four month totals of a row of zep_plan, by the stem of their columns.
std::array<std::pair<const char*, Decimal>, 4> monthTotals(const MonthAmounts& amounts) {
    // totalRefusal() and setTotal() pair the moved and resulting totals by position in this array,
    // and the stems are both column names and message words. Keep the order and the names
    // together.
    return {{{"debe", amounts.debe},
             {"haber", amounts.haber},
             {"debed", amounts.debed},
             {"haberd", amounts.haberd}}};
}

} // namespace

// Stops at the first value refused, going line by line, and counts lines from 1 in the message.
// The converted amounts need their own check because an amount can fit while its counterpart does
// not: 900000000000000 dollars has 15 whole digits, but at 3.75 it is 3375000000000000 in local
// currency, which has 16. The messages say that nothing was saved, so this has to be asked before
// the posting takes effect.
QString amountRefusal(const Voucher& voucher, const QString& month, sql::Kind kind) {
    QString refusal;
    for (size_t i = 0; i < voucher.lines.size(); ++i) {
        const VoucherLine& line = voucher.lines[i];
        const auto number = [i] { return QString::number(i + 1); };
        // The words that name a field of the line (neto2 .. neto9: "neto" and its index from 0).
        const auto field = [&](const char* column, size_t index = 0) {
            // The column and index are copied because they are parameters of the outer lambda and
            // are gone when this one runs; the line and its number are taken by reference and last
            // for the whole iteration.
            return [&, column, index] {
                const QString name =
                    QLatin1String(column) + (index > 0 ? QString::number(index + 1) : QString());
                return QStringLiteral("del campo %1 de la línea %2 (cuenta %3)")
                    .arg(name, number(), line.cuenta.trimmed());
            };
        };
        // Leaves its text in `refusal`, which the callers return. The || chains below stop at the
        // first true result, so a later check cannot overwrite that text.
        const auto refuses = [&](const Decimal& value, const auto& what) {
            refusal = amountRefusal(value, kind, what);
            return !refusal.isEmpty();
        };
        if (refuses(line.debe, field("debe")) || refuses(line.haber, field("haber")))
            return refusal;
        for (size_t n = 0; n < line.neto.size(); ++n)
            if (refuses(line.neto[n], field("neto", n)))
                return refusal;
        if (refuses(line.igv, field("igv")) || refuses(line.rmonto, field("rmonto")) ||
            refuses(line.rigv, field("rigv")))
            return refusal;
        // This is the rate insertLine() binds, so the checks and the conversion below work with
        // the stored value and not with the one typed. A typed 0.00000004 becomes 0 at seven
        // decimals and is refused, while a typed 0 is accepted.
        const Decimal rate = line.tc.rate();
        // A rate of 0 marks an exchange-difference line, which every reader skips.
        if (rate.isZero() && !line.tc.isZero())
            return QStringLiteral("El tipo de cambio %1 %2 quedaría en 0 en los libros, que guardan hasta %3 "
                                  "decimales. No se grabó nada.")
                .arg(line.tc.toString(), field("tc")(), QString::number(Decimal::kRatePlaces));
        refusal = valueRefusal(rate, kRateDigits, Decimal::kRatePlaces, kind, field("tc"),
                               QStringLiteral("El tipo de cambio"));
        if (!refusal.isEmpty())
            return refusal;
        // What the line adds to the month totals in both currencies.
        for (const auto& [stem, value] : monthTotals(monthAmounts(line.moneda, line.debe, line.haber, rate)))
            if (refuses(value, [&, stem] {
                    return QStringLiteral("que la línea %1 (cuenta %2) suma al total %3%4")
                        .arg(number(), line.cuenta.trimmed(), QLatin1String(stem), month);
                }))
                return refusal;
    }
    return QString();
}

QString totalRefusal(const QString& month, const QString& row, const MonthAmounts& moved,
                     const MonthAmounts& left, sql::Kind kind) {
    const auto movedTotals = monthTotals(moved);
    const auto leftTotals = monthTotals(left);
    for (size_t i = 0; i < leftTotals.size(); ++i) {
        const auto& [stem, value] = leftTotals[i];
        // A total that the update does not move cannot block it, even if it is already out of
        // range. setTotal() skips the same columns, so their values in `left` are not written.
        if (movedTotals[i].second.isZero())
            continue;
        if (QString refusal =
                amountRefusal(value, kind,
                              [&, stem] {
                                  return QStringLiteral("que quedaría en el total %1%2 de la cuenta %3")
                                      .arg(QLatin1String(stem), month, row.trimmed());
                              });
            !refusal.isEmpty())
            return refusal;
    }
    return QString();
}

QString balanceRefusal(const QString& rut, bool dollar, const Decimal& left, sql::Kind kind) {
    return amountRefusal(left, kind, [&] {
        return QStringLiteral("que quedaría en el saldo %1 del cliente o proveedor %2")
            .arg(balanceColumn(dollar), rut.trimmed());
    });
}

// Assigns a column to itself: no value changes, but the write makes the database take its lock,
// which lasts until the transaction ends. It therefore belongs inside the transaction and ahead of
// the reads whose results are written back.
Statement lockBooks() {
    return {QStringLiteral("update zep_var set var0=var0"), {}};
}

Statement readVoucherCounter(const QString& month, const QString& origin) {
    return {QStringLiteral("select numero%1 as n from zep_to where tov=?").arg(month), {text(origin, 2)}};
}

// Creates the origin's row with a counter for each month from 00 to 13. The given month starts at
// 1, as its first voucher is being numbered, and the others at 0: for "03", numero03 is 1. It is
// meant for an origin for which readVoucherCounter() finds no row.
Statement insertVoucherCounter(const QString& month, const QString& origin) {
    QStringList columns{QStringLiteral("tov")};
    QStringList values{QStringLiteral("?")};
    for (int m = 0; m <= 13; ++m) {
        const QString code = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
        columns << QStringLiteral("numero") + code;
        values << (code == month ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return {QStringLiteral("insert into zep_to (%1) values (%2)").arg(columns.join(u','), values.join(u',')),
            {text(origin, 2)}};
}

// A null counter counts as 0; without coalesce, null plus 1 would stay null and the counter would
// not move.
Statement raiseVoucherCounter(const QString& month, const QString& origin) {
    return {QStringLiteral("update zep_to set numero%1=coalesce(numero%1,0)+1 where tov=?").arg(month),
            {text(origin, 2)}};
}

// Keys are compared as text, which agrees with numeric order because the counters in this range
// have six digits. Lower counters are left out: for "ANA  03" the range runs from "ANA  03200000"
// to "ANA  03999999". With no key in it, max() still returns one row, holding null.
Statement highestKey(const QString& prefix) {
    return {QStringLiteral("select max(mtv) as wmtv from zep_vou where mtv>=? and mtv<=?"),
            {prefix + QStringLiteral("200000"), prefix + QStringLiteral("999999")}};
}

Statement readAccountKind(const QString& cuenta) {
    return {QStringLiteral("select cta from zep_plan where cuenta=?"), {text(cuenta, 10)}};
}

// Account "101101" gives "101101" and "10". The blanks are removed before the cut and the length
// test, so a padded two-character account is not taken for a longer one.
QStringList totalAccounts(const QString& cuenta) {
    const QString account = cuenta.trimmed().left(10);
    // A two-character account is its own parent: its amounts go in once.
    if (account.size() > 2)
        return {account, account.left(2)};
    return {account};
}

// The aliases drop the month from the names, so the reader of the row can use the same four names
// for any month.
Statement readTotals(const QString& month, const QString& row) {
    return {QStringLiteral("select debe%1 as debe, haber%1 as haber, debed%1 as debed, haberd%1 as haberd "
                           "from zep_plan where cuenta=?")
                .arg(month),
            {text(row, 10)}};
}

Statement readBalance(const QString& rut, bool dollar) {
    return {QStringLiteral("select %1 as saldo from zep_pc where rut=?").arg(balanceColumn(dollar)),
            {text(rut, 15)}};
}

// The amounts are signed, so passing MonthAmounts::negated() takes a line back out. A null total
// counts as 0, and the database adds to whatever the row holds when the statement runs, without an
// earlier read.
Statement addToTotal(const QString& month, const QString& row, const MonthAmounts& amounts) {
    return {QStringLiteral("update zep_plan set debe%1=round(coalesce(debe%1,0)+?,2), "
                           "haber%1=round(coalesce(haber%1,0)+?,2), debed%1=round(coalesce(debed%1,0)+?,2), "
                           "haberd%1=round(coalesce(haberd%1,0)+?,2) where cuenta=?")
                .arg(month),
            {QVariant::fromValue(amounts.debe), QVariant::fromValue(amounts.haber),
             QVariant::fromValue(amounts.debed), QVariant::fromValue(amounts.haberd), text(row, 10)}};
}

// A longer account gives two statements, and both have to run, or the parent no longer agrees with
// the accounts under it.
std::vector<Statement> addToTotals(const QString& month, const QString& cuenta, const MonthAmounts& amounts) {
    std::vector<Statement> statements;
    for (const QString& row : totalAccounts(cuenta))
        statements.push_back(addToTotal(month, row, amounts));
    return statements;
}

// The values are final totals, not differences: `left` must come from totals read under the same
// lock, or a change made in between would be overwritten. If only debe moves in month "03", debe03
// is bound to its new total, the other columns are rewritten from themselves, and the values are
// that total followed by the account.
Statement setTotal(const QString& month, const QString& row, const MonthAmounts& moved,
                   const MonthAmounts& left) {
    const auto movedTotals = monthTotals(moved);
    const auto leftTotals = monthTotals(left);
    QStringList columns;
    QVariantList values;
    for (size_t i = 0; i < leftTotals.size(); ++i) {
        const QString column = QLatin1String(leftTotals[i].first) + month;
        // A total not moved is kept as addToTotal() keeps it: NULL becomes 0.
        if (movedTotals[i].second.isZero()) {
            columns << QStringLiteral("%1=round(coalesce(%1,0),2)").arg(column);
        } else {
            columns << column + QStringLiteral("=?");
            values << QVariant::fromValue(leftTotals[i].second);
        }
    }
    return {QStringLiteral("update zep_plan set %1 where cuenta=?").arg(columns.join(QStringLiteral(", "))),
            values << text(row, 10)};
}

Statement addToPartner(const QString& rut, bool dollar, const Decimal& amount) {
    return {QStringLiteral("update zep_pc set %1=round(coalesce(%1,0)+?,2) where rut=?")
                .arg(balanceColumn(dollar)),
            {QVariant::fromValue(amount), text(rut, 15)}};
}

// Replaces the balance outright, so `left` has to be worked out from a balance read with
// readBalance() in the same transaction and the same currency.
Statement setPartner(const QString& rut, bool dollar, const Decimal& left) {
    return {QStringLiteral("update zep_pc set %1=? where rut=?").arg(balanceColumn(dollar)),
            {QVariant::fromValue(left), text(rut, 15)}};
}

Statement documentLines(const QString& rut, const QString& cuenta, const QString& doc, const QString& numero,
                        const QString& moneda) {
    return {QStringLiteral(
                "select mesv,debe,haber from zep_vou where cuenta=? and rut=? and doc=? and numero=? and "
                "tc<>0 and moneda=?"),
            {text(cuenta, 10), text(rut, 15), text(doc, 2), text(numero, 40), storedCurrency(moneda)}};
}

// There is no condition on tc here, unlike in documentLines(), so the document's lines of rate 0
// receive the same mesc as the others.
Statement setSettlement(const QString& rut, const QString& cuenta, const QString& doc, const QString& numero,
                        const QString& moneda, const QString& mesc) {
    return {QStringLiteral(
                "update zep_vou set mesc=? where rut=? and cuenta=? and doc=? and numero=? and moneda=?"),
            {text(mesc, 2), text(rut, 15), text(cuenta, 10), text(doc, 2), text(numero, 40),
             storedCurrency(moneda)}};
}

Statement insertLine(const LineHeader& header, const VoucherLine& line) {
    QStringList columns;
    QVariantList values;
    // Column and value are added together so that the two lists keep the same length and order, on
    // which the placeholders at the end depend.
    const auto add = [&](const char* column, QVariant value) {
        columns << QLatin1String(column);
        values << std::move(value);
    };
    const auto amount = [](const Decimal& value) { return QVariant::fromValue(value); };
    const auto date = [](const QDate& value) {
        // An invalid date is stored as 1 January 1970, so these columns do not receive a null.
        return QVariant(value.isValid() ? value : QDate(1970, 1, 1));
    };
    // Packs four codes at fixed positions, each padded so that an empty one does not shift the
    // next: tbien at 0, cdi at 2, trenta at 5 and tmoda at 8. With tbien "1", trenta "05" and the
    // others empty the result is "1    05  ", nine characters long.
    const QString serie = line.tbien.left(1).leftJustified(1) + u' ' + line.cdi.left(2).leftJustified(2) +
                          u' ' + line.trenta.left(2).leftJustified(2) + u' ' +
                          line.tmoda.left(1).leftJustified(1);
    add("auser", text(header.user, 5));
    add("afecha", date(header.afecha));
    add("ahora", text(header.ahora, 8));
    add("moneda", storedCurrency(line.moneda));
    add("t", text(header.origin, 2));
    add("mtv", text(header.key, 13));
    add("vou", header.number);
    add("cuenta", text(line.cuenta.trimmed(), 10));
    add("debe", amount(line.debe));
    add("haber", amount(line.haber));
    add("tc", amount(line.tc.rate()));
    add("ecar", text(line.ecar, 1));
    add("numero", text(line.numero, 40));
    add("mesv", text(header.month, 2));
    add("doc", text(line.doc, 2));
    add("fecha", date(header.fecha));
    add("fechad", date(line.fechad));
    add("neto", amount(line.neto[0]));
    // The first amount has the plain name neto, so the numbered columns run one ahead of the
    // index: index 1 goes to neto2 and index 8 to neto9.
    for (int i = 1; i < 9; ++i) {
        columns << QStringLiteral("neto%1").arg(i + 1);
        values << amount(line.neto[static_cast<size_t>(i)]);
    }
    add("igv", amount(line.igv));
    add("tl", text(line.tl, 1));
    add("rut", text(line.rut, 15));
    add("fechav", date(line.fechav));
    add("glosa", text(line.glosa, 60));
    add("pre", text(line.pre, 10));
    add("fe", text(line.fe, 4));
    add("cc", text(line.cc, 10));
    add("rnumero", text(line.rnumero, 40));
    add("rtdoc", text(line.rtdoc, 2));
    add("rfecha", date(line.rfecha));
    add("rmonto", amount(line.rmonto));
    add("rigv", amount(line.rigv));
    add("rdoc", text(line.rdoc, 2));
    add("rcoddes", text(line.rcoddes, 1));
    add("rnumdes", text(line.rnumdes, 1));
    add("rcodtasa", text(line.rcodtasa, 5));
    add("rindret", text(line.rindret, 1));
    add("mpago", text(line.mpago, 3));
    add("snumero", text(line.snumero, 40));
    add("sfecha", date(line.sfecha));
    add("serie", text(serie, 20));
    add("mesc", text(line.mesc.isEmpty() ? kBlank2 : line.mesc, 2));
    // The two extra columns are named only when the header asks for them. Key "ANA  03200015" is
    // split into "ANA  " and "200015"; the month between them is not repeated, as mesv holds it.
    if (header.splitKey) {
        add("umtv", text(header.key.left(5), 5));
        add("cmtv", text(header.key.right(6), 6));
    }
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return {QStringLiteral("insert into zep_vou (%1) values (%2)").arg(columns.join(u','), marks.join(u',')),
            values};
}

// The result is for reading and not for running: quotes inside a text are not doubled, and the cut
// at 250 characters can fall in the middle of a value.
QString valueList(const Statement& statement) {
    QStringList parts;
    for (const QVariant& value : statement.params) {
        // The exact type is compared because canConvert() is also true for a value of another type
        // that merely has a conversion.
        if (value.canConvert<Decimal>() && value.metaType() == QMetaType::fromType<Decimal>())
            parts << value.value<Decimal>().toString();
        else if (value.metaType() == QMetaType::fromType<QDate>())
            parts << u'\'' + value.toDate().toString(QStringLiteral("dd/MM/yyyy")) + u'\'';
        else if (value.metaType() == QMetaType::fromType<QString>())
            parts << u'\'' + value.toString() + u'\'';
        else
            parts << value.toString();
    }
    return parts.join(u',').left(250);
}

Statement voucherLines(const QString& month, const QString& origin, int number) {
    return {QStringLiteral("mesv=? and t=? and vou=?"), {text(month, 2), text(origin, 2), number}};
}

Statement keyLines(const QString& key) {
    return {QStringLiteral("mtv=?"), {text(key, 13)}};
}

// Lines of rate 0 are left out, so setRate() over this condition cannot give an
// exchange-difference line a rate and make readers count it.
Statement dayLines(const QString& month, const QString& origin, const QDate& date) {
    return {QStringLiteral("mesv=? and t=? and fecha=? and tc<>0"), {text(month, 2), text(origin, 2), date}};
}

Statement selectLines(const Statement& where) {
    return {QStringLiteral("select cuenta,rut,doc,numero,moneda,debe,haber,tc from zep_vou where ") +
                where.text,
            where.params};
}

// Removes only the lines. Month totals and partner balances stay as they are, so the amounts to
// take back must be read, with selectLines() for instance, before this runs.
Statement deleteLines(const Statement& where) {
    return {QStringLiteral("delete from zep_vou where ") + where.text, where.params};
}

// The rate goes in front of the condition's values because its placeholder comes first in the
// text; countOtherRates() has it last for the same reason.
Statement setRate(const Statement& where, const Decimal& rate) {
    return {QStringLiteral("update zep_vou set tc=? where ") + where.text,
            QVariantList{QVariant::fromValue(rate)} + where.params};
}

Statement keysAndAmounts(const Statement& where) {
    return {QStringLiteral("select mtv,cuenta,moneda,debe,haber from zep_vou where ") + where.text,
            where.params};
}

Statement countLines(const Statement& where) {
    return {QStringLiteral("select count(*) as n from zep_vou where ") + where.text, where.params};
}

// Pass the rate rounded as the column keeps it, or lines that do have it would be counted as
// different. A line whose tc is null is not counted, since comparing null is not true in SQL.
Statement countOtherRates(const Statement& where, const Decimal& rate) {
    return {QStringLiteral("select count(*) as n from zep_vou where ") + where.text +
                QStringLiteral(" and tc<>?"),
            where.params + QVariantList{QVariant::fromValue(rate)}};
}

} // namespace tandoril::posting
