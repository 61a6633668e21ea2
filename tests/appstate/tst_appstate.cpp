// Start-up defaults of the application state that other windows rely on.
#include "appstate/appstate.h"

#include <gtest/gtest.h>

using tandoril::AppState;

TEST(AppState, StartDefaultsFromTheDayAndTheArguments) {
    AppState s;
    EXPECT_EQ(s.W_DATOS, QString(50, 'S'));
    EXPECT_EQ(s.XPGRAF, "SSNNN122111");
    EXPECT_EQ(s.XTITLEY, "TITULO  ");
    EXPECT_EQ(s.NSTYLE2, 12582912 + 131072 + 65536);
    EXPECT_TRUE(s.RUTA.isNull());

    // The day gives the month twice, as a number and padded to two digits: March becomes 3 and
    // "03". An empty argument leaves one blank, not an empty text.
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
    // The flag is still true from the loop, so this call must also clear it. "x2014" does not
    // begin with 2014, and a second argument of "2014" does not count.
    s.setStartDefaults(QDate(2026, 12, 1), "x2014", "2014");
    EXPECT_FALSE(s.WSQL2014);
}
