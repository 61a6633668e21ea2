// The monthly operating result computed from the small books of the yearly one, on the fixture's MariaDB
// and on a file company alike: each line in its month up to the working month, the opening month "00" and
// the closing month "13" in December, the totals month by month; it differs from the yearly statement
// exactly by the lines after the working month. The detail lists a concept's lines in date order with one
// balance. The demo books give the same statement on both kinds.

#include "data/csql.h"
#include "statements/c_tavin_compute.h"
#include "statements/unitresultbooks.h"
#include "support/application.h"
#include "support/bookcompany.h"
#include "support/demobothkinds.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::statements;

namespace {

// A row as "pg item | the months with an amount as month:amount | total".
QStringList rowsOf(const UnitResult& result) {
    QStringList rows;
    for (const ResultRow& row : result.rows) {
        QStringList months;
        for (int m = 0; m < kResultMonths; ++m)
            if (!row.months[m].isZero())
                months << QStringLiteral("%1:%2").arg(m + 1).arg(row.months[m].toString());
        rows << QStringLiteral("%1 %2 | %3 | %4")
                    .arg(row.pg, row.item.trimmed(), months.join(u' '), row.total().toString());
    }
    return rows;
}

MonthlyResultOptions options(const char* unit, const char* month) {
    return {unitCode(QString::fromLatin1(unit)), QString::fromLatin1(month)};
}

class MonthlyResultBooks : public ::testing::TestWithParam<sql::Kind> {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        s_books = std::make_unique<tandoril::testing::BooksOnBothKinds>(
            QStringLiteral("tandoril_ctavin"), QStringLiteral("CTAVIN.mdb"),
            [](sql::Connection& books, sql::Kind, QString* failure) {
                return tandoril::testing::writeUnitResultBooks(books, failure);
            });
    }
    static void TearDownTestSuite() { s_books.reset(); }
    void SetUp() override {
        ASSERT_TRUE(s_books->made());
        s_books->use(GetParam());
    }
    void TearDown() override { tandoril::testing::useCompany(nullptr); }

    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
    static inline std::unique_ptr<tandoril::testing::BooksOnBothKinds> s_books;
};

} // namespace

TEST_P(MonthlyResultBooks, MonthsUpToTheWorkingMonth) {
    const UnitResult result = computeMonthlyResult(options("01", "03"), data::companyStream());
    EXPECT_EQ(rowsOf(result), (QStringList{
                                  " 1 9001 | 3:-30 | -30",
                                  "G0  |  | 0",
                                  "G1 70 | 3:375.6 | 375.6",
                                  "G1 7001 | 1:1000 2:510 | 1510",
                                  "G8  |  | 0",
                                  "G9  | 1:1000 2:510 3:375.6 | 1885.6",
                                  "P0  |  | 0",
                                  "P1  | 2:-40 | -40",
                                  "P1 8001 | 1:-300 | -300",
                                  "P1 8002 | 12:-50 | -50", // the opening line, in December
                                  "P8  |  | 0",
                                  "P9  | 1:-300 2:-40 3:-30 12:-50 | -420",
                                  "R1  |  | 0",
                                  "R2  | 1:700 2:470 3:345.6 12:-50 | 1465.6",
                              }));
    EXPECT_EQ(monthlyResultValues(result), (QList<double>{700, 470, 345.6, 0, 0, 0, 0, 0, 0, 0, 0, -50}));
    // Names as stored.
    EXPECT_EQ(result.rows[9].nomi.trimmed(), QString::fromUtf8("Diseño y publicidad"));
}

// The yearly statement counts every month; the monthly one differs from it by the lines after the working
// month and by nothing else: working month 03 leaves out L5 (April, 8001 -200) and L11 (month 13, 8001
// -20); 13 leaves out nothing, the closing line going to December.
TEST_P(MonthlyResultBooks, DiffersFromTheYearlyStatementByTheLinesAfterTheWorkingMonth) {
    const UnitResult yearly = computeUnitResult(unitCode(QStringLiteral("01")), data::companyStream());
    struct Case {
        const char* month;
        QMap<QString, int> difference; // pg + trimmed item -> yearly minus monthly total
    };
    const Case cases[] = {
        {"03", {{"P18001", -220}, {"P9", -220}, {"R2", -220}}},
        {"04", {{"P18001", -20}, {"P9", -20}, {"R2", -20}}},
        {"13", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        const UnitResult monthly = computeMonthlyResult(options("01", c.month), data::companyStream());
        ASSERT_EQ(monthly.rows.size(), yearly.rows.size());
        for (std::size_t i = 0; i < yearly.rows.size(); ++i) {
            const ResultRow& row = yearly.rows[i];
            ASSERT_EQ(monthly.rows[i].pg + monthly.rows[i].item, row.pg + row.item);
            const QString key = row.pg + row.item.trimmed();
            EXPECT_EQ(row.total() - monthly.rows[i].total(), Decimal(c.difference.value(key)))
                << key.toStdString();
        }
    }
    const UnitResult closing = computeMonthlyResult(options("01", "13"), data::companyStream());
    EXPECT_EQ(closing.rows[8].pg + closing.rows[8].item.trimmed(), QStringLiteral("P18001"));
    EXPECT_EQ(closing.rows[8].months[3].toString(), QStringLiteral("-200"));
    EXPECT_EQ(closing.rows[8].months[11].toString(), QStringLiteral("-20"));
}

// One balance across the concept's accounts, in date order, up to the working month.
TEST_P(MonthlyResultBooks, DetailInDateOrder) {
    const std::vector<ConceptLine> lines = computeMonthlyConceptLines(
        options("01", "03"), conceptItem(QStringLiteral("7001")), data::companyQuery());
    QStringList rows;
    for (const ConceptLine& line : lines)
        rows << QStringLiteral("%1 %2 %3 | %4 | %5")
                    .arg(line.codigo.trimmed(), line.nombre.trimmed(),
                         line.fecha.toString(QStringLiteral("dd/MM")), line.haber.toString(),
                         line.saldo.toString());
    EXPECT_EQ(rows, (QStringList{"7001 VENTAS LOCALES 10/01 | 1000 | 1000",
                                 "7001 VENTAS LOCALES 05/02 | 500 | 1500",
                                 "7001 VENTAS CALLAO 20/02 | 10 | 1510"}));
    const std::vector<ConceptLine> purchases = computeMonthlyConceptLines(
        options("01", "03"), conceptItem(QStringLiteral("8001")), data::companyQuery());
    ASSERT_EQ(purchases.size(), 1u);
    EXPECT_EQ(purchases[0].saldo.toString(), QStringLiteral("-300"));
}

// A working month outside "00".."13" reads nothing: the fixed rows at zero.
TEST_P(MonthlyResultBooks, AWorkingMonthOutsideTheRangeGivesZeros) {
    for (const char* month : {"14", "3", "", "0'"}) {
        SCOPED_TRACE(month);
        const UnitResult result = computeMonthlyResult(options("01", month), data::companyStream());
        ASSERT_EQ(result.rows.size(), 8u);
        for (const ResultRow& row : result.rows)
            EXPECT_TRUE(row.total().isZero());
    }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, MonthlyResultBooks, ::testing::Values(sql::Kind::MySql, sql::Kind::File),
                         tandoril::testing::kindName);

using MonthlyResultDemoBooks = tandoril::testing::DemoBooksOnBothKinds;

TEST_F(MonthlyResultDemoBooks, GiveTheSameStatementOnBothKinds) {
    for (const char* unit : {"01", "02"}) {
        SCOPED_TRACE(unit);
        QStringList statements[2];
        for (const sql::Kind kind : {sql::Kind::MySql, sql::Kind::File}) {
            use(kind);
            statements[kind == sql::Kind::File] =
                rowsOf(computeMonthlyResult(options(unit, "12"), data::companyStream()));
        }
        EXPECT_GT(statements[0].size(), 8);
        EXPECT_EQ(statements[0], statements[1]);
    }
}
