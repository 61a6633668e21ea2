// The operating result's computation on hand-built record sets: the SQL text with every value bound and
// LIKE's characters escaped, the sign and the dollar conversion of a line, the shares of the base (none
// when it is zero), concepts merged only at their full width, the row of the lines without concept, and
// the runner: a blank unit reads nothing, a failed query gives the fixed rows at zero.

#include "statements/c_bal_compute.h"
#include "support/printers.h"

#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::statements;

namespace {

Decimal dec(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

struct Line {
    const char* cru;   // nullptr: NULL
    const char* code;  // nullptr: NULL
    const char* name;  // nullptr: NULL
    const char* haber; // debe is 0 unless haber is negative
    const char* moneda = "S";
    const char* tc = "1";
};

sql::RecordSet lines(const std::vector<Line>& rows) {
    sql::RecordSetBuilder builder({"cru", "debe", "haber", "tc", "moneda", "cuenta", "nombre"});
    const auto textOrNull = [&builder](const char* text) {
        if (text == nullptr)
            builder.appendNull();
        else
            builder.appendText(QString::fromUtf8(text));
    };
    for (const Line& line : rows) {
        textOrNull(line.cru);
        const Decimal amount = dec(line.haber);
        builder.appendNumber(amount < Decimal() ? -amount : Decimal());
        builder.appendNumber(amount < Decimal() ? Decimal() : amount);
        builder.appendNumber(dec(line.tc));
        builder.appendText(QString::fromLatin1(line.moneda));
        textOrNull(line.code);
        textOrNull(line.name);
        builder.endRow();
    }
    return builder.finish();
}

UnitResult yearly(const std::vector<Line>& rows) {
    return unitResultRows(lines(rows), [](const QString&) { return 0; });
}

QStringList rowsOf(const UnitResult& result) {
    QStringList out;
    for (const ResultRow& row : result.rows)
        out << QStringLiteral("%1|%2|%3|%4").arg(row.pg, row.item, row.nomi, row.total().toString());
    return out;
}

} // namespace

TEST(UnitResultQuery, BindsTheUnitAsAnEscapedPrefix) {
    const sql::Statement statement = unitResultQuery(unitCode(QStringLiteral("0_%")));
    EXPECT_TRUE(statement.text.contains(QStringLiteral("cc LIKE ? escape '\\'")));
    EXPECT_EQ(statement.params, (QVariantList{QStringLiteral("0\\_\\%%")}));
    const sql::Statement detail =
        conceptLinesQuery(unitCode(QStringLiteral("01")), conceptItem(QStringLiteral("70")));
    EXPECT_EQ(detail.params, (QVariantList{QStringLiteral("01%"), QStringLiteral("70")}));
    EXPECT_TRUE(detail.text.contains(QStringLiteral("and plan0.icg=?  ORDER BY")));
    // The row without concept asks for the accounts without one, those missing from the chart too.
    EXPECT_TRUE(conceptLinesQuery(unitCode(QStringLiteral("01")), conceptItem(QString()))
                    .text.contains(QStringLiteral("(plan0.icg=? or plan0.icg is null)")));
}

TEST(UnitResultLine, CreditMinusDebitDollarsAtTheirOwnRate) {
    struct Case {
        const char *debe, *haber, *moneda, *tc, *amount;
    };
    const Case cases[] = {
        {"0", "100", "D", "3.756", "375.6"},
        {"10.01", "0", "D", "3.3333", "-33.37"},
        {"50", "20", "S", "9", "-30"},
        {"0", "12", " ", "0", "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(lineAmount(dec(c.debe), dec(c.haber), QString::fromLatin1(c.moneda), dec(c.tc)),
                  dec(c.amount));
    }
    EXPECT_EQ(lineSide(dec("10.01"), QStringLiteral("D"), dec("3.3333")), dec("33.37"));
}

TEST(UnitResultShare, AgainstTheBaseAndNoneWhenItIsZero) {
    struct Case {
        const char *amount, *base;
        std::optional<const char*> share;
    };
    const Case cases[] = {
        {"-800", "1000", "80"},  {"200", "1000", "20"},      {"500", "800", "62.5"},
        {"-300", "800", "37.5"}, {"0", "800", std::nullopt}, {"150", "0", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " of " + c.base);
        const std::optional<Decimal> share = resultShare(dec(c.amount), dec(c.base));
        ASSERT_EQ(share.has_value(), c.share.has_value());
        if (share) {
            EXPECT_EQ(*share, dec(*c.share));
        }
    }
}

TEST(UnitResultRows, BaseIsTheIncomeOnAProfitElseTheExpenses) {
    EXPECT_EQ(yearly({{"G", "7001", "V", "1000"}, {"P", "8001", "C", "-800"}}).base(), dec("1000"));
    EXPECT_EQ(yearly({{"G", "7001", "V", "500"}, {"P", "8001", "C", "-800"}}).base(), dec("800"));
    EXPECT_EQ(yearly({{"G", "7001", "V", "300"}, {"P", "8001", "C", "-300"}}).base(), dec("300"));
    // Lines that cancel, and a loss without expenses: no base, so no shares.
    EXPECT_EQ(yearly({{"G", "7001", "V", "300"}, {"G", "7001", "V", "-300"}}).base(), Decimal());
    EXPECT_EQ(yearly({{"G", "7001", "V", "-50"}}).base(), Decimal());
}

// Concept codes are matched whole: "70" never takes "7001"'s lines nor the other way round, in whatever
// order the runs come. A concept met again (another sub-unit) adds to its row.
TEST(UnitResultRows, ConceptsMergeOnlyAtTheirFullWidth) {
    const UnitResult result = yearly({{"G", "7001", "VENTAS", "100"},
                                      {"G", "70", "CORTO", "5"},
                                      {"G", "7001", "VENTAS", "50"},
                                      {"G", "70  ", "CORTO", "1"}});
    EXPECT_EQ(rowsOf(result).mid(1, 2), (QStringList{"G1|70        |CORTO|6", "G1|7001      |VENTAS|150"}));
    EXPECT_EQ(result.incomeTotal(), dec("156"));
}

// Lines of accounts without concept (NULL or blank code) get "Sin concepto" of their run's class, never
// the "INGRESOS" heading; a NULL class is blank, sorts first and counts as expense.
TEST(UnitResultRows, LinesWithoutConceptHaveTheirOwnRow) {
    const UnitResult result = yearly({{"G", nullptr, nullptr, "40"},
                                      {"G", "    ", nullptr, "2"},
                                      {nullptr, "9001", nullptr, "-7"},
                                      {"P", "8001", "C", "-10"}});
    EXPECT_EQ(rowsOf(result), (QStringList{
                                  " 1|9001      | |-7",
                                  "G0|          |INGRESOS|0",
                                  "G1|          |Sin concepto|42",
                                  "G8|          |------------------------------|0",
                                  "G9|          |Total Ingresos|42",
                                  "P0|          |EGRESOS|0",
                                  "P1|8001      |C|-10",
                                  "P8|          |------------------------------|0",
                                  "P9|          |Total Egresos|-17",
                                  "R1|          |==============================|0",
                                  QString::fromUtf8("R2|          |Utilidad/Pérdida|25"),
                              }));
}

// A blank unit reads nothing; a failed query gives the fixed rows at zero, never the lines it read before
// it failed; the lines come through the runner in chunks, a concept's run going on across them.
TEST(UnitResultRunner, ReadsThroughTheRunnerItIsGiven) {
    const sql::RecordSet first = lines({{"G", "7001", "V", "10"}});
    const sql::RecordSet second = lines({{"G", "7001", "V", "5"}, {"P", "8001", "C", "-4"}});
    int queries = 0;
    bool fail = true;
    const sql::Stream stream = [&](const sql::Statement&, const sql::ChunkSink& sink) {
        ++queries;
        sink(first);
        if (fail)
            return false;
        sink(second);
        return true;
    };
    EXPECT_EQ(computeUnitResult(unitCode(QString()), stream).rows.size(), 8u);
    EXPECT_EQ(queries, 0);
    const UnitResult failed = computeUnitResult(unitCode(QStringLiteral("01")), stream);
    EXPECT_EQ(queries, 1);
    ASSERT_EQ(failed.rows.size(), 8u);
    EXPECT_EQ(failed.base(), Decimal());

    fail = false;
    const UnitResult read = computeUnitResult(unitCode(QStringLiteral("01")), stream);
    EXPECT_EQ(rowsOf(read)[1], QStringLiteral("G1|7001      |V|15"));
    EXPECT_EQ(read.rows.back().total(), dec("11"));

    const sql::Query failing = [&queries](const sql::Statement&) -> const sql::RecordSet* {
        ++queries;
        return nullptr;
    };
    EXPECT_TRUE(computeConceptLines(unitCode(QString()), conceptItem(QString()), failing).empty());
    EXPECT_TRUE(computeConceptLines(unitCode(QStringLiteral("01")), conceptItem(QString()), failing).empty());
    EXPECT_EQ(queries, 3);
}
