// The account statement on small books written for the test, on MariaDB and on a file company: the
// selections, the running balance, the line edit (saved, refused by the database, the opening row), the
// drill-down and the stand-alone window, the print call and the template. The demo books give the same
// statements on both kinds.
#include "analysis/c_car.h"
#include "analysis/c_car_compute.h"
#include "analysis/c_car_window.h"
#include "appstate/appstate.h"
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
#include "support/demobothkinds.h"
#include "support/recordingpresenter.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::analysis;
using sql::Kind;
using tandoril::testing::runOnBooks;
using text::Decimal;

// GoogleTest finds this printer through argument-dependent lookup, so it has to stay in the global
// namespace where QString lives, outside the unnamed namespace below. It makes a failed comparison
// of strings or string lists show readable text in quotes instead of single characters.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

const QString kP1 = QStringLiteral("20100000001");
const QString kP2 = QStringLiteral("20100000002");
// Fifteen blanks as the partner put no limit on it: with this value the every-partner statement
// lists lines of both kP1 and kP2.
const QString kAll15 = QString(15, QLatin1Char(' '));

// Amounts and rates are kept as text so that they reach the books through Decimal::fromString with
// exactly the digits written here, with no detour through a binary double.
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
    // Several lines exist to be left out: L04 has no amount, L05 has rate 0, L10 falls due on 1
    // July, a day after the usual range, and L11 is on an account that is neither bank nor
    // partner. L07 and L08 carry mesc "03" and cancel out (+300, -300), so they appear in mode 1
    // but not in mode 2. L03, L06 and L09 share the due date 10/01, which tests the order of equal
    // dates.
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

// Fills an empty database in the order chart, partners, voucher lines, trigger, and gives up at
// the first statement that fails. The kind matters only for the trigger, whose syntax differs
// between the two databases; the rows are the same, so both kinds can be held to the same expected
// figures.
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
    // Both bank accounts carry icg "10", which is why the statement of concept 10 mixes 1041 and
    // 1042. The two partner accounts differ in rnf, "A" for the receivable and "P" for the payable
    // one. 7011 is blank in both cta and rnf, so asking for it yields the opening row alone.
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
    int vou = 0;
    // The values stand in a braced list, which C++ evaluates from left to right, so ++vou has run
    // by the time the document number is built: L01 gets vou 1 and NUM-1, L02 gets vou 2 and
    // NUM-2. The due date also serves as the voucher date, and an empty partner is stored as one
    // blank.
    for (const VoucherLine& l : voucherLines()) {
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
    // The trigger reacts to updates alone, and both versions raise the same words, "glosa no
    // permitida", so the test of the refused edit can look for one text on either kind.
    return runOnBooks(books, trigger);
}

// A row of the statement as text: "cuenta|glosa|debe|haber|saldo".
QStringList tableRows(xbase::WorkArea& area) {
    QStringList rows;
    // Walking the rows moves the area's current record, so callers must not rely on the position
    // they had; it is put back on the first row at the end. Passing all five texts to one arg()
    // call fills the places in a single pass, so a percent sign inside a description is not taken
    // for a place. Amounts get two decimals, so 1375.1 reads 1375.10. The opening row has its
    // label in cuenta and an empty glosa.
    for (area.goTop(); !area.eof(); area.skip())
        rows << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(area.text("cuenta").trimmed(), area.text("glosa").trimmed(),
                         QString::number(area.number("debe").toDouble(), 'f', 2),
                         QString::number(area.number("haber").toDouble(), 'f', 2),
                         QString::number(area.number("saldo").toDouble(), 'f', 2));
    area.goTop();
    return rows;
}

// Buttons are looked up by object name, which is the name of their bitmap; the result is null when
// the bar has no such button.
QToolButton* barButton(gui::ReportWindow& window, const char* bitmap) {
    return window.buttonBar().findChild<QToolButton*>(QString::fromLatin1(bitmap));
}

// Qt does not handle deleteLater() requests in a plain processEvents() call made outside the event
// loop, so they are sent explicitly first. Without this a closed window would still exist when a
// test checks that it is gone.
void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Answers the next edit dialog with a due date and a description ("Aceptar"), or cancels it.
void answerDialog(const QDate& due, const QString& text, bool accept = true) {
    // The edit dialog is modal and blocks its caller, so the answer is queued beforehand and runs
    // inside the dialog's own event loop. Call this just before the action that opens the dialog.
    // The lambda copies its values because this function has returned by then. An ASSERT in it
    // leaves the lambda only, not the test.
    QTimer::singleShot(0, [=] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->objectName(), QStringLiteral("Datosecar2"));
        dialog->findChild<QDateEdit*>(QStringLiteral("174"))->setDate(due);
        dialog->findChild<QLineEdit*>(QStringLiteral("177"))->setText(text);
        dialog->findChild<QPushButton*>(accept ? QStringLiteral("111") : QStringLiteral("112"))->click();
    });
}

// Both sets of books are made once and shared by the tests of the suite, so a test that changes a
// voucher line has to put it back. The windows, work tables, message recorder and temporary folder
// belong to a single test.
class Statement : public ::testing::TestWithParam<Kind> {
protected:
    // The application object has to exist before any widget is made. Both databases are built here
    // whatever the parameter, since the two kinds run within the same suite.
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        s_dir = new QTemporaryDir;
        s_file = tandoril::testing::freshFileBooks(
            *s_dir, QStringLiteral("CARTEST.mdb"),
            [](sql::Connection& books) { return writeBooks(books, Kind::File); });
        s_maria =
            tandoril::testing::freshMariaBooks(QStringLiteral("tandoril_car"), [](sql::Connection& books) {
                return writeBooks(books, Kind::MySql);
            });
    }
    // The connections are released before the folder is deleted, because the file company lives
    // inside it.
    static void TearDownTestSuite() {
        s_file.reset();
        s_maria.reset();
        delete s_dir;
    }

    // Stops at once if either set of books could not be made. The rest fixes what the statements
    // read from global state, so that results depend neither on the real date nor on an earlier
    // test: rate 3.751 turns 100 dollars into 375.10, and the clock stands at 30/06/2024.
    void SetUp() override {
        ASSERT_TRUE(s_file);
        ASSERT_TRUE(s_maria);
        mysql = GetParam() == Kind::MySql;
        tandoril::testing::useCompany(mysql ? s_maria : s_file);
        AppState& state = appState();
        state.WX_TC = Decimal::fromString("3.751");
        state.NOMCIA4 = QStringLiteral("2024");
        state.NMONEDA = 1;
        state.CDIGITO11 = QStringLiteral("@Z 999,999,999");
        state.RUTA = state.TMPRUTA = work.path();
        state.W_CAMBIO = false;
        shell::setClock(QDateTime(QDate(2024, 6, 30), QTime(10, 0)));
    }
    // Windows go first and are really destroyed by settle() before the workspace closes the work
    // areas that their grids show. The clock is reset so that the fixed date does not leak into
    // other suites.
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<gui::ReportWindow*>(w))
                window->salir();
        settle();
        xbase::Workspace::instance().closeAll();
        shell::setClock({});
    }

    // Defaults to mode 1, which includes settled lines, with no partner limit and the first half
    // of 2024. A case then changes only what it is about.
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
    // The work table is created on the first call of a test and used again by later ones with the
    // same alias. Expected rows therefore match only if CALECAR drops the rows of the run before.
    QStringList compute(const EcarOptions& o, const QString& alias = QStringLiteral("TMPECAR")) {
        xbase::Workspace& ws = xbase::Workspace::instance();
        const EcarTable table{alias, work.filePath(alias.toLower())};
        if (!ws.tableExists(table.path))
            ws.createTable(table.path, data::localTable(u"tmpecar")->fields);
        const EcarResult result = CALECAR(o, ws, table);
        EXPECT_TRUE(result.ok);
        return tableRows(*ws.find(alias));
    }
    // Reads the line straight from the books of the current kind, past the grid and its work
    // table, so a test can tell a stored change from one that is merely displayed. The result
    // looks like "PAGO PROVEEDOR|15/01/2024", or is empty when there is no such line.
    QString bookGlosa(const QString& mtv) {
        const sql::Result r =
            (mysql ? s_maria : s_file)
                ->execute(QStringLiteral("SELECT glosa, fechav FROM zep_vou WHERE mtv=?"), {mtv});
        return r.rows.Eof() ? QString()
                            : r.rows.Fields(u"glosa").toString().trimmed() + QLatin1Char('|') +
                                  r.rows.Fields(u"fechav").toDate().toString(QStringLiteral("dd/MM/yyyy"));
    }

    // Among the members that follow, boxes has to be declared before presenter: members are built
    // in order of declaration, and presenter is built from boxes.
    bool mysql = false;
    QTemporaryDir work;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};

    static inline QTemporaryDir* s_dir = nullptr;
    static inline std::shared_ptr<sql::Connection> s_file, s_maria;
};

} // namespace

// Each case lists the complete statement, opening row included, so a missing line, an extra one or
// a wrong order all fail. The balance adds debe and subtracts haber row by row: for the historic
// statement of every partner 0 + 300 = 300, + 500 = 800, - 800 = 0, - 300 = -300.
TEST_P(Statement, SelectionsAndRunningBalance) {
    const QString open = QStringLiteral("Saldo Ini.||0.00|0.00|0.00");
    struct Case {
        const char* what;
        EcarOptions options;
        QStringList rows;
    };
    // The range from 1970 to 2999 takes in any due date of the books, so mode 2 alone decides
    // here: L07 and L08 are settled and only L06, +500, is left for this partner.
    EcarOptions receivableP1 = statement(kReceivable, 2, kP1);
    receivableP1.from = QDate(1970, 1, 1);
    receivableP1.to = QDate(2999, 1, 1);
    // This stays in mode 1, where settled lines count, so it is the status that removes L07 and
    // L08: their ecar is "2", while L06 and L09 have "1".
    EcarOptions status1 = statement(kEveryPartner);
    status1.status = QStringLiteral("1");
    const Case cases[] = {
        // Exchange difference (rate 0), zero line and the line after the range are left out.
        {"bank account",
         statement(QStringLiteral("1041")),
         {open, "1041|DEPOSITO INICIAL|1000.00|0.00|1000.00", "1041|PAGO PROVEEDOR|0.00|250.50|749.50"}},
        // Due-date order across accounts; the dollar line at the day's rate.
        {"concept",
         statement(QStringLiteral("10"), 1, QStringLiteral("000")),
         {open, "1041|DEPOSITO INICIAL|1000.00|0.00|1000.00", "1042|DEPOSITO DOLARES|375.10|0.00|1375.10",
          "1041|PAGO PROVEEDOR|0.00|250.50|1124.60"}},
        // Partner lines show the partner's name; equal due dates keep the account order.
        {"every partner, historic",
         statement(kEveryPartner),
         {open, "1212|CLIENTE UNO SAC|300.00|0.00|300.00", "1212|CLIENTE UNO SAC|500.00|0.00|800.00",
          "4212|PROVEEDOR DOS SRL|0.00|800.00|0.00", "1212|CLIENTE UNO SAC|0.00|300.00|-300.00"}},
        {"every partner, pending",
         statement(kEveryPartner, 2),
         {open, "1212|CLIENTE UNO SAC|500.00|0.00|500.00", "4212|PROVEEDOR DOS SRL|0.00|800.00|-300.00"}},
        {"blank code in concept mode",
         statement(kEveryPartner, 2, QStringLiteral("000")),
         {open, "1212|CLIENTE UNO SAC|500.00|0.00|500.00", "4212|PROVEEDOR DOS SRL|0.00|800.00|-300.00"}},
        {"aging drill-down of P1", receivableP1, {open, "1212|CLIENTE UNO SAC|500.00|0.00|500.00"}},
        {"bill status 1",
         status1,
         {open, "1212|CLIENTE UNO SAC|500.00|0.00|500.00", "4212|PROVEEDOR DOS SRL|0.00|800.00|-300.00"}},
        {"banks",
         statement(kBanks, 2),
         {open, "1041|DEPOSITO INICIAL|1000.00|0.00|1000.00", "1042|DEPOSITO DOLARES|375.10|0.00|1375.10",
          "1041|PAGO PROVEEDOR|0.00|250.50|1124.60"}},
        {"payables", statement(kPayable), {open, "4212|PROVEEDOR DOS SRL|0.00|800.00|-800.00"}},
        {"income account selects nothing", statement(QStringLiteral("7011")), {open}},
        {"missing account", statement(QStringLiteral("9999")), {open}},
    };
    // The order of the cases matters for the checks after the loop, which look at the global state
    // left by the last one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(compute(c.options), c.rows);
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(appState().CTEXTO2, QStringLiteral("ESTADO DE CUENTA PRUEBA "));
    EXPECT_EQ(appState().VTIPY, QStringList({"         1"})); // the last case: the opening row alone
    // The chart gets one value for its one label, the zero balance of the opening row.
    EXPECT_EQ(appState().WDATS, (QList<QList<double>>{{0.0}}));
}

// Follows an edit that the database rejects: the user sees the database's message, MODMC reports
// false, W_CAMBIO stays unset, and both the grid row and the stored line keep their old
// description and date.
TEST_P(Statement, ARefusedEditLeavesTheRowAsTheBooksHoldIt) {
    gui::ReportWindow* window =
        PANTECAR(1, QStringLiteral("1041"), QStringLiteral("BANCO SOLES"), kEveryState, QDate(2024, 1, 1),
                 QDate(2024, 6, 30), QStringLiteral("   "), 1, kAll15);
    ASSERT_NE(window, nullptr);
    gui::GridView& grid = window->grid();
    grid.setCurrentRow(1); // L01
    answerDialog(QDate(2024, 3, 1), QStringLiteral("PROHIBIDO"));
    EXPECT_FALSE(MODMC(grid));
    ASSERT_EQ(boxes.shown.size(), 1);
    // Only a part of the message is compared, because each database wraps the trigger's text in
    // wording of its own.
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("glosa no permitida")))
        << qPrintable(boxes.shown[0].text);
    EXPECT_FALSE(appState().W_CAMBIO);
    EXPECT_EQ(grid.area()->text("glosa").trimmed(), QStringLiteral("DEPOSITO INICIAL"));
    EXPECT_EQ(grid.area()->date("fechav"), QDate(2024, 1, 2));
    EXPECT_EQ(bookGlosa(QStringLiteral("L01")), QStringLiteral("DEPOSITO INICIAL|02/01/2024"));

    // The opening row is no line: no dialog, nothing changes.
    grid.setCurrentRow(0);
    // No answer is queued here on purpose: if the opening row did open the dialog, nobody would
    // close it and the test would hang. saveLineEdit is then called directly to show that it
    // refuses this row by itself, without relying on MODMC.
    EXPECT_FALSE(MODMC(grid));
    EXPECT_FALSE(saveLineEdit(grid, QDate(2024, 2, 2), QStringLiteral("X")));
    // The opening row is dated the day before the range, so a start of 01/01/2024 gives
    // 31/12/2023.
    EXPECT_EQ(grid.area()->date("fechav"), QDate(2023, 12, 31));
    EXPECT_FALSE(appState().W_CAMBIO);
}

// The edit is driven through the grid's own signals, Enter and double click, so their wiring is
// tested along with the saving. The callback only counts, which shows that the caller is told
// once, on closing, and not at the moment of saving.
TEST_P(Statement, SavedEditReachesBooksAndRowAndTellsTheCallerOnClose) {
    int recomputed = 0;
    gui::ReportWindow* window =
        PANTECAR(1, QStringLiteral("10"), QStringLiteral("CAJA"), kEveryState, QDate(2024, 1, 1),
                 QDate(2024, 6, 30), QStringLiteral("   "), 1, QStringLiteral("000"), [&] { ++recomputed; });
    ASSERT_NE(window, nullptr);
    QPointer<gui::ReportWindow> guard = window;
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ESTADO DE CUENTA CAJA  del 01/01/2024 al 30/06/2024"));
    gui::GridView& grid = window->grid();
    ASSERT_EQ(grid.model().rowCount(), 4);
    // Rows come in due-date order after the opening row: L01, L03, L02. These two cells use the
    // picture without decimals, so the dollar line's 375.10 shows as 375 and the last balance,
    // 1124.60, is rounded to 1,125.
    EXPECT_EQ(grid.model().data(grid.model().index(2, 5)).toString().trimmed(), QStringLiteral("375"));
    EXPECT_EQ(grid.model().data(grid.model().index(3, 7)).toString().trimmed(), QStringLiteral("1,125"));

    grid.setCurrentRow(3); // L02, PAGO PROVEEDOR
    answerDialog(QDate(2024, 1, 16), QStringLiteral("PAGO PROVEEDOR ACME"));
    emit grid.enterPressed();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_TRUE(appState().W_CAMBIO);
    EXPECT_EQ(bookGlosa(QStringLiteral("L02")), QStringLiteral("PAGO PROVEEDOR ACME|16/01/2024"));
    xbase::WorkArea& row = *grid.area();
    // The grid's area must still stand on the edited line after saving, since the checks below
    // read its current record.
    EXPECT_EQ(row.text("mtv").trimmed(), QStringLiteral("L02"));
    EXPECT_EQ(row.text("glosa").trimmed(), QStringLiteral("PAGO PROVEEDOR ACME"));
    EXPECT_EQ(row.date("fechav"), QDate(2024, 1, 16));

    // A cancelled dialog changes nothing.
    answerDialog(QDate(2024, 5, 5), QStringLiteral("OTRA"), false);
    emit grid.doubleClicked();
    EXPECT_EQ(bookGlosa(QStringLiteral("L02")), QStringLiteral("PAGO PROVEEDOR ACME|16/01/2024"));

    EXPECT_EQ(recomputed, 0);
    // Closing through the real button has to destroy the window, run the callback once and free
    // the alias TMPECAR. The guard pointer turns null by itself when the window is deleted, so it
    // can be tested without touching freed memory.
    QTest::mouseClick(barButton(*window, "CLOSE"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(recomputed, 1);
    EXPECT_EQ(xbase::Workspace::instance().find(u"TMPECAR"), nullptr);
    // Put the line back for the other tests.
    EXPECT_TRUE(
        updateVoucherLine(QStringLiteral("L02"), QDate(2024, 1, 15), QStringLiteral("PAGO PROVEEDOR")));
}

// Partner lines show the partner's name in the description column. If the dialog started from that
// name, accepting it unchanged would overwrite the voucher's own description with "CLIENTE UNO
// SAC".
TEST_P(Statement, PartnerLineEditKeepsThePartnersNameInTheGrid) {
    gui::ReportWindow* window = PANTECAR(2, kReceivable, QStringLiteral(" "), kEveryState, QDate(1970, 1, 1),
                                         QDate(2999, 1, 1), QStringLiteral("   "), 1, kP1);
    ASSERT_NE(window, nullptr);
    gui::GridView& grid = window->grid();
    grid.setCurrentRow(1);
    ASSERT_EQ(grid.area()->text("mtv").trimmed(), QStringLiteral("L06"));
    // The dialog starts from the line's own description, not from the name shown.
    QString shown;
    // answerDialog would overwrite the text before it could be read, so this test queues its own
    // answer: it notes the description and cancels. Capturing by reference works because MODMC
    // returns only after the dialog has closed, while shown still exists.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        shown = dialog->findChild<QLineEdit*>(QStringLiteral("177"))->text();
        dialog->findChild<QPushButton*>(QStringLiteral("112"))->click();
    });
    EXPECT_FALSE(MODMC(grid));
    EXPECT_EQ(shown, QStringLiteral("VENTA F001-100"));
    EXPECT_FALSE(appState().W_CAMBIO);
}

// Both windows are open together, so a shared alias or file would make the second statement
// replace the first. The row counts tell them apart: opening row, L01 and L02 against opening row
// and L09.
TEST_P(Statement, TwoStatementsAtOnceKeepTheirOwnRows) {
    gui::ReportWindow* first =
        PANTECAR(1, QStringLiteral("1041"), QStringLiteral("BANCO"), kEveryState, QDate(2024, 1, 1),
                 QDate(2024, 6, 30), QStringLiteral("   "), 1, kAll15);
    gui::ReportWindow* second = PANTECAR(1, kPayable, QStringLiteral("PAGAR"), kEveryState, QDate(2024, 1, 1),
                                         QDate(2024, 6, 30), QStringLiteral("   "), 1, kAll15);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->grid().alias(), second->grid().alias());
    EXPECT_EQ(first->grid().model().rowCount(), 3);
    EXPECT_EQ(second->grid().model().rowCount(), 2);

    // Each prints its own table and titles.
    QList<output::ReportCall> calls;
    // The runner takes the place of real printing and just collects the calls, so their table and
    // titles can be compared.
    const output::ReportRunner runner = [&](const output::ReportCall& call) { calls << call; };
    IMPECAR(first->grid(), runner);
    IMPECAR(second->grid(), runner);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].templateName, QStringLiteral("kvtdet"));
    // The first window is printed after the second was opened, so its title must come from the
    // window itself; titles read from the latest statement would say PAGAR.
    EXPECT_EQ(calls[0].title1, QStringLiteral("ESTADO DE CUENTA BANCO  del 01/01/2024 al 30/06/2024"));
    EXPECT_EQ(calls[0].indexFile, calls[0].tablePath);
    EXPECT_EQ(calls[1].title2, QStringLiteral("ESTADO DE CUENTA PAGAR "));
    EXPECT_NE(calls[0].tablePath, calls[1].tablePath);

    // Closing the first window must leave the other's window, rows and work area alone.
    QPointer<gui::ReportWindow> guard = second;
    first->salir();
    settle();
    EXPECT_FALSE(guard.isNull());
    EXPECT_EQ(second->grid().model().rowCount(), 2);
    EXPECT_NE(xbase::Workspace::instance().find(second->grid().alias()), nullptr);
}

TEST_P(Statement, StandAloneWindowComputesOnProcesar) {
    gui::ReportWindow* window = C_CAR();
    ASSERT_NE(window, nullptr);
    QTest::qWait(10);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ESTADO DE CUENTA"));
    // Opening the window computes nothing, so there is not even an opening row until compute()
    // runs.
    EXPECT_EQ(window->grid().model().rowCount(), 0);
    EXPECT_EQ(window->grid().columnCount(), 14);
    EXPECT_EQ(appState().W_FECHA1, QDate(2024, 1, 1));
    // Blank account and partner, pending, every state: the open partner lines.
    ASSERT_TRUE(window->compute());
    gui::GridView& grid = window->grid();
    // Opening row, L06 with +500 and L09 with -800, which leaves the balance -300.00 read from the
    // last row.
    ASSERT_EQ(grid.model().rowCount(), 3);
    EXPECT_EQ(grid.model().data(grid.model().index(2, 10)).toString().trimmed(), QStringLiteral("-300.00"));
    EXPECT_NE(output::windowChart(window), nullptr);
    // The picture is saved for a person to look at; no check depends on it.
    window->grab().save(qEnvironmentVariable("TANDORIL_BINARY_DIR") + QStringLiteral("/c_car-window.png"));

    // Reversed dates: a message and no rows of the previous run.
    auto* to = qobject_cast<QDateEdit*>(window->filterControl(QStringLiteral("fecha2")));
    ASSERT_NE(to, nullptr);
    // The start is still 01/01/2024, so this end date lies a month before it. The grid must then
    // be quite empty, without even the opening row, so that old figures cannot be mistaken for the
    // new range.
    to->setDate(QDate(2023, 12, 1));
    window->compute();
    EXPECT_EQ(grid.model().rowCount(), 0);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("La fecha de inicio es posterior a la fecha de término."));
}

TEST_P(Statement, TemplatePrintsTheStatement) {
    if (mysql)
        GTEST_SKIP() << "the template reads the work table, the same on both kinds";
    // Run for its effects: it fills TMPECAR and sets the title texts in the global state that are
    // copied into the variables table below.
    compute(statement(QStringLiteral("10"), 1, QStringLiteral("000")));
    xbase::Workspace& ws = xbase::Workspace::instance();
    xbase::WorkArea& rows = *ws.find(u"TMPECAR");
    ws.createTable(work.filePath(QStringLiteral("var")), {{"var5", xbase::FieldType::Character, 4, 0},
                                                          {"var30", xbase::FieldType::Character, 60, 0},
                                                          {"var33", xbase::FieldType::Character, 30, 0},
                                                          {"titulo1", xbase::FieldType::Character, 100, 0},
                                                          {"titulo2", xbase::FieldType::Character, 100, 0},
                                                          {"titulo3", xbase::FieldType::Character, 100, 0}});
    xbase::WorkArea& var = ws.use(work.filePath(QStringLiteral("var")), QStringLiteral("VARX"));
    // The template takes company, year and titles from a table of its own, which here needs one
    // record.
    ASSERT_TRUE(var.tryAppend());
    var.setText("var5", QStringLiteral("2024"));
    var.setText("var30", QStringLiteral("COMERCIAL ANDINA DEMO S.A.C."));
    var.setText("titulo1", appState().CTEXTO);
    var.setText("titulo2", appState().CTEXTO2);
    var.setText("titulo3", appState().CTEXTO3);
    const QString path =
        qEnvironmentVariable("TANDORIL_SOURCE_DIR") + QStringLiteral("/install/reportes/kvtdet.fr3");
    report::TemplateResult loaded = report::loadTemplate(path);
    ASSERT_TRUE(loaded.ok()) << qPrintable(loaded.error);
    // The tables are handed over as "data" and "var", in that order: the statement's rows and the
    // single record of titles.
    const report::Document document = report::layoutReport(
        *loaded.report, {report::readTable(rows, "data"), report::readTable(var, "var")});
    const QString pdf = work.filePath(QStringLiteral("kvtdet.pdf"));
    ASSERT_TRUE(report::writePdf(document, pdf));
    QProcess text;
    // The PDF is turned back into text to check what was really printed. This needs pdftotext on
    // the search path; if it cannot be started, waitForFinished() returns false and the test fails
    // here.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished());
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("ESTADO DE CUENTA PRUEBA"))) << qPrintable(printed);
    EXPECT_TRUE(printed.contains(QStringLiteral("DEPOSITO DOLARES"))) << qPrintable(printed);
    EXPECT_TRUE(printed.contains(QStringLiteral("1,375.10"))) << qPrintable(printed);
    EXPECT_TRUE(printed.contains(QStringLiteral("Página 1 de 1"))) << qPrintable(printed);
    // Setting KVTDET_PDF keeps a copy of the page after the temporary folder is gone. QFile::copy
    // does not overwrite, so a file already at that path stays as it was.
    if (qEnvironmentVariableIsSet("KVTDET_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("KVTDET_PDF"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, Statement, ::testing::Values(Kind::MySql, Kind::File),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             // GoogleTest puts this name at the end of the test's name and accepts
                             // only letters, digits and underscores in it.
                             return info.param == Kind::MySql ? std::string("MariaDB") : std::string("File");
                         });

// The demo company: the fixture's MariaDB books and a file company made with the same options.
using StatementDemoBooks = tandoril::testing::DemoBooksOnBothKinds;

// The demo figures are not written out here; each kind serves as the check of the other. The same
// work table is filled for both in turn, so its rows are copied out as text before the second run
// replaces them.
TEST_F(StatementDemoBooks, GiveTheSameRowsOnBothKinds) {
    QTemporaryDir work;
    xbase::Workspace ws;
    const EcarTable table{QStringLiteral("TMPECAR"), work.filePath(QStringLiteral("tmpecar"))};
    ws.createTable(table.path, data::localTable(u"tmpecar")->fields);
    appState().WX_TC = Decimal::fromString("3.712");
    struct Case {
        const char* code;
        int mode;
        const char* partner; // null: 15 blanks
    };
    const Case cases[] = {
        {"1042", 1, nullptr}, {"Banco     ", 2, nullptr}, {"          ", 2, nullptr}, {"5001", 1, "000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EcarOptions options;
        options.code = QString::fromLatin1(c.code);
        options.mode = c.mode;
        options.partner = c.partner ? QString::fromLatin1(c.partner) : kAll15;
        options.from = QDate(2024, 1, 1);
        options.to = QDate(2024, 12, 31);
        QStringList rows[2];
        for (const Kind kind : {Kind::MySql, Kind::File}) {
            use(kind);
            ASSERT_TRUE(CALECAR(options, ws, table).ok);
            // The comparison yields 0 for MariaDB and 1 for the file company, which picks the
            // slot.
            rows[kind == Kind::File] = tableRows(*ws.find(table.alias));
        }
        // The opening row is there even when nothing is selected, so two statements without lines
        // would be equal too. Asking for more than one row keeps such a pair from passing.
        EXPECT_GT(rows[0].size(), 1);
        EXPECT_EQ(rows[0], rows[1]);
    }
    ws.closeAll();
    EXPECT_TRUE(boxes.shown.isEmpty());
}
