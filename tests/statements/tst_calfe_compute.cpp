// The cash-flow statement by row formulas on hand-made rows: the title, what a line adds in each currency,
// lines reaching the first row of their item, the formula reader (accounts as absolute balances, numbers,
// precedence, left to right, signs, division by zero, the faults), the subtotal codes, and the whole run
// through the runners it is given.

#include "statements/calfe_compute.h"
#include "support/printers.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <map>

using namespace tandoril;
using namespace tandoril::statements;

namespace {

// Codes are padded to four characters, so "F1" becomes "F1  ", as a fixed-width code column would
// hold it. Amount and formula may be left out: the subtotal test presets amounts, while the line
// test starts from zero.
CashFlowFormatRow row(const char* code, const Decimal& amount = {}, const char* formula = "") {
    CashFlowFormatRow r;
    r.cuenta = QString::fromLatin1(code).leftJustified(4, u' ');
    r.monto = amount;
    r.cta = QString::fromLatin1(formula);
    return r;
}

// Rows come out as "code=amount" in their own order, so one list comparison checks order, codes
// and amounts together. The padding is trimmed here, so a fault in the padding of a code would not
// show.
QStringList shown(const std::vector<CashFlowFormatRow>& rows) {
    QStringList out;
    for (const CashFlowFormatRow& r : rows)
        out << r.cuenta.trimmed() + u'=' + r.monto.toString(2);
    return out;
}

// Each array holds fe, debe, haber, moneda and tc in the column order of the item lines query. The
// values must be appended in the order of the header, with endRow closing each line.
sql::RecordSet itemLines(const std::vector<std::array<const char*, 5>>& lines) {
    sql::RecordSetBuilder builder({"fe", "debe", "haber", "moneda", "tc"});
    for (const auto& l : lines) {
        builder.appendText(QString::fromLatin1(l[0]));
        builder.appendNumber(Decimal::fromString(QString::fromLatin1(l[1])));
        builder.appendNumber(Decimal::fromString(QString::fromLatin1(l[2])));
        builder.appendText(QString::fromLatin1(l[3]));
        builder.appendNumber(Decimal::fromString(QString::fromLatin1(l[4])));
        builder.endRow();
    }
    return builder.finish();
}

// 1011 ends the month with 500.00 on the debit side, 1012 with 200.00 on the credit side; 1011 opened the
// year with 50.00.
const std::map<QString, AccountBalance> kAccounts = {
    {"1011", {Decimal(50), Decimal(), Decimal(300), Decimal(), Decimal(400), Decimal(200)}},
    {"1012", {Decimal(), Decimal(80), Decimal(), Decimal(150), Decimal(), Decimal(50)}},
};

// Only an exact code is found. "101" therefore gives nullopt although 1011 exists, which is what
// makes the formula A101 a missing account.
std::optional<AccountBalance> accountOf(const QString& code) {
    const auto found = kAccounts.find(code);
    return found == kAccounts.end() ? std::nullopt : std::optional(found->second);
}

} // namespace

// The first title relies on the default currency and period, which stand for local currency and
// the month alone. The blanks after "SOLES" are trimmed. Currency 2 gives DOLARES even though
// currencyName still says SOLES, and period 3 is accumulated just as 2 is.
TEST(CalfeCompute, Title) {
    CashFlowFormatOptions options;
    options.currencyName = QStringLiteral("SOLES   ");
    EXPECT_EQ(cashFlowFormatTitle(options), QStringLiteral("FLUJO DE EFECTIVO SOLES MENSUAL "));
    options.currency = 2;
    options.period = 3;
    EXPECT_EQ(cashFlowFormatTitle(options), QStringLiteral("FLUJO DE EFECTIVO DOLARES ACUMULADO "));
}

// By default the query takes the lines of the one month; period 2 turns = into <=, which works
// because months are two-digit text ("04" sorts before "10"). Lines without an item are left out
// in both.
TEST(CalfeCompute, LineQueryByPeriod) {
    CashFlowFormatOptions options;
    options.month = QStringLiteral("04");
    EXPECT_EQ(
        cashFlowItemLinesQuery(options),
        (sql::Statement{"SELECT fe,debe,haber,moneda,tc FROM zep_vou WHERE fe<>'' AND mesv=?", {"04"}}));
    options.period = 2;
    EXPECT_EQ(cashFlowItemLinesQuery(options).text,
              QStringLiteral("SELECT fe,debe,haber,moneda,tc FROM zep_vou WHERE fe<>'' AND mesv<=?"));
}

TEST(CalfeCompute, LineAmountByCurrency) {
    struct Case {
        int currency;
        const char *moneda, *debe, *haber, *rate, *added;
    };
    const Case cases[] = {
        {1, "S", "100", "30", "3.755", "70.00"},    {1, "D", "100", "0", "3.755", "375.50"},
        {2, "S", "375.50", "0", "3.755", "100.00"}, {2, "D", "10", "25", "3.755", "-15.00"},
        {1, "X", "10", "3", "3.755", "7.00"},       {2, "X", "10", "3", "3.755", "7.00"},
        {1, "S", "10.005", "0", "1", "10.01"},      {2, "S", "10", "0", "0", "0.00"},
        {1, "D", "1", "0", "3.7555", "3.76"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.currency << c.moneda << " " << c.debe << "-" << c.haber);
        CashFlowFormatOptions options;
        options.currency = c.currency;
        options.rate = Decimal::fromString(QString::fromLatin1(c.rate));
        EXPECT_EQ(cashFlowLineAmount(options, QString::fromLatin1(c.moneda),
                                     Decimal::fromString(QString::fromLatin1(c.debe)),
                                     Decimal::fromString(QString::fromLatin1(c.haber)))
                      .toString(2),
                  QString::fromLatin1(c.added));
    }
}

// F101 gets 100 + 10 * 3.755 = 137.55 in its first row, and the second F101 row stays at zero, so
// a repeated code does not count twice. "F1  " reaches F1 and not F101, because whole codes are
// compared, and the line of F777 is dropped without a row to go to.
TEST(CalfeCompute, LinesReachTheFirstRowOfTheirItem) {
    std::vector<CashFlowFormatRow> rows = {row("F101"), row("F1"), row("F101"), row("F102")};
    CashFlowFormatOptions options;
    options.rate = Decimal::fromString(QStringLiteral("3.755"));
    addCashFlowItemLines(rows,
                         itemLines({{{"F101", "100", "0", "S", "1"}},
                                    {{"F1  ", "0", "20", "S", "1"}},
                                    {{"F101", "10", "0", "D", "0"}}, // its own rate 0 is not used
                                    {{"F777", "999", "0", "S", "1"}}}),
                         options);
    EXPECT_EQ(shown(rows), (QStringList{"F101=137.55", "F1=-20.00", "F101=0.00", "F102=0.00"}));
}

// A reads the opening balance and C the balance at the end of the month: C1011 is 300 + 400 - 200
// = 500 and C1012 is 150 + 50 = 200, its credit side turned positive, so the difference is 300.
// Powers group from the left, 2^3^2 = 8^2 = 64, and a leading sign applies after the power, so
// -2^2 is -4. Dividing by zero gives 0 and is no fault.
TEST(CalfeCompute, FormulaValues) {
    const std::pair<const char*, const char*> cases[] = {
        {"C1011-C1012", "300.00"}, // each balance as an absolute value
        {"(A1011+100)/2", "75.00"}, {"A1012", "80.00"},     {" C1011 - C1012   ", "300.00"},
        {"2+3*4^2", "50.00"},       {"100-20-10", "70.00"}, {"100/4/5", "5.00"},
        {"2^3^2", "64.00"},         {"-5+10", "5.00"},      {"2*-3", "-6.00"},
        {"-2^2", "-4.00"},          {"4^-1", "0.25"},       {"+1.5*2", "3.00"},
        {".5+1", "1.50"},           {"C1011/0", "0.00"},    {"C1011/(C1012-200)", "0.00"},
        {"((1+2))*(3)", "9.00"},
    };
    for (const auto& [formula, expected] : cases) {
        SCOPED_TRACE(formula);
        const FormulaValue value = evaluateCashFlowFormula(QString::fromLatin1(formula), accountOf);
        // A fault ends the test here and prints the element that caused it, since the value means
        // nothing without ok().
        ASSERT_TRUE(value.ok()) << value.element.toStdString();
        EXPECT_EQ(value.value.toString(2), QString::fromLatin1(expected));
    }
}

TEST(CalfeCompute, FormulaFaults) {
    using Fault = FormulaValue::Fault;
    // The third member is the element the fault names. It is empty when the text ends too early,
    // as in "(C1011", and when a result grows too large, as in 10^99. In "1..2" the number ends
    // after "1.", so ".2" is left over and named. Letters are case-sensitive: c1011 is no account
    // reference.
    const std::tuple<const char*, Fault, const char*> cases[] = {
        {"C1011+C9999", Fault::MissingAccount, "C9999"},
        {"C9999+(", Fault::MissingAccount, "C9999"}, // the evaluation stops at the missing account
        {"A101", Fault::MissingAccount, "A101"},
        {"(C1011", Fault::Invalid, ""},
        {"C1011+", Fault::Invalid, ""},
        {"C1011)", Fault::Invalid, ")"},
        {"B1011", Fault::Invalid, "B1011"},
        {"c1011", Fault::Invalid, "c1011"},
        {"C", Fault::Invalid, "C"},
        {"1..2", Fault::Invalid, ".2"},
        {"2 3", Fault::Invalid, "3"},
        {"", Fault::Invalid, ""},
        {"10^99", Fault::Invalid, ""},
        {"99999999*99999999", Fault::Invalid, ""},
    };
    for (const auto& [formula, fault, element] : cases) {
        SCOPED_TRACE(formula);
        const FormulaValue value = evaluateCashFlowFormula(QString::fromLatin1(formula), accountOf);
        EXPECT_EQ(value.fault, fault);
        EXPECT_EQ(value.element, QString::fromLatin1(element));
    }
    // A missing account is named by its code alone, not by the whole formula.
    EXPECT_EQ(cashFlowFormulaMessage(QStringLiteral("F105"), QStringLiteral("C1011+C9999"),
                                     evaluateCashFlowFormula(QStringLiteral("C1011+C9999"), accountOf)),
              QStringLiteral("ERROR EN FORMULA EN FLUJO DE EFECTIVO=> F105 CUENTA NO EXISTE=> C9999"));
    // With no element to name, the message shows the formula itself, without its trailing blanks.
    EXPECT_EQ(cashFlowFormulaMessage(QStringLiteral("F105"), QStringLiteral("(C1011  "),
                                     evaluateCashFlowFormula(QStringLiteral("(C1011"), accountOf)),
              QStringLiteral("ERROR EN FORMULA EN FLUJO DE EFECTIVO=> F105 FORMULA NO VALIDA=> (C1011"));
}

TEST(CalfeCompute, Subtotals) {
    // F199 sums the F1 items and F299 the F2 items. F999 and 9999 give 100 + 50 - 30 = 120, so the
    // subtotal rows above them are not added again.
    std::vector<CashFlowFormatRow> rows = {row("F101", 100), row("F102", 50), row("F199"), row("F201", -30),
                                           row("F299"),      row("F999"),     row("9999")};
    applyCashFlowSubtotals(rows);
    EXPECT_EQ(shown(rows), (QStringList{"F101=100.00", "F102=50.00", "F199=150.00", "F201=-30.00",
                                        "F299=-30.00", "F999=120.00", "9999=120.00"}));

    // "999." takes every row but the items beginning F2; "9999" resets that sum, never the whole one.
    rows = {row("F101", 10), row("F201", 5), row("9990"), row("9999"),
            row("F301", 7),  row("9991"),    row("9999")};
    // The first 9990 leaves out the 5 of F201 and gives 10, while 9999 gives 15. After that reset
    // 9991 holds only the 7 of F301, but the last 9999 still counts everything: 10 + 5 + 7 = 22.
    applyCashFlowSubtotals(rows);
    EXPECT_EQ(shown(rows), (QStringList{"F101=10.00", "F201=5.00", "9990=10.00", "9999=15.00", "F301=7.00",
                                        "9991=7.00", "9999=22.00"}));
}

TEST(CalfeCompute, WholeRunThroughItsRunners) {
    sql::RecordSetBuilder format({"orden", "cuenta", "nombre", "cta", "sbs"});
    for (const auto& [orden, cuenta, cta] : {std::tuple{"1", "F101", ""},
                                             {"1", "F102", "C1011-C1012"},
                                             {"1", "F103", "C9999"},
                                             {"1", "F199", ""},
                                             {"", "9999", ""}}) {
        // The last row has a NULL orden, to check that it reads back as an empty text.
        if (*orden == '\0')
            format.appendNull();
        else
            format.appendText(QString::fromLatin1(orden));
        format.appendText(QString::fromLatin1(cuenta));
        format.appendText(QStringLiteral("Fila"));
        format.appendText(QString::fromLatin1(cta));
        format.appendText(QString());
        format.endRow();
    }
    const sql::RecordSet formatRows = format.finish();
    const sql::RecordSet lines =
        itemLines({{{"F101", "100", "0", "S", "1"}}, {{"F103", "40", "0", "S", "1"}}});
    QList<sql::Statement> asked;
    // The runner hands out a pointer to formatRows, which must therefore outlive every run below.
    // A null pointer means the query failed.
    const sql::Query query = [&](const sql::Statement& statement) {
        asked << statement;
        return &formatRows;
    };
    // All lines go to the sink as a single chunk, and the sink's answer is returned as the result
    // of the stream.
    const sql::Stream stream = [&](const sql::Statement& statement, const sql::ChunkSink& sink) {
        asked << statement;
        return sink(lines);
    };
    int fills = 0;
    CashFlowFormatOptions options;
    options.month = QStringLiteral("03");
    // The fill runner counts its calls and reports success. Two rows carry formulas, yet the
    // accounts are to be filled once.
    const CashFlowFormat result = computeCashFlowFormat(
        options, query, stream, [&fills] { return ++fills > 0; }, accountOf);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(fills, 1);
    // The format is read before the lines. This check has to precede the next run, which appends
    // its own statements to the same list.
    EXPECT_EQ(asked, (QList<sql::Statement>{cashFlowFormatQuery(), cashFlowItemLinesQuery(options)}));
    // F102 takes 500 - 200 = 300 from its formula, while F103, whose formula fails, keeps the 40
    // of its line. The subtotals come last and so include both: 100 + 300 + 40 = 440.
    EXPECT_EQ(shown(result.rows),
              (QStringList{"F101=100.00", "F102=300.00", "F103=40.00", "F199=440.00", "9999=440.00"}));
    EXPECT_EQ(result.rows[4].orden, QString());
    EXPECT_EQ(result.messages,
              QStringList{"ERROR EN FORMULA EN FLUJO DE EFECTIVO=> F103 CUENTA NO EXISTE=> C9999"});

    // Accounts that cannot be filled leave every formula row as the lines made it.
    const CashFlowFormat unfilled = computeCashFlowFormat(
        options, query, stream, [] { return false; }, accountOf);
    // F102 stays at zero without its formula, and the subtotals are still worked out: 100 + 0 + 40
    // = 140.
    EXPECT_EQ(shown(unfilled.rows),
              (QStringList{"F101=100.00", "F102=0.00", "F103=40.00", "F199=140.00", "9999=140.00"}));

    // A format query that fails makes the whole run fail, with no rows, unlike a failed fill,
    // which still gives a statement.
    const CashFlowFormat failed = computeCashFlowFormat(
        options, [](const sql::Statement&) { return nullptr; }, stream, {}, accountOf);
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.rows.empty());
}
