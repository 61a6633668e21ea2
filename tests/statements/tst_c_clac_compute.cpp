// The balances per account on hand-made rows: the query's bound range and currency columns, monthly and
// accumulated amounts cut at the working month, the management view's signs and total against the
// accounting view, unit rows of income and expense accounts named with their first-level unit, dollar
// conversion of local lines (a rate of 0 adds nothing), and what is not read.

#include "statements/c_clac_compute.h"
#include "support/printers.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::statements;

namespace {

using Amounts = std::vector<std::pair<const char*, int>>;

// Builds chart rows with four text columns followed by 28 amounts, debit then credit for months 00
// to 13. Amounts not named in a row are 0. With dollars set, the columns are called "debed01" and
// so on, and the pairs must use those names: a name that matches no column is silently ignored and
// its amount reads as 0.
sql::RecordSet accounts(const std::vector<std::tuple<const char*, const char*, Amounts>>& rows,
                        bool dollars = false) {
    QStringList columns = {"cuenta", "nombre", "cru", "rnf"};
    for (const char* stem : {"debe", "haber"})
        for (int month = 0; month <= 13; ++month)
            columns << QStringLiteral("%1%2%3")
                           .arg(QLatin1String(stem), dollars ? QStringLiteral("d") : QString())
                           .arg(month, 2, 10, QLatin1Char('0'));
    sql::RecordSetBuilder builder(columns);
    for (const auto& [code, cru, amounts] : rows) {
        for (const char* text : {code, "Nombre", cru, "N"})
            builder.appendText(QString::fromLatin1(text));
        // Starts at 4 to skip the text columns filled just above; values must be appended in the
        // column order given to the builder.
        for (qsizetype c = 4; c < columns.size(); ++c) {
            int amount = 0;
            for (const auto& [column, value] : amounts)
                if (columns[c] == QLatin1String(column))
                    amount = value;
            builder.appendNumber(Decimal(amount));
        }
        builder.endRow();
    }
    return builder.finish();
}

// Builds the lines of one expense account, always 6011, in the order cc, name, month, debit,
// credit, currency, rate. The unit code fills both "cc" and "codigo", as for a line whose unit is
// found in the unit table.
sql::RecordSet unitLines(
    const std::vector<std::tuple<const char*, const char*, const char*, int, int, const char*, const char*>>&
        rows) {
    sql::RecordSetBuilder builder({"cuenta", "cc", "codigo", "nom", "mesv", "debe", "haber", "moneda", "tc"});
    for (const auto& [cc, nom, mesv, debe, haber, moneda, tc] : rows) {
        for (const char* text : {"6011", cc, cc, nom, mesv})
            builder.appendText(QString::fromLatin1(text));
        builder.appendNumber(Decimal(debe));
        builder.appendNumber(Decimal(haber));
        builder.appendText(QString::fromLatin1(moneda));
        // The rate is parsed from text so that 3.5 enters as an exact decimal and not through a
        // double.
        builder.appendNumber(Decimal::fromString(QString::fromLatin1(tc)));
        builder.endRow();
    }
    return builder.finish();
}

// "code|ape ene feb mar abr may jun|tot"
QStringList shown(const std::vector<AclaRow>& rows) {
    QStringList out;
    for (const AclaRow& r : rows) {
        QStringList amounts;
        for (int m = 0; m <= 6; ++m)
            amounts << r.months[m].toString();
        out << QStringLiteral("%1|%2|%3").arg(r.cuenta, amounts.join(u' '), r.tot.toString());
    }
    return out;
}

// Unit 0102 is missing on purpose, so a line of a unit that is not in this list can be tried.
const std::vector<BusinessUnit> kUnits = {{"01        ", "ADMINISTRACION"}, {"0101      ", "LIMA"}};

} // namespace

// The padded "1041      " must be bound as "1041", without its trailing blanks. The fragments
// checked pin both ends of the month list, 00 and 13, and that null amounts count as 0 in the
// movement test, since one null would otherwise make the whole sum null.
TEST(ClacCompute, QueryBindsTheRangeAndReadsTheCurrencysColumns) {
    ClacOptions options;
    options.from = QStringLiteral("1041      ");
    options.to = QStringLiteral("7011");
    const sql::Statement local = clacAccountsQuery(options);
    EXPECT_EQ(local.params, (QVariantList{QStringLiteral("1041"), QStringLiteral("7011")}));
    EXPECT_TRUE(local.text.contains(QStringLiteral("where CUENTA >= ? and CUENTA <= ? and bd='3'")));
    EXPECT_TRUE(local.text.contains(QStringLiteral("debe13,haber00")));
    // The movement test is the sum of every month kept to the cent.
    EXPECT_TRUE(local.text.contains(QStringLiteral("and round(coalesce(debe00,0)+")));
    EXPECT_TRUE(local.text.contains(QStringLiteral("coalesce(haber13,0),2)>0 order by cuenta")));
    options.currency = 2;
    EXPECT_TRUE(clacAccountsQuery(options).text.contains(QStringLiteral("coalesce(haberd13,0),2)>0")));
    const sql::Statement units = clacUnitLinesQuery(QStringLiteral("6011"), QStringLiteral("04"));
    EXPECT_EQ(units.params, (QVariantList{QStringLiteral("6011"), QStringLiteral("04")}));
}

// Amounts are debit minus credit, and the management view turns the sign of the accounts with
// class P or G: 6011's debit of 100 shows as -100 and 7011's credit of 500 as 500, while 1041,
// with a blank class, keeps its sign. The accounting view turns nothing and leaves the total at 0.
TEST(ClacCompute, ModesAndViews) {
    // Working month 04: June is after it.
    const sql::RecordSet rows = accounts({{"1041", " ", {{"debe01", 300}}},
                                          {"6011", "P", {{"debe00", 100}, {"debe02", 100}, {"debe06", 100}}},
                                          {"7011", "G", {{"haber01", 500}, {"haber03", 500}}}});
    // When accumulating, the total adds the running balances, not the movements: 6011 gives -100 -
    // 100 - 200 - 200 - 200 = -800. June's 100 is in neither the months nor the total.
    const struct {
        const char* what;
        int period, view;
        QStringList expected;
    } cases[] = {
        {"monthly, management",
         1,
         1,
         {"1041|0 300 0 0 0 0 0|300", "6011|-100 0 -100 0 0 0 0|-200", "7011|0 500 0 500 0 0 0|1000"}},
        {"accumulated, management",
         2,
         1,
         {"1041|0 300 300 300 300 0 0|1200", "6011|-100 -100 -200 -200 -200 0 0|-800",
          "7011|0 500 500 1000 1000 0 0|3000"}},
        {"monthly, accounting",
         1,
         2,
         {"1041|0 300 0 0 0 0 0|0", "6011|100 0 100 0 0 0 0|0", "7011|0 -500 0 -500 0 0 0|0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClacOptions options;
        options.period = c.period;
        options.view = c.view;
        options.workingMonth = QStringLiteral("04");
        // The stream is empty because no unit rows are asked for at the default level.
        EXPECT_EQ(shown(clacRows(rows, options, kUnits, {})), c.expected);
    }
}

// The account row comes from the plan and the unit rows from the stream, so the two are set up
// separately. Unit 0101's February is split between the chunks and must still end in one row.
TEST(ClacCompute, UnitRowsUnderIncomeAndExpenseAccounts) {
    const sql::RecordSet plan = accounts({{"1041", " ", {{"debe01", 300}}}, {"6011", "P", {{"debe01", 30}}}});
    // Read in two chunks, unit 0101 going on across them.
    const sql::RecordSet first = unitLines(
        {{"0101      ", "LIMA", "01", 10, 0, "S", "1"}, {"0101      ", "LIMA", "02", 0, 0, "S", "1"}});
    const sql::RecordSet second = unitLines(
        {{"0101      ", "LIMA", "02", 20, 0, "S", "0"}, {"0102      ", "", "03", 0, 10, "D", "3.5"}});
    std::vector<sql::Statement> asked;
    // Records each statement so the number of unit queries can be checked, and stops as soon as
    // the sink refuses a chunk, passing that result on as its own.
    const sql::Stream query = [&](const sql::Statement& statement, const sql::ChunkSink& sink) {
        asked.push_back(statement);
        return sink(first) && sink(second);
    };
    ClacOptions options;
    options.level = 2;
    options.workingMonth = QStringLiteral("04");
    const std::vector<AclaRow> local = clacRows(plan, options, kUnits, query);
    // Only 6011 has a class: one unit query. Local currency: the dollar line counts -10 x 3.5 = -35,
    // and management turns the signs of class 6.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].params[0], QVariant(QStringLiteral("6011")));
    // The February line of 20 counts in full although its rate is 0, because a local line is not
    // converted when the figures are in local currency: -10 - 20 = -30.
    EXPECT_EQ(shown(local), (QStringList{"1041|0 300 0 0 0 0 0|300", "6011|0 -30 0 0 0 0 0|-30",
                                         "    0101|0 -10 -20 0 0 0 0|-30", "    0102|0 0 0 35 0 0 0|35"}));
    EXPECT_EQ(local[2].nombre, QStringLiteral("    LIMA / ADMINISTRACION"));
    // A unit row's own code is the indented unit, so cuenta1 is what ties it back to its account.
    EXPECT_EQ(local[2].cuenta1, QStringLiteral("6011"));
    // The line's own name is blank and 0102 is not among the units, yet its first-level unit 01
    // still names it: four blanks of indent, an empty name, then " / ADMINISTRACION".
    EXPECT_EQ(local[3].nombre, QStringLiteral("     / ADMINISTRACION"));

    // In dollars a local line is divided by its rate, a rate of 0 adds nothing; a dollar line as it is.
    options.currency = 2;
    // The plan needs the dollar columns here, as currency 2 reads "debed01" and not "debe01". Unit
    // 0101 keeps January's 10 / 1 and loses February's 20, whose rate is 0.
    const std::vector<AclaRow> dollars =
        clacRows(accounts({{"6011", "P", {{"debed01", 30}}}}, true), options, kUnits, query);
    EXPECT_EQ(shown(dollars), (QStringList{"6011|0 -30 0 0 0 0 0|-30", "    0101|0 -10 0 0 0 0 0|-10",
                                           "    0102|0 0 0 10 0 0 0|10"}));
}

TEST(ClacCompute, NothingIsReadForABadRangeOrMonth) {
    int runs = 0;
    const sql::RecordSet rows = accounts({{"1041", " ", {{"debe01", 300}}}});
    // Counts the runs, so a refused case is shown to stop before the query and not just to return
    // no rows. It gives the same row whatever the range, as the filtering belongs to the SQL.
    const sql::Query query = [&](const sql::Statement&) {
        ++runs;
        return &rows;
    };
    // A range may be a single account, but not reversed or without a start. The month must be two
    // digits and at most 13, so "4" is refused while "04" and "13" are read.
    const struct {
        const char *from, *to, *month;
        bool read;
    } cases[] = {{"1041", "7011", "04", true},  {"7011", "1041", "04", false}, {"", "7011", "04", false},
                 {"1041", "7011", "14", false}, {"1041", "7011", "4", false},  {"1041", "1041", "13", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + ".." + c.to + " " + c.month);
        runs = 0;
        ClacOptions options;
        options.from = QString::fromLatin1(c.from);
        options.to = QString::fromLatin1(c.to);
        options.workingMonth = QString::fromLatin1(c.month);
        EXPECT_EQ(computeClac(options, kUnits, query, {}).size(), c.read ? 1u : 0u);
        EXPECT_EQ(runs, c.read ? 1 : 0);
    }
}
