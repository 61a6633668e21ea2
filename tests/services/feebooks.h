#pragma once

// The small books of the fee-receipt import's tests, on either kind of company.

#include "schema/bookschema.h"
#include "support/bookcompany.h"

#include <QDate>
#include <QString>
#include <gtest/gtest.h>
#include <utility>

namespace tandoril::testing {

// Chart (bd 3 unless said): 6321 Honorarios, 40172 Retención, 4241 Por pagar soles, 4242 Por pagar dólares
// (both partner accounts, cta S), 63 Servicios (bd 1). Unit 0101. Selling rates: 05/03/2026 3.5,
// 11/03/2026 3.6. Counter of origin 03 in month 03: 41. Partner 10203040 already there.
inline bool writeFeeBooks(sql::Connection& books) {
    sql::Error error;
    if (!schema::createBooks(books, false, &error)) {
        ADD_FAILURE() << error.report().toStdString();
        return false;
    }
    for (const char* statement : {
             "INSERT INTO zep_var (var0, cta16, cta17, origen3) VALUES ('001', '4241', '4242', '03')",
             "INSERT INTO zep_plan (cuenta, nombre, bd) VALUES ('6321', 'Honorarios', '3')",
             "INSERT INTO zep_plan (cuenta, nombre, bd) VALUES ('40172', 'Retencion', '3')",
             "INSERT INTO zep_plan (cuenta, nombre, bd, cta) VALUES ('4241', 'Por pagar soles', '3', 'S')",
             "INSERT INTO zep_plan (cuenta, nombre, bd, cta) VALUES ('4242', 'Por pagar dolares', '3', 'S')",
             "INSERT INTO zep_plan (cuenta, nombre, bd) VALUES ('63', 'Servicios', '1')",
             "INSERT INTO zep_cc (codigo, nom) VALUES ('0101', 'LIMA')",
             "INSERT INTO zep_to (tov, origen, numero03) VALUES ('03', 'HONORARIOS', 41)",
             "INSERT INTO zep_pc (rut, codigo, rs) VALUES ('10203040', '10203040', 'PEREZ LOPEZ JUAN')",
         }) {
        if (!runOnBooks(books, QString::fromLatin1(statement)))
            return false;
    }
    for (const auto& [date, rate] : {std::pair{QDate(2026, 3, 5), "3.5"}, {QDate(2026, 3, 11), "3.6"}})
        if (!runOnBooks(books, QStringLiteral("INSERT INTO zep_tc (fecha, tc, tv) VALUES (?, ?, ?)"),
                        {date, QString::fromLatin1(rate), QString::fromLatin1(rate)}))
            return false;
    return true;
}

} // namespace tandoril::testing
