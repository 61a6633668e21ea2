// The bank balances on real books: the work-table rows from hand-computed books on MariaDB and on a file
// company, a failed query, the statement a row opens ending at the row's balance, and the demo books giving
// the same figures on both kinds.

#include "analysis/c_car_compute.h"
#include "analysis/r_sbco_compute.h"
#include "analysis/sbcobooks.h"
#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/fechasql.h"
#include "data/worktables.h"
#include "platform/xbase/workspace.h"
#include "support/application.h"
#include "support/demobothkinds.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::analysis;
using sql::Kind;
using tandoril::testing::useCompany;
using text::Decimal;

namespace {

Decimal dec(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

// The work table's rows as "cuenta|nombre|montos|montod|monto", texts trimmed.
QStringList tableRows(xbase::WorkArea& table) {
    QStringList rows;
    for (table.goTop(); !table.eof(); table.skip())
        rows << QStringList{table.text("cuenta").trimmed(), table.text("nombre").trimmed(),
                            table.number("montos").toString(2), table.number("montod").toString(2),
                            table.number("monto").toString(2)}
                    .join(u'|');
    return rows;
}

// The rows the books of sbcobooks.h give at WX_TC 3.75.
const QStringList kBankRows = {
    "C00|CAJA Y BANCOS|100.00|0.00|100.00",
    "C01|CAJA|1200.00|0.00|1200.00",
    "B01|BANCO SOLES|0.00|0.00|0.00",
    "B02|BANCOS DOLARES|0.00|600.00|2250.00",
    "B02|BANCOS DOLARES|0.00|100.33|376.24",
    "||50.00|0.00|50.00",
    "ZZZ||-800.00|0.00|-800.00",
};

} // namespace

// The same books on both kinds give the same work-table rows and totals.
class BankBooks : public ::testing::TestWithParam<Kind> {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        s_books = std::make_unique<tandoril::testing::BooksOnBothKinds>(
            QStringLiteral("tandoril_sbco"), QStringLiteral("BANCOS.mdb"),
            [](sql::Connection& books, Kind, QString* failure) {
                sql::Error error;
                const bool written = tandoril::testing::writeBankBooks(books, &error);
                if (!written)
                    *failure = error.report();
                return written;
            });
    }
    static void TearDownTestSuite() {
        useCompany(nullptr);
        s_books.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(s_books->made());
        s_books->use(GetParam());
        ws.createTable(dir.filePath(QStringLiteral("tmpsbco")), data::localTable(u"tmpsbco")->fields);
    }
    void TearDown() override { ws.closeAll(); }

    QTemporaryDir dir;
    xbase::Workspace ws;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};

    static inline std::unique_ptr<tandoril::testing::BooksOnBothKinds> s_books;
};

TEST_P(BankBooks, RowsAndTotalsComputedByHand) {
    const BankBalances balances = computeBankBalances({dec("3.75")}, data::companyQuery());
    EXPECT_EQ(balances.totals, (BankBalanceTotals{dec("700.33"), dec("550"), dec("3176.2375")}));
    xbase::WorkArea& table = ws.use(dir.filePath(QStringLiteral("tmpsbco")), QStringLiteral("TMPsbco"),
                                    xbase::OpenOptions(xbase::Share::Exclusive));
    writeBankBalances(table, balances);
    EXPECT_EQ(tableRows(table), kBankRows);
    EXPECT_TRUE(boxes.shown.isEmpty());

    // A second run replaces the rows.
    writeBankBalances(table, computeBankBalances({dec("3.75")}, data::companyQuery()));
    EXPECT_EQ(tableRows(table), kBankRows);
}

TEST_P(BankBooks, FailedQueryGivesNoRowsAndZeroTotals) {
    ASSERT_TRUE(appState().OCON || appState().OCONEXION);
    const auto company = s_books->books(GetParam());
    ASSERT_TRUE(company->execute(QStringLiteral("ALTER TABLE zep_icg RENAME TO zep_icg_x")).ok);
    const BankBalances balances = computeBankBalances({dec("3.75")}, data::companyQuery());
    ASSERT_TRUE(company->execute(QStringLiteral("ALTER TABLE zep_icg_x RENAME TO zep_icg")).ok);
    EXPECT_TRUE(balances.rows.empty());
    EXPECT_EQ(balances.totals, BankBalanceTotals());
    EXPECT_EQ(boxes.shown.size(), 1); // CSQL's message
}

// A row's balance is where the statement it opens ends: the cash account 101 (concept C01, 1,200.00) with
// voucher lines behind its month totals, the statement from April, after two of them.
TEST_P(BankBooks, TheStatementOfARowEndsAtItsBalance) {
    const auto company = s_books->books(GetParam());
    const auto insert = [&company](const char* mtv, const char* debe, const char* haber, const QDate& due) {
        return company->execute(
            QStringLiteral("INSERT INTO zep_vou (mtv, cuenta, moneda, debe, haber, tc, fechav, glosa, mesc) "
                           "VALUES (?, '101', 'S', ?, ?, 3.7, ?, 'CAJA', '  ')"),
            {QString::fromLatin1(mtv), QString::fromLatin1(debe), QString::fromLatin1(haber), due});
    };
    ASSERT_TRUE(insert("S01", "500", "0", QDate(2024, 1, 1)).ok);
    ASSERT_TRUE(insert("S02", "1000", "0", QDate(2024, 3, 10)).ok);
    ASSERT_TRUE(insert("S03", "0", "300", QDate(2024, 5, 20)).ok);

    const BankBalances balances = computeBankBalances({dec("3.75")}, data::companyQuery());
    const auto cash = std::find_if(balances.rows.begin(), balances.rows.end(), [](const BankBalanceRow& row) {
        return row.cuenta.trimmed() == QLatin1String("C01");
    });
    ASSERT_NE(cash, balances.rows.end());
    const BankBalancePeriod period{QDate(2024, 4, 1), QDate(2024, 6, 30)};
    const EcarStatement statement =
        computeEcar(bankStatementOptions(cash->cuenta, cash->nombre, period, 1), dec("3.75"),
                    data::companyQuery(), [](const QDate& d) { return data::FECHASQL2(d); });
    ASSERT_TRUE(company->execute(QStringLiteral("DELETE FROM zep_vou WHERE mtv IN ('S01','S02','S03')")).ok);

    ASSERT_EQ(statement.rows.size(), 2u); // the opening row and S03
    EXPECT_EQ(statement.rows[0].saldo, dec("1500"));
    EXPECT_EQ(ecarChart(statement.rows).balances.last(), cash->monto.toDouble());
    EXPECT_EQ(cash->monto, dec("1200"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(BothKinds, BankBooks, ::testing::Values(Kind::MySql, Kind::File),
                         tandoril::testing::kindName);

// The demo company: the fixture's MariaDB books and a file company made with the same options.
using BankDemoBooks = tandoril::testing::DemoBooksOnBothKinds;

TEST_F(BankDemoBooks, GiveTheSameFiguresOnBothKinds) {
    use(Kind::MySql);
    const BankBalances onMaria = computeBankBalances({dec("3.712")}, data::companyQuery());
    use(Kind::File);
    const BankBalances onFile = computeBankBalances({dec("3.712")}, data::companyQuery());

    ASSERT_FALSE(onMaria.rows.empty());
    EXPECT_EQ(onMaria.rows, onFile.rows);
    EXPECT_EQ(onMaria.totals, onFile.totals);
    Decimal dollars, local;
    for (const BankBalanceRow& row : onMaria.rows) {
        dollars += row.montod;
        local += row.montos;
    }
    EXPECT_EQ(onMaria.totals.dollars, dollars);
    EXPECT_EQ(onMaria.totals.local, local);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// On the demo books too, the statement of a local-currency row ends at the row's figure. (A dollar row may
// differ by cents: the statement converts line by line, the row the account's total.)
TEST_F(BankDemoBooks, TheStatementOfALocalRowEndsAtItsBalance) {
    for (const Kind kind : {Kind::MySql, Kind::File}) {
        SCOPED_TRACE(kind == Kind::MySql ? "MariaDB" : "file company");
        use(kind);
        const BankBalances balances = computeBankBalances({dec("3.712")}, data::companyQuery());
        int local = 0;
        for (const BankBalanceRow& row : balances.rows) {
            if (!row.montod.isZero() || !hasBankStatement(row.cuenta))
                continue;
            ++local;
            SCOPED_TRACE(row.cuenta.toStdString());
            const EcarStatement statement = computeEcar(
                bankStatementOptions(
                    row.cuenta, row.nombre,
                    bankBalancePeriod(QStringLiteral("2024"), QStringLiteral("06"), QDate(2030, 12, 31)), 1),
                dec("3.712"), data::companyQuery(), [](const QDate& d) { return data::FECHASQL2(d); });
            EXPECT_EQ(ecarChart(statement.rows).balances.last(), row.monto.toDouble());
        }
        EXPECT_GT(local, 0);
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}
