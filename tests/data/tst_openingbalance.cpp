// Opening balances before the working month, read through CSQL from the month totals of a small chart of
// accounts in a file company and checked against sums worked out by hand.

#include "data/openingbalance.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "schema/bookschema.h"
#include "support/application.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::data;

namespace {

// Amounts are built from text so that values such as 20.10 stay exact and can be compared for
// equality.
Decimal dec(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

// The books are created once for the whole suite and only read by the tests; the application state
// is set again before each one.
class OpeningBalances : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::coreApp();
        s_dir = new QTemporaryDir();
        const QString path = s_dir->filePath(QStringLiteral("plan.mdb"));
        // Creates an empty file. The temporary QFile closes it at the end of the statement, before
        // the connection opens it.
        QFile(path).open(QIODevice::WriteOnly);
        s_books = sql::open({sql::Kind::File, {}, path, {}, {}}).connection;
        ASSERT_TRUE(s_books && schema::createBooks(*s_books, false));
        // Account 1041 has every month column; 4211 only the two it was given (the rest NULL).
        QStringList columns, values;
        // Four stems times the months 00 to 13 give 56 columns, from debe00 to haberd13, with
        // columns and values kept in step by position.
        for (const char* stem : {"debe", "haber", "debed", "haberd"}) {
            for (int month = 0; month <= 13; ++month) {
                columns << QString::fromLatin1(stem) + QStringLiteral("%1").arg(month, 2, 10, QChar(u'0'));
                values << QStringLiteral("0");
            }
        }
        const std::map<QString, QString> amounts = {
            {"debe00", "100.00"}, {"debe01", "20.10"}, {"debe02", "30.20"}, {"debe05", "5"},
            {"debe12", "1.11"},   {"debe13", "999"},   {"haber00", "10"},   {"haber03", "3.33"},
            {"haber12", "2"},     {"debed00", "50"},   {"debed01", "1.5"},  {"haberd02", "0.75"},
            {"debed12", "4"},     {"haberd13", "8"}};
        // Each key must be one of the generated column names, because indexOf gives -1 for an
        // unknown one.
        for (const auto& [column, amount] : amounts)
            values[columns.indexOf(column)] = amount;
        ASSERT_TRUE(
            s_books
                ->execute(QStringLiteral("INSERT INTO zep_plan (cuenta, bd, %1) VALUES ('1041', '3', %2)")
                              .arg(columns.join(u','), values.join(u',')))
                .ok);
        // The columns left NULL have to count as zero in the sums, which the 4211 cases check.
        ASSERT_TRUE(
            s_books
                ->execute(QStringLiteral(
                    "INSERT INTO zep_plan (cuenta, bd, haber00, debe02) VALUES ('4211', '3', 500, 7)"))
                .ok);
    }
    static void TearDownTestSuite() {
        // The application state shares ownership of the connection, so its two references go
        // first. Only then does the reset release the books, before the folder that holds the file
        // is deleted.
        appState().OCON = appState().OCOMANDO = nullptr;
        s_books.reset();
        delete s_dir;
    }
    void SetUp() override {
        AppState& state = appState();
        state.W_MYSQL = false;
        state.OCON = state.OCOMANDO = s_books;
    }

    // Leaves the account's row current in ODBF, from which CALCULO and CALCULOD take the month
    // columns. A failed assertion here returns from this helper only, and the calling test goes
    // on.
    static void readAccount(const char* account) {
        ASSERT_TRUE(data::CSQL(QStringLiteral("SELECT * FROM zep_plan WHERE cuenta = ?"),
                               {QString::fromLatin1(account)}));
        ASSERT_FALSE(appState().ODBF.Eof());
    }

    static inline QTemporaryDir* s_dir = nullptr;
    static inline std::shared_ptr<sql::Connection> s_books;
};

} // namespace

TEST_F(OpeningBalances, SumOfTheMonthsBeforeTheWorkingMonth) {
    struct Case {
        const char* account;
        const char* month;
        Currency currency;
        const char* debe;
        const char* haber;
    };
    // Only months before the working month count, with 00 as the first. For 1041 in month 03 the
    // debit is 100 + 20.10 + 30.20 = 150.30, while the 3.33 of haber03 enters only from month 04.
    // In month 13 it is 150.30 + 5 + 1.11 = 156.41, so the 999 of debe13 never appears.
    const Case cases[] = {
        {"1041", "00", Currency::Local, "0", "0"},
        {"1041", "01", Currency::Local, "100", "10"},
        {"1041", "02", Currency::Local, "120.10", "10"},
        {"1041", "03", Currency::Local, "150.30", "10"},
        {"1041", "04", Currency::Local, "150.30", "13.33"},
        {"1041", "06", Currency::Local, "155.30", "13.33"},
        {"1041", "12", Currency::Local, "155.30", "13.33"},
        {"1041", "13", Currency::Local, "156.41", "15.33"},
        {"1041", "00", Currency::Dollars, "0", "0"},
        {"1041", "01", Currency::Dollars, "50", "0"},
        {"1041", "03", Currency::Dollars, "51.5", "0.75"},
        {"1041", "13", Currency::Dollars, "55.5", "0.75"},
        {"4211", "01", Currency::Local, "0", "500"},
        {"4211", "13", Currency::Local, "7", "500"},
        {"4211", "13", Currency::Dollars, "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.account) + " " + c.month + (c.currency == Currency::Local ? " S" : " D"));
        readAccount(c.account);
        AppState& state = appState();
        state.W_MMES = QString::fromLatin1(c.month);
        // No case expects -1, so a sum of zero passes only if the calculation really wrote it.
        state.A_DEBE = state.A_HABER = dec("-1");
        // CALCULO sums the debe and haber columns, CALCULOD the debed and haberd ones; both put
        // their result in the same A_DEBE and A_HABER.
        EXPECT_EQ(c.currency == Currency::Local ? CALCULO() : CALCULOD(), 0);
        EXPECT_EQ(state.A_DEBE, dec(c.debe));
        EXPECT_EQ(state.A_HABER, dec(c.haber));
    }
}

TEST_F(OpeningBalances, WorkingMonthOutsideTheYearLeavesThemAsTheyWere) {
    readAccount("1041");
    // Beyond the range, a single digit, empty, letters, and two characters that are not both
    // digits: the month must be exactly two digits from 00 to 13.
    for (const char* month : {"14", "1", "", "ab", "-1"}) {
        SCOPED_TRACE(month);
        AppState& state = appState();
        state.W_MMES = QString::fromLatin1(month);
        state.A_DEBE = dec("7.77");
        state.A_HABER = dec("8.88");
        // Both run before the check, so a write by either of them would show.
        CALCULO();
        CALCULOD();
        EXPECT_EQ(state.A_DEBE, dec("7.77"));
        EXPECT_EQ(state.A_HABER, dec("8.88"));
    }
}
