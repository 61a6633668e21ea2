// The expenses by business unit's computation on hand-built record sets: every value bound and LIKE's
// characters escaped, the amount of a line in soles and in dollars (a rate of 0 giving 0), units merged
// only at their full width, lines without unit left out, the headings of the first-level units, the shares
// of the window's own total (none when it is zero), the detail's running balance per unit, and the
// runner: no account or a reversed range reads nothing, a failed query gives the fixed rows at zero.

#include "statements/c_bal2_compute.h"
#include "support/printers.h"

#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::statements;

namespace {

Decimal dec(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

struct Line {
    const char* cc; // nullptr: NULL
    const char* nom;
    const char* haber; // debe is 0 unless haber is negative
    const char* moneda = "S";
    const char* tc = "1";
};

sql::RecordSet lines(const std::vector<Line>& rows) {
    sql::RecordSetBuilder builder({"cc", "nom", "debe", "haber", "tc", "moneda", "vou", "mesv"});
    for (const Line& line : rows) {
        if (line.cc == nullptr)
            builder.appendNull();
        else
            builder.appendText(QString::fromLatin1(line.cc));
        builder.appendText(QString::fromLatin1(line.nom));
        const Decimal amount = dec(line.haber);
        builder.appendNumber(amount < Decimal() ? -amount : Decimal());
        builder.appendNumber(amount < Decimal() ? Decimal() : amount);
        builder.appendNumber(dec(line.tc));
        builder.appendText(QString::fromLatin1(line.moneda));
        builder.appendNumber(Decimal(1));
        builder.appendText(QStringLiteral("01"));
        builder.endRow();
    }
    return builder.finish();
}

const std::vector<BusinessUnit> kUnits = {{unitCode("01"), "ADMINISTRACION"},
                                          {unitCode("0101"), "LIMA"},
                                          {unitCode("0102"), "CALLAO"},
                                          {unitCode("02"), "VENTAS"}};

UnitExpenses expenses(const std::vector<Line>& rows, int currency = 1) {
    UnitExpenseBuilder builder(currency);
    builder.add(lines(rows));
    return builder.finish(kUnits);
}

// A row as "pg|item|name|amount|share".
QStringList rowsOf(const UnitExpenses& result) {
    QStringList out;
    for (const ResultRow& row : result.rows)
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(row.pg, row.item.trimmed(), row.nomi.left(5), row.total().toString(),
                        unitExpenseShare(row.total(), result.total).value_or(Decimal()).toString());
    return out;
}

UnitExpenseOptions options(const char* account, QDate from = {2024, 1, 1}, QDate to = {2024, 3, 31}) {
    return {QString::fromLatin1(account), from, to, 1};
}

} // namespace

TEST(UnitExpenseQuery, BindsThePrefixEscapedAndTheDates) {
    const sql::Statement statement = unitExpenseQuery(options("6_%"));
    EXPECT_TRUE(statement.text.contains(QStringLiteral("zep_vou.cuenta LIKE ? escape '\\' and fecha>=? and "
                                                       "fecha<=?")));
    EXPECT_EQ(statement.params,
              (QVariantList{QStringLiteral("6\\_\\%%"), QDate(2024, 1, 1), QDate(2024, 3, 31)}));
    const sql::Statement one = unitExpenseLinesQuery(options("63"), unitCode("0101"), false);
    EXPECT_TRUE(one.text.contains(QStringLiteral(" and zep_vou.cc=? ")));
    EXPECT_EQ(one.params, (QVariantList{"63%", "0101", QDate(2024, 1, 1), QDate(2024, 3, 31)}));
    const sql::Statement all = unitExpenseLinesQuery(options("63"), unitCode("0101"), true);
    EXPECT_FALSE(all.text.contains(QStringLiteral("zep_vou.cc=?")));
    EXPECT_EQ(all.params.size(), 3);
}

// 0101 -500 and 0102 -300 under their heading 01; "01" itself never takes 0101's lines; a line without unit
// is in no row and not in the total.
TEST(UnitExpenseRows, UnitsUnderTheirHeadingsWithShares) {
    const UnitExpenses result = expenses({{"0101", "LIMA", "-200"},
                                          {"0102", "CALLAO", "-300"},
                                          {nullptr, "", "-1000"},
                                          {"0101", "LIMA", "-300"}});
    EXPECT_EQ(rowsOf(result), (QStringList{"1|01|ADMIN|0|0", "1|0101|LIMA|-500|62.5",
                                           "1|0102|CALLA|-300|37.5", "R1||=====|0|0", "XX||Total|-800|100"}));
    EXPECT_EQ(unitExpenseLabels(result), (QStringList{"ADMINISTRACION", "LIMA", "CALLAO"}));
    EXPECT_EQ(unitExpenseValues(result), (QList<double>{0, 500, 300}));

    // A first-level unit with lines of its own is listed twice; a unit missing from the list has no name.
    const UnitExpenses own = expenses({{"01", "ADMINISTRACION", "-100"}, {"0103", "", "-50"}});
    EXPECT_EQ(rowsOf(own), (QStringList{"1|01|ADMIN|-100|66.667", "1|01|ADMIN|0|0", "1|0103||-50|33.333",
                                        "R1||=====|0|0", "XX||Total|-150|100"}));
}

TEST(UnitExpenseRows, AmountsInEitherCurrency) {
    struct Case {
        Line line;
        int currency;
        const char* amount;
    };
    const Case cases[] = {
        {{"02", "V", "100", "D", "3.756"}, 1, "375.6"},  {{"02", "V", "375.60", "S", "3.756"}, 2, "100"},
        {{"02", "V", "375.60", "S", "0"}, 2, "0"},       {{"02", "V", "100", "D", "3.756"}, 2, "100"},
        {{"02", "V", "-10.005", "S", "1"}, 1, "-10.01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.haber);
        EXPECT_EQ(expenses({c.line}, c.currency).total.toString(), QString::fromLatin1(c.amount));
    }
}

// Units cancelling out give a zero total: no row shows a share.
TEST(UnitExpenseRows, ZeroTotalShowsNoShare) {
    const UnitExpenses result = expenses({{"0101", "LIMA", "-100"}, {"0102", "CALLAO", "100"}});
    EXPECT_TRUE(result.total.isZero());
    for (const ResultRow& row : result.rows)
        EXPECT_FALSE(unitExpenseShare(row.total(), result.total).has_value()) << row.item.toStdString();
}

TEST(UnitExpenseLines, RunningBalancePerUnitInTheCurrency) {
    const std::vector<ConceptLine> detail = unitExpenseLines(
        lines(
            {{"0101", "LIMA", "-100"}, {"0101", "LIMA", "30"}, {"0102", "CALLAO", "-375.60", "S", "3.756"}}),
        2);
    ASSERT_EQ(detail.size(), 3u);
    EXPECT_EQ(detail[0].codigo.trimmed(), QStringLiteral("0101"));
    EXPECT_EQ(detail[1].saldo.toString(), QStringLiteral("-70"));
    EXPECT_EQ(detail[2].nombre, QStringLiteral("CALLAO"));
    EXPECT_EQ(detail[2].debe.toString(), QStringLiteral("100"));
    EXPECT_EQ(detail[2].saldo.toString(), QStringLiteral("-100"));
}

// No account or a reversed range reads nothing; a failed query gives the fixed rows at zero, never the
// lines read before it failed; a unit's run goes on across chunks.
TEST(UnitExpenseRunner, ReadsThroughTheRunnerItIsGiven) {
    const sql::RecordSet first = lines({{"0101", "LIMA", "-10"}});
    const sql::RecordSet second = lines({{"0101", "LIMA", "-5"}, {"02", "VENTAS", "-4"}});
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
    const QStringList fixed = {"R1||=====|0|0", "XX||Total|0|0"};
    EXPECT_EQ(rowsOf(computeUnitExpenses(options(" "), kUnits, stream)), fixed);
    EXPECT_EQ(rowsOf(computeUnitExpenses(options("6", {2024, 3, 1}, {2024, 2, 1}), kUnits, stream)), fixed);
    EXPECT_EQ(queries, 0);
    EXPECT_EQ(rowsOf(computeUnitExpenses(options("6"), kUnits, stream)), fixed);
    EXPECT_EQ(queries, 1);

    fail = false;
    const UnitExpenses read = computeUnitExpenses(options("6"), kUnits, stream);
    EXPECT_EQ(rowsOf(read), (QStringList{"1|01|ADMIN|0|0", "1|0101|LIMA|-15|78.947", "1|02|VENTA|-4|21.053",
                                         "1|02|VENTA|0|0", "R1||=====|0|0", "XX||Total|-19|100"}));

    const sql::Query failing = [&queries](const sql::Statement&) -> const sql::RecordSet* {
        ++queries;
        return nullptr;
    };
    EXPECT_TRUE(computeUnitExpenseLines(options("6", {2024, 3, 1}, {2024, 2, 1}), {}, true, failing).empty());
    EXPECT_TRUE(computeUnitExpenseLines(options("6"), {}, true, failing).empty());
    EXPECT_EQ(queries, 3);
}
