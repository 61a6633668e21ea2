// The dashboard's option text read and written position by position: short and damaged texts, every
// position, and the text saved back from what was read.

#include "masters/u_kvt_compute.h"
#include "support/printers.h"

#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::masters;

namespace {

struct OptionCase {
    const char* text;
    const char* saved; // what saving the options read from `text` stores
};

} // namespace

// What is read is what is saved: each text reads as the dashboard uses it, and saving that gives the
// canonical 18 characters; saving them again changes nothing.
TEST(OptionText, ReadsEveryPositionAndSavesItBack) {
    const OptionCase cases[] = {
        // The default before anything is saved: digits read as any other character, the pies on every date.
        {"SSNNN122111", "SSNNNNBDDNANANNNN "},
        {"", "NNNNNNBDDNANANNNN "},
        {"S", "SNNNNNBDDNANANNNN "},
        {"NNNNNNL", "NNNNNNLDDNANANNNN "},
        {"NSNSNSBSMSDSMSSSS ", "NSNSNSBSMSDSMSSSS "},
        {"SNSNSNLMSNSNDNNSN ", "SNSNSNLMSNSNDNNSN "},
        {"NNNNNNBXXNMNAN", "NNNNNNBDDNMNANNNN "},
        {"nnnnnnlsmsdsmssss", "NNNNNNBDDNANANNNN "}, // lower case is no letter the dashboard knows
        {"SSSSSSLMMSAAAASSSS-and more", "SSSSSSLMMSANANSSS "},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.text);
        const QString saved = dashboardOptionText(readDashboardOptions(QString::fromLatin1(c.text)));
        EXPECT_EQ(saved, QString::fromLatin1(c.saved));
        EXPECT_EQ(saved.size(), kOptionTextLength);
        EXPECT_EQ(dashboardOptionText(readDashboardOptions(saved)), saved);
        EXPECT_EQ(readDashboardOptions(saved), readDashboardOptions(QString::fromLatin1(c.text)));
    }
}

TEST(OptionText, PositionsMeanWhatTheDashboardReads) {
    const DashboardOptions o = readDashboardOptions(QStringLiteral("NSNNSNLMSSDSSNSNS"));
    EXPECT_FALSE(o.incomeLegend);
    EXPECT_TRUE(o.incomeValues);
    EXPECT_TRUE(o.monthlyLegend);
    EXPECT_TRUE(o.monthlyLines);
    EXPECT_EQ(o.cashFlowPeriod, OptionPeriod::Monthly);
    EXPECT_EQ(o.monthlyPeriod, OptionPeriod::Weekly);
    EXPECT_TRUE(o.cumulative);
    EXPECT_EQ(o.incomePeriod, OptionPeriod::Daily);
    EXPECT_TRUE(o.incomePrevious);
    EXPECT_EQ(o.expensePeriod, OptionPeriod::Weekly);
    EXPECT_FALSE(o.expensePrevious);
    EXPECT_TRUE(o.flag15);
    EXPECT_FALSE(o.flag16);
    EXPECT_TRUE(o.flag17);
}

TEST(OptionText, TitleFieldIsUpperCaseWithoutItsPaddingAndCut) {
    EXPECT_EQ(titleFieldText(QStringLiteral("Ventas año")), QStringLiteral("VENTAS AÑO"));
    EXPECT_EQ(titleFieldText(QStringLiteral("Ventas año") + QString(30, u' ')), QStringLiteral("VENTAS AÑO"));
    EXPECT_EQ(titleFieldText(QString(45, u'x')), QString(40, u'X'));
}

TEST(PreviousPeriod, AmountsFromTheRowNullsAndMissingRowsAsZero) {
    EXPECT_EQ(previousPeriodAmounts(nullptr), MonthAmounts{});
    QStringList names;
    for (int m = 1; m <= 12; ++m)
        names << QStringLiteral("adep%1").arg(m, 2, 10, QLatin1Char('0'));
    sql::RecordSetBuilder empty(names);
    const sql::RecordSet none = empty.finish();
    EXPECT_EQ(previousPeriodAmounts(&none), MonthAmounts{});

    sql::RecordSetBuilder builder(names);
    for (int m = 1; m <= 12; ++m) {
        if (m == 3)
            builder.appendNull();
        else
            builder.appendNumber(text::Decimal(m * 100));
    }
    builder.endRow();
    const sql::RecordSet row = builder.finish();
    const MonthAmounts amounts = previousPeriodAmounts(&row);
    EXPECT_EQ(amounts[0], text::Decimal(100));
    EXPECT_EQ(amounts[2], text::Decimal(0));
    EXPECT_EQ(amounts[11], text::Decimal(1200));

    const sql::Statement update = previousPeriodUpdate(amounts);
    EXPECT_TRUE(update.text.startsWith(QStringLiteral("UPDATE zep_af SET adep01=?,adep02=?")));
    ASSERT_EQ(update.params.size(), 13);
    EXPECT_EQ(update.params.last().toString(), QStringLiteral("PERIODOANTERIOR"));
}
