// The dashboard on real books of both kinds: the "DATOS" panel's figures on small books computed by hand,
// by regime, with the due date of the installed table, a year present and one missing; on the demo books,
// the one read of the lines giving what each figure's own query gives.

#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/fechasql.h"
#include "registers/c_todo.h"
#include "schema/bookschema.h"
#include "support/application.h"
#include "support/bookcompany.h"
#include "support/chunkedstream.h"
#include "support/demobothkinds.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"

#include <QDir>
#include <gtest/gtest.h>
#include <map>

using namespace tandoril;
using namespace tandoril::registers;
using sql::Kind;
using text::Decimal;

namespace {

Decimal dec(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

bool run(sql::Connection& books, const QString& statement, const QVariantList& params, QString* failure) {
    const sql::Result result = books.execute(statement, params);
    if (!result.ok)
        *failure = result.error.report() + QLatin1Char(' ') + statement;
    return result.ok;
}

// The chart rows of the month 06: the sales VAT account 40111 (credit 1,250.40, debit 300.00) under its
// parent 4011, and the sales account 70 (credit 10,000, debit 500).
// The voucher lines of T (accounts 60 to 78 but 69) and P (167), each side to the cent, dollars at the
// line's own rate:
//   7011 S haber 10,000.00                          T +10,000.00
//   7011 D haber 100.00 at 3.7512                   T    +375.12
//   6011 S debe 2,500.00                            T  -2,500.00
//   6511 D debe 33.33 at 3.3333 (111.098889)        T    -111.10
//   7899 S haber 1.00                               T      +1.00
//   6911 S debe 999.00, 7911 and 79 S haber 50.00, 6 S debe 1,000.00   (none)
//   1671 S debe 300.00                              P    +300.00
//   1672 D debe 10.00 at 3.805                      P     +38.05
//   1673 D haber 1.01 at 3.7 (3.737)                P      -3.74
//   1679 S debe 5.00                                P      +5.00
//   16 and 168 S debe 1,000.00                      (neither)
// T = 7,765.02 and P = 339.31.
bool writeTaxBooks(sql::Connection& books, QString* failure) {
    sql::Error error;
    if (!schema::createBooks(books, true, &error)) {
        *failure = error.report();
        return false;
    }
    const struct {
        const char *cuenta, *debe, *haber;
    } plan[] = {{"4011", "0", "0"}, {"40111", "300.00", "1250.40"}, {"70", "500", "10000"}};
    for (const auto& row : plan)
        if (!run(books,
                 QStringLiteral(
                     "INSERT INTO zep_plan (cuenta, nombre, bd, debe06, haber06) VALUES (?, ?, ?, ?, ?)"),
                 {QString::fromLatin1(row.cuenta), QStringLiteral("CUENTA"), QStringLiteral("3"),
                  QVariant::fromValue(dec(row.debe)), QVariant::fromValue(dec(row.haber))},
                 failure))
            return false;
    const struct {
        const char *cuenta, *moneda, *debe, *haber, *tc;
    } lines[] = {
        {"7011", "S", "0", "10000.00", "1"},  {"7011", "D", "0", "100.00", "3.7512"},
        {"6011", "S", "2500.00", "0", "1"},   {"6511", "D", "33.33", "0", "3.3333"},
        {"7899", "S", "0", "1.00", "1"},      {"6911", "S", "999.00", "0", "1"},
        {"7911", "S", "0", "50.00", "1"},     {"79", "S", "0", "50.00", "1"},
        {"6", "S", "1000.00", "0", "1"},      {"1671", "S", "300.00", "0", "1"},
        {"1672", "D", "10.00", "0", "3.805"}, {"1673", "D", "0", "1.01", "3.7"},
        {"1679", "S", "5.00", "0", "1"},      {"16", "S", "1000.00", "0", "1"},
        {"168", "S", "1000.00", "0", "1"},
    };
    for (const auto& line : lines)
        if (!run(books,
                 QStringLiteral("INSERT INTO zep_vou (mtv, mesv, cuenta, moneda, debe, haber, tc) VALUES "
                                "(?, ?, ?, ?, ?, ?, ?)"),
                 {QStringLiteral("0600001"), QStringLiteral("06"), QString::fromLatin1(line.cuenta),
                  QString::fromLatin1(line.moneda), QVariant::fromValue(dec(line.debe)),
                  QVariant::fromValue(dec(line.haber)), QVariant::fromValue(dec(line.tc))},
                 failure))
            return false;
    return true;
}

} // namespace

class TaxPanelBooks : public ::testing::TestWithParam<Kind> {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        s_books = std::make_unique<tandoril::testing::BooksOnBothKinds>(
            QStringLiteral("tandoril_todo"), QStringLiteral("PANEL.mdb"),
            [](sql::Connection& books, Kind, QString* failure) { return writeTaxBooks(books, failure); });
    }
    static void TearDownTestSuite() {
        tandoril::testing::useCompany(nullptr);
        s_books.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(s_books->made());
        s_books->use(GetParam());
    }

    // What the dashboard reads when it opens on these books: June 2024, a tax number ending in 3, the
    // installed due dates.
    static DashboardInputs inputs(const QString& regime, const QString& year) {
        DashboardInputs in;
        in.options = masters::readDashboardOptions(QStringLiteral("SSNNN122111"));
        in.today = QDate(2024, 6, 12);
        in.rate = dec("3.712");
        in.tax = {QStringLiteral("06"),
                  QStringLiteral("4011      "),
                  QStringLiteral("40111     "),
                  dec("2.0"),
                  dec("3.712"),
                  regime,
                  QStringLiteral("20123456783"),
                  year,
                  QStringLiteral("N")};
        in.dueDates =
            installedDueDates(qEnvironmentVariable("TANDORIL_SOURCE_DIR") + QStringLiteral("/install"));
        return in;
    }

    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
    static inline std::unique_ptr<tandoril::testing::BooksOnBothKinds> s_books;
};

TEST_P(TaxPanelBooks, FiguresComputedByHandByRegime) {
    const struct {
        const char* regime;
        const char* year;
        const char* projection; // whole units as shown
        QString dueDate;
    } cases[] = {
        {"PRICO  ", "2024", "1,951", "17 Jul"}, // 7,765.02 x 0.295 - 339.31 = 1,951.3709
        {"RMT    ", "2024", "1,800", "17 Jul"}, // 7,765.02 x 0.9 x 0.295 + 7,765.02 x 0.1 x 0.1 - 339.31
        {"RER    ", "2023", "0", "19 Jul"},
        {"PRICO  ", "2031", "1,951", kNoDueDates},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.regime + std::string(" ") + c.year);
        const Dashboard dashboard =
            computeDashboard(inputs(QString::fromLatin1(c.regime), QString::fromLatin1(c.year)),
                             data::companyQuery(), data::companyStream());
        QStringList shown = taxPanelTexts(dashboard.panel);
        for (QString& text : shown)
            text = text.trimmed();
        EXPECT_EQ(shown, (QStringList{"950", "190", "3.712", c.dueDate, QString::fromLatin1(c.projection)}));
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(BothKinds, TaxPanelBooks, ::testing::Values(Kind::MySql, Kind::File),
                         tandoril::testing::kindName);

namespace {

using Sums = std::map<QString, Decimal>;

// The rows of a query of code and amount, without the codes whose amount is zero.
Sums sumsOf(const QString& statement) {
    Sums sums;
    const sql::RecordSet* rows = data::companyQuery()({statement, {}});
    EXPECT_NE(rows, nullptr) << qPrintable(statement);
    for (qsizetype row = 0; rows != nullptr && row < rows->rowCount(); ++row)
        if (const Decimal amount = rows->value(row, 1).numberOr(0); !amount.isZero())
            sums[rows->value(row, 0).textOr(QStringLiteral(" "))] = amount;
    return sums;
}

Sums sumsOf(const std::vector<PieConcept>& concepts) {
    Sums sums;
    for (const PieConcept& one : concepts)
        if (!one.amount.isZero())
            sums[one.code] = one.amount;
    return sums;
}

Sums sumsOf(const MonthAmounts& months) {
    Sums sums;
    for (std::size_t m = 0; m < months.size(); ++m)
        if (!months[m].isZero())
            sums[QString::number(m + 1).rightJustified(2, QLatin1Char('0'))] = months[m];
    return sums;
}

// The pie, month and tax amounts as MariaDB sums them itself, exactly: dollar lines at the day's rate 3.712
// (each side to the cent) in the pies, at the line's own rate in the monthly chart and the tax figures.
const QString kFromLines =
    QStringLiteral(" FROM zep_vou left join zep_plan as plan0 on zep_vou.cuenta=plan0.cuenta WHERE ");
const QString kIncome =
    QStringLiteral(
        "SELECT plan0.icg, SUM(CASE WHEN zep_vou.moneda LIKE 'D%' THEN ROUND(zep_vou.haber*3.712,2)-"
        "ROUND(zep_vou.debe*3.712,2) ELSE zep_vou.haber-zep_vou.debe END)") +
    kFromLines + QStringLiteral("plan0.cru='G' and zep_vou.tc>0 GROUP BY plan0.icg");
const QString kExpenseOfAWeek =
    QStringLiteral(
        "SELECT plan0.icg, SUM(CASE WHEN zep_vou.moneda LIKE 'D%' THEN ROUND(zep_vou.debe*3.712,2)-"
        "ROUND(zep_vou.haber*3.712,2) ELSE zep_vou.debe-zep_vou.haber END)") +
    kFromLines +
    QStringLiteral("plan0.cru='P' and zep_vou.tc>0 and zep_vou.fecha>='%1' and zep_vou.fecha<='%2' "
                   "GROUP BY plan0.icg");
const QString kMonths =
    QStringLiteral(
        "SELECT zep_vou.mesv, SUM(ROUND(CASE WHEN plan0.ccdp LIKE 'D%' THEN zep_vou.debe-zep_vou.haber ELSE "
        "zep_vou.haber-zep_vou.debe END * CASE WHEN zep_vou.moneda LIKE 'D%' THEN zep_vou.tc ELSE 1 END, "
        "2))") +
    kFromLines +
    QStringLiteral("plan0.ccdp<>' ' and zep_vou.tc>0 and zep_vou.mesv>='01' and "
                   "zep_vou.mesv<='12' GROUP BY zep_vou.mesv");
const QString kNet =
    QStringLiteral("SUM(CASE WHEN moneda LIKE 'D%' THEN ROUND((haber-debe)*tc,2) ELSE haber-debe END)");

} // namespace

using DashboardDemoBooks = tandoril::testing::DemoBooksOnBothKinds;

// Every figure of the one read equals what its own query gives: the database's own exact sums on MariaDB,
// the cash flow of the cash-flow window's own line query on both kinds; the file company's figures equal
// MariaDB's, in any chunks.
TEST_F(DashboardDemoBooks, OneReadGivesWhatEachFiguresOwnQueryGives) {
    DashboardInputs in;
    in.options.cashFlowPeriod = OptionPeriod::Monthly;
    in.options.incomePeriod = OptionPeriod::All;
    in.options.expensePeriod = OptionPeriod::Weekly;
    in.today = QDate(tandoril::testing::kFixtureYear, 7, 3);
    in.rate = dec("3.712");
    in.tax.workingMonth = QStringLiteral("07");
    in.tax.regime = QStringLiteral("PRICO  ");
    const auto week = FSEMANA(in.today);

    use(Kind::MySql);
    DashboardSums onMaria(in, data::companyQuery()(dashboardAccountQuery()));
    ASSERT_TRUE(data::companyStream()(dashboardLineQuery(), [&onMaria](const sql::RecordSet& chunk) {
        onMaria.add(chunk);
        return true;
    }));
    EXPECT_EQ(sumsOf(onMaria.income), sumsOf(kIncome));
    EXPECT_EQ(sumsOf(onMaria.expense),
              sumsOf(kExpenseOfAWeek.arg(week.first.toString("yyyyMMdd"), week.second.toString("yyyyMMdd"))));
    EXPECT_EQ(sumsOf(onMaria.months), sumsOf(kMonths));
    const Sums result = sumsOf(QStringLiteral("SELECT 'T', ") + kNet +
                               QStringLiteral(" FROM zep_vou WHERE left(cuenta,2)>='60' and "
                                              "left(cuenta,2)<='78' and left(cuenta,2)<>'69'"));
    const Sums payments = sumsOf(QStringLiteral("SELECT 'P', ") + kNet +
                                 QStringLiteral(" FROM zep_vou WHERE cuenta>='167' and cuenta<'168'"));
    EXPECT_EQ(onMaria.result, result.count("T") ? result.at("T") : Decimal());
    EXPECT_EQ(onMaria.payments, payments.count("P") ? -payments.at("P") : Decimal());
    EXPECT_FALSE(onMaria.income.empty());
    EXPECT_FALSE(onMaria.expense.empty());
    EXPECT_FALSE(onMaria.result.isZero());

    const Dashboard maria = computeDashboard(in, data::companyQuery(), data::companyStream());
    for (const Kind kind : {Kind::MySql, Kind::File}) {
        SCOPED_TRACE(kind == Kind::MySql ? "MariaDB" : "file company");
        use(kind);
        const analysis::CashFlow own = analysis::computeCashFlow(
            dashboardFlowOptions(in), data::companyQuery(), data::companyStream(), data::FECHASQL2);
        EXPECT_EQ(maria.flow.rows, own.rows);
        EXPECT_EQ(maria.flow.tableRows, own.tableRows);
        EXPECT_FALSE(own.tableRows.empty());
        for (const qsizetype size : {1, 7, 1000}) {
            SCOPED_TRACE(size);
            const Dashboard read =
                computeDashboard(in, data::companyQuery(), tandoril::testing::inChunksOf(size));
            EXPECT_EQ(read.income, maria.income);
            EXPECT_EQ(read.expense, maria.expense);
            EXPECT_EQ(read.monthly, maria.monthly);
            EXPECT_EQ(read.panel, maria.panel);
            EXPECT_EQ(read.flow.rows, maria.flow.rows);
        }
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}
