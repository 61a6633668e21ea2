// The month ends of the working year, the split of document numbers at their dash, the combo entries and
// the user's voucher origins.

#include "services/utilities_compute.h"

#include "support/printers.h"

#include <gtest/gtest.h>

using namespace tandoril::services;

// The month is two-digit text and the year a number. February ends on the 28th in 2024 too, and a
// month outside 01 to 12, blank or not numeric gives a null QDate.
TEST(Fmes, GivesTheMonthEndOfTheYear) {
    const struct {
        const char* month;
        int year;
        QDate end;
    } cases[] = {
        {"02", 2024, QDate(2024, 2, 28)},
        {"11", 2024, QDate(2024, 11, 30)},
        {"01", 2023, QDate(2023, 1, 31)},
        {"08", 2023, QDate(2023, 8, 31)},
        {"12", 2025, QDate(2025, 12, 31)},
        {"04", 2025, QDate(2025, 4, 30)},
        {"13", 2024, QDate()},
        {"00", 2024, QDate()},
        {"  ", 2024, QDate()},
        {"AB", 2024, QDate()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month);
        EXPECT_EQ(FMES(QString::fromLatin1(c.month), c.year), c.end);
    }
}

TEST(DocumentNumber, SplitsAtTheFirstDash) {
    const struct {
        const char* number;
        // How far into the text a dash counts. With 5, the dash after the ten digits of
        // 1234567890-12 is ignored and the whole text becomes the numero. With -1 there is no such
        // limit and the outer blanks are dropped, while with 40 the trailing ones stay.
        int within;
        const char* serie;
        const char* numero;
    } cases[] = {
        {"F001-123", -1, "F001", "123"},
        {"123", -1, "", "123"},
        {"  123   ", -1, "", "123"},
        {"F001-123-4   ", -1, "F001", "123-4"},
        {"-77", -1, "", "77"},
        {"F001-", -1, "F001", ""},
        {"B001-0001 AL 0005      ", 40, "B001", "0001 AL 0005      "},
        {"1234567890-12", 5, "", "1234567890-12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(splitDocumentNumber(QString::fromLatin1(c.number), c.within),
                  (DocumentNumber{QString::fromLatin1(c.serie), QString::fromLatin1(c.numero)}));
    }
}

// Codes arrive padded to the width, and one blank separates them from the name.
TEST(ComboList, BeginsWithNoDataBehindTheCodeWidth) {
    EXPECT_EQ(comboList(10, {{"1041      ", "BANCO CREDITO"}, {"1011      ", "CAJA"}}),
              (QStringList{"              Sin Datos", "1041       BANCO CREDITO", "1011       CAJA"}));
    EXPECT_EQ(comboList(2, {}), QStringList{"      Sin Datos"});
}

// Origins are two-character codes run together. A list that begins blank restricts nothing, so "
// 0203" still lists 09. The text "1" is not listed although 010203 contains that digit, because it
// is no whole code.
TEST(UserOrigins, ListOnlyTheUsersOriginsWhenHeHasAny) {
    const struct {
        const char* origins;
        const char* tov;
        bool listed;
    } cases[] = {
        {"010203", "01", true},  {"010203", "02", true}, {"010203", "03", true},
        {"010203", "04", false}, {"01    ", "01", true}, {"      ", "07", true},
        {"", "07", true},        {"  0203", "09", true}, {"010203", "1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.origins) + "/" + c.tov);
        EXPECT_EQ(originOfUser(QString::fromLatin1(c.tov), QString::fromLatin1(c.origins)), c.listed);
    }
}
