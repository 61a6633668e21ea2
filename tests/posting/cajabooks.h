#pragma once

// Small books for the petty-cash book, written for the tests with figures computed by hand: the cash
// account 1011 with 500.00 in and 100.00 out before February 2024 and these lines of the month "02":
//   vou 1  05/02  expense  50.00  no partner
//   vou 2  10/02  income  300.00  (a replenishment)
//   vou 3  10/02  expense 150.00  partner 20100000001 "FERRETERIA SOL"
// and lines the book leaves out: one of the opening origin "00", one at rate 0, one of March and one of
// another account; the origin's counter of February stands at 6. Book in order: opening 400.00, 350.00,
// 650.00, 500.00; the last replenishment is vou 2.

#include "platform/sql/connection.h"
#include "schema/bookschema.h"
#include "support/bookcompany.h"

#include <QDate>

namespace tandoril::testing {

inline bool writeCashBooks(sql::Connection& books, QString* failure) {
    sql::Error error;
    if (!schema::createBooks(books, true, &error)) {
        *failure = error.report();
        return false;
    }
    const auto run = [&](const QString& text, const QVariantList& params = {}) {
        const sql::Result result = books.execute(text, params);
        if (!result.ok)
            *failure = result.error.report() + QStringLiteral(" ") + text;
        return result.ok;
    };
    if (!run(QStringLiteral("UPDATE zep_var SET var5='2024', cta19='1011', origen4='06', toa='00', "
                            "pigv=0.18, pimp4=0.08, pimp42=0, cta15='40172', var3='ONP'")))
        return false;
    for (const auto& [cuenta, nombre, sd] :
         {std::tuple{"10", "CAJA Y BANCOS", "N"}, std::tuple{"1011", "CAJA CHICA SOLES", "N"},
          std::tuple{"1041", "BANCO SOLES", "N"}}) {
        if (!run(QStringLiteral("INSERT INTO zep_plan (cuenta, nombre, bd, cta, sd, debe00, haber01) "
                                "VALUES (?, ?, '3', 'B', ?, ?, ?)"),
                 {QString::fromLatin1(cuenta), QString::fromLatin1(nombre), QString::fromLatin1(sd),
                  QString::fromLatin1(cuenta) == QLatin1String("1011") ? 500 : 0,
                  QString::fromLatin1(cuenta) == QLatin1String("1011") ? 100 : 0}))
            return false;
    }
    if (!run(QStringLiteral("INSERT INTO zep_to (tov, numero02) VALUES ('06', 6)")))
        return false;
    if (!run(QStringLiteral("INSERT INTO zep_pc (rut, rs) VALUES ('20100000001', 'FERRETERIA SOL')")))
        return false;
    struct Line {
        const char* mtv;
        const char* t;
        int vou;
        const char* cuenta;
        QDate fecha;
        const char* debe;
        const char* haber;
        const char* tc;
        const char* mesv;
        const char* rut;
    };
    for (const Line& l : {
             Line{"CJ1", "06", 3, "1011", QDate(2024, 2, 10), "0", "150", "3.7", "02", "20100000001"},
             Line{"CJ2", "06", 1, "1011", QDate(2024, 2, 5), "0", "50", "3.7", "02", ""},
             Line{"CJ3", "06", 2, "1011", QDate(2024, 2, 10), "300", "0", "3.7", "02", ""},
             Line{"CJ4", "00", 4, "1011", QDate(2024, 2, 1), "999", "0", "3.7", "02", ""},
             Line{"CJ5", "06", 5, "1011", QDate(2024, 2, 12), "0", "7", "0", "02", ""},
             Line{"CJ6", "06", 1, "1011", QDate(2024, 3, 2), "0", "70", "3.7", "03", ""},
             Line{"CJ7", "06", 6, "1041", QDate(2024, 2, 2), "0", "80", "3.7", "02", ""},
         }) {
        if (!run(QStringLiteral(
                     "INSERT INTO zep_vou (mtv, t, vou, cuenta, fecha, fechad, fechav, debe, haber, tc, "
                     "moneda, mesv, rut, glosa, doc, numero, serie, mesc) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'S', ?, ?, ?, '01', ?, 'B', '  ')"),
                 {QString::fromLatin1(l.mtv), QString::fromLatin1(l.t), l.vou, QString::fromLatin1(l.cuenta),
                  l.fecha, l.fecha, l.fecha, QString::fromLatin1(l.debe), QString::fromLatin1(l.haber),
                  QString::fromLatin1(l.tc), QString::fromLatin1(l.mesv), QString::fromLatin1(l.rut),
                  QStringLiteral("GASTO %1").arg(l.vou), QStringLiteral("F001-%1").arg(l.vou)}))
            return false;
    }
    return true;
}

// The rows of the book above, as "fecha|glosa|debe|haber|saldo|rs|vou".
inline const QStringList& cashBookRows() {
    static const QStringList rows = {
        "31/01/2024|Saldo Inicial|400.00|0.00|400.00||0",
        "05/02/2024|GASTO 1|0.00|50.00|350.00||1",
        "10/02/2024|GASTO 2|300.00|0.00|650.00||2",
        "10/02/2024|GASTO 3|0.00|150.00|500.00|FERRETERIA SOL|3",
    };
    return rows;
}

} // namespace tandoril::testing
