// The expenses by business unit and their detail computed from small books with figures worked out by
// hand, on the fixture's MariaDB and on a file company alike: a prefix over a date range by unit under the
// headings of the first-level units, lines out of the range and lines without unit left out, soles and
// dollars, prefixes with LIKE's own characters matching nothing; the detail of one unit and of all units
// with a running balance per unit. The demo books give the same statement on both kinds.

#include "data/csql.h"
#include "statements/c_bal2_compute.h"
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

// The books' units, as the company holds them.
std::vector<BusinessUnit> companyUnits() {
    std::vector<BusinessUnit> units;
    if (const sql::RecordSet* rows =
            data::companyQuery()({QStringLiteral("SELECT codigo,nom FROM zep_cc ORDER BY codigo"), {}}))
        for (qsizetype row = 0; row < rows->rowCount(); ++row)
            units.push_back({unitCode(textAt(*rows, row, 0)), textAt(*rows, row, 1).trimmed()});
    return units;
}

// A row as "item | name | amount | share".
QStringList rowsOf(const UnitExpenses& result) {
    QStringList rows;
    for (const ResultRow& row : result.rows)
        rows << QStringLiteral("%1 | %2 | %3 | %4")
                    .arg(row.item.trimmed(), row.nomi.trimmed().left(8), row.total().toString(),
                         unitExpenseShare(row.total(), result.total).value_or(Decimal()).toString());
    return rows;
}

QStringList linesOf(const std::vector<ConceptLine>& lines) {
    QStringList rows;
    for (const ConceptLine& line : lines)
        rows << QStringLiteral("%1 %2 | %3 %4 | %5")
                    .arg(line.codigo.trimmed(), line.fecha.toString(QStringLiteral("dd/MM")),
                         line.debe.toString(), line.haber.toString(), line.saldo.toString());
    return rows;
}

UnitExpenseOptions firstQuarter(const char* account, int currency = 1) {
    return {QString::fromLatin1(account), QDate(2024, 1, 1), QDate(2024, 3, 31), currency};
}

class UnitExpenseBooks : public ::testing::TestWithParam<sql::Kind> {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        s_books = std::make_unique<tandoril::testing::BooksOnBothKinds>(
            QStringLiteral("tandoril_cbal2"), QStringLiteral("CBAL2.mdb"),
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

// Prefix 6 over the first quarter: 01 with its own line and its heading, 0101 and 0102; April's and
// December's lines are out of the range.
TEST_P(UnitExpenseBooks, PrefixByUnitInTheRange) {
    const UnitExpenses result = computeUnitExpenses(firstQuarter("6"), companyUnits(), data::companyStream());
    EXPECT_EQ(rowsOf(result), (QStringList{"01 | ADMINIST | -40 | 10.256", "01 | ADMINIST | 0 | 0",
                                           "0101 | LIMA | -300 | 76.923", "0102 | CALLAO | -50 | 12.821",
                                           " | ======== | 0 | 0", " | Total | -390 | 100"}));
    EXPECT_EQ(unitExpenseLabels(result), (QStringList{"ADMINISTRACION", "ADMINISTRACION", "LIMA", "CALLAO"}));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// Prefix 70 over the year: the line without unit is left out; soles take the dollar line at its rate,
// dollars the local lines divided by theirs. Prefixes with LIKE's characters and unknown accounts match
// nothing.
TEST_P(UnitExpenseBooks, CurrenciesAndPrefixesThatMatchNothing) {
    struct Case {
        const char* account;
        int currency;
        const char* unit0102;
        const char* total;
    };
    const Case cases[] = {{"70", 1, "385.6", "2884.6"},
                          {"70", 2, "110", "2609"},
                          {"7%", 1, "", "0"},
                          {"_0", 1, "", "0"},
                          {"99", 1, "", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        UnitExpenseOptions options{QString::fromLatin1(c.account), QDate(2024, 1, 1), QDate(2024, 12, 31),
                                   c.currency};
        const UnitExpenses result = computeUnitExpenses(options, companyUnits(), data::companyStream());
        EXPECT_EQ(result.total.toString(), QString::fromLatin1(c.total));
        QString unit0102;
        for (const ResultRow& row : result.rows)
            if (row.item == unitCode(QStringLiteral("0102")))
                unit0102 = row.total().toString();
        EXPECT_EQ(unit0102, QString::fromLatin1(c.unit0102));
    }
}

// The detail of one unit, and of all units ("Todos los Códigos"): the lines without unit first, each
// unit's balance starting again.
TEST_P(UnitExpenseBooks, DetailOfOneUnitAndOfAll) {
    EXPECT_EQ(linesOf(computeUnitExpenseLines(firstQuarter("6"), unitCode(QStringLiteral("0101")), false,
                                              data::companyQuery())),
              (QStringList{"0101 20/01 | 300 0 | -300"}));
    const UnitExpenseOptions options{QStringLiteral("7"), QDate(2024, 1, 1), QDate(2024, 2, 29), 1};
    EXPECT_EQ(linesOf(computeUnitExpenseLines(options, unitCode(QStringLiteral("0101")), true,
                                              data::companyQuery())),
              (QStringList{" 12/01 | 0 77 | 77", "01 10/01 | 0 1000 | 1000", "0101 05/02 | 0 500 | 500",
                           "0102 20/02 | 0 10 | 10", "02 11/01 | 0 999 | 999"}));
    const std::vector<ConceptLine> lines =
        computeUnitExpenseLines(options, unitCode(QStringLiteral("0102")), false, data::companyQuery());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].nombre.trimmed(), QStringLiteral("CALLAO"));
    EXPECT_EQ(lines[0].glosa.trimmed(), QStringLiteral("LINEA 12"));
    EXPECT_EQ(lines[0].mesv, QStringLiteral("02"));
}

INSTANTIATE_TEST_SUITE_P(BothKinds, UnitExpenseBooks, ::testing::Values(sql::Kind::MySql, sql::Kind::File),
                         tandoril::testing::kindName);

using UnitExpenseDemoBooks = tandoril::testing::DemoBooksOnBothKinds;

TEST_F(UnitExpenseDemoBooks, GiveTheSameStatementOnBothKinds) {
    for (const int currency : {1, 2}) {
        SCOPED_TRACE(currency);
        QStringList statements[2];
        for (const sql::Kind kind : {sql::Kind::MySql, sql::Kind::File}) {
            use(kind);
            const UnitExpenseOptions options{QStringLiteral("6"), QDate(1990, 1, 1), QDate(2099, 12, 31),
                                             currency};
            const UnitExpenses result = computeUnitExpenses(options, companyUnits(), data::companyStream());
            EXPECT_FALSE(result.total.isZero());
            EXPECT_TRUE(result.hasUnits());
            statements[kind == sql::Kind::File] = rowsOf(result);
        }
        EXPECT_GT(statements[0].size(), 3);
        EXPECT_EQ(statements[0], statements[1]);
    }
}
