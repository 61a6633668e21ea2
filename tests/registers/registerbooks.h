/*
 * Fills a new book database with partners, document types, chart accounts and voucher lines whose
 * contents the tests know in advance. The lines sit in kRegisterLines as plain text;
 * writeRegisterBooks creates the tables, then turns each line into typed parameters and inserts it
 * through runOnBooks. It works on a connection the caller supplies, while RegisterFileBooks wraps
 * it with a file database in its own temporary folder. An insert that fails stops those after it,
 * and the caller learns of it from the return value and the failure text.
 */
#pragma once

// Small register books for the tests, written into a fresh database of either kind: a supplier and a
// customer whose partner keys (PROV01, CLI01) differ from their tax numbers, each with paid and open
// documents.

#include "platform/sql/connection.h"
#include "platform/text/decimal.h"
#include "schema/bookschema.h"
#include "support/bookcompany.h"

#include <QTemporaryDir>
#include <tuple>

namespace tandoril::testing {

// One zep_vou row as the table below spells it. Rates and amounts stay text until
// Decimal::fromString parses them, so 3.7123456 never passes through a double. The initializers
// are positional and nearly all fields are const char*, so two swapped values would still compile.
struct VoucherLine {
    const char *mtv, *cuenta, *tl, *doc, *numero, *rut;
    QDate fechad;
    const char *moneda, *tc, *neto, *igv, *mesc;
};

// Purchases: F001-100 paid; F001-200 in dollars at 3.7123456, open, with a second register line at the
// reduced rate; the credit note F001-300 open; F001-050 of the year before. Sales: F001-00100 paid,
// F001-00020 open, and a ticket range of a customer missing from zep_pc, open. The partners' keys PROV01
// and CLI01 are not their tax numbers.
inline const std::vector<VoucherLine> kRegisterLines = {
    {"C1", "40111", "C", "01", "F001-100", "PROV01", QDate(2024, 3, 5), "S", "3.7", "1000", "180", "  "},
    {"C1P", "4212", " ", "01", "F001-100", "PROV01", QDate(2024, 3, 5), "S", "3.7", "0", "0", "03"},
    {"C2", "40111", "C", "01", "F001-200", "PROV01", QDate(2024, 4, 10), "D", "3.7123456", "100", "18", "  "},
    {"C2B", "40111", "C", "01", "F001-200", "PROV01", QDate(2024, 4, 10), "D", "3.7123456", "50", "5", "  "},
    {"C2P", "4212", " ", "01", "F001-200", "PROV01", QDate(2024, 4, 10), "D", "3.7123456", "0", "0", "  "},
    {"C3", "40111", "C", "07", "F001-300", "PROV01", QDate(2024, 5, 2), "S", "3.7", "100", "18", "  "},
    {"C3P", "4212", " ", "07", "F001-300", "PROV01", QDate(2024, 5, 2), "S", "3.7", "0", "0", "  "},
    {"C4", "40111", "C", "01", "F001-050", "PROV01", QDate(2023, 12, 31), "S", "3.7", "10", "1.80", "  "},
    {"V1", "40112", "V", "01", "F001-00100", "CLI01", QDate(2024, 2, 1), "S", "3.7", "500", "90", "  "},
    {"V1P", "1212", " ", "01", "F001-00100", "CLI01", QDate(2024, 2, 1), "S", "3.7", "0", "0", "02"},
    {"V2", "40112", "V", "01", "F001-00020", "CLI01", QDate(2024, 2, 15), "S", "3.7", "200", "36", "  "},
    {"V2P", "1212", " ", "01", "F001-00020", "CLI01", QDate(2024, 2, 15), "S", "3.7", "0", "0", "  "},
    {"V3", "40112", "V", "01", "B001-0001 AL 0005", "ZZZ", QDate(2024, 3, 1), "S", "3.7", "100", "18", "  "},
    {"V3P", "1212", " ", "01", "B001-0001 AL 0005", "ZZZ", QDate(2024, 3, 1), "S", "3.7", "0", "0", "  "},
};

// Both failing paths write through failure, so it must not be null; on success it is left as it
// was. Nothing is rolled back here, so after a false return some of the rows may already be in the
// tables.
inline bool writeRegisterBooks(sql::Connection& books, QString* failure) {
    sql::Error error;
    if (!schema::createBooks(books, false, &error)) {
        *failure = error.report();
        return false;
    }
    // Carries the first refusal through all the loops: each insert stands behind "ok &&", so once
    // one fails the rest are skipped.
    bool ok = true;
    for (const auto& [rut, codigo, rs] : {std::tuple{"PROV01", "20512345678", "DISTRIBUIDORA NORTE SAC"},
                                          std::tuple{"CLI01", "10456789012", "COMERCIAL SUR EIRL"}})
        ok = ok &&
             runOnBooks(books,
                        QStringLiteral("INSERT INTO zep_pc (rut, codigo, rs, pnj) VALUES (?, ?, ?, '6')"),
                        {QString::fromLatin1(rut), QString::fromLatin1(codigo), QString::fromLatin1(rs)});
    for (const auto& [td, doc] : {std::pair{"01", "FACTURA"}, std::pair{"07", "NOTA DE CREDITO"}})
        ok = ok && runOnBooks(books, QStringLiteral("INSERT INTO zep_td (td, doc) VALUES (?, ?)"),
                              {QString::fromLatin1(td), QString::fromLatin1(doc)});
    // The register accounts 40111 and 40112 have blank marks, while 4212 and 1212, used by the
    // lines whose mtv ends in P, carry S with P or A.
    for (const auto& [cuenta, cta, rnf] : {std::tuple{"40111", " ", " "}, std::tuple{"40112", " ", " "},
                                           std::tuple{"4212", "S", "P"}, std::tuple{"1212", "S", "A"}})
        ok = ok &&
             runOnBooks(books,
                        QStringLiteral("INSERT INTO zep_plan (cuenta, nombre, cta, rnf) VALUES (?, ?, ?, ?)"),
                        {QString::fromLatin1(cuenta), QStringLiteral("CUENTA"), QString::fromLatin1(cta),
                         QString::fromLatin1(rnf)});
    for (const VoucherLine& l : kRegisterLines) {
        // These fourteen values must follow the column list of the INSERT below one by one, with a
        // question mark for each. fechav is 1970-01-01 in every row, and glosa is built from mtv,
        // so line C1 reads "LINEA C1".
        QVariantList values{QString::fromLatin1(l.mtv),
                            QString::fromLatin1(l.cuenta),
                            QString::fromLatin1(l.tl),
                            QString::fromLatin1(l.doc),
                            QString::fromLatin1(l.numero),
                            QString::fromLatin1(l.rut),
                            l.fechad,
                            QDate(1970, 1, 1),
                            QString::fromLatin1(l.moneda),
                            QVariant::fromValue(text::Decimal::fromString(QString::fromLatin1(l.tc))),
                            QVariant::fromValue(text::Decimal::fromString(QString::fromLatin1(l.neto))),
                            QVariant::fromValue(text::Decimal::fromString(QString::fromLatin1(l.igv))),
                            QString::fromLatin1(l.mesc),
                            QStringLiteral("LINEA ") + QString::fromLatin1(l.mtv)};
        ok = ok && runOnBooks(books,
                              QStringLiteral(
                                  "INSERT INTO zep_vou (mtv, cuenta, tl, doc, numero, rut, fechad, fechav, "
                                  "moneda, tc, neto, igv, mesc, glosa, neto2, neto3, neto4, neto5, neto6, "
                                  "neto7, neto8, neto9) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                  "0, 0, 0, 0, 0, 0, 0, 0)"),
                              values);
    }
    if (!ok)
        *failure = QStringLiteral("a row of the register books was refused");
    return ok;
}

// The register books in a file company of a temporary folder.
class RegisterFileBooks {
public:
    // The books are made in the body, not in an initializer, because failure and m_dir are
    // declared after connection and must exist before the folder is used and the callback writes
    // failure.
    RegisterFileBooks() {
        connection = freshFileBooks(m_dir, QStringLiteral("REGISTROS.mdb"), [this](sql::Connection& books) {
            return writeRegisterBooks(books, &failure);
        });
    }
    std::shared_ptr<sql::Connection> connection;
    QString failure;

private:
    QTemporaryDir m_dir;
};

} // namespace tandoril::testing
