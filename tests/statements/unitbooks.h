#pragma once

// Small books for the statements by business unit and per account, with figures worked out by hand
// (the tests that use them give the figures), for a file company or a database of the fixture's MariaDB
// server; and the unit mirror of the work folder.

#include "platform/sql/connection.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"
#include "schema/bookschema.h"

#include <QString>
#include <QStringList>

namespace tandoril::testing {

// Units: 01 ADMINISTRACION (first level) with 0101 LIMA and 0102 AREQUIPA, 02 VENTAS.
// Chart (bd 3): 7011 Ventas (G, concept 7001), 6011 Personal (P, 6001), 6012 Otros (P, no concept),
// 1041 Banco (no class). Month totals, working month 04:
//   1041 debe01 300; 6011 debe00 100, debe02 100, debe06 100, debed01 10; 7011 haber01 500, haber03 500.
// Voucher lines (cc, account, mesv, debe, haber, moneda, tc):
//   01    6011 01   20    0    S 1
//   01    7011 00    0   50    S 1      opening
//   0101  6011 02  300    0    S 1
//   0101  6012 03   40    0    S 1      an account without concept
//   0101  7011 01    0 1000    S 1
//   0101  7011 03    0  100    D 3.75   375 in soles
//   0102  6011 01  200    0    S 1
//   0102  6011 13  999    0    S 1      closing month
//   (none) 6011 01  77    0    S 1      no unit
//   02    7011 02    0  500    S 1
inline bool writeUnitBooks(sql::Connection& books, QString* failure) {
    sql::Error error;
    if (!schema::createBooks(books, false, &error)) {
        *failure = error.report();
        return false;
    }
    const QStringList statements = {
        "INSERT INTO zep_cc (codigo, nom) VALUES ('01', 'ADMINISTRACION')",
        "INSERT INTO zep_cc (codigo, nom) VALUES ('0101', 'LIMA')",
        "INSERT INTO zep_cc (codigo, nom) VALUES ('0102', 'AREQUIPA')",
        "INSERT INTO zep_cc (codigo, nom) VALUES ('02', 'VENTAS')",
        "INSERT INTO zep_icg (icg, nombre) VALUES ('7001', 'Ventas')",
        "INSERT INTO zep_icg (icg, nombre) VALUES ('6001', 'Personal')",
        "INSERT INTO zep_plan (cuenta, nombre, bd, rnf, cru, icg, haber01, haber03) "
        "VALUES ('7011', 'Ventas', '3', 'F', 'G', '7001', 500, 500)",
        "INSERT INTO zep_plan (cuenta, nombre, bd, rnf, cru, icg, debe00, debe02, debe06, debed01) "
        "VALUES ('6011', 'Personal', '3', 'N', 'P', '6001', 100, 100, 100, 10)",
        "INSERT INTO zep_plan (cuenta, nombre, bd, rnf, cru, icg) VALUES ('6012', 'Otros', '3', 'N', 'P', "
        "NULL)",
        "INSERT INTO zep_plan (cuenta, nombre, bd, rnf, cru, icg, debe01) "
        "VALUES ('1041', 'Banco', '3', ' ', ' ', NULL, 300)",
    };
    for (const QString& statement : statements) {
        const sql::Result result = books.execute(statement);
        if (!result.ok) {
            *failure = statement + QStringLiteral(": ") + result.error.report();
            return false;
        }
    }
    struct Line {
        const char *cc, *cuenta, *mesv, *debe, *haber, *moneda, *tc;
    };
    const Line lines[] = {
        {"01", "6011", "01", "20", "0", "S", "1"},     {"01", "7011", "00", "0", "50", "S", "1"},
        {"0101", "6011", "02", "300", "0", "S", "1"},  {"0101", "6012", "03", "40", "0", "S", "1"},
        {"0101", "7011", "01", "0", "1000", "S", "1"}, {"0101", "7011", "03", "0", "100", "D", "3.75"},
        {"0102", "6011", "01", "200", "0", "S", "1"},  {"0102", "6011", "13", "999", "0", "S", "1"},
        {"", "6011", "01", "77", "0", "S", "1"},       {"02", "7011", "02", "0", "500", "S", "1"},
    };
    int key = 0;
    for (const Line& l : lines) {
        ++key;
        const sql::Result result = books.execute(
            QStringLiteral(
                "INSERT INTO zep_vou (mtv, vou, t, mesv, cuenta, debe, haber, moneda, tc, cc, fecha, "
                "glosa) VALUES (?, ?, '01', ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("U%1").arg(key, 12, 10, QLatin1Char('0')), key, l.mesv, l.cuenta, l.debe, l.haber,
             l.moneda, l.tc, QString::fromLatin1(l.cc).leftJustified(10, u' '),
             QDate(2024, std::clamp(QString::fromLatin1(l.mesv).toInt(), 1, 12), 10),
             QStringLiteral("LINEA %1").arg(key)});
        if (!result.ok) {
            *failure = result.error.report();
            return false;
        }
    }
    return true;
}

// The unit mirror zep_cc of the work folder with the units above.
inline void writeUnitMirror(const QString& workFolder) {
    xbase::Workspace& workspace = xbase::Workspace::instance();
    xbase::WorkArea& units = workspace.use(workFolder + QStringLiteral("/zep_cc"), QStringLiteral("mk_cc"),
                                           xbase::OpenOptions(xbase::Share::Exclusive));
    units.zap();
    for (const auto& [code, name] :
         {std::pair{"0102", "AREQUIPA"}, {"01", "ADMINISTRACION"}, {"0101", "LIMA"}, {"02", "VENTAS"}}) {
        units.tryAppend();
        units.setText("codigo", QString::fromLatin1(code));
        units.setText("nom", QString::fromLatin1(name));
    }
    workspace.close(u"mk_cc");
}

} // namespace tandoril::testing
