// The entry rate; the split of an amount into base, IGV and withholdings.

#include "posting/calculo.h"

#include "appstate/appstate.h"

#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::posting;

namespace {

// Takes text rather than a double literal, so that cents such as 100.05 reach the decimal exactly.
Decimal dec(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

} // namespace

TEST(EntryRate, IsOneWhateverTheDate) {
    // All three session rates start away from 1, so the checks below show that the call overwrites
    // each of them as well as returning 1.
    appState().MTC1 = appState().MTC2 = appState().NTC = dec("3.5");
    EXPECT_EQ(TCAMBIO(QDate(2024, 5, 31)), Decimal(1));
    EXPECT_EQ(appState().NTC, Decimal(1));
    EXPECT_EQ(appState().MTC1, Decimal(1));
    EXPECT_EQ(appState().MTC2, Decimal(1));
}

TEST(TaxAmounts, SplitOfAnExpenseAmount) {
    struct Case {
        const char* name;
        const char* coddes;
        const char* currency;
        const char* rate;
        bool tenPercent;
        int kind;
        const char* amount;
        const char* base;
        const char* tax;
        const char* monto4;
        const char* monto5;
    };
    // Kind 3 gives W_MONTO4 1.25% of the amount and W_IGV 8% past a limit judged in soles, with
    // results kept in the entry's currency: 1501.00 soles gives 120.08, while 375.25 dollars at 4,
    // also 1501.00, gives 0 and 375.26 gives 30.02. Code 2 moves the whole 200 to W_MONTO4 and its
    // 18%, 36.00, to W_MONTO5.
    const Case cases[] = {
        {"WithholdingBelowThreshold", " ", "S", "1", false, 3, "1500.99", "1500.99", "0", "18.76", "0"},
        {"WithholdingFromThreshold", " ", "S", "1", false, 3, "1501.00", "1501.00", "120.08", "18.76", "0"},
        {"DollarsAtThresholdInSoles", " ", "D", "4", false, 3, "375.25", "375.25", "0", "4.69", "0"},
        {"DollarsPastThreshold", " ", "D", "4", false, 3, "375.26", "375.26", "30.02", "4.69", "0"},
        {"Igv", " ", "S", "1", false, 1, "100.05", "100.05", "18.01", "0", "0"},
        {"IgvAtTenPercentRoundsHalfUp", " ", "S", "1", true, 1, "100.05", "100.05", "10.01", "0", "0"},
        {"NonTaxedDocument", "2", "S", "1", false, 1, "200", "0", "0", "200", "36.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaxEntry entry;
        entry.WPIGV = dec("0.18");
        entry.WPIMP4 = dec("0.08");
        entry.WPIMP42 = dec("0.0125");
        entry.WRCODDES = QString::fromLatin1(c.coddes);
        entry.WMONEDA = QString::fromLatin1(c.currency);
        entry.NTC = dec(c.rate);
        entry.CDATO01 = c.tenPercent;
        // Leftovers from an earlier split: a case that expects 0 passes only if AFECTO clears the
        // field.
        entry.W_MONTO4 = entry.W_MONTO5 = dec("99");
        EXPECT_TRUE(AFECTO(entry, dec(c.amount), c.kind));
        EXPECT_EQ(entry.W_AFECTO, dec(c.base));
        EXPECT_EQ(entry.W_IGV, dec(c.tax));
        EXPECT_EQ(entry.W_MONTO4, dec(c.monto4));
        EXPECT_EQ(entry.W_MONTO5, dec(c.monto5));
    }
}

TEST(TaxAmounts, BaseWorkedBackFromATotalAndTaxOfABase) {
    struct Case {
        const char* total;
        bool tenPercent;
        const char* base;
        const char* tax;
    };
    // The tax is what the rounded base leaves of the total: 100.00 / 1.18 gives 84.75, leaving
    // 15.25, whereas 18% of 84.75 would round to 15.26.
    for (const Case& c : {Case{"118.00", false, "100.00", "18.00"}, Case{"110.00", true, "100.00", "10.00"},
                          Case{"100.00", false, "84.75", "15.25"}}) {
        SCOPED_TRACE(c.total);
        TaxEntry entry;
        entry.WPIGV = dec("0.18");
        entry.CDATO01 = c.tenPercent;
        EXPECT_TRUE(INAFECTO(entry, dec(c.total)));
        EXPECT_EQ(entry.W_AFECTOX, dec(c.base));
        EXPECT_EQ(entry.W_AFECTO, dec(c.base));
        EXPECT_EQ(entry.W_MONTO1, dec(c.base));
        EXPECT_EQ(entry.W_IGV, dec(c.tax));
    }
    TaxEntry entry;
    entry.WPIGV = dec("0.18");
    // Here the amount is the base itself, and half a cent rounds up: 45.045 becomes 45.05 and, at
    // ten percent, 25.025 becomes 25.03.
    EXPECT_TRUE(AFECTO3(entry, dec("250.25")));
    EXPECT_EQ(entry.W_IGV, dec("45.05"));
    entry.CDATO01 = true;
    AFECTO3(entry, dec("250.25"));
    EXPECT_EQ(entry.W_IGV, dec("25.03"));
}
