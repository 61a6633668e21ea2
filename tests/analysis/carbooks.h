/*
 * Builds one fixed set of books for each database kind and runs the account statement on it. The
 * suite's set-up calls writeBooks, which fills accounts, partners and voucher lines and then adds
 * a trigger. Before each test the fixture selects the books of its kind and sets the application
 * state and clock. A test then describes a statement with statement(), passes it to compute() and
 * compares the rows it returns as text, while bookGlosa() reads a line back from the books
 * themselves.
 */
#pragma once

// Small books for the account statement, written for the tests with figures computed by hand, on MariaDB
// and on a file company, and the fixture that opens them with a work folder of its own.

#include "analysis/c_car.h"
#include "analysis/c_car_compute.h"
#include "analysis/c_car_window.h"
#include "appstate/appstate.h"
#include "data/windowtable.h"
#include "data/worktables.h"
#include "output/grafico.h"
#include "platform/gui/gridmodel.h"
#include "platform/gui/gridview.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/reportwindow.h"
#include "platform/report/layout.h"
#include "platform/report/renderer.h"
#include "platform/report/tabledata.h"
#include "platform/report/templateparser.h"
#include "platform/shell/clock.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"
#include "schema/bookschema.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/bookcompany.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"
#include "support/reportwindows.h"
#include "support/waitfor.h"

#include "platform/gui/typededit.h"
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::analysis;
using sql::Kind;
using tandoril::testing::runOnBooks;
using tandoril::testing::waitFor;
using text::Decimal;

namespace {

// Two partners, one on the receivable lines and one on the payable line, and the fifteen blanks
// that statement() passes when a test names no partner.
const QString kP1 = QStringLiteral("20100000001");
const QString kP2 = QStringLiteral("20100000002");
const QString kAll15 = QString(15, QLatin1Char(' '));

// Amounts and rates are kept as text so that Decimal reads them exactly, without passing through a
// double.
struct VoucherLine {
    const char* mtv;
    const char* cuenta;
    const char* debe;
    const char* haber;
    const char* moneda;
    const char* tc;
    QDate due;
    const char* glosa;
    QString rut;
    const char* ecar;
    const char* mesc;
};

// Every figure of the tests below is computed by hand from these lines (rate of the day 3.751).
const std::vector<VoucherLine>& voucherLines() {
    // On 1041 the lines up to June give 1000 - 250.50 + 0 + 12.34 = 761.84; L10, dated 1 July,
    // would add 50 more. L07 and L08 cancel out at 300 each and share mesc "03". L03's 100 dollars
    // make 375.00 at the line's own rate and 375.10 at the day's 3.751, so a result shows which
    // rate was used. L06 is written before L07 but falls due later, so insertion order and date
    // order differ.
    static const std::vector<VoucherLine> lines = {
        {"L01", "1041", "1000", "0", "S", "3.7", QDate(2024, 1, 2), "DEPOSITO INICIAL", {}, " ", "  "},
        {"L02", "1041", "0", "250.50", "S", "3.7", QDate(2024, 1, 15), "PAGO PROVEEDOR", {}, " ", "  "},
        {"L03", "1042", "100", "0", "D", "3.75", QDate(2024, 1, 10), "DEPOSITO DOLARES", {}, " ", "  "},
        {"L04", "1041", "0", "0", "S", "3.7", QDate(2024, 1, 20), "SIN IMPORTE", {}, " ", "  "},
        {"L05", "1041", "12.34", "0", "S", "0", QDate(2024, 1, 31), "DIFERENCIA DE CAMBIO", {}, " ", "  "},
        {"L06", "1212", "500", "0", "S", "3.7", QDate(2024, 1, 10), "VENTA F001-100", kP1, "1", "  "},
        {"L07", "1212", "300", "0", "S", "3.7", QDate(2024, 1, 5), "VENTA F001-101", kP1, "2", "03"},
        {"L08", "1212", "0", "300", "S", "3.7", QDate(2024, 2, 20), "COBRANZA F001-101", kP1, "2", "03"},
        {"L09", "4212", "0", "800", "S", "3.7", QDate(2024, 1, 10), "COMPRA F002-7", kP2, "1", "  "},
        {"L10", "1041", "50", "0", "S", "3.7", QDate(2024, 7, 1), "FUERA DE RANGO", {}, " ", "  "},
        {"L11", "7011", "0", "500", "S", "3.7", QDate(2024, 1, 10), "VENTA", {}, " ", "  "},
    };
    return lines;
}

// Stops at the first statement that fails and returns false, leaving what was already written.
bool writeBooks(sql::Connection& books, Kind kind) {
    sql::Error error;
    if (!schema::createBooks(books, false, &error)) {
        ADD_FAILURE() << qPrintable(error.report());
        return false;
    }
    struct Account {
        const char* cuenta;
        const char* nombre;
        const char* cta;
        const char* rnf;
        const char* icg;
    };
    const Account accounts[] = {
        {"1041", "BANCO SOLES", "B", " ", "10"},
        {"1042", "BANCO DOLARES", "B", " ", "10"},
        {"1212", "FACTURAS POR COBRAR", "S", "A", "12"},
        {"4212", "FACTURAS POR PAGAR", "S", "P", "42"},
        {"7011", "VENTAS", " ", " ", "70"},
    };
    for (const Account& a : accounts)
        if (!runOnBooks(
                books,
                QStringLiteral("INSERT INTO zep_plan (cuenta,nombre,bd,cta,rnf,icg) VALUES (?,?,?,?,?,?)"),
                {a.cuenta, a.nombre, "3", a.cta, a.rnf, a.icg}))
            return false;
    if (!runOnBooks(books, QStringLiteral("INSERT INTO zep_pc (rut,codigo,rs) VALUES (?,?,?),(?,?,?)"),
                    {kP1, kP1, "CLIENTE UNO SAC", kP2, kP2, "PROVEEDOR DOS SRL"}))
        return false;
    // Braced values are evaluated from left to right, so the increment comes before the document
    // number is built: L01 gets vou 1 and NUM-1. Every line has mesv "01", even those dated in
    // February and July, so only the dates tell them apart.
    int vou = 0;
    for (const VoucherLine& l : voucherLines()) {
        // The one date fills both fecha and fechav, and a line without a partner stores a single
        // blank as its rut.
        if (!runOnBooks(
                books,
                QStringLiteral("INSERT INTO zep_vou (mtv,vou,t,mesv,cuenta,debe,haber,moneda,tc,fecha,fechav,"
                               "glosa,doc,numero,rut,ecar,mesc) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {l.mtv, ++vou, "05", "01", l.cuenta, QVariant::fromValue(Decimal::fromString(l.debe)),
                 QVariant::fromValue(Decimal::fromString(l.haber)), l.moneda,
                 QVariant::fromValue(Decimal::fromString(l.tc)), l.due, l.due, l.glosa, "01",
                 QStringLiteral("NUM-%1").arg(vou), l.rut.isEmpty() ? QStringLiteral(" ") : l.rut, l.ecar,
                 l.mesc}))
            return false;
    }
    // The books refuse one description, so that a refused edit can be shown.
    const QString trigger =
        kind == Kind::MySql
            ? QStringLiteral("CREATE TRIGGER no_prohibido BEFORE UPDATE ON zep_vou FOR EACH ROW BEGIN IF "
                             "NEW.glosa = 'PROHIBIDO' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'glosa "
                             "no permitida'; END IF; END")
            : QStringLiteral("CREATE TRIGGER no_prohibido BEFORE UPDATE ON zep_vou WHEN NEW.glosa = "
                             "'PROHIBIDO' BEGIN SELECT RAISE(ABORT, 'glosa no permitida'); END");
    // The trigger acts on updates only. Both forms raise the same text; MySQL triggers have no
    // WHEN clause, so there the condition sits inside the body.
    return runOnBooks(books, trigger);
}

// A row of the statement as text: "cuenta|glosa|debe|haber|saldo".
QStringList tableRows(xbase::WorkArea& area) {
    // Rows come in the area's current order. Amounts are fixed at two decimals, so L02's read
    // "0.00|250.50" whatever scale the table stores.
    QStringList rows;
    for (area.goTop(); !area.eof(); area.skip())
        rows << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(area.text("cuenta").trimmed(), area.text("glosa").trimmed(),
                         QString::number(area.number("debe").toDouble(), 'f', 2),
                         QString::number(area.number("haber").toDouble(), 'f', 2),
                         QString::number(area.number("saldo").toDouble(), 'f', 2));
    // The loop ends past the last row; going back to the top leaves the caller on the first one.
    area.goTop();
    return rows;
}

class Statement : public ::testing::TestWithParam<Kind> {
protected:
    // The application must exist before its file path is asked for. That path gives the database
    // name: a program file "cartests" uses "tandoril_cartests".
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        s_books = std::make_unique<tandoril::testing::BooksOnBothKinds>(
            // A database of each test program's own: the books and window programs run side by side.
            QStringLiteral("tandoril_") + QFileInfo(QCoreApplication::applicationFilePath()).baseName(),
            QStringLiteral("CARTEST.mdb"),
            [](sql::Connection& books, Kind kind, QString*) { return writeBooks(books, kind); });
    }
    static void TearDownTestSuite() { s_books.reset(); }

    // A failed assertion here ends the set-up, and the test body is then not run.
    void SetUp() override {
        ASSERT_TRUE(s_books->made());
        mysql = GetParam() == Kind::MySql;
        s_books->use(GetParam());
        AppState& state = appState();
        state.WX_TC = Decimal::fromString("3.751");
        state.NOMCIA4 = QStringLiteral("2024");
        state.NMONEDA = 1;
        state.CDIGITO11 = QStringLiteral("@Z 999,999,999");
        // Both paths point to this test's temporary folder, so files made under them stay apart
        // from other tests.
        state.RUTA = state.TMPRUTA = work.path();
        state.W_CAMBIO = false;
        // The fixed day, 30 June 2024, is also the end date that statement() sets, so results
        // don't depend on when the tests run.
        shell::setClock(QDateTime(QDate(2024, 6, 30), QTime(10, 0)));
    }
    // Runs before the members are destroyed, so windows and tables are closed while the temporary
    // folder that holds the table files still exists.
    void TearDown() override {
        tandoril::testing::closeReportWindows();
        xbase::Workspace::instance().closeAll();
        shell::setClock({});
    }

    // The range runs from 1 January to 30 June 2024, which leaves L10 just outside it.
    EcarOptions statement(const QString& code, int mode = 1, const QString& partner = kAll15) const {
        EcarOptions o;
        o.code = code;
        o.mode = mode;
        o.partner = partner;
        o.name = QStringLiteral("PRUEBA");
        o.from = QDate(2024, 1, 1);
        o.to = QDate(2024, 6, 30);
        return o;
    }
    // The table is created only if its file is absent, so a second call with the same alias reuses
    // it, while another alias gives a second table beside the first. The rows are read from the
    // open area, so CALECAR has to leave the table open under that alias.
    QStringList compute(const EcarOptions& o, const QString& alias = QStringLiteral("TMPECAR")) {
        xbase::Workspace& ws = xbase::Workspace::instance();
        const data::WindowTable table{alias, work.filePath(alias.toLower()), QStringLiteral("tmpecar")};
        if (!ws.tableExists(table.path))
            ws.createTable(table.path, data::localTable(u"tmpecar")->fields);
        const EcarResult result = CALECAR(o, ws, table);
        // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a
        // value.
        EXPECT_TRUE(result.ok);
        return tableRows(*ws.find(alias));
    }
    // Asks the books, not the local table, so a test can see whether an edit was really stored.
    // L01 gives "DEPOSITO INICIAL|02/01/2024"; an unknown mtv gives an empty string.
    QString bookGlosa(const QString& mtv) {
        const sql::Result r =
            s_books->books(GetParam())
                ->execute(QStringLiteral("SELECT glosa, fechav FROM zep_vou WHERE mtv=?"), {mtv});
        return r.rows.Eof() ? QString()
                            : r.rows.Fields(u"glosa").toString().trimmed() + QLatin1Char('|') +
                                  r.rows.Fields(u"fechav").toDate().toString(QStringLiteral("dd/MM/yyyy"));
    }

    bool mysql = false;
    tandoril::testing::AppStateScope appStateScope;
    QTemporaryDir work;
    tandoril::testing::RecordingPresenter boxes;
    // Must stay below boxes: it is built from it, and members are destroyed in reverse order, so
    // it goes first.
    gui::ScopedPresenter presenter{boxes};

    // Static because the suite's set-up runs without a fixture object; the tests of both kinds
    // share it.
    static inline std::unique_ptr<tandoril::testing::BooksOnBothKinds> s_books;
};

} // namespace
