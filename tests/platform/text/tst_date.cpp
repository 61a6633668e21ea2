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

// A date typed into a date field: the day and month of one or two digits, the year of four or two, blanks
// of the field's template around the parts; a day that does not exist and a year outside the books' years
// are refused, never moved to another day.
TEST(Date, ReadingTypedDates) {
    using S = TypedDateStatus;
    struct Case {
        const char* typed;
        S status;
        QDate date;
    };
    const Case cases[] = {
        {"18/12/2026", S::Valid, QDate(2026, 12, 18)},
        {"18/12/26  ", S::Valid, QDate(2026, 12, 18)},
        {"01/01/70", S::Valid, QDate(1970, 1, 1)},
        {"31/12/69", S::Valid, QDate(2069, 12, 31)},
        {" 1/ 2/2026", S::Valid, QDate(2026, 2, 1)},
        {"29/02/2024", S::Valid, QDate(2024, 2, 29)},
        {"01/01/1900", S::Valid, QDate(1900, 1, 1)},
        {"  /  /    ", S::Empty, QDate()},
        {"", S::Empty, QDate()},
        {"18/12/2   ", S::Incomplete, QDate()},
        {"18/12/202 ", S::Incomplete, QDate()},
        {"18/  /2026", S::Incomplete, QDate()},
        {"18-12-2026", S::Incomplete, QDate()},
        {"18/1a/2026", S::Incomplete, QDate()},
        {"31/02/2026", S::Impossible, QDate()},
        {"29/02/2023", S::Impossible, QDate()},
        {"01/13/2026", S::Impossible, QDate()},
        {"00/12/2026", S::Impossible, QDate()},
        {"18/12/6202", S::OutOfRange, QDate()},
        {"18/12/1899", S::OutOfRange, QDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const TypedDate read = readTypedDate(QString::fromLatin1(c.typed));
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.date, c.date);
        EXPECT_EQ(typedDateRefusal(read, QString::fromLatin1(c.typed)).isEmpty(), c.status == S::Valid);
    }
    EXPECT_EQ(typedDateRefusal(readTypedDate(u"31/02/2026"), u"31/02/2026"),
              QStringLiteral("La fecha \"31/02/2026\" no existe: revise el día y el mes."));
}
