// The colour numbers of the user's settings as colours.
#include "platform/gui/color.h"

#include <gtest/gtest.h>

TEST(WindowsColor, NumbersAreRedGreenBlueLittleEndian) {
    struct Case {
        int number;
        QColor color;
    };
    // The lowest byte is red, the next green, the third blue: 12765820 is 124 + 202 * 256 + 194 *
    // 65536, which gives QColor(124, 202, 194).
    for (const Case& c : {Case{8388608, QColor(0, 0, 128)}, Case{12765820, QColor(124, 202, 194)},
                          Case{16119025, QColor(241, 244, 245)}, Case{16118984, QColor(200, 244, 245)},
                          Case{0, QColor(0, 0, 0)}}) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(tandoril::gui::windowsColor(c.number), c.color);
    }
}
