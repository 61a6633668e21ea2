// Start-up defaults of the application state that other windows rely on, and the colour numbers.
#include "startup/appstate.h"

#include <QColor>
#include <gtest/gtest.h>

using tandoril::AppState;

// Checks that windowsColor takes red from the lowest byte, then green, then blue, and that a fresh
// AppState holds fixed defaults which setStartDefaults completes from a date and two arguments.
// For instance, 12765820 is 0xC2CA7C, which gives red 0x7C = 124, green 0xCA = 202 and blue 0xC2 =
// 194.
TEST(AppState, ColourNumbersAreRedGreenBlueLittleEndian) {
    struct Case {
        int number;
        QColor color;
    };
    for (const Case& c : {Case{8388608, QColor(0, 0, 128)}, Case{12765820, QColor(124, 202, 194)},
                          Case{16119025, QColor(241, 244, 245)}, Case{16118984, QColor(200, 244, 245)},
                          Case{0, QColor(0, 0, 0)}}) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(tandoril::windowsColor(c.number), c.color);
    }
}

TEST(AppState, StartDefaultsFromTheDayAndTheArguments) {
    AppState s;
    EXPECT_EQ(s.W_DATOS, QString(50, 'S'));
    EXPECT_EQ(s.XPGRAF, "SSNNN122111");
    EXPECT_EQ(s.XTITLEY, "TITULO  ");
    EXPECT_EQ(s.NSTYLE2, 12582912 + 131072 + 65536);
    EXPECT_TRUE(s.RUTA.isNull());

    s.setStartDefaults(QDate(2026, 3, 9), {}, {});
    EXPECT_EQ(s.W_MES, 3);
    EXPECT_EQ(s.W_MMES, "03");
    EXPECT_EQ(s.W_FECHA1, QDate(2026, 3, 9));
    EXPECT_EQ(s.WZEP, " ");
    EXPECT_EQ(s.WKALVA, " ");
    EXPECT_FALSE(s.WSQL2014);

    for (const char* first : {"2014", "2014R2"}) {
        s.setStartDefaults(QDate(2026, 12, 1), first, {});
        EXPECT_TRUE(s.WSQL2014) << first;
    }
    // Only the first argument counts, and it must start with 2014. The same object was true after
    // the loop, so this also shows that a later call clears the flag.
    s.setStartDefaults(QDate(2026, 12, 1), "x2014", "2014");
    EXPECT_FALSE(s.WSQL2014);
}
