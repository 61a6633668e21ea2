// The account statement's pure parts: titles, the selection its code makes, the rows with the dollar
// conversion, the skipped lines, the partner's name and the running balance in due-date order, the chart,
// the runner it reads through and the statements of a line edit.
#include "analysis/c_car_compute.h"
#include "platform/sql/recordset.h"
#include "support/printers.h"

#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::analysis;
using text::Decimal;

namespace {

// Stands in for the date formatter the query functions take as an argument, so the expected SQL
// can spell its dates out: 1 January 2024 becomes '20240101', quotes included.
QString literal(const QDate& date) {
    return QLatin1Char('\'') + date.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('\'');
}

// Options over the first half of 2024. With the default blank partner and blank status the query
// carries no condition on rut or ecar, so a case gets those only by passing them. The name, the
// state text and the currency keep the defaults of EcarOptions.
EcarOptions options(const QString& code, const QString& partner = QString(15, QLatin1Char(' ')), int mode = 1,
                    const QString& status = QStringLiteral("   ")) {
    EcarOptions o;
    o.code = code;
    o.partner = partner;
    o.mode = mode;
    o.status = status;
    o.from = QDate(2024, 1, 1);
    o.to = QDate(2024, 6, 30);
    return o;
}

// (moneda, debe, haber, fechav, cuenta, cta, glosa, rs)
struct Line {
    const char* moneda;
    const char* debe;
    const char* haber;
    // Fills both fecha and fechav, so these tests cannot tell the two dates apart in a row built
    // from a line.
    QDate due;
    const char* cuenta;
    const char* cta;
    const char* glosa; // nullptr: NULL
    // A null pointer becomes NULL here too, as for a line whose partner has no name.
    const char* rs;
};

// Builds the rows a books query would return, in the order given. Each line gets its own mtv, M1,
// M2 and so on; columns that a Line does not carry hold the same fixed value in every row.
sql::RecordSet lines(const std::vector<Line>& rows) {
    // The builder takes values by position, so the append calls below must follow this list
    // exactly: a column added or moved here needs the same change there.
    const QStringList names{"mtv",   "vou",  "mesv",  "t",      "cuenta", "moneda", "debe",
                            "haber", "tc",   "fecha", "fechav", "glosa",  "doc",    "numero",
                            "rut",   "ecar", "mesc",  "cta",    "rs"};
    sql::RecordSetBuilder builder(names);
    int n = 0;
    for (const Line& l : rows) {
        builder.appendText(QStringLiteral("M%1").arg(++n));
        builder.appendNumber(n);
        builder.appendText(QStringLiteral("01"));
        builder.appendText(QStringLiteral("05"));
        builder.appendText(QString::fromLatin1(l.cuenta));
        builder.appendText(QString::fromLatin1(l.moneda));
        builder.appendNumber(Decimal::fromString(QString::fromLatin1(l.debe)));
        builder.appendNumber(Decimal::fromString(QString::fromLatin1(l.haber)));
        // Differs on purpose from the rates the tests pass in. A dollar line of 100.00 must give
        // 375.10 at the passed 3.751, not the 370.00 that this column would give.
        builder.appendNumber(Decimal::fromString(QStringLiteral("3.7")));
        builder.appendDate(l.due);
        builder.appendDate(l.due);
        l.glosa ? builder.appendText(QString::fromLatin1(l.glosa)) : builder.appendNull();
        builder.appendText(QStringLiteral("01"));
        builder.appendText(QStringLiteral("F001-1"));
        builder.appendText(QStringLiteral("20100000001"));
        builder.appendText(QStringLiteral("1"));
        builder.appendText(QStringLiteral("  "));
        builder.appendText(QString::fromLatin1(l.cta));
        l.rs ? builder.appendText(QString::fromLatin1(l.rs)) : builder.appendNull();
        builder.endRow();
    }
    return builder.finish();
}

} // namespace

TEST(EcarTitles, NameStateAndRange) {
    // The blanks around the name are dropped, and the value for every state adds no words. The two
    // blanks before "del" are the one ending the statement title and the one opening the range.
    const EcarTitles all =
        ecarTitles(QStringLiteral(" CAJA "), kEveryState, QDate(2024, 1, 1), QDate(2024, 6, 30));
    EXPECT_EQ(all.full, QStringLiteral("ESTADO DE CUENTA CAJA  del 01/01/2024 al 30/06/2024"));
    EXPECT_EQ(all.statement, QStringLiteral("ESTADO DE CUENTA CAJA "));
    EXPECT_EQ(all.range, QStringLiteral("             del 01/01/2024 al 30/06/2024"));
    // A real state is added after "EN " with its padding kept: CARTERA fills 12 characters, so
    // five blanks of padding and one separator stand before "del".
    const EcarTitles bills = ecarTitles(QStringLiteral("CAJA"), QStringLiteral("CARTERA     "),
                                        QDate(2024, 1, 1), QDate(2024, 6, 30));
    EXPECT_EQ(bills.full,
              QStringLiteral("ESTADO DE CUENTA CAJA EN CARTERA      del 01/01/2024 al 30/06/2024"));
}

TEST(EcarQuery, TheCodeChoosesTheSelection) {
    struct Case {
        EcarOptions options;
        QString condition; // the start of the WHERE clause
        QVariantList params;
    };
    // Padded to 15 characters as the options hold it, while the bound parameter is expected
    // without the blanks.
    const QString partner = QStringLiteral("20100000001    ");
    // Group codes and the blank code select by account type and bind no code; others bind the
    // code, cut to ten characters and trimmed. Parameters must follow the order of the question
    // marks: code, partner, status. The partner "000" turns the code into a concept, matched on
    // plan0.icg, and is never bound as a partner.
    const Case cases[] = {
        {options(QString()), "plan0.cta='S'  and", {}},
        {options(QString(10, ' '), QStringLiteral("000")), "plan0.cta='S'  and", {}}, // even in concept mode
        {options(kBanks), "plan0.cta='B'  and", {}},
        {options(kReceivable, partner), "plan0.cta='S' and plan0.rnf='A'  and", {"20100000001"}},
        {options(kPayable), "plan0.cta='S' and plan0.rnf='P'  and", {}},
        {options(QStringLiteral("10        "), QStringLiteral("000")),
         "plan0.icg=? and (plan0.cta='B' or plan0.cta='S' ) and",
         {"10"}},
        {options(QStringLiteral("1041"), partner, 2, QStringLiteral("1")),
         "zep_vou.cuenta=? and (plan0.cta='B' or plan0.cta='S' ) and",
         {"1041", "20100000001", "1"}},
        {options(QStringLiteral("1041xxxxxxEXTRA")), "zep_vou.cuenta=?", {"1041xxxxxx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.code.toStdString());
        const sql::Statement q = ecarQuery(c.options, literal);
        // Only the text after WHERE is checked, so the list of selected columns can change without
        // touching these cases.
        const QString where = q.text.section(QStringLiteral(" WHERE "), 1);
        EXPECT_TRUE(where.startsWith(c.condition)) << where.toStdString();
        EXPECT_EQ(q.params, c.params);
        EXPECT_TRUE(where.contains(QStringLiteral(" and zep_vou.fechav >= '20240101' and zep_vou.fechav <= "
                                                  "'20240630' and zep_vou.tc<>0 ")));
        // The optional conditions are checked both ways: each must be there when its case asks for
        // it and absent otherwise, so a stray filter on partner, pending lines or status fails as
        // well.
        EXPECT_EQ(where.contains(QStringLiteral("zep_vou.rut=?")), c.params.contains("20100000001"));
        EXPECT_EQ(where.contains(QStringLiteral("zep_vou.mesc='  '")), c.options.mode == 2);
        EXPECT_EQ(where.contains(QStringLiteral("zep_vou.ecar=?")), c.params.contains("1"));
        EXPECT_TRUE(q.text.endsWith(QStringLiteral(" ORDER BY zep_vou.cuenta,zep_vou.fechav,zep_vou.mtv")));
    }
}

TEST(EcarRows, OpeningRowFirst) {
    sql::RecordSet none = lines({});
    EcarOptions o = options(kBanks);
    // Currency 2 marks the opening row with D; the default marks it with S, as the next test
    // shows.
    o.currency = 2;
    const std::vector<EcarRow> rows = ecarRows(none, o, Decimal(1));
    ASSERT_EQ(rows.size(), 1u);
    const EcarRow& open = rows[0];
    EXPECT_EQ(open.cuenta, QStringLiteral("Saldo Ini."));
    // The opening row is dated the day before the range starts, so it sorts ahead of every line
    // within the range: from 1 January 2024 gives 31 December 2023.
    EXPECT_EQ(open.fecha, QDate(2023, 12, 31));
    EXPECT_EQ(open.fechav, QDate(2023, 12, 31));
    EXPECT_EQ(open.mesv, QStringLiteral("00"));
    EXPECT_EQ(open.moneda, QStringLiteral("D"));
    EXPECT_EQ(open.ecar, QStringLiteral("1"));
    EXPECT_EQ(open.glosa, QStringLiteral("  "));
    // A blank key marks the row as no voucher line; voucherLineUpdate refuses such a key.
    EXPECT_EQ(open.mtv, QStringLiteral(" "));
    EXPECT_TRUE(open.saldo.isZero() && open.debe.isZero() && open.haber.isZero());
}

TEST(EcarRows, ConversionSkipsDescriptionsAndBalanceByDueDate) {
    const QDate d5(2024, 1, 5), d3(2024, 1, 3);
    sql::RecordSet set = lines({
        {"D", "100.00", "0", d5, "1042", "B", "DEPOSITO", nullptr},    // 375.10 at 3.751, own glosa
        {"D", "0.001", "0", d3, "1042", "B", "CENTAVO", nullptr},      // converts to 0.00: skipped
        {"S", "0", "0", d3, "1041", "B", "VACIO", nullptr},            // nothing: skipped
        {"S", "50", "0", d3, "1212", "S", "VENTA", "CLIENTE UNO SAC"}, // partner's name
        {"S", "0", "30", d5, "1212", "S", "COBRO", nullptr},           // partner without a name: blank
        {"S", "0", "10", d3, "1041", "B", nullptr, nullptr},           // NULL glosa: blank
    });
    const std::vector<EcarRow> rows = ecarRows(set, options(kBanks), Decimal::fromString("3.751"));
    // Four of the six lines remain, plus the opening row. The skip is decided after conversion:
    // 0.001 at 3.751 is 0.003751, which rounds to 0.00.
    ASSERT_EQ(rows.size(), 5u);
    struct Expected {
        const char* cuenta;
        const char* glosa;
        const char* debe;
        const char* haber;
        const char* saldo;
        const char* moneda;
    };
    // Due-date order: 03/01 +50, 03/01 -10, 05/01 +375.10, 05/01 -30; rows stay in query order.
    const Expected expected[] = {
        {"Saldo Ini.", "  ", "0", "0", "0", "S"},
        {"1042", "DEPOSITO", "375.10", "0", "415.10", "D"},
        {"1212", "CLIENTE UNO SAC", "50", "0", "50", "S"},
        {"1212", " ", "0", "30", "385.10", "S"},
        {"1041", " ", "0", "10", "40", "S"},
    };
    // The balance is accumulated in due-date order but stored on rows left in query order, so it
    // does not run down the table: the first line shows 415.10 because 50 and -10 are already in
    // it. Lines due the same day keep their query order, hence 50 before 40.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].cuenta, QString::fromLatin1(expected[i].cuenta));
        EXPECT_EQ(rows[i].glosa, QString::fromLatin1(expected[i].glosa));
        EXPECT_EQ(rows[i].debe, Decimal::fromString(QString::fromLatin1(expected[i].debe)));
        EXPECT_EQ(rows[i].haber, Decimal::fromString(QString::fromLatin1(expected[i].haber)));
        EXPECT_EQ(rows[i].saldo, Decimal::fromString(QString::fromLatin1(expected[i].saldo)));
        EXPECT_EQ(rows[i].moneda, QString::fromLatin1(expected[i].moneda));
    }
    EXPECT_EQ(rows[2].rs, QStringLiteral("CLIENTE UNO SAC"));
    EXPECT_EQ(rows[1].rs, QString());
}

TEST(Arrecar, CodesAndNames) {
    const QStringList states = ARRECAR();
    // Each entry is a fixed-width string cut by position: the status code is at index 1 and the
    // 12-character name starts at index 4. A change in width would break both cuts.
    ASSERT_EQ(states.size(), 8);
    for (const QString& s : states)
        EXPECT_EQ(s.size(), 16);
    EXPECT_EQ(states[0].mid(1, 1), QStringLiteral(" "));
    EXPECT_EQ(states[0].mid(4, 12), kEveryState);
    EXPECT_EQ(states[3].mid(1, 1), QStringLiteral("3"));
    EXPECT_EQ(states[3].mid(4, 12), QStringLiteral("COB.GARANTIA"));
}

// The opening balance reads the same selection as the lines, due before the range instead of within it.
TEST(EcarOpening, TheSelectionsLinesBeforeTheRange) {
    const QString partner = QStringLiteral("20100000001    ");
    for (const EcarOptions& o : {options(kBanks), options(QStringLiteral("10"), QStringLiteral("000")),
                                 options(QStringLiteral("1041"), partner, 2, QStringLiteral("1"))}) {
        SCOPED_TRACE(o.code.toStdString());
        // The expected condition is derived from the lines' query, so a filter added to only one
        // of the two queries fails here. The strict "before" on the first day matters: a line due
        // on 1 January belongs to the range and is not counted in the opening balance too.
        const sql::Statement lines = ecarQuery(o, literal);
        const sql::Statement before = ecarOpeningQuery(o, literal);
        EXPECT_EQ(before.params, lines.params);
        QString where = lines.text.section(QStringLiteral(" WHERE "), 1);
        where = where.section(QStringLiteral(" ORDER BY "), 0, 0)
                    .replace(QStringLiteral("zep_vou.fechav >= '20240101' and zep_vou.fechav <= '20240630'"),
                             QStringLiteral("zep_vou.fechav < '20240101'"));
        EXPECT_EQ(before.text.section(QStringLiteral(" WHERE "), 1), where);
        EXPECT_TRUE(
            before.text.startsWith(QStringLiteral("SELECT zep_vou.moneda,zep_vou.debe,zep_vou.haber FROM "
                                                  "(zep_vou left join zep_pc")))
            << before.text.toStdString();
    }
}

// Dollar lines at the day's rate, each to the cent, as the rows convert them.
TEST(EcarOpening, BalanceInLocalCurrency) {
    const QDate d(2023, 12, 1);
    struct Case {
        std::vector<Line> lines;
        const char* balance;
    };
    // The last case shows why each line is rounded before adding: 375.10 + 0.00 + 0.00 - 0.10 is
    // 375.00. Converting the dollar sum of 100.002 at once would give 375.11, and a balance of
    // 375.01.
    const Case cases[] = {
        {{}, "0"},
        {{{"S", "50", "0", d, "1041", "B", "", nullptr}, {"S", "0", "30", d, "1041", "B", "", nullptr}},
         "20"},
        {{{"D", "100", "0", d, "1042", "B", "", nullptr},
          {"D", "0.001", "0", d, "1042", "B", "", nullptr},
          {"D", "0.001", "0", d, "1042", "B", "", nullptr},
          {"S", "0", "0.10", d, "1041", "B", "", nullptr}},
         "375.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ecarOpeningBalance(lines(c.lines), Decimal::fromString("3.751")),
                  Decimal::fromString(QString::fromLatin1(c.balance)));
}

// The statement reads the books only through the runner: the opening balance's query and its lines' query
// go in, the rows come back, the opening row carrying the balance before the range; a failed query leaves
// the opening row at zero. The chart follows the balances in due-date order.
TEST(ComputeEcar, RunsTheQueriesThroughTheRunnerAndChartsTheBalance) {
    const QDate d5(2024, 1, 5), d3(2024, 1, 3), before(2023, 11, 30);
    // The line due later comes first, so that row order and due-date order differ. The runner
    // hands out pointers to this set and the next one, so both must outlive the call.
    const sql::RecordSet set = lines({
        {"S", "100", "0", d5, "1041", "B", "DEPOSITO", nullptr},
        {"S", "0", "40", d3, "1041", "B", "PAGO", nullptr},
    });
    const sql::RecordSet earlier = lines({
        {"S", "700", "0", before, "1041", "B", "APERTURA", nullptr},
        {"D", "0", "10", before, "1041", "B", "RETIRO", nullptr},
    });
    const EcarOptions o = options(QStringLiteral("1041"));
    QList<sql::Statement> asked;
    const EcarStatement statement = computeEcar(
        o, Decimal(2),
        [&](const sql::Statement& query) {
            asked << query;
            return query == ecarOpeningQuery(o, literal) ? &earlier : &set;
        },
        literal);
    // The order is part of the check: the opening balance is asked for first, then the lines, one
    // query each.
    EXPECT_EQ(asked, (QList<sql::Statement>{ecarOpeningQuery(o, literal), ecarQuery(o, literal)}));
    EXPECT_EQ(statement.titles.full, ecarTitles(o.name, o.stateText, o.from, o.to).full);
    ASSERT_EQ(statement.rows.size(), 3u);
    EXPECT_EQ(statement.rows[0].cuenta, kOpeningAccount);
    // 700 less 10 dollars at the rate of 2 makes 680. The amount stands in the balance alone;
    // debit and credit stay at zero.
    EXPECT_EQ(statement.rows[0].saldo, Decimal(680));
    EXPECT_TRUE(statement.rows[0].debe.isZero() && statement.rows[0].haber.isZero());
    const EcarChart chart = ecarChart(statement.rows);
    EXPECT_EQ(chart.labels, (QStringList{"         1", "         2", "         3"}));
    // From 680, the payment of 40 gives 640 and the deposit of 100 gives 740, although the deposit
    // is the earlier row of the table.
    EXPECT_EQ(chart.balances, (QList<double>{680, 640, 740})); // opening, 03/01, 05/01
    // Labels are numbers right-aligned to ten characters, which must hold for two and four digits
    // as well.
    const QStringList many = ecarChartLabels(1000);
    ASSERT_EQ(many.size(), 1000);
    EXPECT_EQ(many[9], QStringLiteral("        10"));
    EXPECT_EQ(many[999], QStringLiteral("      1000"));
    EXPECT_TRUE(ecarChartLabels(0).isEmpty());

    // Fails the first query, then the second. Either way the whole statement falls back to the
    // plain opening row: lines without their opening balance, or an opening balance without its
    // lines, are not shown.
    for (int failing = 0; failing < 2; ++failing) {
        SCOPED_TRACE(failing);
        int asks = 0;
        const EcarStatement failed = computeEcar(
            o, Decimal(1), [&](const sql::Statement&) { return asks++ == failing ? nullptr : &earlier; },
            literal);
        EXPECT_EQ(failed.rows, std::vector<EcarRow>{openingRow(o)});
    }
}

TEST(VoucherLineEdit, UpdatesByKeyAndNeverTheOpeningRow) {
    // The key is trimmed before it is bound. The date goes into the text through the formatter,
    // while the description and then the key are bound as parameters, in that order.
    const std::optional<sql::Statement> update =
        voucherLineUpdate(QStringLiteral(" L02 "), QDate(2024, 2, 3), QStringLiteral("PAGO"), literal);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->text, QStringLiteral("update zep_vou set fechav='20240203',glosa=? where mtv=?"));
    EXPECT_EQ(update->params, (QVariantList{"PAGO", "L02"}));
    // A blank key yields no statement at all, so editing the opening row cannot reach the books.
    EXPECT_FALSE(voucherLineUpdate(QStringLiteral(" "), QDate(2024, 2, 3), QStringLiteral("X"), literal));

    EXPECT_EQ(voucherLineDescriptionQuery(QStringLiteral("L02 ")).params, QVariantList{"L02"});
    // No result set gives a single blank, the same value the rows show for a NULL description.
    EXPECT_EQ(voucherLineDescription(nullptr), QStringLiteral(" "));
    sql::RecordSetBuilder builder({"glosa"});
    builder.appendText(QStringLiteral("DEPOSITO"));
    builder.endRow();
    const sql::RecordSet found = builder.finish();
    EXPECT_EQ(voucherLineDescription(&found), QStringLiteral("DEPOSITO"));
}
