// The balances per business unit read from small books on the fixture's MariaDB and on a file company
// alike: the range 01..0199 with its heading, the first-level unit's own lines, concept rows before the
// sub-units, the closing month and the line without unit left out, the dollar line at its rate.

#include "data/csql.h"
#include "statements/c_scc_compute.h"
#include "statements/unitbooks.h"
#include "support/application.h"
#include "support/bookcompany.h"
#include "support/printers.h"

#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::statements;

namespace {

// Codes are padded to ten characters, the width at which the query binds its range.
const std::vector<BusinessUnit> kUnits = {{"01        ", "ADMINISTRACION"},
                                          {"0101      ", "LIMA"},
                                          {"0102      ", "AREQUIPA"},
                                          {"02        ", "VENTAS"}};

// Gives one string per row, "code|name|thirteen amounts|total". Trimming the code drops both its
// padding and a concept's indent, so a concept row is told from a unit row by the four spaces left
// before its name.
QStringList shown(const SccStatement& statement) {
    QStringList rows;
    for (const SccRow& r : statement.rows) {
        QStringList amounts;
        for (const Decimal& m : r.row.months)
            amounts << m.toString();
        rows << QStringLiteral("%1|%2|%3|%4")
                    .arg(r.row.cuenta.trimmed(), r.row.nombre, amounts.join(u' '), r.row.tot.toString());
    }
    return rows;
}

// The books are written once per kind for the whole suite and shared through a static pointer, so
// tests must only read them. SetUp selects the kind under test before the body asks for the
// company's stream.
class SccBooks : public ::testing::TestWithParam<sql::Kind> {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::coreApp();
        s_books = std::make_unique<tandoril::testing::BooksOnBothKinds>(
            QStringLiteral("tandoril_scc"), QStringLiteral("SCC.mdb"),
            [](sql::Connection& books, sql::Kind, QString* failure) {
                return tandoril::testing::writeUnitBooks(books, failure);
            });
    }
    // The pointer is static: without this reset the books would stay until the program ends.
    static void TearDownTestSuite() { s_books.reset(); }
    void SetUp() override {
        // A fatal failure here keeps the test body from running on books that were never written.
        ASSERT_TRUE(s_books->made());
        s_books->use(GetParam());
    }
    static inline std::unique_ptr<tandoril::testing::BooksOnBothKinds> s_books;
};

} // namespace

TEST_P(SccBooks, RangeWithConcepts) {
    SccOptions options;
    options.from = QStringLiteral("01");
    options.to = QStringLiteral("0199");
    // Level 2 adds the concept rows under each unit; the other test leaves the level alone and
    // gets headings and units only.
    options.level = 2;
    const SccStatement statement = computeScc(options, kUnits, data::companyStream());
    // The zero row is the heading of 01 and the next one holds its own lines, 50 - 20 = 30. Each
    // unit's concepts add up to it: LIMA's third month is 375 - 40 = 335. Unit 02 sorts after 0199
    // and stays out.
    EXPECT_EQ(shown(statement), (QStringList{
                                    "01|ADMINISTRACION|0 0 0 0 0 0 0 0 0 0 0 0 0|0",
                                    "01|ADMINISTRACION|50 -20 0 0 0 0 0 0 0 0 0 0 0|30",
                                    "6001|    Personal|0 -20 0 0 0 0 0 0 0 0 0 0 0|-20",
                                    "7001|    Ventas|50 0 0 0 0 0 0 0 0 0 0 0 0|50",
                                    "0101|LIMA|0 1000 -300 335 0 0 0 0 0 0 0 0 0|1035",
                                    "6001|    Personal|0 0 -300 0 0 0 0 0 0 0 0 0 0|-300",
                                    "|    Sin concepto|0 0 0 -40 0 0 0 0 0 0 0 0 0|-40",
                                    "7001|    Ventas|0 1000 0 375 0 0 0 0 0 0 0 0 0|1375",
                                    "0102|AREQUIPA|0 -200 0 0 0 0 0 0 0 0 0 0 0|-200",
                                    "6001|    Personal|0 -200 0 0 0 0 0 0 0 0 0 0 0|-200",
                                }));
    // Concept rows are not added again: January is -20 + 1000 - 200 = 780, and the total is 30 +
    // 1035 - 200 = 865.
    EXPECT_EQ(statement.footers[0], Decimal(50));
    EXPECT_EQ(statement.footers[1], Decimal(780));
    EXPECT_EQ(statement.footers[3], Decimal(335));
    EXPECT_EQ(statement.total, Decimal(865));
    EXPECT_EQ(unitAndSubUnitsTotal(statement, QStringLiteral("01")), Decimal(865));
}

TEST_P(SccBooks, RunningModeAndOtherRanges) {
    SccOptions options;
    options.from = QStringLiteral("0101");
    options.to = QStringLiteral("02");
    // Period 2 accumulates: LIMA goes 1000, 1000 - 300 = 700, 700 + 335 = 1035, then carries that
    // to the end with a zero total. Heading 01 appears although the range starts at 0101.
    options.period = 2;
    const SccStatement statement = computeScc(options, kUnits, data::companyStream());
    EXPECT_EQ(shown(statement),
              (QStringList{
                  "01|ADMINISTRACION|0 0 0 0 0 0 0 0 0 0 0 0 0|0",
                  "0101|LIMA|0 1000 700 1035 1035 1035 1035 1035 1035 1035 1035 1035 1035|0",
                  "0102|AREQUIPA|0 -200 -200 -200 -200 -200 -200 -200 -200 -200 -200 -200 -200|0",
                  "02|VENTAS|0 0 0 0 0 0 0 0 0 0 0 0 0|0",
                  "02|VENTAS|0 0 500 500 500 500 500 500 500 500 500 500 500|0",
              }));
    // The codes are in order, but no unit lies between them, so not even a heading is made.
    options.from = QStringLiteral("03");
    options.to = QStringLiteral("09");
    const SccStatement none = computeScc(options, kUnits, data::companyStream());
    EXPECT_TRUE(none.rows.empty());
    EXPECT_EQ(none.total, Decimal());
}

// Both kinds must give the very same rows.
INSTANTIATE_TEST_SUITE_P(BothKinds, SccBooks, ::testing::Values(sql::Kind::MySql, sql::Kind::File),
                         tandoril::testing::kindName);
