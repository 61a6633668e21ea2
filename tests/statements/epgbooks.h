#pragma once

// Small books for the income statement by format, written for the tests with figures worked out by hand
// (tst_c_epg_books.cpp gives them), for a file company or a database of the fixture's MariaDB server; and
// a work folder holding tmpepg, the application state put back when it goes.

#include "appstate/appstate.h"
#include "data/worktables.h"
#include "platform/sql/connection.h"
#include "platform/xbase/workspace.h"
#include "schema/bookschema.h"
#include "statements/c_epg_compute.h"
#include "support/appstatescope.h"
#include "support/bookcompany.h"
#include "support/printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tandoril::testing {

// The format: two groups, their lines and a result line.
//   01 INGRESOS NETOS (group)  0101 Ventas  0102 Compras  02 GASTOS (group)  0201 Tributos  0999 01+02
// The chart (bd 3), month totals (every other month column left NULL), working month 03:
//   7011 -> 0101  haber01 1000, haber02 500, haber03 200, haber04 999 (after the working month)
//   6011 -> 0102  debe01 400, debe02 100; kept by business unit (cru "S")
//   4011 -> 0201  debe00 50 (opening), debe01 30
//   9411 -> 0201  debe01 20 (read after 4011: the line takes its sign)
//   5011 -> epg "ZZZZ", a line the format lacks: left out
//   1041 -> 0101  bd "1": not a result account
// Voucher lines (cc, mesv, debe, haber, moneda, tc):
//   7011  01    01  0      300    S  3.5
//   7011  0101  02  0      100    D  3.75    -> -375
//   7011  02    01  0      999    S  1       another unit
//   6011  01    01  10.01  0      D  3.3333  -> 33.366333, kept as 33.37
//   6011  01    02  50     0      S  0       an exchange-difference line in soles
//   6011  01    03  12     0      D  0       an exchange-difference line in dollars: nothing
//   6011  0101  00  5      0      S  1       opening line
//   6011  01    04  77     0      S  1       after the working month
//   6011  0201  01  8      0      S  1       a unit that is not a sub-unit of 01
inline bool writeEpgBooks(sql::Connection& books, QString* failure) {
    sql::Error error;
    if (!schema::createBooks(books, false, &error)) {
        *failure = error.report();
        return false;
    }
    const QStringList statements = {
        "INSERT INTO zep_epg (cuenta, nombre, cta3) VALUES ('01', 'INGRESOS NETOS', NULL)",
        "INSERT INTO zep_epg (cuenta, nombre, cta3) VALUES ('0101', 'Ventas', '')",
        "INSERT INTO zep_epg (cuenta, nombre, cta3) VALUES ('0102', 'Compras', '')",
        "INSERT INTO zep_epg (cuenta, nombre, cta3) VALUES ('02', 'GASTOS', '')",
        "INSERT INTO zep_epg (cuenta, nombre, cta3) VALUES ('0201', 'Tributos', '')",
        "INSERT INTO zep_epg (cuenta, nombre, cta3) VALUES ('0999', 'RESULTADO', '01+02')",
        "INSERT INTO zep_plan (cuenta, nombre, bd, rnf, cru, epg, haber01, haber02, haber03, haber04) "
        "VALUES ('7011', 'Ventas', '3', 'F', ' ', '0101', 1000, 500, 200, 999)",
        "INSERT INTO zep_plan (cuenta, nombre, bd, rnf, cru, epg, debe01, debe02) "
        "VALUES ('6011', 'Compras', '3', 'N', 'S', '0102', 400, 100)",
        "INSERT INTO zep_plan (cuenta, nombre, bd, rnf, cru, epg, debe00, debe01) "
        "VALUES ('4011', 'IGV', '3', 'F', ' ', '0201', 50, 30)",
        "INSERT INTO zep_plan (cuenta, nombre, bd, rnf, cru, epg, debe01) "
        "VALUES ('9411', 'Gastos adm.', '3', 'N', ' ', '0201', 20)",
        "INSERT INTO zep_plan (cuenta, nombre, bd, rnf, cru, epg, debe01) "
        "VALUES ('5011', 'Sin formato', '3', ' ', ' ', 'ZZZZ', 70)",
        "INSERT INTO zep_plan (cuenta, nombre, bd, rnf, cru, epg, debe01) "
        "VALUES ('1041', 'Banco', '1', ' ', ' ', '0101', 5000)",
        "INSERT INTO zep_cc (codigo, nom) VALUES ('01', 'ADMINISTRACION')",
        "INSERT INTO zep_cc (codigo, nom) VALUES ('0101', 'LIMA')",
        "INSERT INTO zep_cc (codigo, nom) VALUES ('02', 'VENTAS')",
        "INSERT INTO zep_cc (codigo, nom) VALUES ('0201', 'PIURA')",
    };
    for (const QString& statement : statements) {
        const sql::Result result = books.execute(statement);
        if (!result.ok) {
            *failure = statement + QStringLiteral(": ") + result.error.report();
            return false;
        }
    }
    struct Line {
        const char *cuenta, *cc, *mesv, *debe, *haber, *moneda, *tc;
    };
    const Line lines[] = {
        {"7011", "01", "01", "0", "300", "S", "3.5"}, {"7011", "0101", "02", "0", "100", "D", "3.75"},
        {"7011", "02", "01", "0", "999", "S", "1"},   {"6011", "01", "01", "10.01", "0", "D", "3.3333"},
        {"6011", "01", "02", "50", "0", "S", "0"},    {"6011", "01", "03", "12", "0", "D", "0"},
        {"6011", "0101", "00", "5", "0", "S", "1"},   {"6011", "01", "04", "77", "0", "S", "1"},
        {"6011", "0201", "01", "8", "0", "S", "1"},
    };
    int key = 0;
    for (const Line& l : lines) {
        const sql::Result result = books.execute(
            QStringLiteral("INSERT INTO zep_vou (mtv, vou, t, mesv, cuenta, debe, haber, moneda, tc, cc) "
                           "VALUES (?, ?, '01', ?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("T%1").arg(++key, 12, 10, QLatin1Char('0')), key, l.mesv, l.cuenta, l.debe,
             l.haber, l.moneda, l.tc, l.cc});
        if (!result.ok) {
            *failure = result.error.report();
            return false;
        }
    }
    return true;
}

// A work folder with an empty tmpepg and the working month in the application state, which is put back
// (with no company open) when the folder goes.
class EpgFolder {
public:
    EpgFolder() {
        QDir(m_dir.path()).mkpath(QStringLiteral("TANDO"));
        QDir(m_dir.path()).mkpath(QStringLiteral("inst"));
        work = m_dir.filePath(QStringLiteral("TANDO"));
        AppState& state = appState();
        state.RUTA = state.TMPRUTA = work;
        state.RUTATXT = m_dir.filePath(QStringLiteral("inst"));
        state.W_MMES = QStringLiteral("03");
        state.CMONEDAD = QStringLiteral("SOLES");
        xbase::Workspace& ws = xbase::Workspace::instance();
        ws.close(u"tmpepg");
        for (const char* name : {"tmpepg", "zep_cc", "tmptxt", "var"})
            ws.createTable(work + u'/' + QLatin1String(name),
                           data::localTable(QString::fromLatin1(name))->fields);
    }
    ~EpgFolder() { xbase::Workspace::instance().closeAll(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QString work;

private:
    AppStateScope m_appState;
    QTemporaryDir m_dir;
};

// The books above in a file company of a temporary folder.
inline std::shared_ptr<sql::Connection> fileEpgBooks(const QTemporaryDir& dir, QString* failure) {
    return freshFileBooks(
        dir, QStringLiteral("EPG.mdb"),
        [failure](sql::Connection& books) { return writeEpgBooks(books, failure); }, failure);
}

} // namespace tandoril::testing
