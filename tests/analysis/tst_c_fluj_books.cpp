// The cash flow on books written for the test, on MariaDB and on a file company: the rows of tmpfc and the
// running total computed by hand (both currencies, an opening line, an exchange-difference line, lines of
// an earlier year, an empty due date, accounts outside the flow, a concept on both sides), a failed query,
// and the demo books giving the same figures on both kinds.

#include "analysis/c_fluj_compute.h"
#include "data/csql.h"
#include "data/fechasql.h"
#include "data/worktables.h"
#include "platform/xbase/workspace.h"
#include "schema/bookschema.h"
#include "support/chunkedstream.h"
#include "support/demobothkinds.h"
#include "support/printers.h"

using namespace tandoril;
using namespace tandoril::analysis;
using sql::Kind;
using tandoril::testing::runOnBooks;
using tandoril::testing::useCompany;
using text::Decimal;

namespace {

Decimal dec(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

// The cash flow of the options on the open company, as the window computes it.
std::vector<CashFlowRow> computed(int kind, const QDate& start, const char* rate,
                                  const sql::Stream& lines = data::companyStream()) {
    return computeCashFlow({1, kind, start, dec(rate)}, data::companyQuery(), lines, data::FECHASQL2).rows;
}

// The cash flow as it was computed from the whole line query read at once in account and due-date order.
std::vector<CashFlowRow> computedInOrder(int kind, const QDate& start, const char* rate) {
    const CashFlowPeriods periods = cashFlowPeriods(kind, start);
    std::vector<CashFlowRow> rows = cashFlowRowList(*data::companyQuery()(cashFlowAccountQuery()));
    sql::Statement ordered = cashFlowLineQuery(periods[5].last, data::FECHASQL2);
    ordered.text += QStringLiteral(" ORDER BY cuenta,fechav");
    const sql::RecordSet* lines = data::companyQuery()(ordered);
    EXPECT_NE(lines, nullptr);
    if (lines != nullptr)
        LLENA_FLU1(rows, *lines, periods, dec(rate));
    return rows;
}

// Monthly from 15/03/2024 (March to August 2024) at a rate of 3.80, the lines give by hand:
//   1011  opening 1,000 (00) and -100 of an earlier year       S.Inicial   900.00
//   1041  $100 = 380.00 in April and an exchange difference of 12.34 (rate 0, local): April 392.34
//   1212  May 500, June -200, July $-10.01 = -38.04
//   4011  May -40 (concept C01, shown in 1212's row: 460 in May)
//   4212  -800 overdue (S.Inicial), August 31 $-50 = -190 (the last day is read), 01/09 not read
//   4699  July -30 (no concept: a row of its own)
// and leave out 1213 (empty due date), 121 (not at posting level) and 7011 (neither bank nor partner).
bool writeBooks(sql::Connection& books) {
    sql::Error error;
    if (!schema::createBooks(books, false, &error)) {
        ADD_FAILURE() << qPrintable(error.report());
        return false;
    }
    for (const auto& [icg, nombre] :
         {std::pair{"B01", "BANCOS"}, std::pair{"C01", "COBRANZAS"}, std::pair{"P01", "PAGOS"}})
        if (!runOnBooks(books, QStringLiteral("INSERT INTO zep_icg (icg, nombre) VALUES (?, ?)"),
                        {icg, nombre}))
            return false;
    struct Account {
        const char* cuenta;
        const char* nombre;
        const char* bd;
        const char* cta;
        const char* icg; // null: none
    };
    const Account accounts[] = {
        {"1011", "CAJA SOLES", "3", "B", "B01"},
        {"1041", "BANCO DOLARES", "3", "B", "B01"},
        {"121", "CUENTAS POR COBRAR", "2", "S", "C01"},
        {"1212", "CLIENTES", "3", "S", "C01"},
        {"1213", "LETRAS", "3", "S", "C01"},
        {"4011", "TRIBUTOS", "3", "S", "C01"},
        {"4212", "PROVEEDORES", "3", "S", "P01"},
        {"4699", "OTRAS CUENTAS", "3", "S", nullptr},
        {"7011", "VENTAS", "3", " ", nullptr},
    };
    for (const Account& a : accounts)
        if (!runOnBooks(
                books, QStringLiteral("INSERT INTO zep_plan (cuenta,nombre,bd,cta,icg) VALUES (?,?,?,?,?)"),
                {a.cuenta, a.nombre, a.bd, a.cta, a.icg ? QVariant(QString::fromLatin1(a.icg)) : QVariant()}))
            return false;
    struct Line {
        const char* cuenta;
        const char* mesv;
        const char* moneda;
        const char* debe;
        const char* haber;
        const char* tc;
        QDate due;
    };
    const Line lines[] = {
        {"1011", "00", "S", "1000", "0", "3.7", QDate(2024, 1, 1)},
        {"1011", "12", "S", "0", "100", "3.7", QDate(2023, 12, 15)},
        {"1041", "04", "D", "100", "0", "3.7", QDate(2024, 4, 10)},
        {"1041", "04", "S", "12.34", "0", "0", QDate(2024, 4, 30)},
        {"1212", "05", "S", "500", "0", "3.7", QDate(2024, 5, 15)},
        {"1212", "06", "S", "0", "200", "3.7", QDate(2024, 6, 20)},
        {"1212", "07", "D", "0", "10.01", "3.7", QDate(2024, 7, 1)},
        {"1213", "02", "S", "300", "0", "3.7", QDate(1970, 1, 1)},
        {"4011", "05", "S", "0", "40", "3.7", QDate(2024, 5, 10)},
        {"4212", "03", "S", "0", "800", "3.7", QDate(2024, 3, 5)},
        {"4212", "08", "D", "0", "50", "3.7", QDate(2024, 8, 31)},
        {"4212", "09", "S", "0", "70", "3.7", QDate(2024, 9, 1)},
        {"4699", "07", "S", "0", "30", "3.7", QDate(2024, 7, 1)},
        {"121", "04", "S", "999", "0", "3.7", QDate(2024, 4, 10)},
        {"7011", "04", "S", "0", "500", "3.7", QDate(2024, 4, 10)},
    };
    int vou = 0;
    for (const Line& l : lines)
        if (!runOnBooks(
                books,
                QStringLiteral("INSERT INTO zep_vou (mtv,vou,mesv,cuenta,moneda,debe,haber,tc,fecha,fechav) "
                               "VALUES (?,?,?,?,?,?,?,?,?,?)"),
                {QStringLiteral("L%1").arg(++vou), vou, l.mesv, l.cuenta, l.moneda,
                 QVariant::fromValue(dec(l.debe)), QVariant::fromValue(dec(l.haber)),
                 QVariant::fromValue(dec(l.tc)), l.due, l.due}))
            return false;
    return true;
}

// The rows of tmpfc as "cuenta|nombre|icg|icgnom|p1..p6", texts trimmed.
QStringList tableRows(xbase::WorkArea& table) {
    QStringList rows;
    for (table.goTop(); !table.eof(); table.skip()) {
        QStringList cells{table.text("cuenta").trimmed(), table.text("nombre").trimmed(),
                          table.text("icg").trimmed(), table.text("icgnom").trimmed()};
        for (const char* p : {"p1", "p2", "p3", "p4", "p5", "p6"})
            cells << table.number(p).toString(2);
        rows << cells.join(u'|');
    }
    return rows;
}

class CashFlowBooks : public ::testing::TestWithParam<Kind> {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        s_books = std::make_unique<tandoril::testing::BooksOnBothKinds>(
            QStringLiteral("tandoril_fluj"), QStringLiteral("FLUJO.mdb"),
            [](sql::Connection& books, Kind, QString*) { return writeBooks(books); });
    }
    static void TearDownTestSuite() {
        useCompany(nullptr);
        s_books.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(s_books->made());
        s_books->use(GetParam());
        ws.createTable(dir.filePath(QStringLiteral("tmpfc")), data::localTable(u"tmpfc")->fields);
    }
    void TearDown() override { ws.closeAll(); }

    std::shared_ptr<sql::Connection> company() const { return s_books->books(GetParam()); }

    QStringList fill(int kind, const QDate& start, std::vector<CashFlowRow>* rows = nullptr) {
        const std::vector<CashFlowRow> rowList = computed(kind, start, "3.80");
        ws.close(u"TMPFC");
        xbase::WorkArea& table = ws.use(dir.filePath(QStringLiteral("tmpfc")), QStringLiteral("TMPFC"),
                                        xbase::OpenOptions(xbase::Share::Exclusive));
        writeCashFlow(table, cashFlowTableRows(rowList));
        if (rows)
            *rows = rowList;
        return tableRows(table);
    }

    QTemporaryDir dir;
    xbase::Workspace ws;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};

    static inline std::unique_ptr<tandoril::testing::BooksOnBothKinds> s_books;
};

} // namespace

TEST_P(CashFlowBooks, RowsAndRunningTotalComputedByHand) {
    std::vector<CashFlowRow> rows;
    EXPECT_EQ(fill(Monthly, QDate(2024, 3, 15), &rows),
              QStringList({
                  "1041|BANCO DOLARES|B01|BANCOS|900.00|392.34|0.00|0.00|0.00|0.00",
                  "4011|TRIBUTOS|C01|COBRANZAS|0.00|0.00|460.00|-200.00|-38.04|0.00",
                  "|Saldo  Ingresos||Saldo  Ingresos|900.00|392.34|500.00|-200.00|-38.04|0.00",
                  "4212|PROVEEDORES|P01|PAGOS|-800.00|0.00|0.00|0.00|0.00|-190.00",
                  "4699|OTRAS CUENTAS|||0.00|0.00|0.00|0.00|-30.00|0.00",
                  "|Saldo  Egresos||Saldo  Egresos|-800.00|0.00|-40.00|0.00|-30.00|-190.00",
                  "|Saldo Final||Saldo Final|100.00|392.34|460.00|-200.00|-68.04|-190.00",
                  "|Saldo Acumulado||Saldo Acumulado|100.00|492.34|952.34|752.34|684.30|494.30",
              }));
    EXPECT_EQ(cashFlowRunning(rows), QList<double>({100.0, 492.34, 952.34, 752.34, 684.30, 494.30}));
    EXPECT_TRUE(boxes.shown.isEmpty());

    // Weekly from 29/04: everything due up to 05/05 in S.Inicial (492.34), 4011 in the second week, the
    // 500 of 1212 in the third; nothing due after 09/06 is read.
    EXPECT_EQ(fill(Weekly, QDate(2024, 4, 29)).last(),
              "|Saldo Acumulado||Saldo Acumulado|492.34|452.34|952.34|952.34|952.34|952.34");
}

TEST_P(CashFlowBooks, CompanyWithoutMovementInThePeriodsGivesNoRows) {
    // The periods lie before every line but the empty-date one, which is never read.
    EXPECT_TRUE(fill(Daily, QDate(2000, 1, 3)).isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_P(CashFlowBooks, FailedQueryGivesNoRowsAndTheDatabasesMessage) {
    ASSERT_TRUE(runOnBooks(*company(), QStringLiteral("ALTER TABLE zep_vou RENAME TO zep_vou_x")));
    const QStringList rows = fill(Monthly, QDate(2024, 3, 1));
    ASSERT_TRUE(runOnBooks(*company(), QStringLiteral("ALTER TABLE zep_vou_x RENAME TO zep_vou")));
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(boxes.shown.size(), 1); // CSQL's message
}

INSTANTIATE_TEST_SUITE_P(BothKinds, CashFlowBooks, ::testing::Values(Kind::MySql, Kind::File),
                         tandoril::testing::kindName);

// The demo company: the fixture's MariaDB books and a file company made with the same options.
using CashFlowDemoBooks = tandoril::testing::DemoBooksOnBothKinds;

TEST_F(CashFlowDemoBooks, GiveTheSameFiguresOnBothKinds) {
    for (const auto& [kind, start] : {std::pair{Monthly, QDate(2024, 6, 1)}, {Weekly, QDate(2024, 9, 4)}}) {
        use(Kind::MySql);
        const std::vector<CashFlowRow> onMaria = computed(kind, start, "3.712");
        use(Kind::File);
        const std::vector<CashFlowRow> onFile = computed(kind, start, "3.712");
        EXPECT_EQ(onMaria, onFile);
        EXPECT_FALSE(cashFlowTableRows(onMaria).empty());
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// The sums read through the stream in any chunks equal those of the whole line query in account order,
// row by row and in the rows of tmpfc, on both kinds.
TEST_F(CashFlowDemoBooks, SumsWhileReadingEqualTheOrderedReadInAnyChunks) {
    for (const Kind kindOfBooks : {Kind::MySql, Kind::File}) {
        use(kindOfBooks);
        for (const auto& [kind, start] :
             {std::pair{Monthly, QDate(2024, 7, 1)}, {Daily, QDate(2024, 3, 4)}}) {
            SCOPED_TRACE(kindOfBooks == Kind::MySql ? "MariaDB" : "file company");
            SCOPED_TRACE(kind);
            const std::vector<CashFlowRow> before = computedInOrder(kind, start, "3.712");
            EXPECT_FALSE(cashFlowTableRows(before).empty());
            for (const qsizetype size : {1, 7, 1000}) {
                SCOPED_TRACE(size);
                const std::vector<CashFlowRow> after =
                    computed(kind, start, "3.712", tandoril::testing::inChunksOf(size));
                EXPECT_EQ(after, before);
                EXPECT_EQ(cashFlowTableRows(after), cashFlowTableRows(before));
            }
            EXPECT_EQ(computed(kind, start, "3.712"), before);
        }
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}
