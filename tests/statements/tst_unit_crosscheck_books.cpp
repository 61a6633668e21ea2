// The statements by business unit agree with each other over the same lines, on the fixture's MariaDB and
// on a file company: the result of a unit in the operating result (every month "00" to "13") equals the
// total of the unit and its sub-units in the balances per unit (month mode, which leaves the closing month
// "13" out) plus that unit's closing-month lines. Checked on small books with an opening and a closing
// line, a dollar line, a line without unit and one without concept, and on the demo books.

#include "data/csql.h"
#include "statements/c_bal_compute.h"
#include "statements/c_scc_compute.h"
#include "statements/unitresultbooks.h"
#include "support/application.h"
#include "support/bookcompany.h"
#include "support/demobothkinds.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"

#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::statements;

namespace {

std::vector<BusinessUnit> companyUnits() {
    std::vector<BusinessUnit> units;
    if (const sql::RecordSet* rows =
            data::companyQuery()({QStringLiteral("SELECT codigo,nom FROM zep_cc ORDER BY codigo"), {}}))
        for (qsizetype row = 0; row < rows->rowCount(); ++row)
            units.push_back({unitCode(textAt(*rows, row, 0)), textAt(*rows, row, 1).trimmed()});
    return units;
}

struct Figures {
    Decimal result;       // the operating result of the unit
    Decimal closingLines; // the part of it booked in month "13"
    Decimal balances;     // the unit and its sub-units in the balances per unit
};

Figures figuresOf(const QString& unit) {
    Figures figures;
    figures.result = computeUnitResult(unitCode(unit), data::companyStream()).rows.back().total();
    // The same lines with the closing month apart: the result row's second month holds it.
    sql::Statement withMonths = unitResultQuery(unitCode(unit));
    withMonths.text.replace(QStringLiteral("SELECT plan0.cru,"), QStringLiteral("SELECT plan0.cru,mesv,"));
    const UnitResult split = streamUnitResult(
        withMonths, [](const QString& mesv) { return mesv == QLatin1String("13") ? 1 : 0; },
        data::companyStream());
    figures.closingLines = split.rows.back().months[1];
    SccOptions options;
    options.from = unitCode(unit);
    options.to = unit.trimmed().leftJustified(kUnitWidth, u'Z');
    figures.balances = unitAndSubUnitsTotal(computeScc(options, companyUnits(), data::companyStream()), unit);
    return figures;
}

class UnitCrossCheck : public ::testing::TestWithParam<sql::Kind> {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        s_books = std::make_unique<tandoril::testing::BooksOnBothKinds>(
            QStringLiteral("tandoril_unitcheck"), QStringLiteral("UNITCHECK.mdb"),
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

// 01 with 0101 and 0102: 1245.60, of which the closing line of 0101 is -20; 0101 alone; 02 without
// sub-units or a closing line.
TEST_P(UnitCrossCheck, ResultEqualsTheUnitAndItsSubUnits) {
    struct Case {
        const char* unit;
        const char* result;
        const char* closing;
    };
    for (const Case& c : {Case{"01", "1245.6", "-20"}, Case{"0101", "180", "-20"}, Case{"02", "999", "0"}}) {
        SCOPED_TRACE(c.unit);
        const Figures figures = figuresOf(QString::fromLatin1(c.unit));
        EXPECT_EQ(figures.result.toString(), QString::fromLatin1(c.result));
        EXPECT_EQ(figures.closingLines.toString(), QString::fromLatin1(c.closing));
        EXPECT_EQ(figures.balances, figures.result - figures.closingLines);
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(BothKinds, UnitCrossCheck, ::testing::Values(sql::Kind::MySql, sql::Kind::File),
                         tandoril::testing::kindName);

using UnitCrossCheckDemoBooks = tandoril::testing::DemoBooksOnBothKinds;

TEST_F(UnitCrossCheckDemoBooks, HoldsOnBothKinds) {
    for (const char* unit : {"01", "02", "0201"}) {
        SCOPED_TRACE(unit);
        Decimal results[2];
        for (const sql::Kind kind : {sql::Kind::MySql, sql::Kind::File}) {
            use(kind);
            const Figures figures = figuresOf(QString::fromLatin1(unit));
            EXPECT_EQ(figures.balances, figures.result - figures.closingLines);
            results[kind == sql::Kind::File] = figures.result;
        }
        EXPECT_FALSE(results[0].isZero());
        EXPECT_EQ(results[0], results[1]);
    }
}
