// The stored form of the user's colours: the defaults and the update of the user's row.

#include "appstate/appstate.h"
#include "masters/u_color_compute.h"
#include "support/printers.h"

#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::masters;

namespace {

// The dialog's defaults are the ones a program starts with.
TEST(UserColors, DefaultsAreTheStartingColours) {
    const AppState fresh;
    const UserColors defaults = defaultUserColors();
    EXPECT_EQ(defaults.colors, (std::array<int, 7>{fresh.WCOLOR1, fresh.WCOLOR2, fresh.WCOLOR3, fresh.WCOLOR4,
                                                   fresh.WCOLOR5, fresh.WCOLOR6, fresh.WCOLOR7}));
    EXPECT_EQ(defaults.fontHeight, fresh.CVARL01);
    EXPECT_EQ(colorNumber(200, 244, 245), 16118984);
}

TEST(UserColors, UpdateBindsEveryValueAsText) {
    const sql::Statement update = userColorsUpdate("ANA' ", {{1, 2, 3, 4, 5, 6, 16777215}, -20});
    EXPECT_EQ(update.text, "UPDATE zep_acc1 SET varc01=?, varc02=?, varc03=?, varc04=?, varc05=?, varc06=?, "
                           "varc07=?, varL01=? WHERE codigo=?");
    EXPECT_EQ(update.params, (QVariantList{"1", "2", "3", "4", "5", "6", "16777215", "-20", "ANA' "}));
}

} // namespace
