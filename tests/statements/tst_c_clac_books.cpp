// The balances per account read from small books on the fixture's MariaDB and on a file company alike:
// the month totals of the chart cut at the working month, the management signs, and the unit rows of an
// expense account from its lines (the line without unit and the closing month left out).

#include "data/csql.h"
#include "statements/c_clac_compute.h"
#include "statements/unitbooks.h"
#include "support/application.h"
#include "support/bookcompany.h"
#include "support/printers.h"

#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::statements;

namespace {

// Codes are padded to ten characters, and "0101" and "0102" sit under "01". The expected unit
// names below pair a unit with its first-level one, so LIMA becomes "LIMA / ADMINISTRACION", while
// a first-level unit is paired with itself.
const std::vector<BusinessUnit> kUnits = {{"01        ", "ADMINISTRACION"},
                                          {"0101      ", "LIMA"},
                                          {"0102      ", "AREQUIPA"},
                                          {"02        ", "VENTAS"}};

// "code|name|ape ene feb mar abr may jun|tot"
QStringList shown(const std::vector<AclaRow>& rows) {
    // Slot 0 is the opening and 1 to 6 are January to June, enough to show the cut after April.
    // The name is trimmed because unit rows carry an indented one; the code keeps its indent,
    // which tells those rows apart in the expected lists.
    QStringList out;
    for (const AclaRow& r : rows) {
        QStringList amounts;
        for (int m = 0; m <= 6; ++m)
            amounts << r.months[m].toString();
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(r.cuenta, r.nombre.trimmed(), amounts.join(u' '), r.tot.toString());
    }
    return out;
}

// The books are written once for the whole suite and shared by both kinds, so a test must only
// read them. SetUp points the company at the kind under test before the body asks for
// companyQuery() or companyStream().
class ClacBooks : public ::testing::TestWithParam<sql::Kind> {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::coreApp();
        s_books = std::make_unique<tandoril::testing::BooksOnBothKinds>(
            QStringLiteral("tandoril_clac"), QStringLiteral("CLAC.mdb"),
            [](sql::Connection& books, sql::Kind, QString* failure) {
                return tandoril::testing::writeUnitBooks(books, failure);
            });
    }
    static void TearDownTestSuite() { s_books.reset(); }
    void SetUp() override {
        ASSERT_TRUE(s_books->made());
        s_books->use(GetParam());
    }
    static inline std::unique_ptr<tandoril::testing::BooksOnBothKinds> s_books;
};

} // namespace

// An account row and its unit rows come from different sources and need not add up: 6011 totals
// -200 from the chart's months, while its units give -20 - 300 - 200 = -520 from the lines. 1041
// gets no unit rows.
TEST_P(ClacBooks, MonthlyManagementWithUnitRows) {
    ClacOptions options;
    options.from = QStringLiteral("1041");
    options.to = QStringLiteral("7011");
    options.level = 2;
    options.workingMonth = QStringLiteral("04");
    EXPECT_EQ(shown(computeClac(options, kUnits, data::companyQuery(), data::companyStream())),
              (QStringList{
                  "1041|Banco|0 300 0 0 0 0 0|300",
                  "6011|Personal|-100 0 -100 0 0 0 0|-200",
                  "    01|ADMINISTRACION / ADMINISTRACION|0 -20 0 0 0 0 0|-20",
                  "    0101|LIMA / ADMINISTRACION|0 0 -300 0 0 0 0|-300",
                  "    0102|AREQUIPA / ADMINISTRACION|0 -200 0 0 0 0 0|-200",
                  "7011|Ventas|0 500 0 500 0 0 0|1000",
                  "    01|ADMINISTRACION / ADMINISTRACION|50 0 0 0 0 0 0|50",
                  "    0101|LIMA / ADMINISTRACION|0 1000 0 375 0 0 0|1375",
                  "    02|VENTAS / VENTAS|0 0 500 0 0 0 0|500",
              }));
}

// The range compares codes as text, so "6011" falls between "6" and "6999". January's 10 is
// carried through April, the months after it stay at 0, and the accounting view leaves the total
// at 0.
TEST_P(ClacBooks, AccumulatedDollarsInTheAccountingView) {
    ClacOptions options;
    options.from = QStringLiteral("6");
    options.to = QStringLiteral("6999");
    options.currency = 2;
    options.period = 2;
    options.view = 2;
    options.workingMonth = QStringLiteral("04");
    EXPECT_EQ(shown(computeClac(options, kUnits, data::companyQuery(), data::companyStream())),
              (QStringList{"6011|Personal|0 10 10 10 10 0 0|0"}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ClacBooks, ::testing::Values(sql::Kind::MySql, sql::Kind::File),
                         tandoril::testing::kindName);
