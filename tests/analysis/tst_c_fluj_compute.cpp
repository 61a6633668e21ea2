// The cash flow's computation without a database: the period builders (daily, weekly, monthly, a leap
// day, the turn of the year), the row list, the fill of the six periods with the section totals, the
// result and the running total, the conversion of dollar lines, and the rows tmpfc gets (one per concept,
// cancelled rows left out), the query texts and the whole computation through a query runner.

#include "analysis/c_fluj_compute.h"
#include "platform/sql/recordset.h"
#include "support/printers.h"

#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::analysis;
using text::Decimal;

namespace {

// Amounts are written as text so that they enter the computation as exact decimals; 0.333 given as
// a double would already be slightly off before any rounding is tested.
Decimal dec(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

// The order is day, month, year, the reverse of QDate's own. The three are plain ints, so a
// swapped pair compiles and may silently give another date or an invalid one.
QDate d(int day, int month, int year) {
    return QDate(year, month, day);
}

struct Account {
    const char* cuenta;
    const char* nombre;
    const char* icg; // null: no concept
    // Read only when icg is not null. An empty string here is a concept whose name is blank, which
    // is a different case from having no concept.
    const char* icgnom;
};

// The builder takes the cells by position, so the append calls must follow the order of the column
// list, with the same number of cells before each endRow().
sql::RecordSet accounts(const std::vector<Account>& list) {
    sql::RecordSetBuilder builder({"cuenta", "nombre", "icg", "icgnom"});
    for (const Account& a : list) {
        builder.appendText(QString::fromLatin1(a.cuenta));
        builder.appendText(QString::fromLatin1(a.nombre));
        // Both concept cells become null together, which keeps the row at four cells and gives the
        // row list an account without a concept.
        if (a.icg == nullptr) {
            builder.appendNull();
            builder.appendNull();
        } else {
            builder.appendText(QString::fromLatin1(a.icg));
            builder.appendText(QString::fromLatin1(a.icgnom));
        }
        builder.endRow();
    }
    return builder.finish();
}

struct Line {
    const char* cuenta;
    const char* moneda;
    const char* debe;
    const char* haber;
    QDate fechav;
};

sql::RecordSet lines(const std::vector<Line>& list) {
    // The columns stand in the order in which cashFlowLineQuery() selects them, so a set built
    // here can take the place of that query's result.
    sql::RecordSetBuilder builder({"cuenta", "moneda", "debe", "haber", "tc", "fechav", "fechad"});
    for (const Line& l : list) {
        builder.appendText(QString::fromLatin1(l.cuenta));
        builder.appendText(QString::fromLatin1(l.moneda));
        builder.appendNumber(dec(l.debe));
        builder.appendNumber(dec(l.haber));
        // The line's own rate stays at 1 while the tests pass 3.80 or 3.50 as the rate of the
        // computation. A dollar line of 50.00 is expected at 190.00, so converting by tc would
        // show up as 50.00.
        builder.appendNumber(Decimal(1));
        builder.appendDate(l.fechav);
        // fechad repeats the due date, so a line falls in the same period whichever of the two
        // columns is read.
        builder.appendDate(l.fechav);
        builder.endRow();
    }
    return builder.finish();
}

// "nombre|icgnom|p1..p6" with texts trimmed and amounts at two decimals.
QString show(const CashFlowRow& row) {
    // Four texts come before the six amounts: code, name, concept code and concept name. Trimming
    // drops the padding and the leading blank of account names, which the row list test checks on
    // the untrimmed fields.
    QStringList cells{row.code.trimmed(), row.name.trimmed(), row.icg.trimmed(), row.icgName.trimmed()};
    for (const Decimal& amount : row.amounts)
        cells << amount.toString(2);
    return cells.join(u'|');
}

QStringList show(const std::vector<CashFlowRow>& rows) {
    QStringList result;
    for (const CashFlowRow& row : rows)
        result << show(row);
    return result;
}

// A condition literal as the database servers take it.
QString serverDate(const QDate& date) {
    // In a QDate format two single quotes in a row stand for one literal quote, so 25/06/2024
    // becomes '20240625' with its quotes, ready to be put into the statement text.
    return date.toString(QStringLiteral("''yyyyMMdd''"));
}

// The comparison is exact: account names need their leading blank (" CLIENTES") and the section
// totals their two inner blanks. The result refers into rows, so the vector must outlive it.
const CashFlowRow& named(const std::vector<CashFlowRow>& rows, const QString& name) {
    for (const CashFlowRow& row : rows)
        if (row.name == name)
            return row;
    // Static because a reference to it is returned. A name that is not found then makes the
    // comparison fail with a readable text instead of reading past the end of the list.
    static const CashFlowRow none;
    return none;
}

} // namespace

struct PeriodCase {
    int kind;
    QDate start;
    // First and last day of each period, both inclusive. The test indexes six entries without
    // checking the size, so a shorter list would be read out of bounds.
    std::vector<std::pair<QDate, QDate>> expected;
};

class CashFlowPeriodsTest : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(CashFlowPeriodsTest, GivesTheSixPeriods) {
    const PeriodCase& c = GetParam();
    const CashFlowPeriods periods = cashFlowPeriods(c.kind, c.start);
    // The index is streamed into each failure message, because the expectations alone would not
    // tell which of the six periods is wrong.
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(periods[i].first, c.expected[i].first) << i;
        EXPECT_EQ(periods[i].last, c.expected[i].second) << i;
    }
}

// Daily and weekly periods count from the start date itself, so the weeks here run Wednesday to
// Tuesday. Monthly ones go back to the first of the start's month: 15/11/2024 gives 01/11 to
// 30/11. A start on the 31st checks that the shorter months after it are still whole months.
INSTANTIATE_TEST_SUITE_P(Kinds, CashFlowPeriodsTest,
                         ::testing::Values(PeriodCase{Daily,
                                                      d(28, 2, 2024),
                                                      {{d(28, 2, 2024), d(28, 2, 2024)},
                                                       {d(29, 2, 2024), d(29, 2, 2024)},
                                                       {d(1, 3, 2024), d(1, 3, 2024)},
                                                       {d(2, 3, 2024), d(2, 3, 2024)},
                                                       {d(3, 3, 2024), d(3, 3, 2024)},
                                                       {d(4, 3, 2024), d(4, 3, 2024)}}},
                                           PeriodCase{Weekly,
                                                      d(15, 5, 2024),
                                                      {{d(15, 5, 2024), d(21, 5, 2024)},
                                                       {d(22, 5, 2024), d(28, 5, 2024)},
                                                       {d(29, 5, 2024), d(4, 6, 2024)},
                                                       {d(5, 6, 2024), d(11, 6, 2024)},
                                                       {d(12, 6, 2024), d(18, 6, 2024)},
                                                       {d(19, 6, 2024), d(25, 6, 2024)}}},
                                           PeriodCase{Monthly,
                                                      d(15, 11, 2024),
                                                      {{d(1, 11, 2024), d(30, 11, 2024)},
                                                       {d(1, 12, 2024), d(31, 12, 2024)},
                                                       {d(1, 1, 2025), d(31, 1, 2025)},
                                                       {d(1, 2, 2025), d(28, 2, 2025)},
                                                       {d(1, 3, 2025), d(31, 3, 2025)},
                                                       {d(1, 4, 2025), d(30, 4, 2025)}}},
                                           PeriodCase{7, // any other kind is monthly; February of a leap year
                                                      d(31, 1, 2024),
                                                      {{d(1, 1, 2024), d(31, 1, 2024)},
                                                       {d(1, 2, 2024), d(29, 2, 2024)},
                                                       {d(1, 3, 2024), d(31, 3, 2024)},
                                                       {d(1, 4, 2024), d(30, 4, 2024)},
                                                       {d(1, 5, 2024), d(31, 5, 2024)},
                                                       {d(1, 6, 2024), d(30, 6, 2024)}}}));

// F_FECHA() builds the weekly periods, so each text lies seven days after the one before: 15/05,
// 22/05, 29/05 and on across the end of the month.
TEST(CashFlowPeriodTexts, AreTheFirstDays) {
    EXPECT_EQ(
        cashFlowPeriodTexts(F_FECHA(d(15, 5, 2024))),
        QStringList({"15/05/2024", "22/05/2024", "29/05/2024", "05/06/2024", "12/06/2024", "19/06/2024"}));
}

// Twelve rows are there whatever the accounts are: headings, rules, the cash row and the totals.
// The four accounts bring the list to sixteen, 1011 and 1212 under income, 4212 and 9000 under
// expenses.
TEST(CashFlowRowList, HasBothSectionsTheirAccountsAndTheTotals) {
    const std::vector<CashFlowRow> rows = cashFlowRowList(accounts({
        {"1011", "BANCO SOLES", "B01", "BANCOS"},
        {"1212", "CLIENTES", nullptr, nullptr},
        {"4212", "PROVEEDORES", "P01", ""},
        {"9000", "OTRA CUENTA DE UN NOMBRE MUY LARGO", "P01", "PAGOS"},
    }));
    // The names are collected untrimmed, since the padding and the leading blanks are part of what
    // is compared.
    const QStringList names = [&] {
        QStringList n;
        for (const CashFlowRow& r : rows)
            n << r.name;
        return n;
    }();
    const QString rule(30, u'-');
    // The heading "Ingresos" is padded to 30 characters, but the last account's name, 35
    // characters with its leading blank, is expected whole: nothing cuts names to the width of the
    // rules.
    EXPECT_EQ(names,
              QStringList({QStringLiteral("Ingresos").leftJustified(30), " Caja / Banco", " BANCO SOLES",
                           " CLIENTES", rule, "Saldo  Ingresos", rule, "Egresos ", " PROVEEDORES",
                           " OTRA CUENTA DE UN NOMBRE MUY LARGO", rule, "Saldo  Egresos", rule, "Saldo Final",
                           QString(30, u'='), "Saldo Acumulado"}));
    // Row 1 is the fixed cash row, not one of the accounts passed in. Its code is padded to ten
    // characters just as the account codes are.
    EXPECT_EQ(rows[1].code, "10        ");
    EXPECT_EQ(rows[2].code, "1011      ");
    EXPECT_EQ(rows[2].icg, "B01       ");
    EXPECT_EQ(rows[2].icgName, " BANCOS");
    // A null concept gives a code of ten blanks and a name of one blank, so the row still holds
    // text of the usual shape.
    EXPECT_EQ(rows[3].icg, QString(10, u' '));
    EXPECT_EQ(rows[3].icgName, " ");
    EXPECT_EQ(rows[8].icgName, " "); // a concept without a name
    EXPECT_EQ(rows[7].code, QString(8, u' '));
}

// Books for the fill: weekly from Wednesday 15/05/2024 (periods end 21/05, 28/05, 04/06, 11/06, 18/06,
// 25/06), at a rate of 3.80.
class CashFlowFill : public ::testing::Test {
protected:
    // Each call starts from a new row list, so no amounts carry over from an earlier fill. With no
    // lines it gives the bare list, which the test on chunks uses as its starting point.
    std::vector<CashFlowRow> fill(const std::vector<Line>& list) {
        std::vector<CashFlowRow> rows = cashFlowRowList(accounts({
            {"1011", "BANCO SOLES", "B01", "BANCOS"},
            {"1041", "BANCO DOLARES", "B01", "BANCOS"},
            {"1212", "CLIENTES", "C01", "COBRANZAS"},
            {"4212", "PROVEEDORES", "P01", "PAGOS"},
            {"4699", "OTROS", nullptr, nullptr},
        }));
        // LLENA_FLU1 works on rows in place: it adds the lines to the account rows and also fills
        // the section totals, the result and the running total.
        LLENA_FLU1(rows, lines(list), F_FECHA(d(15, 5, 2024)), dec("3.80"));
        return rows;
    }
};

TEST_F(CashFlowFill, AddsEachLineToItsPeriodAndSideAndRunsTheTotals) {
    const std::vector<CashFlowRow> rows = fill({
        {"1011", "S", "100.00", "30.00", d(10, 5, 2024)}, // before the start: S.Inicial, 70.00
        {"1011", "S", "5.00", "0.00", d(1, 1, 2019)},     // an earlier year: S.Inicial
        {"1041", "D", "50.00", "0.00", d(22, 5, 2024)},   // dollars: 190.00 in period 2
        {"1212", "S", "0.01", "0.00", d(25, 6, 2024)},    // the last day of period 6
        {"4212", "S", "0.00", "400.00", d(4, 6, 2024)},   // period 3
        {"4212", "D", "0.00", "0.333", d(12, 6, 2024)},   // -1.2654 rounds to -1.27, period 5
        {"9999", "S", "1000.00", "0.00", d(20, 5, 2024)}, // not a bank or partner account: skipped
    });
    // Both lines due before 15/05 land in the first period: 100.00 - 30.00 + 5.00 = 75.00. There
    // is no lower limit, so the line of 2019 counts as well.
    EXPECT_EQ(show(named(rows, " BANCO SOLES")),
              "1011|BANCO SOLES|B01|BANCOS|75.00|0.00|0.00|0.00|0.00|0.00");
    EXPECT_EQ(show(named(rows, " BANCO DOLARES")),
              "1041|BANCO DOLARES|B01|BANCOS|0.00|190.00|0.00|0.00|0.00|0.00");
    // The amount is debit less credit, so a payment is negative. The dollar line gives 0.333 x
    // 3.80 = 1.2654, rounded to 1.27 on the line itself, before it enters the totals.
    EXPECT_EQ(show(named(rows, " PROVEEDORES")),
              "4212|PROVEEDORES|P01|PAGOS|0.00|0.00|-400.00|0.00|-1.27|0.00");
    EXPECT_EQ(show(named(rows, "Saldo  Ingresos")),
              "|Saldo  Ingresos||Saldo  Ingresos|75.00|190.00|0.00|0.00|0.00|0.01");
    EXPECT_EQ(show(named(rows, "Saldo  Egresos")),
              "|Saldo  Egresos||Saldo  Egresos|0.00|0.00|-400.00|0.00|-1.27|0.00");
    // The result is the sum of the two section totals, not their difference, because expenses
    // already carry their minus sign: 0.00 + (-400.00) in period 3. Account 9999 has no row, so
    // its 1,000.00 appears in no total.
    EXPECT_EQ(show(named(rows, "Saldo Final")),
              "|Saldo Final||Saldo Final|75.00|190.00|-400.00|0.00|-1.27|0.01");
    // Each period adds its result to the previous balance: 75.00, then 75.00 + 190.00 = 265.00,
    // then 265.00 - 400.00 = -135.00. A period without movement repeats the balance.
    EXPECT_EQ(show(named(rows, "Saldo Acumulado")),
              "|Saldo Acumulado||Saldo Acumulado|75.00|265.00|-135.00|-135.00|-136.27|-136.26");
    // The same figures as the last row, as doubles for the chart. The comparison is exact, so
    // adding up in doubles instead of converting finished decimals could fail here.
    EXPECT_EQ(cashFlowRunning(rows), QList<double>({75.0, 265.0, -135.0, -135.0, -136.27, -136.26}));
}

TEST_F(CashFlowFill, TableHasOneRowPerConceptAndLeavesOutCancelledRows) {
    const std::vector<CashFlowRow> rows = fill({
        {"1011", "S", "100.00", "0.00", d(10, 5, 2024)},
        {"1041", "S", "20.00", "0.00", d(22, 5, 2024)},  // same concept B01: joins the 1011 row
        {"1212", "S", "100.00", "0.00", d(22, 5, 2024)}, // cancels out: left out of tmpfc ...
        {"1212", "S", "0.00", "100.00", d(5, 6, 2024)},  // ... but stays in the income total
        {"4699", "S", "0.00", "50.00", d(29, 5, 2024)},  // no concept: a row of its own after the total
    });
    // The merged B01 row adds up both accounts and carries the code and name of the later one,
    // 1041. Account 1212 has 100.00 in period 2 and -100.00 in period 4; its six periods sum to
    // zero, so its row is dropped although neither period is zero. The total of period 2 still
    // counts it: 20.00 + 100.00 = 120.00. Headings and rules do not reach the table.
    EXPECT_EQ(show(cashFlowTableRows(rows)),
              QStringList({"1041|BANCO DOLARES|B01|BANCOS|100.00|20.00|0.00|0.00|0.00|0.00",
                           "|Saldo  Ingresos||Saldo  Ingresos|100.00|120.00|0.00|-100.00|0.00|0.00",
                           "4699|OTROS|||0.00|0.00|-50.00|0.00|0.00|0.00",
                           "|Saldo  Egresos||Saldo  Egresos|0.00|0.00|-50.00|0.00|0.00|0.00",
                           "|Saldo Final||Saldo Final|100.00|120.00|-50.00|-100.00|0.00|0.00",
                           "|Saldo Acumulado||Saldo Acumulado|100.00|220.00|170.00|70.00|70.00|70.00"}));
}

TEST(CashFlowQueries, ReadLinesDueAfterTheEmptyDateUpToTheLastPeriod) {
    EXPECT_TRUE(
        cashFlowAccountQuery().text.contains("WHERE  bd='3' and (cta='S' or cta='B' ) ORDER BY cuenta "));
    // The date function supplies the literals, quotes included, so the statement needs no
    // parameters. The lower limit is exclusive, which leaves out lines holding the empty date
    // 01/01/1970, and the upper one inclusive. There is no ORDER BY, so the sums must accept lines
    // in whatever order they arrive.
    const sql::Statement query = cashFlowLineQuery(d(25, 6, 2024), serverDate);
    EXPECT_EQ(query.text, "SELECT cuenta,moneda,debe,haber,tc,fechav,fechad  FROM  zep_vou  WHERE  fechav >"
                          "'19700101' and fechav <='20240625' ");
    EXPECT_TRUE(query.params.isEmpty());
}

// The whole computation through runners that, like the company's, replace their rows on every statement:
// the periods of the options' kind from their start, the line query up to the last period's end, the
// rows at the options' rate; a failed query leaves no amounts.
TEST(CashFlowComputation, RunsBothQueriesForTheOptions) {
    const sql::RecordSet accountRows = accounts({{"1041", "BANCO DOLARES", "B01", "BANCOS"}});
    const sql::RecordSet lineRows = lines({{"1041", "D", "10.00", "0.00", d(20, 5, 2024)}});
    const CashFlowOptions options{1, Monthly, d(15, 5, 2024), dec("3.50")};
    struct Case {
        int failing; // the statement that fails (1 accounts, 2 lines); 0: none
        // What the first period must show for May: 10.00 dollars at 3.50 is 35.00, or nothing when
        // either statement fails.
        const char* may;
    };
    for (const Case& c : {Case{0, "35.00"}, Case{1, "0.00"}, Case{2, "0.00"}}) {
        SCOPED_TRACE(c.failing);
        std::vector<sql::Statement> asked;
        // Declared outside the runner because the pointer handed back must stay valid after the
        // call returns.
        sql::RecordSet slot;
        const sql::Query runner = [&](const sql::Statement& statement) -> const sql::RecordSet* {
            asked.push_back(statement);
            if (c.failing == 1)
                return nullptr;
            slot = accountRows;
            return &slot;
        };
        const sql::Stream stream = [&](const sql::Statement& statement, const sql::ChunkSink& sink) {
            asked.push_back(statement);
            // The chunk is delivered before the failure is reported, so 35.00 has already been
            // read when the stream returns false. The expected 0.00 proves that the partial sums
            // are thrown away.
            sink(lineRows); // a failure after a first chunk keeps none of its amounts
            return c.failing != 2;
        };
        const CashFlow flow = computeCashFlow(options, runner, stream, serverDate);
        // Both statements are expected in this order in all three cases, so a failed account query
        // does not stop the line query. Six months from May end on 31/10/2024, the limit of the
        // second statement.
        EXPECT_EQ(asked, (std::vector<sql::Statement>{cashFlowAccountQuery(),
                                                      cashFlowLineQuery(d(31, 10, 2024), serverDate)}));
        EXPECT_EQ(flow.periods, F_MESES(5, 2024));
        EXPECT_EQ(flow.periodTexts, cashFlowPeriodTexts(flow.periods));
        EXPECT_EQ(flow.running[0], dec(c.may).toDouble());
        EXPECT_EQ(flow.tableRows, cashFlowTableRows(flow.rows));
        // A failed account query leaves the twelve fixed rows; otherwise the one account makes
        // thirteen. A failed line query keeps the account's row, without amounts.
        EXPECT_EQ(flow.rows.size(), c.failing == 1 ? 12u : 13u);
    }
}

// The caller's hook runs once after each chunk, while the line statement is still being read (the
// dashboard paints there), and changes no figure.
TEST(CashFlowComputation, CallsTheHookAfterEachChunkDuringTheReading) {
    const sql::RecordSet accountRows = accounts({{"1041", "BANCO DOLARES", "B01", "BANCOS"}});
    const sql::RecordSet lineRows = lines({{"1041", "D", "10.00", "0.00", d(20, 5, 2024)}});
    sql::RecordSet slot = accountRows;
    const sql::Query runner = [&](const sql::Statement&) -> const sql::RecordSet* { return &slot; };
    // True only while the stream function is running. The hook records it, so a call made after
    // the reading had ended would put a false into the list.
    bool reading = false;
    const sql::Stream stream = [&](const sql::Statement&, const sql::ChunkSink& sink) {
        reading = true;
        // The same line is sent three times, and each delivery counts as a line of its own: 3 x
        // 35.00 = 105.00.
        for (int i = 0; i < 3; ++i)
            sink(lineRows);
        reading = false;
        return true;
    };
    std::vector<bool> calls;
    const CashFlowOptions options{1, Monthly, d(15, 5, 2024), dec("3.50")};
    const CashFlow flow =
        computeCashFlow(options, runner, stream, serverDate, [&] { calls.push_back(reading); });
    EXPECT_EQ(calls, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(flow.running[0], dec("105.00").toDouble());
    // The hook is optional, and leaving it out must give the same running total.
    EXPECT_EQ(computeCashFlow(options, runner, stream, serverDate).running, flow.running);
}

// The sums of lines in any order and in chunks of any size are those of the lines in account order at once:
// the dollar line's rounding, an account seen again after others, a line outside the list.
TEST_F(CashFlowFill, SumsDoNotDependOnTheOrderOrTheChunks) {
    const std::vector<Line> ordered = {
        {"1011", "S", "100.00", "30.00", d(10, 5, 2024)}, {"1011", "S", "0.01", "0.00", d(28, 5, 2024)},
        {"1041", "D", "0.333", "0.00", d(22, 5, 2024)},   {"1212", "S", "0.00", "7.50", d(25, 6, 2024)},
        {"4212", "D", "0.00", "0.333", d(12, 6, 2024)},   {"4212", "S", "0.00", "400.00", d(4, 6, 2024)},
        {"9999", "S", "1000.00", "0.00", d(20, 5, 2024)},
    };
    const std::vector<CashFlowRow> expected = fill(ordered);
    // Every line appears exactly once, with the two lines of 1011 and the two of 4212 apart from
    // each other, so the sums cannot rely on an account's lines being adjacent.
    const std::vector<Line> shuffled = {ordered[4], ordered[0], ordered[6], ordered[2],
                                        ordered[5], ordered[3], ordered[1]};
    for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{3}, shuffled.size()}) {
        SCOPED_TRACE(size);
        // The list has to exist before the sums are built on it and must outlive them, as they
        // work on these rows rather than on a copy.
        std::vector<CashFlowRow> rows = fill({});
        CashFlowSums sums(rows, F_FECHA(d(15, 5, 2024)), dec("3.80"));
        for (std::size_t at = 0; at < shuffled.size(); at += size) {
            // This record set is destroyed at the end of each pass, so the sums may keep nothing
            // that points into an earlier chunk. The limit at the end matters for size 3, where
            // seven lines split into 3, 3 and 1.
            sql::RecordSet chunk = lines(std::vector<Line>(
                shuffled.begin() + at, shuffled.begin() + std::min(at + size, shuffled.size())));
            sums.add(chunk);
        }
        // finish() comes once, after the last chunk and before the rows are read; the comparison
        // covers the total rows too, not just the accounts.
        sums.finish();
        EXPECT_EQ(show(rows), show(expected));
    }
}

TEST(CashFlowChartTitle, ByKind) {
    EXPECT_EQ(cashFlowChartTitle(1), "FLUJO CAJA DIARIO");
    EXPECT_EQ(cashFlowChartTitle(2), "FLUJO CAJA SEMANAL");
    EXPECT_EQ(cashFlowChartTitle(3), "FLUJO CAJA MENSUAL");
    // An unknown kind takes the monthly title, in line with kind 7 getting monthly periods above.
    EXPECT_EQ(cashFlowChartTitle(0), "FLUJO CAJA MENSUAL");
}

// Codes that differ only in a trailing blank, in their length or beyond the packed bytes are different
// entries, and every entry survives the table's growth.
TEST(CashFlowCodeTable, FindsEachCodeByItsExactBytes) {
    CodeTable<int> table;
    // The code with a zero byte needs its explicit length, since a plain literal would end at that
    // byte and equal "1". The three long codes share their first 15 characters, so they differ in
    // length alone.
    const std::vector<std::string> codes = {"",
                                            "1",
                                            "1 ",
                                            std::string("1\0", 2),
                                            "1041",
                                            "1041      ",
                                            "123456789012345",
                                            "1234567890123456",
                                            "12345678901234567"};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // Looking up each code before it is inserted shows that none of the similar ones already
        // stored is taken for it.
        EXPECT_EQ(table.find(codes[i]), nullptr) << codes[i];
        EXPECT_EQ(table.insert(codes[i], int(i)), int(i));
    }
    // A hundred more entries make the table grow. Their values start at 1000, so a mix-up with the
    // first nine, which hold 0 to 8, would be seen.
    for (int i = 0; i < 100; ++i)
        table.insert("X" + std::to_string(i), 1000 + i);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // This must stop the test on a missing code, because the next line dereferences the
        // pointer.
        ASSERT_NE(table.find(codes[i]), nullptr) << codes[i];
        EXPECT_EQ(*table.find(codes[i]), int(i)) << codes[i];
    }
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(*table.find("X" + std::to_string(i)), 1000 + i);
    // Absent codes close to stored ones: one past the last "X" entry, and 15 digits that differ
    // from a stored code in the last digit.
    EXPECT_EQ(table.find("X100"), nullptr);
    EXPECT_EQ(table.find("123456789012346"), nullptr);
}

TEST(CashFlowToCents, RoundsAsAmountDoes) {
    // The cast comes before the multiplication, since the product does not fit in 64 bits. The
    // result checks amounts too large for 64-bit arithmetic, with both signs.
    const Decimal huge = Decimal::fromUnits(static_cast<__int128>(INT64_MAX) * 1000 + 5);
    // The reference is amount() itself, not figures written by hand, so the two must change
    // together. The list holds exact halves of a cent (12.345, 0.005), values just below a half
    // (12.3449999999) and their negatives, where a different rounding rule would show.
    for (const Decimal& amount :
         {dec("0"), dec("12.34"), dec("-12.34"), dec("12.345"), dec("-12.345"), dec("12.3449999999"),
          dec("0.005"), dec("-0.0049999999"), dec("922337203.68"), dec("922337203.685"),
          dec("99999999999999.99"), huge, -huge})
        EXPECT_EQ(toCents(amount), amount.amount()) << qPrintable(amount.toString());
}
