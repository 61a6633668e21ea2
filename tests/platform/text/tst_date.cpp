// Date texts of the system: "dd/mm/yyyy", the blank empty date, two-digit years from 1970, yyyymmdd keys.
#include "platform/text/date.h"

#include <gtest/gtest.h>

using namespace tandoril::text;

TEST(Date, TextForms) {
    EXPECT_EQ(dateToText(QDate(2022, 3, 7)), QStringLiteral("07/03/2022"));
    EXPECT_EQ(dateToText(QDate()), QStringLiteral("  /  /    "));
    EXPECT_EQ(dateToKey(QDate(2022, 3, 7)), QStringLiteral("20220307"));
    EXPECT_EQ(dateToKey(QDate()), QStringLiteral("        "));
}

TEST(Date, ReadingTexts) {
    struct Case {
        const char* text;
        QDate expected;
    };
    const Case cases[] = {
        {"07/03/2022", QDate(2022, 3, 7)},
        {"07/03/69", QDate(2069, 3, 7)},
        {"07/03/70", QDate(1970, 3, 7)},
        {"31/12/99", QDate(1999, 12, 31)},
        {"29/02/2023", QDate()},
        {"  /  /    ", QDate()},
        {"7/3/2022", QDate()},
        {"07-03-2022", QDate()},
        {"", QDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(textToDate(QString::fromLatin1(c.text)), c.expected);
    }
    EXPECT_EQ(expandYear(0), 2000);
    EXPECT_EQ(expandYear(69), 2069);
    EXPECT_EQ(expandYear(70), 1970);
}

TEST(Date, Keys) {
    EXPECT_EQ(keyToDate(QStringLiteral("20220307")), QDate(2022, 3, 7));
    EXPECT_EQ(keyToDate(QStringLiteral("        ")), QDate());
    EXPECT_EQ(keyToDate(QStringLiteral("20221332")), QDate());
    EXPECT_EQ(keyToDate(QStringLiteral("2022030")), QDate());
}
