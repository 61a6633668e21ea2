// The dashboard's rules without books: the week of a date and the cash flow's start, the pies' periods,
// the top-five-plus-rest rule, the monthly series, the row colours, the tax figures by regime and the
// due-date table with a year present and one missing.

#include "registers/c_todo_compute.h"
#include "support/printers.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::registers;
using text::Decimal;

namespace {

// Expected amounts are built from text so that they compare exactly, with no binary rounding of
// values such as 395.12.
Decimal dec(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

// Builds a record set as a query would return it. The column name alone decides the type of a
// cell: "fecha" becomes a date, the names in numbers become decimals, and the rest stays text. A
// new numeric column must be added to that list, or its values arrive as text.
sql::RecordSet lines(const QStringList& columns, const std::vector<std::vector<QVariant>>& rows) {
    sql::RecordSetBuilder builder(columns);
    const QStringList numbers = {"debe", "haber", "tc", "totd", "toth"};
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            const QVariant& v = row[c];
            // Null is tested first, since an empty QVariant would otherwise be turned into an
            // empty text, date or number by the branches below.
            if (v.isNull())
                builder.appendNull();
            else if (columns.value(static_cast<int>(c)) == QLatin1String("fecha"))
                builder.appendDate(QDate::fromString(v.toString(), Qt::ISODate));
            else if (numbers.contains(columns.value(static_cast<int>(c))))
                builder.appendNumber(Decimal::fromString(v.toString()));
            else
                builder.appendText(v.toString());
        }
        builder.endRow();
    }
    return builder.finish();
}

// The "today" of most tests here. Its week runs from Monday 13 to Sunday 19 May 2024, which the
// expected ranges rely on.
const QDate kWednesday(2024, 5, 15);

// Reads the due-date table from the source tree, so TANDORIL_SOURCE_DIR must be set when the test
// runs. EXPECT_TRUE does not stop the test: if the file can't be opened, the caller still gets a
// table, and has to check that the years it needs are there.
DueDateTable installed() {
    QFile file(qEnvironmentVariable("TANDORIL_SOURCE_DIR") + QStringLiteral("/install/") + kDueDateFile);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return parseDueDates(QString::fromUtf8(file.readAll()));
}

} // namespace

TEST(Week, MondayToSundayAndTheDashboardsWeeklyStart) {
    const struct {
        QDate date, monday;
    } cases[] = {
        {QDate(2024, 5, 13), QDate(2024, 5, 13)},                                           // Monday
        {QDate(2024, 5, 15), QDate(2024, 5, 13)}, {QDate(2024, 5, 18), QDate(2024, 5, 13)}, // Saturday
        {QDate(2024, 5, 19), QDate(2024, 5, 13)}, // Sunday: six days back
        {QDate(2024, 1, 1), QDate(2024, 1, 1)},   {QDate(2023, 12, 31), QDate(2023, 12, 25)},
    };
    // The last pair of dates crosses a year end: Sunday 31 December 2023 still belongs to the week
    // of Monday the 25th, and the next day opens a new week.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString().toStdString());
        EXPECT_EQ(FSEMANA(c.date), std::make_pair(c.monday, c.monday.addDays(6)));
    }
    // The weekly flow starts on the Monday before the current week: 15 May lies in the week of the
    // 13th, and seven days earlier is the 6th. Sunday the 19th gives the same start, because it
    // still closes that week.
    EXPECT_EQ(dashboardFlowStart(OptionPeriod::Weekly, kWednesday), (FlowStart{2, QDate(2024, 5, 6)}));
    EXPECT_EQ(dashboardFlowStart(OptionPeriod::Weekly, QDate(2024, 5, 19)),
              (FlowStart{2, QDate(2024, 5, 6)}));
    // Daily and monthly starts keep the given date itself; only the number in front tells them
    // apart.
    EXPECT_EQ(dashboardFlowStart(OptionPeriod::Daily, kWednesday), (FlowStart{1, kWednesday}));
    EXPECT_EQ(dashboardFlowStart(OptionPeriod::Monthly, kWednesday), (FlowStart{3, kWednesday}));
    // Any other letter in the option text reads as daily.
    EXPECT_EQ(masters::readDashboardOptions(QStringLiteral("NNNNNNNX")).cashFlowPeriod, OptionPeriod::Daily);
}

// The monthly range without the previous flag mixes two sources: it begins on the first of today's
// month and ends on the last day of the working month. With today in May, working month 12 gives 1
// May to 31 December, and working month 03 gives an end before the start. For "all" the leading
// flag is true, the dates stay null and the previous flag changes nothing.
TEST(PiePeriod, ByLetterAndPreviousFlag) {
    const struct {
        OptionPeriod period;
        bool previous;
        const char* month;
        PieRange range;
    } cases[] = {
        {OptionPeriod::Daily, false, "05", {false, kWednesday, kWednesday}},
        {OptionPeriod::Daily, true, "05", {false, QDate(2024, 5, 14), QDate(2024, 5, 14)}},
        {OptionPeriod::Weekly, false, "05", {false, QDate(2024, 5, 13), QDate(2024, 5, 19)}},
        {OptionPeriod::Weekly, true, "05", {false, QDate(2024, 5, 6), QDate(2024, 5, 12)}},
        {OptionPeriod::Monthly,
         false,
         "03",
         {false, QDate(2024, 5, 1), QDate(2024, 3, 31)}}, // selects nothing
        {OptionPeriod::Monthly, false, "12", {false, QDate(2024, 5, 1), QDate(2024, 12, 31)}},
        {OptionPeriod::Monthly, true, "05", {false, QDate(2024, 4, 1), QDate(2024, 4, 30)}},
        {OptionPeriod::All, true, "05", {true, {}, {}}},
    };
    for (const auto& c : cases) {
        // Period and flag are packed into one number for the trace, the last digit being 1 for the
        // previous period.
        SCOPED_TRACE(static_cast<int>(c.period) * 10 + c.previous);
        EXPECT_EQ(pieRange(c.period, c.previous, kWednesday, QString::fromLatin1(c.month)), c.range);
    }
}

// A pie has six slots whatever the number of concepts: the five largest amounts in falling order,
// then the sum of what is left. With seven amounts the sixth slot holds 50 + 40 = 90, so it may be
// larger than the slices before it. With five or fewer it stays 0 and its label is a blank.
TEST(Pie, TopFiveAndTheRest) {
    const struct {
        std::vector<int> amounts;
        QList<double> slices;
        bool rest;
    } cases[] = {
        {{100, 90, 80}, {100, 90, 80, 0, 0, 0}, false},
        {{60, 100, 80, 70, 90}, {100, 90, 80, 70, 60, 0}, false},
        {{100, 90, 80, 70, 60, 50}, {100, 90, 80, 70, 60, 50}, true},
        {{40, 100, 90, 80, 70, 60, 50}, {100, 90, 80, 70, 60, 90}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amounts.size());
        std::vector<PieConcept> concepts;
        double total = 0;
        for (std::size_t i = 0; i < c.amounts.size(); ++i) {
            // The name carries the amount, so the check that the first label is "NOMBRE 100" shows
            // that labels are sorted together with their values, even where 100 isn't the first
            // input.
            concepts.push_back({QStringLiteral("C%1").arg(i), QStringLiteral("NOMBRE %1").arg(c.amounts[i]),
                                Decimal(c.amounts[i])});
            total += c.amounts[i];
        }
        const Pie pie = pieSlices(concepts, PieSide::Income);
        EXPECT_EQ(pie.values, c.slices);
        EXPECT_EQ(pie.labels.size(), 6);
        EXPECT_EQ(pie.labels[5], c.rest ? QStringLiteral("OTRAS U.N.") : QStringLiteral(" "));
        EXPECT_EQ(pie.labels[0], QStringLiteral("NOMBRE 100"));
        EXPECT_EQ(pie.total.toDouble(), total);
    }
    // The seven amounts add up to 490, so the title counts the concepts folded into the rest. The
    // number is right-aligned in eleven places directly after the word.
    std::vector<PieConcept> seven;
    for (int a : {100, 90, 80, 70, 60, 50, 40})
        seven.push_back({QString::number(a), QString::number(a), Decimal(a)});
    EXPECT_EQ(pieSlices(seven, PieSide::Income).title, QStringLiteral("INGRESOS        490"));
    // Totals that fill the eleven places, or pass them, stay a blank apart from the word.
    const struct {
        const char* amount;
        const char* title;
    } titles[] = {
        {"80592335.4", "INGRESOS 80,592,335"},
        {"805923354.4", "INGRESOS 805,923,354"},
        {"1805923354", "INGRESOS 1,805,923,354"},
    };
    for (const auto& t : titles) {
        SCOPED_TRACE(t.amount);
        EXPECT_EQ(pieSlices({{"V01", "VENTAS", Decimal::fromString(t.amount)}}, PieSide::Income).title,
                  QString::fromLatin1(t.title));
    }
    // Unused slots get a blank as label, not an empty text, and the list still has six entries.
    EXPECT_EQ(pieSlices({seven[0], seven[1], seven[2]}, PieSide::Expense).labels,
              (QStringList{"100", "90", "80", " ", " ", " "}));
}

// The chart rows of the sums below: income concepts V01 (two accounts, one written in lower case) and
// V02, an expense concept G01, accounts marked for the monthly chart ("H" credit, "D" debit), and an
// income account without concept.
const QStringList kAccountColumns = {"cuenta", "cru", "icg", "nom", "ccdp"};
// Accounts are padded to ten characters here while the lines below write them bare, as "7011", so
// the sums have to match them without regard to trailing blanks.
const std::vector<std::vector<QVariant>> kAccounts = {
    {"7011      ", "G", "V01 ", "VENTAS", " "},
    {"7012      ", "g ", "V01 ", "VENTAS", "H"},
    {"7041      ", "G", "V02 ", "SERVICIOS", "H"},
    {"6011      ", "P", "G01 ", "COMPRAS", "D"},
    {"7599      ", "G", QVariant(), QVariant(), QVariant()},
    {"1041      ", " ", " ", " ", " "},
};
// The cells of each line below stand in this order. debe, haber, tc and fecha must keep these
// names for lines() to give them their types.
const QStringList kLineColumns = {"cuenta", "moneda", "debe", "haber", "tc", "fecha", "mesv"};

// The expense pie takes all dates, so its result doesn't depend on incomePeriod. The day's rate
// 3.80 differs from the lines' own rates, so using the wrong one changes the amounts.
DashboardInputs sumInputs(OptionPeriod incomePeriod, const QString& regime) {
    DashboardInputs in;
    in.options.incomePeriod = incomePeriod;
    in.options.expensePeriod = OptionPeriod::All;
    in.today = kWednesday;
    in.rate = dec("3.80");
    in.tax.workingMonth = QStringLiteral("05");
    in.tax.regime = regime;
    return in;
}

// Each side is rounded to the cent before it is added. V01 gets 100.004 as 100.00, less the debit
// of 10, which makes 90. V02 gets 100 x 3.80 = 380. The expense is 10.01 x 3.80 = 38.038, shown as
// 38.04, although its line dates from January. The income without concept is kept under a blank
// code and name.
TEST(DashboardSums, PiesByConceptAtTheDaysRateInTheirRange) {
    const sql::RecordSet accounts = lines(kAccountColumns, kAccounts);
    const sql::RecordSet read =
        lines(kLineColumns,
              {
                  {"7011", "S", "0", "100.004", "1", "2024-05-15", "05"},
                  {"7012", "S", "10", "0", "1", "2024-05-15", "05"}, // the code as the database compares it
                  {"7041", "D", "0", "100", "3.7", "2024-05-15", "05"}, // at the day's rate 3.80
                  {"7599", "S", "0", "5", "1", "2024-05-15", "05"},     // no concept
                  {"7011", "S", "7", "7", "1", "2024-05-15", "05"},     // zero: skipped
                  {"7011", "S", "0", "50", "0", "2024-05-15", "05"},    // rate 0: skipped
                  {"7011", "S", "0", "50", QVariant(), "2024-05-15", "05"},
                  {"7011", "S", "0", "60", "1", "2024-05-14", "05"}, // a day before: only in "every date"
                  {"7011", "S", "0", "60", "1", QVariant(), "05"},
                  {"6011", "D", "10.01", "0", "3.7", "2024-01-01", "01"},
                  {"9999", "S", "0", "1000", "1", "2024-05-15", "05"}, // not in the chart
                  {QVariant(), "S", "0", "1000", "1", "2024-05-15", "05"},
              });
    DashboardSums daily(sumInputs(OptionPeriod::Daily, QStringLiteral("PRICO")), &accounts);
    daily.add(read);
    EXPECT_EQ(daily.income,
              (std::vector<PieConcept>{
                  {"V01 ", "VENTAS", dec("90")}, {"V02 ", "SERVICIOS", dec("380")}, {" ", " ", dec("5")}}));
    EXPECT_EQ(daily.expense, (std::vector<PieConcept>{{"G01 ", "COMPRAS", dec("38.04")}}));

    DashboardSums every(sumInputs(OptionPeriod::All, QStringLiteral("PRICO")), &accounts);
    every.add(read);
    // Without a date limit V01 also takes the 60 of the day before and the 60 of the line with a
    // null date: 90 + 60 + 60 = 210.
    EXPECT_EQ(every.income.front().amount, dec("210"));
}

TEST(DashboardSums, MonthlyChartAtTheLinesOwnRate) {
    const sql::RecordSet accounts = lines(kAccountColumns, kAccounts);
    DashboardSums sums(sumInputs(OptionPeriod::All, QStringLiteral("PRICO")), &accounts);
    sums.add(
        lines(kLineColumns, {
                                {"7012", "S", "0", "10", "1", "2024-01-10", "01"},
                                {"6011", "S", "30", "10", "1", "2024-02-10", "02"}, // "D": debit minus credit
                                {"7041", "D", "0", "100", "3.7512", "2024-02-10", "02"},
                                {"7041", "S", "0", "999", "1", "2024-02-10", "13"},
                                {"7041", "S", "0", "999", "1", "2024-02-10", "00"},
                                {"7041", "S", "0", "999", "0", "2024-02-10", "02"}, // rate 0
                                {"7011", "S", "0", "999", "1", "2024-02-10", "02"}, // not marked
                                {"7599", "S", "0", "999", "1", "2024-02-10", "02"}, // mark NULL
                            }));
    // Index 0 is January. February adds 30 - 10 = 20 from the account marked "D" and 100 x 3.7512
    // = 375.12 from the dollar line, giving 395.12. Months 00 and 13 have no slot and are dropped.
    EXPECT_EQ(sums.months[0], dec("10"));
    EXPECT_EQ(sums.months[1], dec("395.12"));
    EXPECT_EQ(sums.months[2], dec("0"));

    MonthAmounts a{}, b{};
    a[0] = 10;
    a[1] = 20;
    for (std::size_t m = 0; m < 8; ++m)
        b[m] = 5;
    // The previous year is the first argument and the current one the second. In cumulative mode a
    // month without movement repeats the running total: the current year stays at 30 after
    // February, and the previous one at 40 after its eighth month.
    const MonthlySeries cumulative = monthlySeries(b, a, true);
    EXPECT_EQ(cumulative.current.mid(0, 4), (QList<double>{10, 30, 30, 30}));
    EXPECT_EQ(cumulative.previous.mid(0, 9), (QList<double>{5, 10, 15, 20, 25, 30, 35, 40, 40}));
    EXPECT_EQ(monthlySeries(b, a, false).current.mid(0, 3), (QList<double>{10, 20, 0}));
}

// A row without an account is coloured by its name, one with an account by its number. The cases
// place the change between 3999 and 4212.
TEST(CashFlowGrid, RowColours) {
    const struct {
        const char* cuenta;
        const char* nombre;
        int color;
    } cases[] = {
        {"          ", "Saldo  Ingresos", 8388608},
        {"          ", "Saldo  Egresos", 128},
        {"          ", "Saldo Final", 0},
        {"          ", "", 0},
        {"1041      ", "BANCO", 8388608},
        {"4212      ", "PROVEEDORES", 128},
        {"3999", "X", 8388608},
        {"", "Saldo  Ingresos", 8388608},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(cashFlowRowColor(QString::fromLatin1(c.cuenta), QString::fromLatin1(c.nombre)), c.color);
    }
}

// RMT up to 742,500 pays T x 0.9 x 0.295 + T x 0.1 x 0.1, so 500,000 gives 132,750 + 5,000 =
// 137,750. Above that, the excess counts at 0.295 in full: for 1,000,000 it is 204,558.75 +
// 257,500 x 0.295 = 280,521.25, less the payments of 10,000. PRICO is T x 0.295 less P, and RER is
// 0 whatever the amounts.
TEST(TaxPanel, ProjectionByRegime) {
    const struct {
        const char* regime;
        const char* t;
        const char* p;
        const char* projected;
    } cases[] = {
        {"RMT    ", "1000000", "10000", "270521.25"},
        {"RMT    ", "500000", "0", "137750"},
        {"RMT    ", "742500", "0", "204558.75"}, // exactly at the ceiling: the lower formula
        {"RER    ", "1000000", "10000", "0"},
        {"PRICO  ", "100000", "5000", "24500"},
        {"", "100000", "0", "29500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.regime);
        EXPECT_EQ(projection(QString::fromLatin1(c.regime), dec(c.t), dec(c.p)), dec(c.projected));
    }
    EXPECT_FALSE(regimeNeedsResult(QStringLiteral("RER    ")));
    // Amounts are rounded to whole units, so 1234.5 reads 1,235, and the rate keeps three
    // decimals. These are right-aligned in eleven places; the due date is passed through as it is.
    EXPECT_EQ(taxPanelTexts({dec("1234.5"), dec("0"), dec("3.7512"), "19 Feb", dec("270521.25")}),
              (QStringList{"      1,235", "          0", "      3.751", "19 Feb", "    270,521"}));
}

// T is credit minus debit, P is debit minus credit, each picked by account number, so accounts
// absent from the chart count too. T is 375.12 + 30 = 405.12 and P is 333.33 + 10.00 = 343.33.
// Unlike the pies, a line in soles with rate 0 is included.
TEST(TaxPanel, ResultAndPaymentLinesAtTheirOwnRate) {
    const sql::RecordSet accounts = lines(kAccountColumns, kAccounts);
    const sql::RecordSet read =
        lines(kLineColumns, {
                                {"7099", "D", "0", "100.00", "3.7512", "2024-05-15", "05"}, // T +375.12
                                {"60", "S", "20", "50", "0", "2024-05-15", "05"}, // T +30, rate 0 counts
                                {"6911", "S", "999", "0", "1", "2024-05-15", "05"},
                                {"5999", "S", "999", "0", "1", "2024-05-15", "05"},
                                {"79", "S", "0", "999", "1", "2024-05-15", "05"},
                                {"1670", "D", "100", "0", "3.3333", "2024-05-15", "05"}, // P +333.33
                                {"167", "S", "10.004", "0", "1", "2024-05-15", "05"},    // P +10.00
                                {"168", "S", "999", "0", "1", "2024-05-15", "05"},
                                {"16", "S", "999", "0", "1", "2024-05-15", "05"},
                            });
    DashboardSums sums(sumInputs(OptionPeriod::All, QStringLiteral("PRICO  ")), &accounts);
    sums.add(read);
    EXPECT_EQ(sums.result, dec("405.12"));
    EXPECT_EQ(sums.payments, dec("343.33"));
    // The same lines give nothing under RER, in step with regimeNeedsResult being false for it.
    DashboardSums rer(sumInputs(OptionPeriod::All, QStringLiteral("RER    ")), &accounts);
    rer.add(read);
    EXPECT_EQ(rer.result, dec("0"));
    EXPECT_EQ(rer.payments, dec("0"));

    const QStringList plan = {"cuenta", "nombre", "bd", "rnf", "totd", "toth"};
    const sql::RecordSet vat = lines(
        plan, {{"40111", "IGV", "3", "P", "100", "900"}, {"40112", "IGV VENTAS", "3", "P", "50", "1050"}});
    // The expected 1000 equals the second row alone, 1050 - 50; adding the first row's 800 would
    // give 1800. A null record set counts as 0.
    EXPECT_EQ(XIGV(&vat), dec("1000"));
    EXPECT_EQ(XIGV(nullptr), dec("0"));
    const sql::RecordSet seventy = lines(plan, {{"70", "VENTAS", "2", "", "0", "50000"}});
    // The rate is a percentage: 50,000 x 1.5 / 100 = 750.
    EXPECT_EQ(rentaPorPagar(&seventy, dec("1.5")), dec("750"));
    TaxInputs in;
    in.workingMonth = QStringLiteral("13");
    EXPECT_FALSE(igvQuery(in));
    EXPECT_FALSE(rentaQuery(in));
    // The working month becomes part of the column names, debe05 and haber05, while the accounts
    // go in as parameters with their padding removed.
    in.workingMonth = QStringLiteral("05");
    in.purchaseVat = QStringLiteral("40111     ");
    in.salesVat = QStringLiteral("401121    ");
    const auto igv = igvQuery(in);
    ASSERT_TRUE(igv);
    EXPECT_TRUE(igv->text.contains(QStringLiteral("debe05 as totd, haber05 as toth")));
    EXPECT_EQ(igv->params, (QVariantList{"40112", "401121"}));
}

// The row is the working month, the column normally the last digit of the tax number, and the date
// falls in the following month, so month 12 is due in January ("Ene"). With goodTaxpayer "S" the
// number isn't checked, and "2012" gets the same 25 March as a full one. With "N" a number of ten
// digits, or one ending in a letter, gives "Error", as does a month outside 01 to 12 in either
// case.
TEST(TaxPanel, DueDatesByYearMonthAndDigit) {
    const DueDateTable table = installed();
    // These stop the test when a year is absent, since the cases below would otherwise fail one
    // after another for the same cause.
    ASSERT_TRUE(table.contains(QStringLiteral("2024")));
    ASSERT_TRUE(table.contains(QStringLiteral("2023")));
    const struct {
        const char* year;
        const char* month;
        const char* ruc;
        const char* good;
        const char* due;
    } cases[] = {
        {"2024", "01", "20123456783", "N", "19 Feb"},     {"2023", "01", "20123456783", "N", "17 Feb"},
        {"2024", "02", "20123456780", "S", "25 Mar"},     {"2024", "02", "2012", "S", "25 Mar"},
        {"2024", "12", "20123456789", "N", "23 Ene"},     {"2024", "06", "20123456781", "N", "16 Jul"},
        {"2024", "13", "20123456783", "N", "Error"},      {"2024", "00", "20123456783", "S", "Error"},
        {"2024", "05", "2012345678", "N", "Error"},       {"2024", "05", "2012345678X", "N", "Error"},
        {"2025", "01", "20123456783", "N", "Sin fechas"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.year) + c.month + c.ruc + c.good);
        TaxInputs in;
        in.year = QString::fromLatin1(c.year);
        in.workingMonth = QString::fromLatin1(c.month);
        in.taxNumber = QString::fromLatin1(c.ruc);
        in.goodTaxpayer = QString::fromLatin1(c.good);
        EXPECT_EQ(XFIGV(table, in), QString::fromLatin1(c.due));
    }
    // A year with a month missing is not used.
    EXPECT_TRUE(parseDueDates(QStringLiteral("2030;01;1;2;3;4;5;6;7\n")).isEmpty());
}
