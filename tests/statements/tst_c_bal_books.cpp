// The operating result by business unit and its detail computed from small books with figures worked out
// by hand, on the fixture's MariaDB and on a file company alike: sub-units merged into their concept, a
// short concept code kept apart from a longer one, the dollar line at its own rate, the line without
// concept in a row of its own, the blank class above "INGRESOS", the shares of the window's own base; the
// detail's running balance per account. The demo books give the same statement on both kinds.

#include "data/csql.h"
#include "statements/c_bal_compute.h"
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

// A row as "pg item | name | total | share".
QStringList rowsOf(const UnitResult& result) {
    QStringList rows;
    for (const ResultRow& row : result.rows)
        rows << QStringLiteral("%1 %2 | %3 | %4 | %5")
                    .arg(row.pg, row.item.trimmed(), row.nomi.trimmed(), row.total().toString(),
                         resultShare(row.total(), result.base()).value_or(Decimal()).toString());
    return rows;
}

QStringList linesOf(const std::vector<ConceptLine>& lines) {
    QStringList rows;
    for (const ConceptLine& line : lines)
        rows << QStringLiteral("%1 %2 %3 | %4 %5 | %6")
                    .arg(line.codigo.trimmed(), line.cc.trimmed(),
                         line.fechad.toString(QStringLiteral("dd/MM")), line.debe.toString(),
                         line.haber.toString(), line.saldo.toString());
    return rows;
}

class UnitResultBooks : public ::testing::TestWithParam<sql::Kind> {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        s_books = std::make_unique<tandoril::testing::BooksOnBothKinds>(
            QStringLiteral("tandoril_cbal"), QStringLiteral("CBAL.mdb"),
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

TEST_P(UnitResultBooks, UnitWithItsSubUnitsByConcept) {
    const UnitResult result = computeUnitResult(unitCode(QStringLiteral("01")), data::companyStream());
    EXPECT_EQ(rowsOf(result), (QStringList{
                                  " 1 9001 | TRIBUTOS | -30 | 1.59",
                                  "G0  | INGRESOS | 0 | 0",
                                  "G1 70 | CORTO | 375.6 | 19.92",
                                  "G1 7001 | VENTAS | 1510 | 80.08",
                                  "G8  | ------------------------------ | 0 | 0",
                                  "G9  | Total Ingresos | 1885.6 | 100",
                                  "P0  | EGRESOS | 0 | 0",
                                  "P1  | Sin concepto | -40 | 2.12",
                                  "P1 8001 | COMPRAS | -520 | 27.58",
                                  QString::fromUtf8("P1 8002 | Diseño y publicidad | -50 | 2.65"),
                                  "P8  | ------------------------------ | 0 | 0",
                                  "P9  | Total Egresos | -640 | 33.94",
                                  "R1  | ============================== | 0 | 0",
                                  QString::fromUtf8("R2  | Utilidad/Pérdida | 1245.6 | 66.06"),
                              }));
    EXPECT_EQ(result.base(), Decimal::fromString(QStringLiteral("1885.60")));
    EXPECT_EQ(unitResultLabels(result),
              (QStringList{"Sin concepto", "COMPRAS", QString::fromUtf8("Diseño y publicidad"),
                           QString::fromUtf8("Utilidad/Pérdida")}));
    EXPECT_EQ(unitResultValues(result), (QList<double>{40, 520, 50, 1245.6}));
}

// A sub-unit alone, a unit of another branch, a unit that does not exist and a prefix with LIKE's own
// characters: each its own lines only, never another run's figures.
TEST_P(UnitResultBooks, OtherUnitsAndCodesThatMatchNothing) {
    struct Case {
        const char* unit;
        const char* result;
    };
    const Case cases[] = {{"0101", "180"}, {"02", "999"}, {"0103", "0"}, {"0%", "0"}, {"_1", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        const UnitResult result =
            computeUnitResult(unitCode(QString::fromLatin1(c.unit)), data::companyStream());
        ASSERT_FALSE(result.rows.empty());
        EXPECT_EQ(result.rows.back().nomi, QString::fromUtf8("Utilidad/Pérdida"));
        EXPECT_EQ(result.rows.back().total().toString(), QString::fromLatin1(c.result));
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// The detail of a concept lists its lines account by account, the balance starting again at each; the
// detail of the row without concept lists the line whose account has none.
TEST_P(UnitResultBooks, DetailOfAConcept) {
    const QString unit = unitCode(QStringLiteral("01"));
    EXPECT_EQ(linesOf(computeConceptLines(unit, conceptItem(QStringLiteral("7001")), data::companyQuery())),
              (QStringList{"7011 01 10/01 | 0 1000 | 1000", "7011 0101 05/02 | 0 500 | 1500",
                           "7012 0102 20/02 | 0 10 | 10"}));
    EXPECT_EQ(linesOf(computeConceptLines(unit, conceptItem(QStringLiteral("70")), data::companyQuery())),
              (QStringList{"7021 0102 15/03 | 0 375.6 | 375.6"}));
    EXPECT_EQ(linesOf(computeConceptLines(unit, conceptItem(QString()), data::companyQuery())),
              (QStringList{"6591 01 10/02 | 40 0 | -40"}));
    const std::vector<ConceptLine> lines =
        computeConceptLines(unit, conceptItem(QStringLiteral("8001")), data::companyQuery());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].nombre.trimmed(), QStringLiteral("MERCADERIAS"));
    EXPECT_EQ(lines[0].glosa.trimmed(), QStringLiteral("LINEA 4"));
    EXPECT_EQ(lines[2].mesv, QStringLiteral("13"));
    EXPECT_EQ(lines[2].saldo.toString(), QStringLiteral("-520"));
}

INSTANTIATE_TEST_SUITE_P(BothKinds, UnitResultBooks, ::testing::Values(sql::Kind::MySql, sql::Kind::File),
                         tandoril::testing::kindName);

using UnitResultDemoBooks = tandoril::testing::DemoBooksOnBothKinds;

TEST_F(UnitResultDemoBooks, GiveTheSameStatementOnBothKinds) {
    for (const char* unit : {"01", "02", "0201"}) {
        SCOPED_TRACE(unit);
        QStringList statements[2];
        for (const sql::Kind kind : {sql::Kind::MySql, sql::Kind::File}) {
            use(kind);
            const UnitResult result =
                computeUnitResult(unitCode(QString::fromLatin1(unit)), data::companyStream());
            statements[kind == sql::Kind::File] = rowsOf(result);
            if (kind == sql::Kind::File) {
                EXPECT_FALSE(result.incomeTotal().isZero() && result.expenseTotal().isZero());
            }
        }
        EXPECT_GT(statements[0].size(), 8);
        EXPECT_EQ(statements[0], statements[1]);
    }
}
