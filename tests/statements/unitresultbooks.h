#pragma once

// Small books for the operating result by business unit, yearly and monthly, with figures worked out by
// hand (tst_c_bal_books.cpp and tst_c_tavin_books.cpp give them), for a file company or a database of the
// fixture's MariaDB server.
//
// Units: 01 ADMINISTRACION with the sub-units 0101 LIMA and 0102 CALLAO; 02 VENTAS.
// Accounts (class cru, concept icg):
//   7011 G 7001 VENTAS    7012 G 7001    7021 G 70 CORTO (a short code beside 7001)
//   6011 P 8001 COMPRAS   6321 P 8002 "Diseño y publicidad"   6591 P without concept (NULL)
//   4011 blank class, 9001 TRIBUTOS
// Voucher lines (cuenta, cc, mesv, debe, haber, moneda, tc, fecha = fechad):
//   L1  7011 01    01    0   1000  S 1      10/01/2024
//   L2  7011 0101  02    0    500  S 1      05/02/2024
//   L3  7021 0102  03    0    100  D 3.756  15/03/2024   -> 375.60
//   L4  6011 0101  01  300      0  S 1      20/01/2024
//   L5  6011 01    04  200      0  S 1      02/04/2024   after the working month 03
//   L6  6321 0102  00   50      0  S 1      01/01/2024   opening month
//   L7  6591 01    02   40      0  S 1      10/02/2024   account without concept
//   L8  4011 01    03   30      0  S 1      01/03/2024   blank class
//   L9  7011 02    01    0    999  S 1      another unit
//   L10 7011 (none) 01   0     77  S 1      a line without unit
//   L11 6011 0101  13   20      0  S 1      31/12/2024   closing month
//   L12 7012 0102  02    0     10  S 1      20/02/2024

#include "platform/sql/connection.h"
#include "schema/bookschema.h"

#include <QStringList>

namespace tandoril::testing {

inline bool writeUnitResultBooks(sql::Connection& books, QString* failure) {
    sql::Error error;
    if (!schema::createBooks(books, false, &error)) {
        *failure = error.report();
        return false;
    }
    const QStringList statements = {
        "INSERT INTO zep_cc (codigo, nom) VALUES ('01', 'ADMINISTRACION')",
        "INSERT INTO zep_cc (codigo, nom) VALUES ('0101', 'LIMA')",
        "INSERT INTO zep_cc (codigo, nom) VALUES ('0102', 'CALLAO')",
        "INSERT INTO zep_cc (codigo, nom) VALUES ('02', 'VENTAS')",
        "INSERT INTO zep_icg (icg, nombre) VALUES ('7001', 'VENTAS')",
        "INSERT INTO zep_icg (icg, nombre) VALUES ('70', 'CORTO')",
        "INSERT INTO zep_icg (icg, nombre) VALUES ('8001', 'COMPRAS')",
        QString::fromUtf8("INSERT INTO zep_icg (icg, nombre) VALUES ('8002', 'Diseño y publicidad')"),
        "INSERT INTO zep_icg (icg, nombre) VALUES ('9001', 'TRIBUTOS')",
        "INSERT INTO zep_plan (cuenta, nombre, bd, cru, icg) VALUES ('7011', 'VENTAS LOCALES', '3', 'G', "
        "'7001')",
        "INSERT INTO zep_plan (cuenta, nombre, bd, cru, icg) VALUES ('7012', 'VENTAS CALLAO', '3', 'G', "
        "'7001')",
        "INSERT INTO zep_plan (cuenta, nombre, bd, cru, icg) VALUES ('7021', 'OTRAS VENTAS', '3', 'G', '70')",
        "INSERT INTO zep_plan (cuenta, nombre, bd, cru, icg) VALUES ('6011', 'MERCADERIAS', '3', 'P', "
        "'8001')",
        "INSERT INTO zep_plan (cuenta, nombre, bd, cru, icg) VALUES ('6321', 'PUBLICIDAD', '3', 'P', '8002')",
        "INSERT INTO zep_plan (cuenta, nombre, bd, cru, icg) VALUES ('6591', 'OTROS GASTOS', '3', 'P', NULL)",
        "INSERT INTO zep_plan (cuenta, nombre, bd, cru, icg) VALUES ('4011', 'IGV', '3', ' ', '9001')",
    };
    for (const QString& statement : statements) {
        const sql::Result result = books.execute(statement);
        if (!result.ok) {
            *failure = statement + QStringLiteral(": ") + result.error.report();
            return false;
        }
    }
    struct Line {
        const char *cuenta, *cc, *mesv, *debe, *haber, *moneda, *tc, *fecha;
    };
    const Line lines[] = {
        {"7011", "01", "01", "0", "1000", "S", "1", "2024-01-10"},
        {"7011", "0101", "02", "0", "500", "S", "1", "2024-02-05"},
        {"7021", "0102", "03", "0", "100", "D", "3.756", "2024-03-15"},
        {"6011", "0101", "01", "300", "0", "S", "1", "2024-01-20"},
        {"6011", "01", "04", "200", "0", "S", "1", "2024-04-02"},
        {"6321", "0102", "00", "50", "0", "S", "1", "2024-01-01"},
        {"6591", "01", "02", "40", "0", "S", "1", "2024-02-10"},
        {"4011", "01", "03", "30", "0", "S", "1", "2024-03-01"},
        {"7011", "02", "01", "0", "999", "S", "1", "2024-01-11"},
        {"7011", nullptr, "01", "0", "77", "S", "1", "2024-01-12"},
        {"6011", "0101", "13", "20", "0", "S", "1", "2024-12-31"},
        {"7012", "0102", "02", "0", "10", "S", "1", "2024-02-20"},
    };
    int key = 0;
    for (const Line& l : lines) {
        const QDate date = QDate::fromString(QString::fromLatin1(l.fecha), Qt::ISODate);
        const sql::Result result = books.execute(
            QStringLiteral(
                "INSERT INTO zep_vou (mtv, vou, t, mesv, cuenta, debe, haber, moneda, tc, cc, fecha, "
                "fechad, glosa, doc, numero) VALUES (?, ?, '01', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'FT', ?)"),
            {QStringLiteral("U%1").arg(++key, 12, 10, QLatin1Char('0')), key, l.mesv, l.cuenta, l.debe,
             l.haber, l.moneda, l.tc, l.cc != nullptr ? QVariant(QString::fromLatin1(l.cc)) : QVariant(),
             date, date, QStringLiteral("LINEA %1").arg(key), QStringLiteral("F001-%1").arg(key)});
        if (!result.ok) {
            *failure = result.error.report();
            return false;
        }
    }
    return true;
}

} // namespace tandoril::testing
