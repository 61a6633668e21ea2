#pragma once

// Small books for the current accounts and their aging, written for the tests with figures computed by
// hand, into a fresh database of either kind. Today is 15/05/2024 and the day's rate 3.751.
//
// Partners (zep_pc) and their open lines by bucket on the receivable side:
//   20100000001 type 1  CLIENTE UNO  saldos 1,300.00 saldod 100.00  list total 1,675.10
//       due 01/02 +700 and 15/02 -700 settled (mesc "03"), due 01/03 +1,500 (m90), due 10/05 -200 (m93),
//       a dollar line due 30/06 +100.00 at 3.751 = 375.10 (m96): aging total 1,675.10
//   20100000002 type 1  cliente dos  saldos 0: due 01/05 +300 (m93), due 01/08 -300 (m97) and an
//       exchange-difference line (rate 0): not listed at level 1, hidden in the aging, in its totals
//   9000000009  type 1  NUEVE        saldos 50: due 16/05 +50 (m94)
//   O'HARA_%    type 1  O'Hara       saldos 10: due 15/05 +10 (m93)
//   20500000001 type 2  PROVEEDOR UNO saldos -800: due 01/04 -800 on a payable account (m91)
//   and a line of 20100000001 on an account that is not a partner account (left out everywhere).
// Receivable totals: m90 1,500.00, m93 110.00, m94 50.00, m96 375.10, m97 -300.00, all 1,735.10.

#include "platform/sql/connection.h"
#include "schema/bookschema.h"
#include "support/bookcompany.h"

#include <QDate>
#include <QTemporaryDir>

namespace tandoril::testing {

inline const QDate kCtaToday(2024, 5, 15);

inline bool writeCtaBooks(sql::Connection& books, QString* failure) {
    sql::Error error;
    if (!schema::createBooks(books, false, &error)) {
        *failure = error.report();
        return false;
    }
    const auto run = [&](const QString& text, const QVariantList& values) {
        const sql::Result result = books.execute(text, values);
        if (!result.ok)
            *failure = result.error.report();
        return result.ok;
    };
    struct Account {
        const char *cuenta, *cta, *rnf;
    };
    for (const Account& a : {Account{"1212", "S", "A"}, Account{"1213", "S", "A"}, Account{"4212", "S", "P"},
                             Account{"7011", "N", " "}})
        if (!run(QStringLiteral("INSERT INTO zep_plan (cuenta, nombre, cta, rnf) VALUES (?, ?, ?, ?)"),
                 {QString::fromLatin1(a.cuenta), QStringLiteral("CUENTA ") + a.cuenta,
                  QString::fromLatin1(a.cta), QString::fromLatin1(a.rnf)}))
            return false;
    struct Partner {
        const char *rut, *rs, *tipo, *saldos, *saldod;
    };
    for (const Partner& p :
         {Partner{"20100000001", "CLIENTE UNO", "1", "1300", "100"},
          Partner{"20100000002", "cliente dos", "1", "0", "0"},
          Partner{"9000000009", "NUEVE", "1", "50", "0"}, Partner{"O'HARA_%", "O'Hara", "1", "10", "0"},
          Partner{"20500000001", "PROVEEDOR UNO", "2", "-800", "0"}})
        if (!run(QStringLiteral(
                     "INSERT INTO zep_pc (rut, codigo, rs, tipo, saldos, saldod) VALUES (?, ?, ?, ?, ?, ?)"),
                 {QString::fromLatin1(p.rut), QString::fromLatin1(p.rut), QString::fromLatin1(p.rs),
                  QString::fromLatin1(p.tipo), QString::fromLatin1(p.saldos), QString::fromLatin1(p.saldod)}))
            return false;
    struct Line {
        const char *mtv, *rut, *cuenta, *moneda, *debe, *haber, *tc;
        QDate due;
        const char* mesc;
    };
    const Line lines[] = {
        {"V01", "20100000001", "1212", "S", "700", "0", "3.7", QDate(2024, 2, 1), "03"},
        {"V02", "20100000001", "1212", "S", "0", "700", "3.7", QDate(2024, 2, 15), "03"},
        {"V03", "20100000001", "1212", "S", "1500", "0", "3.7", QDate(2024, 3, 1), "  "},
        {"V04", "20100000001", "1212", "S", "0", "200", "3.7", QDate(2024, 5, 10), "  "},
        {"V05", "20100000001", "1213", "D", "100", "0", "3.7", QDate(2024, 6, 30), "  "},
        {"V06", "20100000001", "7011", "S", "999", "0", "3.7", QDate(2024, 3, 1), "  "},
        {"V07", "20100000002", "1212", "S", "300", "0", "3.7", QDate(2024, 5, 1), "  "},
        {"V08", "20100000002", "1212", "S", "0", "300", "3.7", QDate(2024, 8, 1), "  "},
        {"V09", "20100000002", "1212", "S", "12.34", "0", "0", QDate(2024, 5, 1), "  "},
        {"V10", "9000000009", "1212", "S", "50", "0", "3.7", QDate(2024, 5, 16), "  "},
        {"V11", "O'HARA_%", "1212", "S", "10", "0", "3.7", QDate(2024, 5, 15), "  "},
        {"V12", "20500000001", "4212", "S", "0", "800", "3.7", QDate(2024, 4, 1), "  "},
    };
    for (const Line& l : lines)
        if (!run(QStringLiteral(
                     "INSERT INTO zep_vou (mtv, vou, t, mesv, rut, cuenta, moneda, debe, haber, tc, "
                     "fechav, fechad, glosa, doc, numero, mesc, ecar) "
                     "VALUES (?, 1, '05', '01', ?, ?, ?, ?, ?, ?, ?, ?, ?, '01', ?, ?, '1')"),
                 {QString::fromLatin1(l.mtv), QString::fromLatin1(l.rut), QString::fromLatin1(l.cuenta),
                  QString::fromLatin1(l.moneda), QString::fromLatin1(l.debe), QString::fromLatin1(l.haber),
                  QString::fromLatin1(l.tc), l.due, l.due.addDays(-30), QStringLiteral("DOCUMENTO ") + l.mtv,
                  QStringLiteral("F001-") + l.mtv, QString::fromLatin1(l.mesc)}))
            return false;
    return true;
}

// The books in a file company of a temporary folder.
class CtaFileBooks {
public:
    CtaFileBooks() {
        connection = freshFileBooks(m_dir, QStringLiteral("CTACTE.mdb"), [this](sql::Connection& books) {
            return writeCtaBooks(books, &failure);
        });
    }
    std::shared_ptr<sql::Connection> connection;
    QString failure;

private:
    QTemporaryDir m_dir;
};

} // namespace tandoril::testing
