// The row arithmetic of the income statement by format on hand-made query rows: the kinds of lines, the
// formula's terms, groups and formulas over the format, the working-month cut and the signs, voucher
// amounts by currency, rows for codes the format lacks made afresh on each run, unit rows once per
// account, and the query text's bound values.

#include "statements/c_epg_compute.h"
#include "support/printers.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::statements;

namespace {

// Amounts are parsed from text so that 1.005 or 3.366633 stays exact; a double literal would be
// rounded to binary first.
Decimal dec(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

// The code goes through epgCode, as rowOf does when searching, so both sides of that comparison
// have the same stored form.
EpgRow line(const char* code, const char* formula = "") {
    EpgRow row;
    row.cuenta = epgCode(QString::fromLatin1(code));
    row.nombre = QString::fromLatin1(code);
    row.cta3 = QString::fromLatin1(formula);
    return row;
}

// The amounts query without a unit, with all its month columns: one row per format code, account and
// the month amounts given by column name (the others zero).
using Amounts = std::vector<std::pair<const char*, int>>;
// Makes 33 columns: five texts, then debe00 to debe13 and haber00 to haber13. A column name in the
// amounts that matches none of these is ignored and the cell stays zero, so it must be spelled
// exactly.
sql::RecordSet planRows(const std::vector<std::tuple<const char*, const char*, Amounts>>& rows) {
    QStringList columns = {"cuenta", "nombre", "cta2", "cru", "rnf"};
    for (const char* stem : {"debe", "haber"})
        for (int month = 0; month <= 13; ++month)
            columns << QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(month, 2, 10, QLatin1Char('0'));
    sql::RecordSetBuilder builder(columns);
    for (const auto& [code, account, amounts] : rows) {
        // Null marks a row without a format code; an empty text would be another value.
        if (code == nullptr)
            builder.appendNull();
        else
            builder.appendText(QString::fromLatin1(code));
        for (const char* text : {"nombre", account, " ", "R"})
            builder.appendText(QString::fromLatin1(text));
        // Starts past the five texts appended above, since values go in by column order; a new
        // text column would move this start.
        for (qsizetype c = 5; c < columns.size(); ++c) {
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

// The result refers into the caller's vector, which must outlive it. A missing code is recorded as
// a failure without stopping the test, and the static empty row keeps the reference valid.
const EpgRow& rowOf(const std::vector<EpgRow>& rows, const char* code) {
    for (const EpgRow& row : rows)
        if (row.cuenta == epgCode(QString::fromLatin1(code)))
            return row;
    static const EpgRow none;
    ADD_FAILURE() << "no row " << code;
    return none;
}

} // namespace

TEST(EpgLines, KindsAreReadFromTheStoredCode) {
    struct Case {
        const char* code;
        bool group;
        bool formula;
    };
    // Codes of fewer than four characters are groups here, the empty one included, and 999 after
    // the first character makes a formula, so 0199 is neither. Leading blanks count: trimmed, the
    // unit-row code "    01" would pass for group 01.
    const Case cases[] = {{"01", true, false},    {"010", true, false},  {"0101", false, false},
                          {"0199", false, false}, {"0999", false, true}, {"A999", false, true},
                          {"1999", false, true},  {"", true, false},     {"    01", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(isGroupLine(QString::fromLatin1(c.code)), c.group);
        EXPECT_EQ(isFormulaLine(QString::fromLatin1(c.code)), c.formula);
    }
}

TEST(EpgLines, FormulaTermsAreTakenAsWritten) {
    struct Case {
        const char* formula;
        QStringList terms;
    };
    // A last empty term is dropped, so "01+" gives one term, while an empty term at the start or
    // in the middle is kept. Blanks before a code stay in the term; trailing blanks of the field
    // go.
    const Case cases[] = {{"01+02", {"01", "02"}}, {"01+ 02", {"01", " 02"}},        {"01+", {"01"}},
                          {"+01", {"", "01"}},     {"01++02", {"01", "", "02"}},     {"", {}},
                          {"      ", {}},          {"0101+0102  ", {"0101", "0102"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(formulaTerms(QString::fromLatin1(c.formula)), c.terms);
    }
}

TEST(EpgStatement, GroupsAndFormulasFollowTheCodeOrder) {
    // 0101 10 and 0102 2 in January; 0201 4 (a 4xxx account keeps its sign); 01 has an account of its own
    // with 1.
    std::vector<EpgRow> format = {
        line("01"),      line("0101"),          line("0102"),           line("02"),
        line("0201"),    line("0999", "01+02"), line("1999", "01+ 02"), line("2999", "+"),
        line("3999", "")};
    // With 4xxx accounts only, no sign is turned and the figures are plain sums: group 01 is 1 +
    // 10 + 2 = 13, group 02 is 4, and 0999 adds them to 17.
    const sql::RecordSet amounts = planRows({{"01", "4001", {{"debe01", 1}}},
                                             {"0101", "4101", {{"debe01", 10}}},
                                             {"0102", "4102", {{"debe01", 2}}},
                                             {"0201", "4201", {{"debe01", 4}}}});
    EpgOptions options;
    options.workingMonth = QStringLiteral("12");
    // The amounts are passed in already read and no unit rows are wanted, so the runner can stay
    // empty.
    const std::vector<EpgRow> rows = computeStatement(format, amounts, options, {});
    ASSERT_EQ(rows.size(), format.size());
    struct Expect {
        const char* code;
        const char* january;
    };
    // 1999: " 02" matches no code; 2999: "+" is one empty term, the first line in code order (01).
    for (const Expect& e : {Expect{"01", "13"},
                            {"0101", "10"},
                            {"02", "4"},
                            {"0999", "17"},
                            {"1999", "13"},
                            {"2999", "13"},
                            {"3999", "0"}}) {
        SCOPED_TRACE(e.code);
        EXPECT_EQ(rowOf(rows, e.code).months[1], dec(e.january));
        EXPECT_EQ(rowOf(rows, e.code).tot, dec(e.january));
    }
}

TEST(EpgStatement, LaterMonthsStayZeroAndSignsFollowTheLastAccount) {
    // A 7xxx credit of 100 shows +100, a 6xxx debit of 40 shows -40; line 03 is fed by 6xxx then 4xxx
    // and takes the 4xxx sign. Working month 03: only the opening and January to March count.
    std::vector<EpgRow> format = {line("0101"), line("0102"), line("03")};
    // An amount is debit less credit before its sign is applied: 7011 gives 0 - 100 = -100, turned
    // to 100, and 6011 gives 40, turned to -40. The debe04 amounts are there to be cut; counted,
    // they would make the totals 95 and -45.
    const sql::RecordSet amounts = planRows({{"0101", "7011", {{"haber01", 100}, {"debe04", 5}}},
                                             {"0102", "6011", {{"debe03", 40}, {"debe04", 5}}},
                                             {"03", "6021", {{"debe00", 1}}},
                                             {"03", "4011", {{"debe00", 2}}}});
    EpgOptions options;
    options.workingMonth = QStringLiteral("03");
    const std::vector<EpgRow> rows = computeStatement(format, amounts, options, {});
    EXPECT_EQ(rows[0].months[1], Decimal(100));
    EXPECT_EQ(rows[0].months[4], Decimal());
    EXPECT_EQ(rows[0].tot, Decimal(100));
    EXPECT_EQ(rows[1].months[3], Decimal(-40));
    EXPECT_EQ(rows[1].tot, Decimal(-40));
    EXPECT_EQ(rows[2].cuenta1, QStringLiteral("4011"));
    EXPECT_EQ(rows[2].rnf, QStringLiteral("R"));
    // The 1 of 6021 and the 2 of 4011 are added before the sign is chosen. With the sign of 6021
    // the line would show -3, so the order of the query's rows matters.
    EXPECT_EQ(rows[2].months[0], Decimal(3));
    EXPECT_EQ(rows[2].tot, Decimal(3));
}

TEST(EpgStatement, VoucherAmountsByCurrencyAndMonth) {
    struct Case {
        const char* mesv;
        const char* debe;
        const char* moneda;
        const char* tc;
        bool monthMode;
        int from, to; // months holding the amount
        const char* amount;
    };
    // A line in S counts as it stands; D and blank are multiplied by tc, 10 x 3.5 = 35, so a zero
    // tc gives zero. In running mode the amount fills its own month and those after it up to 12,
    // here 1.01 x 3.3333 = 3.366633, not rounded. Months 00 and 13 add nothing, written as the
    // empty range 0 to -1.
    const Case cases[] = {
        {"02", "10", "S", "3.5", true, 2, 2, "10"},
        {"02", "10", "D", "3.5", true, 2, 2, "35"},
        {"02", "10", " ", "3.5", true, 2, 2, "35"},
        {"02", "10", "D", "0", true, 2, 2, "0"},
        {"11", "1.01", "D", "3.3333", false, 11, 12, "3.366633"},
        {"00", "10", "S", "1", true, 0, -1, "0"},
        {"13", "10", "S", "1", false, 0, -1, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mesv) + " " + c.moneda + " " + c.tc);
        sql::RecordSetBuilder builder({"mesv", "debe", "haber", "moneda", "tc"});
        builder.appendText(QString::fromLatin1(c.mesv));
        builder.appendNumber(dec(c.debe));
        builder.appendNumber(Decimal());
        builder.appendText(QString::fromLatin1(c.moneda));
        builder.appendNumber(dec(c.tc));
        builder.endRow();
        const EpgAmounts amounts = voucherAmounts(builder.finish(), c.monthMode);
        for (int m = 0; m < kEpgPeriods; ++m)
            EXPECT_EQ(amounts[m], m >= c.from && m <= c.to ? dec(c.amount) : Decimal()) << "month " << m;
    }
}

TEST(EpgStatement, EachRunStartsFromTheFormat) {
    // A code the format lacks (a line added to zep_epg after the window opened) gets a row at the end;
    // the next run, without it, does not keep that row. Rows without a format code are left out.
    const std::vector<EpgRow> format = {line("01"), line("0101")};
    EpgOptions options;
    // The 7 of the added row 0105 still has to reach group 01, so rows are added before groups are
    // summed. The 9 without a code reaches nothing: 01 shows 7, not 16.
    const std::vector<EpgRow> first = computeStatement(
        format, planRows({{"0105", "4105", {{"debe01", 7}}}, {nullptr, "4999", {{"debe01", 9}}}}), options,
        {});
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[2].cuenta.trimmed(), QStringLiteral("0105"));
    EXPECT_EQ(first[2].months[1], Decimal(7));
    EXPECT_EQ(first[0].months[1], Decimal(7)); // a member of group 01
    // The same format goes in again. If the first run had left its row and amounts in it, there
    // would be three rows and 01 would show 8.
    const std::vector<EpgRow> second =
        computeStatement(format, planRows({{"0101", "4101", {{"debe01", 1}}}}), options, {});
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].months[1], Decimal(1));
}

TEST(EpgStatement, UnitRowsAreReadOncePerAccountThroughTheRunnerOfTheAmounts) {
    // Three query rows of the same unit-kept account (the unit query gives one per voucher line), read
    // through one runner that, like the company's, replaces its rows on every statement.
    const std::vector<EpgRow> format = {line("0101")};
    // With a unit set, the amounts come as voucher lines with currency, rate and month instead of
    // month columns. S in cru marks the account as kept by unit.
    sql::RecordSetBuilder amounts(
        {"cuenta", "nombre", "cta2", "cru", "rnf", "debe", "haber", "tc", "moneda", "mesv"});
    for (int i = 0; i < 3; ++i) {
        for (const QString& text : {QStringLiteral("0101"), QStringLiteral("x"), QStringLiteral("6011"),
                                    QStringLiteral("S"), QStringLiteral(" ")})
            amounts.appendText(text);
        amounts.appendNumber(Decimal(10));
        amounts.appendNumber(Decimal());
        amounts.appendNumber(Decimal(1));
        amounts.appendText(QStringLiteral("S"));
        amounts.appendText(QStringLiteral("01"));
        amounts.endRow();
    }
    const sql::RecordSet amountRows = amounts.finish();
    // Each line is worth 1.005 x 2 = 2.01, two for unit 01 and one for 02. Rounding must follow
    // the multiplication: 1.01 x 2 would give 2.02.
    const auto unitLines = [] {
        sql::RecordSetBuilder builder(
            {"cuenta", "cc", "codigo", "nom", "mesv", "debe", "haber", "moneda", "tc"});
        for (const char* unit : {"01", "01", "02"}) {
            for (const char* text : {"6011", unit, unit, "UNIDAD", "01"})
                builder.appendText(QString::fromLatin1(text));
            builder.appendNumber(dec("1.005"));
            builder.appendNumber(Decimal());
            builder.appendText(QStringLiteral("D"));
            builder.appendNumber(Decimal(2));
            builder.endRow();
        }
        return builder.finish();
    };
    EpgOptions options;
    options.level = 2;
    options.unit = QStringLiteral("01        ");
    options.workingMonth = QStringLiteral("04");
    std::vector<sql::Statement> asked;
    sql::RecordSet slot;
    // Each answer overwrites the one before it in the same slot. The computation must be done with
    // the amounts, or hold its own copy, before it asks for unit lines; otherwise it would go on
    // reading rows with other columns.
    const sql::Query runner = [&](const sql::Statement& statement) -> const sql::RecordSet* {
        asked.push_back(statement);
        slot = asked.size() == 1 ? amountRows : unitLines();
        return &slot;
    };
    const std::vector<EpgRow> rows = computeStatement(format, options, runner);
    // Three amounts rows of 6011 must lead to a single unit query, asked after the amounts.
    EXPECT_EQ(asked, (std::vector<sql::Statement>{
                         epgAmountsQuery(options),
                         epgUnitLinesQuery(QStringLiteral("6011"), QStringLiteral("04"), options.unit)}));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].months[1], Decimal(-30));
    // The four blanks before the unit's code keep this row apart from group 01 of the format.
    EXPECT_EQ(rows[1].cuenta, epgCode(QStringLiteral("    01")));
    EXPECT_EQ(rows[1].nombre, QStringLiteral("    UNIDAD"));
    EXPECT_EQ(rows[1].months[1], dec("-4.02")); // 2 x 2.01
    EXPECT_EQ(rows[2].months[1], dec("-2.01"));
}

TEST(EpgStatement, StreamedUnitLinesGiveTheRowsOfTheWholeResult) {
    // A unit's lines split over chunks still make one row; a failed stream gives the account no unit rows.
    const std::vector<EpgRow> format = {line("0101")};
    const sql::RecordSet amountRows = planRows({{"0101", "6011", {{"debe01", 9}}}});
    sql::RecordSet amountsWithUnits;
    {
        QStringList columns = amountRows.columnNames();
        sql::RecordSetBuilder builder(columns);
        // Copies the row with S in cru, which planRows leaves blank, so that the account gets unit
        // rows.
        for (int c = 0; c < columns.size(); ++c)
            builder.append(columns[c] == QLatin1String("cru") ? sql::Value::text(QStringLiteral("S"))
                                                              : amountRows.value(0, c));
        builder.endRow();
        amountsWithUnits = builder.finish();
    }
    // Any slice comes from the same five lines, so whole result and chunks hold equal data. The
    // rate is the line's position from 1, which makes every amount different and a lost or doubled
    // line visible. Month 14 is no month of the year; both ways must treat it alike.
    const auto lines = [](qsizetype from, qsizetype to) {
        const char* units[] = {"01", "01", "02", "02", "02"};
        const char* months[] = {"01", "02", "01", "14", "03"};
        sql::RecordSetBuilder builder({"cc", "nom", "mesv", "debe", "haber", "moneda", "tc"});
        for (qsizetype i = from; i < to; ++i) {
            for (const char* text : {units[i], "UNIDAD", months[i]})
                builder.appendText(QString::fromLatin1(text));
            builder.appendNumber(dec("1.005"));
            builder.appendNumber(Decimal());
            builder.appendText(QStringLiteral("D"));
            builder.appendNumber(Decimal(i + 1));
            builder.endRow();
        }
        return builder.finish();
    };
    EpgOptions options;
    options.level = 2;
    sql::RecordSet slot;
    int asked = 0;
    const sql::Query whole = [&](const sql::Statement&) -> const sql::RecordSet* {
        slot = ++asked == 1 ? amountsWithUnits : lines(0, 5);
        return &slot;
    };
    const std::vector<EpgRow> expected = computeStatement(format, options, whole);
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(expected[2].months[3], dec("-5.03")); // 1.005 x 5, kept to two decimals

    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        asked = 0;
        // All chunks are delivered before the stream reports how it ended, so on failure the rows
        // already built from them have to be thrown away.
        const sql::Stream chunks = [&](const sql::Statement& statement, const sql::ChunkSink& sink) {
            EXPECT_EQ(statement,
                      epgUnitLinesQuery(QStringLiteral("6011"), options.workingMonth, options.unit));
            // The cuts fall inside both units: between the two lines of 01, and after the first
            // line of 02. Closing a unit at the end of a chunk would give it two rows.
            for (const auto& [from, to] : {std::pair{0, 1}, std::pair{1, 3}, std::pair{3, 5}})
                sink(lines(from, to));
            return !fails;
        };
        const std::vector<EpgRow> rows = computeStatement(format, options, whole, chunks);
        // The runner is asked for the amounts only; the unit lines go through the stream.
        EXPECT_EQ(asked, 1);
        // After a failed stream the account's own line keeps its amount and just the unit rows are
        // missing.
        if (fails)
            EXPECT_EQ(rows, std::vector<EpgRow>(expected.begin(), expected.begin() + 1));
        else
            EXPECT_EQ(rows, expected);
    }
}

TEST(EpgStatement, FailedQueriesAndABadWorkingMonthGiveTheFormatAtZero) {
    // A failed amounts query gives the format at zero, as does a working month the statement cannot run
    // with, which reads nothing.
    const std::vector<EpgRow> format = {line("01"), line("0101")};
    const sql::RecordSet amountRows = planRows({{"0101", "4101", {{"debe01", 7}}}});
    struct Case {
        const char* month;
        int failFrom; // the first statement that fails (1-based); 0: none
        int asked;
        int january;
    };
    // Month 12 asks once and gives zeros if that statement fails, else 7 in 0101 and, through the
    // group, in 01. Months 14 and empty are turned down before anything is asked.
    for (const Case& c : {Case{"12", 1, 1, 0}, Case{"12", 0, 1, 7}, Case{"14", 0, 0, 0}, Case{"", 0, 0, 0}}) {
        SCOPED_TRACE(std::string(c.month) + " " + std::to_string(c.failFrom));
        EpgOptions options;
        options.workingMonth = QString::fromLatin1(c.month);
        int asked = 0;
        const sql::Query runner = [&](const sql::Statement&) -> const sql::RecordSet* {
            ++asked;
            return c.failFrom != 0 && asked >= c.failFrom ? nullptr : &amountRows;
        };
        const std::vector<EpgRow> rows = computeStatement(format, options, runner);
        EXPECT_EQ(asked, c.asked);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1].months[1], Decimal(c.january));
        EXPECT_EQ(rows[0].months[1], Decimal(c.january));
    }
}

TEST(EpgQueries, UnitAndMonthAreBoundValues) {
    EpgOptions options;
    options.unit = QStringLiteral("0%'_      ");
    options.workingMonth = QStringLiteral("05");
    const sql::Statement withUnit = epgAmountsQuery(options);
    // The month is bound first. The unit loses its padding, its own % and _ get a backslash so
    // that they match only themselves, and the % added at the end takes in the sub-units. The
    // quote needs no change in a bound value.
    EXPECT_EQ(withUnit.params, (QVariantList{QStringLiteral("05"), QStringLiteral("0\\%'\\_%")}));
    EXPECT_FALSE(withUnit.text.contains(QStringLiteral("0%'")));
    // Ten blanks mean all units, and that statement has no bound values at all, not even the month
    // still set in options.
    options.unit = QString(10, u' ');
    const sql::Statement all = epgAmountsQuery(options);
    EXPECT_TRUE(all.params.isEmpty());
    // The filter starts at debe00 and ends at haber13. Without coalesce, one null column would
    // make the whole SQL sum null and the account would drop out.
    EXPECT_TRUE(all.text.contains(QStringLiteral("and round(coalesce(debe00,0)+")));
    EXPECT_TRUE(all.text.contains(QStringLiteral("coalesce(haber13,0),2)>0 order by")));
    const sql::Statement lines =
        epgUnitLinesQuery(QStringLiteral("6011'--"), QStringLiteral("05"), QString(10, u' '));
    EXPECT_EQ(lines.params, (QVariantList{QStringLiteral("6011'--"), QStringLiteral("05")}));
    // A unit's lines are its own and its sub-units', the unit bound as the amounts bind it.
    const sql::Statement unitLines =
        epgUnitLinesQuery(QStringLiteral("6011"), QStringLiteral("05"), QStringLiteral("0%'_      "));
    EXPECT_EQ(unitLines.params,
              (QVariantList{QStringLiteral("6011"), QStringLiteral("05"), QStringLiteral("0\\%'\\_%")}));
    EXPECT_TRUE(unitLines.text.contains(QStringLiteral("cc LIKE ? escape")));
}
