// The monthly operating result's computation on hand-built record sets: the working month bound beside
// the unit, each line in its month with "00" and "13" in December, a working month outside "00".."13"
// that reads nothing, and the detail in date order with one balance across the concept's accounts.

#include "statements/c_tavin_compute.h"
#include "support/printers.h"

#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::statements;

namespace {

Decimal dec(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

MonthlyResultOptions options(const char* month) {
    return {unitCode(QStringLiteral("01")), QString::fromLatin1(month)};
}

} // namespace

TEST(MonthlyResultQuery, BindsTheUnitAndTheWorkingMonth) {
    const sql::Statement statement = monthlyResultQuery(options("03"));
    EXPECT_EQ(statement.params, (QVariantList{QStringLiteral("01%"), QStringLiteral("03")}));
    EXPECT_TRUE(statement.text.contains(QStringLiteral("cc LIKE ? escape '\\' and mesv<=?")));
    const sql::Statement detail =
        monthlyConceptLinesQuery(options("03"), conceptItem(QStringLiteral("7001")));
    EXPECT_EQ(detail.params,
              (QVariantList{QStringLiteral("01%"), QStringLiteral("7001"), QStringLiteral("03")}));
}

// Each line in its month; the opening "00", December and the closing "13" in December.
TEST(MonthlyResultRows, LinesGoToTheirMonth) {
    struct Case {
        const char* mesv;
        int month;
    };
    const Case cases[] = {{"01", 0}, {"11", 10}, {"12", 11}, {"00", 11}, {"13", 11}, {" 5", 4}, {"", 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mesv);
        EXPECT_EQ(resultMonth(QString::fromLatin1(c.mesv)), c.month);
    }
}

TEST(MonthlyResultRunner, ReadsThroughTheRunnerItIsGiven) {
    sql::RecordSetBuilder builder({"cru", "debe", "haber", "tc", "moneda", "cuenta", "nombre", "mesv"});
    for (const auto& [cru, debe, haber, mesv] :
         {std::tuple{"G", "0", "10", "02"}, std::tuple{"P", "4", "0", "13"},
          std::tuple{"P", "1", "0", "00"}}) {
        builder.appendText(QString::fromLatin1(cru));
        builder.appendNumber(dec(debe));
        builder.appendNumber(dec(haber));
        builder.appendNumber(dec("1"));
        builder.appendText(QStringLiteral("S"));
        builder.appendText(QStringLiteral("7001"));
        builder.appendText(QStringLiteral("V"));
        builder.appendText(QString::fromLatin1(mesv));
        builder.endRow();
    }
    const sql::RecordSet rows = builder.finish();
    int queries = 0;
    const sql::Stream answering = [&](const sql::Statement&, const sql::ChunkSink& sink) {
        ++queries;
        sink(rows);
        return true;
    };
    const sql::Query failing = [&queries](const sql::Statement&) -> const sql::RecordSet* {
        ++queries;
        return nullptr;
    };
    const UnitResult result = computeMonthlyResult(options("13"), answering);
    EXPECT_EQ(queries, 1);
    EXPECT_EQ(result.rows.back().months[1], dec("10"));
    EXPECT_EQ(result.rows.back().months[11], dec("-5"));
    EXPECT_EQ(result.rows.back().total(), dec("5"));

    // A working month outside "00".."13" reads nothing: the fixed rows at zero.
    for (const char* month : {"14", "3", "", "0'"}) {
        SCOPED_TRACE(month);
        const UnitResult none = computeMonthlyResult(options(month), answering);
        EXPECT_EQ(none.rows.size(), 8u);
        EXPECT_TRUE(computeMonthlyConceptLines(options(month), conceptItem(QString()), failing).empty());
    }
    EXPECT_EQ(queries, 1);
}

// The query gives the lines by unit and account; the detail puts them in date order and runs one balance
// across the accounts.
TEST(MonthlyConceptLines, DateOrderWithOneBalance) {
    sql::RecordSetBuilder builder({"cuenta", "nombre", "cc", "fecha", "debe", "haber", "moneda", "tc"});
    for (const auto& [cc, account, day, haber] :
         {std::tuple{"01", "A", 20, "5"}, std::tuple{"01", "B", 3, "7"},
          std::tuple{"0101", "A", 10, "100"}}) {
        builder.appendText(QStringLiteral("7001"));
        builder.appendText(QString::fromLatin1(account));
        builder.appendText(QString::fromLatin1(cc));
        builder.appendDate(QDate(2024, 1, day));
        builder.appendNumber(Decimal());
        builder.appendNumber(dec(haber));
        builder.appendText(QStringLiteral("D"));
        builder.appendNumber(dec("2"));
        builder.endRow();
    }
    QStringList rows;
    for (const ConceptLine& line : monthlyConceptLines(builder.finish()))
        rows << QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(line.nombre, QString::number(line.fecha.day()), line.haber.toString(),
                         line.saldo.toString(), line.cc.isEmpty() ? QStringLiteral("-") : line.cc);
    EXPECT_EQ(rows, (QStringList{"B 3 14 14 -", "A 10 200 214 -", "A 20 10 224 -"}));
}
