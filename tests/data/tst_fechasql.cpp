// Date literals per kind and form, and the quoted item of a value list.

#include "data/fechasql.h"
#include "data/poncoma.h"

#include <gtest/gtest.h>

using namespace tandoril::data;

// Checks each form on dates inside and outside its range, for a file company (dashes) and for a
// server (digits only). A date that is empty or out of range comes out as 1 January 1970.
TEST(FechaSql, LiteralsPerKindAndForm) {
    const QDate march5(2024, 3, 5), empty;
    // Clamped keeps 2049-01-01 and turns the next day into 1970. wsql2014 takes the quotes off a
    // YearClamped date on a server, so 5 March 2024 is 20240305, but changes nothing for a file
    // company. Unquoted, too, keeps its quotes there.
    const struct {
        DateLiteral form;
        QDate date;
        bool file, wsql2014;
        const char* literal;
    } cases[] = {
        {DateLiteral::Value, march5, false, false, "'20240305'"},
        {DateLiteral::Value, march5, true, false, "'2024-03-05'"},
        {DateLiteral::Condition, QDate(2023, 12, 31), false, false, "'20231231'"},
        {DateLiteral::Condition, QDate(2023, 12, 31), true, false, "'2023-12-31'"},
        {DateLiteral::Value, empty, false, false, "'19700101'"},
        {DateLiteral::Value, empty, true, false, "'1970-01-01'"},
        {DateLiteral::Condition, empty, true, false, "'1970-01-01'"},
        {DateLiteral::Clamped, QDate(1969, 12, 31), false, false, "'19700101'"},
        {DateLiteral::Clamped, QDate(2049, 2, 1), true, false, "'1970-01-01'"},
        {DateLiteral::Clamped, QDate(2049, 1, 2), false, false, "'19700101'"},
        {DateLiteral::Clamped, QDate(2049, 1, 1), false, false, "'20490101'"},
        {DateLiteral::YearClamped, QDate(1999, 6, 15), false, false, "'19700101'"},
        {DateLiteral::YearClamped, QDate(1999, 6, 15), false, true, "19700101"},
        {DateLiteral::YearClamped, QDate(2024, 3, 5), false, true, "20240305"},
        {DateLiteral::YearClamped, QDate(2024, 3, 5), true, true, "'2024-03-05'"},
        {DateLiteral::YearClamped, QDate(2050, 6, 1), false, false, "'19700101'"},
        {DateLiteral::Unquoted, march5, false, false, "20240305"},
        {DateLiteral::Unquoted, march5, true, false, "'2024-03-05'"},
        {DateLiteral::Unquoted, QDate(2060, 1, 1), false, false, "19700101"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dateLiteral(c.form, c.date, c.file, c.wsql2014), QString::fromLatin1(c.literal))
            << static_cast<int>(c.form) << " " << qPrintable(c.date.toString(Qt::ISODate))
            << " file=" << c.file;
        // Every literal, with or without quotes or dashes, must be readable again as a date.
        EXPECT_EQ(dateOfLiteral(dateLiteral(c.form, c.date, c.file, c.wsql2014)).isValid(), true);
    }
}

// The comma comes first, so that an item can be added straight after the one before it in a value
// list. A null text gives an empty pair of quotes, so the list keeps its place for it.
TEST(PonComa, QuotesTheTextWithInnerQuotesDoubled) {
    EXPECT_EQ(PONCOMA(QStringLiteral("O'Brien")), QStringLiteral(",'O''Brien'"));
    EXPECT_EQ(PONCOMA(QString()), QStringLiteral(",''"));
    EXPECT_EQ(PONCOMA(QStringLiteral("a\\'b")), QStringLiteral(",'a\\''b'"));
}
