#pragma once

// Small books for the open-document analysis, written for the tests with figures computed by hand, into a
// fresh database of either kind. Working month "05", to date 15/06/2024, from date 01/03/2024; closing
// rates of May: buy 3.70, sell 3.75.
//
//   line cuenta rut   doc numero  mesv mesc  M  tc         debe     haber   fecha
//   L01  1212   C001  01  001-1   03         S  3.70       300.00           10/03
//   L02  1212   C001  01  001-1   04         S  3.70                100.00  15/04
//   L03  1212   C001  01  001-2   02   04    S  3.70       500.00           01/02   (settled in 04)
//   L04  1212   C001  01  001-2   04   04    S  3.70                500.00  20/04
//   L05  1212   C002  01  001-3   05         D  3.7512345  100.00 $         10/05   (375.12 local)
//   L06  1212   C002  01  001-3   05         S  0           12.50           31/05   (exchange difference)
//   L07  4212   P001  01  F01-9   05   06    S  3.70               1000.00  05/05   (settled after May)
//   L08  4212   P001  01  F01-9   06   06    S  3.70      1000.00           02/06   (posted after May)
//   L09  1041   C001  01  B-1     05         S  3.70       999.00           10/05   (a bank: never listed)
//   L10  1212         01  SN-1    05         S  3.70        50.00           20/05   (no partner)
//   L11  1212   C001  01  001-4   05         S  3.70        80.00           20/06   (after the to date)
//   L12  4212   P001  01  F01-10  05         D  3.72                 50.00 $ 06/05  (186.00 local)

#include "platform/sql/connection.h"
#include "schema/bookschema.h"
#include "support/bookcompany.h"

#include <QDate>
#include <QTemporaryDir>

namespace tandoril::testing {

struct CrdLine {
    const char *mtv, *cuenta, *rut, *numero, *mesv, *mesc, *moneda, *tc, *debe, *haber;
    QDate fecha, fechav;
};

inline const std::vector<CrdLine>& crdLines() {
    static const std::vector<CrdLine> lines = {
        {"L01", "1212", "C001", "001-1", "03", "  ", "S", "3.7", "300", "0", {2024, 3, 10}, {2024, 4, 10}},
        {"L02", "1212", "C001", "001-1", "04", "  ", "S", "3.7", "0", "100", {2024, 4, 15}, {2024, 4, 15}},
        {"L03", "1212", "C001", "001-2", "02", "04", "S", "3.7", "500", "0", {2024, 2, 1}, {2024, 3, 1}},
        {"L04", "1212", "C001", "001-2", "04", "04", "S", "3.7", "0", "500", {2024, 4, 20}, {2024, 4, 20}},
        {"L05",
         "1212",
         "C002",
         "001-3",
         "05",
         "  ",
         "D",
         "3.7512345",
         "100",
         "0",
         {2024, 5, 10},
         {2024, 6, 9}},
        {"L06", "1212", "C002", "001-3", "05", "  ", "S", "0", "12.5", "0", {2024, 5, 31}, {2024, 6, 30}},
        {"L07", "4212", "P001", "F01-9", "05", "06", "S", "3.7", "0", "1000", {2024, 5, 5}, {2024, 6, 4}},
        {"L08", "4212", "P001", "F01-9", "06", "06", "S", "3.7", "1000", "0", {2024, 6, 2}, {2024, 6, 4}},
        {"L09", "1041", "C001", "B-1", "05", "  ", "S", "3.7", "999", "0", {2024, 5, 10}, {2024, 5, 10}},
        {"L10", "1212", "", "SN-1", "05", "  ", "S", "3.7", "50", "0", {2024, 5, 20}, {2024, 5, 20}},
        {"L11", "1212", "C001", "001-4", "05", "  ", "S", "3.7", "80", "0", {2024, 6, 20}, {2024, 7, 20}},
        {"L12", "4212", "P001", "F01-10", "05", "  ", "D", "3.72", "0", "50", {2024, 5, 6}, {2024, 6, 5}},
    };
    return lines;
}

inline bool writeCrdBooks(sql::Connection& books, sql::Error* error) {
    if (!schema::createBooks(books, false, error))
        return false;
    const auto run = [&](const QString& text, const QVariantList& values) {
        const sql::Result result = books.execute(text, values);
        if (!result.ok && error)
            *error = result.error;
        return result.ok;
    };
    const auto dec = [](const char* text) {
        return QVariant::fromValue(text::Decimal::fromString(QString::fromLatin1(text)));
    };
    for (const auto& [cuenta, nombre, cta] :
         {std::tuple{"1212", "FACTURAS POR COBRAR", "S"}, std::tuple{"4212", "FACTURAS POR PAGAR", "S"},
          std::tuple{"1041", "BANCO SOLES", "B"}})
        if (!run(QStringLiteral("INSERT INTO zep_plan (cuenta, nombre, cta) VALUES (?, ?, ?)"),
                 {QString::fromLatin1(cuenta), QString::fromLatin1(nombre), QString::fromLatin1(cta)}))
            return false;
    for (const auto& [rut, rs, vend, zona] :
         {std::tuple{"C001", "CLIENTE UNO S.A.", "V1", "Z1"},
          std::tuple{"C002", "CLIENTE DOS SRL", "V2", "Z2"}, std::tuple{"P001", "PROVEEDOR UNO SAC", "", ""}})
        if (!run(QStringLiteral("INSERT INTO zep_pc (rut, rs, vend, zona) VALUES (?, ?, ?, ?)"),
                 {QString::fromLatin1(rut), QString::fromLatin1(rs), QString::fromLatin1(vend),
                  QString::fromLatin1(zona)}))
            return false;
    if (!run(QStringLiteral(
                 "INSERT INTO zep_var (var0, tcc05, tcv05, tcc06, tcv06) VALUES ('001', ?, ?, ?, ?)"),
             {dec("3.70"), dec("3.75"), dec("3.80"), dec("3.85")}))
        return false;
    int vou = 0;
    for (const CrdLine& l : crdLines())
        if (!run(QStringLiteral(
                     "INSERT INTO zep_vou (mtv, vou, t, mesv, cuenta, debe, haber, moneda, tc, fecha, "
                     "fechad, fechav, glosa, doc, numero, rut, ecar, mesc) "
                     "VALUES (?, ?, '02', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '01', ?, ?, '1', ?)"),
                 {QString::fromLatin1(l.mtv), ++vou, QString::fromLatin1(l.mesv),
                  QString::fromLatin1(l.cuenta), dec(l.debe), dec(l.haber), QString::fromLatin1(l.moneda),
                  dec(l.tc), l.fecha, l.fecha, l.fechav, QStringLiteral("GLOSA ") + l.mtv,
                  QString::fromLatin1(l.numero), QString::fromLatin1(l.rut), QString::fromLatin1(l.mesc)}))
            return false;
    return true;
}

// The books in a file company of a temporary folder.
class CrdFileBooks {
public:
    CrdFileBooks() {
        connection = freshFileBooks(m_dir, QStringLiteral("DOCUMENTOS.mdb"),
                                    [this](sql::Connection& books) { return writeCrdBooks(books, &error); });
    }
    std::shared_ptr<sql::Connection> connection;
    sql::Error error;

private:
    QTemporaryDir m_dir;
};

} // namespace tandoril::testing
