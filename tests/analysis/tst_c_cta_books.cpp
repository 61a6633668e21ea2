// The current accounts and their aging on real books: the list and the detail from hand-computed books on
// MariaDB and on a file company, the aging's rows and closing rows, a partner's balance in the list equal to
// its aging total at the day's rate, awkward partner codes, and the demo books giving the same figures on
// both kinds.

#include "analysis/c_cta_compute.h"
#include "analysis/ctabooks.h"
#include "analysis/r_ad_compute.h"
#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/worktables.h"
#include "platform/xbase/workspace.h"
#include "support/application.h"
#include "support/demobothkinds.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"

#include <gtest/gtest.h>
#include <map>

using namespace tandoril;
using namespace tandoril::analysis;
using sql::Kind;
using tandoril::testing::kCtaToday;
using tandoril::testing::useCompany;
using text::Decimal;

namespace {

// Reads the amount from text, so a figure such as 1735.1 is an exact decimal and carries no binary
// rounding into the comparisons.
Decimal dec(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

// At this rate the 100.00 dollars of CLIENTE UNO are 375.10, the figure that recurs in both the
// list and the aging.
const Decimal kRate = Decimal::fromString(QStringLiteral("3.751"));

// Joins each row as "rut|rs|saldod|saldos|saldo" in the list's own order. Codes and names are
// trimmed, so padding plays no part, and amounts are shown to two decimals; totals are compared
// apart as exact decimals.
QStringList listRows(const CtaList& list) {
    QStringList rows;
    for (const CtaRow& row : list.rows)
        rows << QStringList{row.rut.trimmed(), row.rs.trimmed(), row.saldod.toString(2),
                            row.saldos.toString(2), row.saldo.toString(2)}
                    .join(u'|');
    return rows;
}

// The aging's rows as the work table holds them, in its order: "mark|codigo|nombre|m90..m97|total".
QStringList agingTableRows(xbase::WorkArea& table) {
    QStringList rows;
    // The walk follows whatever order is in force on the table, so the caller has to set up the
    // index before calling this.
    for (table.goTop(); !table.eof(); table.skip()) {
        QStringList cells{table.text("bd").trimmed(), table.text("codigo").trimmed(),
                          table.text("nombre").trimmed()};
        for (const char* field : {"m90", "m91", "m92", "m93", "m94", "m95", "m96", "m97", "total"})
            cells << table.number(field).toString(2);
        rows << cells.join(u'|');
    }
    return rows;
}

} // namespace

// Runs each test once per kind of books. The books are made once for the suite and shared, while
// the work tables, their folder and the message recorder are new for each test; a test that alters
// the books must therefore put them back.
class CtaBooks : public ::testing::TestWithParam<Kind> {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        // The same lambda fills both companies, so a difference between the kinds comes from the
        // reading side and not from the data.
        s_books = std::make_unique<tandoril::testing::BooksOnBothKinds>(
            QStringLiteral("tandoril_ctacte"), QStringLiteral("CTACTE.mdb"),
            [](sql::Connection& books, Kind, QString* failure) {
                return tandoril::testing::writeCtaBooks(books, failure);
            });
    }
    static void TearDownTestSuite() {
        // The current company is cleared before the books go, so that it does not outlive the
        // connection it was set to.
        useCompany(nullptr);
        s_books.reset();
    }
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test computes on books that
        // were not made.
        ASSERT_TRUE(s_books->made());
        s_books->use(GetParam());
        ws.createTable(dir.filePath(QStringLiteral("tmpag")), data::localTable(u"tmpag")->fields);
        ws.createTable(dir.filePath(QStringLiteral("tmpctac")), data::localTable(u"tmpctac")->fields);
    }
    // Closes the work tables while their folder still exists.
    void TearDown() override { ws.closeAll(); }

    xbase::WorkArea& open(const char* name) {
        return ws.use(dir.filePath(QString::fromLatin1(name)), QString::fromLatin1(name),
                      xbase::OpenOptions(xbase::Share::Exclusive));
    }

    // Declaration order matters: members are destroyed from last to first, so the presenter goes
    // before the recorder it refers to, and the workspace before the folder with its files.
    QTemporaryDir dir;
    xbase::Workspace ws;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};

    static inline std::unique_ptr<tandoril::testing::BooksOnBothKinds> s_books;
};

TEST_P(CtaBooks, ListsThePartnersOfTheTypeWithTheirBalances) {
    // The second value chooses the partners: 1 keeps those with a balance in either currency, 2
    // takes all of the type. For CLIENTE UNO the last column is 1300.00 + 100.00 x 3.751 =
    // 1675.10.
    const CtaList withBalance = computeCta({1, 1, kRate}, data::companyQuery());
    EXPECT_EQ(listRows(withBalance),
              (QStringList{"20100000001|CLIENTE UNO|100.00|1300.00|1675.10",
                           "9000000009|NUEVE|0.00|50.00|50.00", "O'HARA_%|O'HARA|0.00|10.00|10.00"}));
    // The soles add up to 1300 + 50 + 10 = 1360, and with the dollars converted to 1360 + 375.10 =
    // 1735.10.
    EXPECT_EQ(withBalance.totals, (CtaTotals{dec("100"), dec("1360"), dec("1735.1")}));
    EXPECT_EQ(computeCta({1, 2, kRate}, data::companyQuery()).rows.size(), 4u); // and "CLIENTE DOS"
    // What is owed to a supplier stands as a negative balance, and the filter on balances keeps
    // it.
    EXPECT_EQ(listRows(computeCta({2, 1, kRate}, data::companyQuery())),
              QStringList{"20500000001|PROVEEDOR UNO|0.00|-800.00|-800.00"});
    // A type without partners gives no rows and zero totals even when partners without a balance
    // are asked for.
    const CtaList none = computeCta({5, 2, kRate}, data::companyQuery());
    EXPECT_TRUE(none.rows.empty());
    EXPECT_EQ(none.totals, CtaTotals());

    // The work table in name order (tag TEMP2) and in code order (TEMP1).
    xbase::WorkArea& table = open("tmpctac");
    // Leaves the table in code order, which is why the first walk sets no order itself.
    writeCta(table, withBalance, dir.filePath(QStringLiteral("tmpctac")));
    QStringList codes;
    for (table.goTop(); !table.eof(); table.skip())
        codes << table.text("rut").trimmed();
    EXPECT_EQ(codes, (QStringList{"20100000001", "9000000009", "O'HARA_%"}));
    // These three partners come in the same sequence by name as by code, so it is this assertion
    // that shows the tag exists and can be selected.
    ASSERT_TRUE(table.setOrder(QStringLiteral("TEMP2")));
    QStringList names;
    for (table.goTop(); !table.eof(); table.skip())
        names << table.text("rs").trimmed();
    EXPECT_EQ(names, (QStringList{"CLIENTE UNO", "NUEVE", "O'HARA"}));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// The detail's running balance follows due date and line key; settled lines stay (historic), dollar lines,
// exchange differences and lines on other accounts do not.
TEST_P(CtaBooks, TheDetailRunsThePartnersBalance) {
    // Pairs each document with the balance after it, so one comparison covers both the order of
    // the lines and the sums.
    const auto balances = [](const std::vector<CtadRow>& rows) {
        QStringList result;
        for (const CtadRow& row : rows)
            result << row.ndoc.trimmed() + ":" + row.saldo.toString(2);
        return result;
    };
    // The request holds currency, history and two accounts to leave out. The soles lines move the
    // balance by +700, -700, +1500 and -200, hence 700, 0, 1500 and 1300.
    const std::vector<CtadRow> historic =
        computeCtad({1, 1, {}, {}}, {{"20100000001", "CLIENTE UNO"}}, data::companyQuery());
    EXPECT_EQ(balances(historic),
              (QStringList{"F001-V01:700.00", "F001-V02:0.00", "F001-V03:1500.00", "F001-V04:1300.00"}));
    EXPECT_EQ(historic.front().fechav, QDate(2024, 2, 1));
    EXPECT_EQ(historic.front().glosa.trimmed(), "DOCUMENTO V01");
    // Without history the settled pair V01 and V02 drops out. The two cancel each other, so the
    // last balance is 1300.00 either way.
    EXPECT_EQ(balances(computeCtad({1, 2, {}, {}}, {{"20100000001", "CLIENTE UNO"}}, data::companyQuery())),
              (QStringList{"F001-V03:1500.00", "F001-V04:1300.00"}));
    // Currency 2 runs the dollar lines by themselves, in dollars and without conversion.
    EXPECT_EQ(balances(computeCtad({2, 1, {}, {}}, {{"20100000001", "CLIENTE UNO"}}, data::companyQuery())),
              QStringList{"F001-V05:100.00"});
    // All the soles lines of this partner are on account 1212, so leaving that account out empties
    // the detail.
    EXPECT_EQ(
        balances(computeCtad({1, 1, "1212", {}}, {{"20100000001", "CLIENTE UNO"}}, data::companyQuery())),
        QStringList());
    // A code with a quote, "%" and "_" is a value like any other; a partner without lines gives no rows.
    EXPECT_EQ(balances(computeCtad({1, 1, {}, {}}, {{"O'HARA_%", "O'HARA"}, {"O'HARA%", "X"}},
                                   data::companyQuery())),
              QStringList{"F001-V11:10.00"});
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_P(CtaBooks, TheAgingSpreadsTheOpenLinesAndClosesWithTheTotals) {
    const Aging receivable = computeAging({AgingSide::Receivable, kCtaToday, kRate}, data::companyStream());
    xbase::WorkArea& table = open("tmpag");
    // The index is made before the rows are written, and agingTableRows then reads in its order:
    // the blank mark of the partners sorts ahead of "1" for the rule and "2" for the totals.
    table.createIndex(dir.filePath(QStringLiteral("tmpag")), kAgingOrder);
    writeAging(table, receivable);
    // CLIENTE UNO adds up across as 1500.00 - 200.00 + 375.10 = 1675.10. The totals also carry
    // 300.00 in m93 and -300.00 in m97 that no partner row shows; they cancel, so the grand total
    // still equals the list's 1735.10. Names keep their stored case here, whereas the list puts
    // them in capitals.
    EXPECT_EQ(agingTableRows(table),
              (QStringList{
                  "|20100000001|CLIENTE UNO|1500.00|0.00|0.00|-200.00|0.00|0.00|375.10|0.00|1675.10",
                  "|9000000009|NUEVE|0.00|0.00|0.00|0.00|50.00|0.00|0.00|0.00|50.00",
                  "|O'HARA_%|O'Hara|0.00|0.00|0.00|10.00|0.00|0.00|0.00|0.00|10.00",
                  "1||================|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00",
                  "2||TOTALES|1500.00|0.00|0.00|110.00|50.00|0.00|375.10|-300.00|1735.10",
              }));

    const Aging payable = computeAging({AgingSide::Payable, kCtaToday, kRate}, data::companyStream());
    // One supplier and the two closing rows, which puts the totals at index 2.
    ASSERT_EQ(payable.rows.size(), 3u);
    EXPECT_EQ(payable.rows[0].codigo.trimmed(), "20500000001");
    EXPECT_EQ(payable.rows[0].buckets[1], dec("-800"));
    EXPECT_EQ(payable.rows[2].total, dec("-800"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// A partner's balance in the list is its aging total at the day's rate, on either side.
TEST_P(CtaBooks, APartnersBalanceIsItsAgingTotal) {
    // Type 1 pairs with the receivable side and type 2 with the payable side; any other pairing
    // would compare different partners.
    for (const auto& [type, side] : {std::pair{1, AgingSide::Receivable}, std::pair{2, AgingSide::Payable}}) {
        // The two figures have separate sources: the list reads the balances stored with the
        // partner, the aging adds up the open lines.
        const CtaList list = computeCta({type, 1, kRate}, data::companyQuery());
        const Aging aging = computeAging({side, kCtaToday, kRate}, data::companyStream());
        std::map<QString, Decimal> totals;
        // Closing rows have no partner code, so they are kept out of the map.
        for (const AgingRow& row : aging.rows)
            if (row.kind == AgingRowKind::Partner)
                totals[row.codigo.trimmed()] = row.total;
        // Without rows the loop below would pass without comparing anything.
        ASSERT_FALSE(list.rows.empty());
        for (const CtaRow& row : list.rows) {
            SCOPED_TRACE(row.rut.toStdString());
            // A partner missing from the aging gets a default amount from the map, so it is still
            // compared and not skipped.
            EXPECT_EQ(totals[row.rut.trimmed()], row.saldo);
        }
    }
}

TEST_P(CtaBooks, AFailedQueryGivesEmptyFiguresWithOneMessage) {
    const auto company = s_books->books(GetParam());
    // Renaming the partner table makes both computations fail on a real query error, on either
    // kind of books.
    ASSERT_TRUE(company->execute(QStringLiteral("ALTER TABLE zep_pc RENAME TO zep_pc_x")).ok);
    const CtaList list = computeCta({1, 1, kRate}, data::companyQuery());
    const Aging aging = computeAging({AgingSide::Receivable, kCtaToday, kRate}, data::companyStream());
    // The name is restored ahead of the checks, because the other tests use the same books.
    ASSERT_TRUE(company->execute(QStringLiteral("ALTER TABLE zep_pc_x RENAME TO zep_pc")).ok);
    EXPECT_TRUE(list.rows.empty());
    // Even a failed aging keeps its rule and totals rows, with zero amounts.
    EXPECT_EQ(aging.rows.size(), 2u);
    EXPECT_EQ(aging.totals, AgingAmounts{});
    EXPECT_EQ(boxes.shown.size(), 2); // CSQL's messages
}

// The kind's name becomes part of each test's name, so a failure tells which books it came from.
INSTANTIATE_TEST_SUITE_P(BothKinds, CtaBooks, ::testing::Values(Kind::MySql, Kind::File),
                         tandoril::testing::kindName);

// The demo company: the fixture's MariaDB books and a file company made with the same options.
using CtaDemoBooks = tandoril::testing::DemoBooksOnBothKinds;

TEST_F(CtaDemoBooks, GiveTheSameFiguresOnBothKinds) {
    // A fixed day keeps the aging columns independent of when the test runs.
    const QDate today(2024, 6, 30);
    const auto figures = [&](Kind kind) {
        // The company has to be switched first, since the queries below run on the current one.
        // The results are returned by value and stay valid after the next switch.
        use(kind);
        struct Figures {
            CtaList customers, suppliers;
            Aging receivable, payable;
            std::vector<CtadRow> detail;
        } f;
        f.customers = computeCta({1, 1, dec("3.712")}, data::companyQuery());
        f.suppliers = computeCta({2, 1, dec("3.712")}, data::companyQuery());
        f.receivable = computeAging({AgingSide::Receivable, today, dec("3.712")}, data::companyStream());
        f.payable = computeAging({AgingSide::Payable, today, dec("3.712")}, data::companyStream());
        // Taking the first row of an empty list would be undefined; the assertions after both runs
        // report that case instead.
        if (!f.customers.rows.empty())
            f.detail =
                computeCtad({1, 1, {}, {}}, {{f.customers.rows.front().rut, f.customers.rows.front().rs}},
                            data::companyQuery());
        return f;
    };
    const auto maria = figures(Kind::MySql);
    const auto file = figures(Kind::File);
    // Two empty results would compare equal, so the figures must first be shown to hold something.
    ASSERT_FALSE(maria.customers.rows.empty());
    ASSERT_FALSE(maria.suppliers.rows.empty());
    // More than two, because the closing rows are there even without partners.
    EXPECT_GT(maria.receivable.rows.size(), 2u);
    EXPECT_GT(maria.payable.rows.size(), 2u);
    EXPECT_FALSE(maria.detail.empty());
    EXPECT_EQ(maria.customers.rows, file.customers.rows);
    EXPECT_EQ(maria.customers.totals, file.customers.totals);
    EXPECT_EQ(maria.suppliers.rows, file.suppliers.rows);
    EXPECT_EQ(maria.receivable.rows, file.receivable.rows);
    EXPECT_EQ(maria.payable.rows, file.payable.rows);
    EXPECT_EQ(maria.detail, file.detail);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// On the demo books too, each customer's and supplier's balance is its aging total at the day's rate.
TEST_F(CtaDemoBooks, APartnersBalanceIsItsAgingTotal) {
    // One kind is enough here, as the test above holds both to the same figures.
    use(Kind::File);
    for (const auto& [type, side] : {std::pair{1, AgingSide::Receivable}, std::pair{2, AgingSide::Payable}}) {
        const CtaList list = computeCta({type, 1, dec("3.712")}, data::companyQuery());
        const Aging aging = computeAging({side, QDate(2024, 6, 30), dec("3.712")}, data::companyStream());
        std::map<QString, Decimal> totals;
        for (const AgingRow& row : aging.rows)
            if (row.kind == AgingRowKind::Partner)
                totals[row.codigo.trimmed()] = row.total;
        ASSERT_FALSE(list.rows.empty());
        // Counts every mismatch but prints the first three: with ten differing partners there are
        // three detailed failures, then the count of ten below.
        int differing = 0;
        for (const CtaRow& row : list.rows)
            if (totals[row.rut.trimmed()] != row.saldo && ++differing < 4)
                ADD_FAILURE() << row.rut.toStdString() << " " << row.saldo.toString(2).toStdString() << " "
                              << totals[row.rut.trimmed()].toString(2).toStdString();
        EXPECT_EQ(differing, 0) << "of " << list.rows.size();
    }
}
