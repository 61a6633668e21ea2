#pragma once

// Small books for posting: a chart with parents and partner accounts, two partners, no lines and no month
// totals (NULL), and the checks that the totals and balances are what the lines add up to, by SQL.

#include "platform/sql/connection.h"
#include "posting/iv.h"
#include "schema/bookschema.h"
#include "support/bookcompany.h"

#include <QMap>
#include <QStringList>
#include <gtest/gtest.h>
#include <tuple>

namespace tandoril::testing {

// cuenta, cta: 4212 and 1212 are partner accounts; 60, 42, 12, 10 and 40 are the parents.
inline const QList<std::pair<QString, QString>> kPostingChart = {
    {"10", " "},   {"1011", " "}, {"12", " "},   {"1212", "S"}, {"40", " "},
    {"4011", " "}, {"42", " "},   {"4212", "S"}, {"60", " "},   {"6011", " "},
};

inline bool writePostingBooks(sql::Connection& books, QString* failure) {
    sql::Error error;
    if (!schema::createBooks(books, true, &error)) {
        *failure = error.report();
        return false;
    }
    for (const auto& [cuenta, cta] : kPostingChart)
        if (!runOnBooks(books, QStringLiteral("insert into zep_plan (cuenta,nombre,cta) values (?,?,?)"),
                        {cuenta, QStringLiteral("CUENTA ") + cuenta, cta}))
            return false;
    for (const char* rut : {"20100000001", "20100000002"})
        if (!runOnBooks(books, QStringLiteral("insert into zep_pc (rut,rs,saldos,saldod) values (?,?,0,0)"),
                        {QString::fromLatin1(rut), QStringLiteral("PROVEEDOR ") + rut}))
            return false;
    return true;
}

inline QString monthCode(int month) {
    return QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

inline text::Decimal numberOf(const sql::RecordSet& rows, const char* column) {
    return rows.Fields(QLatin1String(column)).numberOr(text::Decimal());
}

// A sum of amounts added up by the books' engine, to the cent: a file company adds doubles, which leave
// sums of large amounts a few ten-millionths off.
inline text::Decimal sumOf(const sql::RecordSet& rows, const char* column) {
    return numberOf(rows, column).amount();
}

// Every month total of zep_plan and every partner balance of zep_pc against what the lines add up to (a
// line counts on its account and on its two-character parent; a partner balance takes the lines of
// partner accounts at a rate other than 0), and the settlement month of every partner document: the
// mismatches, one a line.
inline QStringList bookMismatches(sql::Connection& books) {
    QStringList mismatches;
    const sql::Result sums = books.execute(QStringLiteral(
        "select p.cuenta as cuenta, l.mesv as mesv, sum(l.xd) as d, sum(l.xh) as h, sum(l.xdd) as dd, "
        "sum(l.xhd) as hd from zep_plan p join (select cuenta, mesv, "
        "case when moneda='D' then round(debe*tc,2) else debe end as xd, "
        "case when moneda='D' then round(haber*tc,2) else haber end as xh, "
        "case when moneda='D' then debe when tc=0 then 0 else round(debe/tc,2) end as xdd, "
        "case when moneda='D' then haber when tc=0 then 0 else round(haber/tc,2) end as xhd from zep_vou) l "
        "on (l.cuenta=p.cuenta or (length(trim(l.cuenta))>2 and left(l.cuenta,2)=p.cuenta)) "
        "group by p.cuenta, l.mesv"));
    const sql::Result plan = books.execute(QStringLiteral("select * from zep_plan"));
    if (!sums.ok || !plan.ok)
        return {QStringLiteral("query: ") + (sums.ok ? plan : sums).error.report()};
    QMap<QString, text::Decimal> expected; // "cuenta debe05"
    for (sql::RecordSet rows = sums.rows; !rows.Eof(); rows.MoveNext()) {
        const QString prefix = rows.Fields(QStringLiteral("cuenta")).toString().trimmed() + u' ';
        const QString month = rows.Fields(QStringLiteral("mesv")).toString();
        expected[prefix + "debe" + month] += sumOf(rows, "d");
        expected[prefix + "haber" + month] += sumOf(rows, "h");
        expected[prefix + "debed" + month] += sumOf(rows, "dd");
        expected[prefix + "haberd" + month] += sumOf(rows, "hd");
    }
    for (sql::RecordSet rows = plan.rows; !rows.Eof(); rows.MoveNext())
        for (int month = 0; month <= 13; ++month)
            for (const char* column : {"debe", "haber", "debed", "haberd"}) {
                const QString name = QLatin1String(column) + monthCode(month);
                const QString key = rows.Fields(QStringLiteral("cuenta")).toString().trimmed() + u' ' + name;
                const text::Decimal held = rows.Fields(name).numberOr(text::Decimal());
                if (held != expected.value(key))
                    mismatches << key + QStringLiteral(": books %1, lines %2")
                                            .arg(held.toString(2), expected.value(key).toString(2));
            }

    const sql::Result partners = books.execute(QStringLiteral(
        "select pc.rut as rut, pc.saldos as saldos, pc.saldod as saldod, "
        "(select sum(v.debe-v.haber) from zep_vou v join zep_plan p on p.cuenta=v.cuenta where p.cta='S' and "
        "v.tc<>0 and v.rut=pc.rut and v.moneda<>'D') as ls, "
        "(select sum(v.debe-v.haber) from zep_vou v join zep_plan p on p.cuenta=v.cuenta where p.cta='S' and "
        "v.tc<>0 and v.rut=pc.rut and v.moneda='D') as ld from zep_pc pc"));
    if (!partners.ok)
        return mismatches << QStringLiteral("query: ") + partners.error.report();
    for (sql::RecordSet rows = partners.rows; !rows.Eof(); rows.MoveNext())
        for (const auto& [held, lines] : {std::pair{"saldos", "ls"}, std::pair{"saldod", "ld"}})
            if (numberOf(rows, held) != sumOf(rows, lines))
                mismatches << rows.Fields(QStringLiteral("rut")).toString().trimmed() + u' ' + held +
                                  QStringLiteral(": books %1, lines %2")
                                      .arg(numberOf(rows, held).toString(2), sumOf(rows, lines).toString(2));

    const sql::Result documents = books.execute(QStringLiteral(
        "select v.rut as rut, v.cuenta as cuenta, v.doc as doc, v.numero as numero, v.moneda as moneda, "
        "max(v.mesv) as top, sum(v.debe-v.haber) as total, min(v.mesc) as low, max(v.mesc) as high "
        "from zep_vou v join zep_plan p on p.cuenta=v.cuenta where p.cta='S' and v.tc<>0 and v.rut<>' ' "
        "group by v.rut, v.cuenta, v.doc, v.numero, v.moneda"));
    if (!documents.ok)
        return mismatches << QStringLiteral("query: ") + documents.error.report();
    for (sql::RecordSet rows = documents.rows; !rows.Eof(); rows.MoveNext()) {
        const QString want = sumOf(rows, "total").isZero() ? rows.Fields(QStringLiteral("top")).toString()
                                                           : QStringLiteral("  ");
        const QString low = rows.Fields(QStringLiteral("low")).textOr(QStringLiteral("  "));
        const QString high = rows.Fields(QStringLiteral("high")).textOr(QStringLiteral("  "));
        if (low.trimmed() != want.trimmed() || high.trimmed() != want.trimmed())
            mismatches << QStringLiteral("mesc of %1 %2: %3..%4, want %5")
                              .arg(rows.Fields(QStringLiteral("rut")).toString().trimmed(),
                                   rows.Fields(QStringLiteral("numero")).toString().trimmed(), low, high,
                                   want);
    }
    return mismatches;
}

// The rows of the tables that posting writes, as text, in a stable order: for "exactly as they were". The
// time of day a line was written (ahora) is left out.
inline QStringList bookRows(sql::Connection& books) {
    QStringList rows;
    for (const char* query : {"select * from zep_plan order by cuenta", "select * from zep_pc order by rut",
                              "select * from zep_to order by tov",
                              "select * from zep_vou order by mtv, cuenta, moneda, debe, haber"}) {
        const sql::Result result = books.execute(QLatin1String(query));
        if (!result.ok)
            return {result.error.report()};
        for (sql::RecordSet set = result.rows; !set.Eof(); set.MoveNext()) {
            QStringList values;
            for (const QString& column : set.columnNames())
                if (column.compare(QLatin1String("ahora"), Qt::CaseInsensitive) != 0)
                    values << column + u'=' + sql::describe(set.Fields(column));
            rows << values.join(u'|');
        }
    }
    return rows;
}

// A voucher of the petty-cash kind in both currencies, partner lines included: two expenses, the tax, the
// supplier's invoice and its payment, a dollar line and an exchange-difference line.
inline posting::Voucher sampleVoucher(const QString& origin = QStringLiteral("06"), int number = 0) {
    using text::Decimal;
    const auto dec = [](const char* t) { return Decimal::fromString(QString::fromLatin1(t)); };
    posting::Voucher voucher{origin, number, QDate(2024, 5, 14), {}, {}};
    const auto line = [&](const char* cuenta, const char* debe, const char* haber, const char* moneda,
                          const char* tc, const char* rut, const char* numero) {
        posting::VoucherLine l;
        l.cuenta = QString::fromLatin1(cuenta);
        l.debe = dec(debe);
        l.haber = dec(haber);
        l.moneda = QString::fromLatin1(moneda);
        l.tc = dec(tc);
        l.rut = QString::fromLatin1(rut);
        l.numero = QString::fromLatin1(numero);
        l.doc = QStringLiteral("01");
        l.glosa = QStringLiteral("COMPRA DE UTILES");
        voucher.lines.push_back(l);
    };
    line("6011", "100.00", "0", "S", "3.755", "20100000001", "F001-1");
    line("6011", "50.00", "0", "S", "3.755", "20100000001", "F001-1");
    line("4011", "27.00", "0", "S", "3.755", "20100000001", "F001-1");
    line("4212", "0", "177.00", "S", "3.755", "20100000001", "F001-1");
    line("4212", "177.00", "0", "S", "3.755", "20100000001", "F001-1");
    line("1212", "40.00", "0", "D", "3.755", "20100000002", "E001-9");
    line("1011", "0", "150.20", "S", "3.755", "", "");
    line("1011", "0", "177.00", "S", "3.755", "", "");
    line("6011", "0.30", "0", "S", "0", "", "");
    return voucher;
}

inline posting::PostingContext sampleContext() {
    return posting::PostingContext{
        QStringLiteral("DEMO "), QStringLiteral("05"), false, QStringLiteral(" "), {}, QDate(2024, 5, 14)};
}

} // namespace tandoril::testing
