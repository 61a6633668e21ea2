// The working month: month names, the change of month with its closing flag and next voucher key read
// from the books, and the company data dialog that stores only on "Grabar".
#include "startup/companydata.h"
#include "startup/period.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "platform/xbase/workspace.h"
#include "schema/bookschema.h"
#include "startup/creaemp.h"
#include "support/application.h"
#include "support/bookcompany.h"
#include "support/democompany.h"
#include "support/recordingpresenter.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace tandoril;

// The working month decides three things in the application state: the month name, its closing
// flag and the next voucher key. These tests check the name and key rules by themselves, then
// through setWorkingMonth and loadNextVoucherKey on real books. Those work on the connection, user
// and key layout found in the state, so the fixtures set these first; data::CSQL leaves its result
// in ODBF, where the tests read it. The last two tests cover the company data dialog and the
// search in the company list.
TEST(Period, MonthNames) {
    struct Case {
        const char* code;
        const char* name;
    };
    // Names are padded to nine characters, the length of SETIEMBRE and DICIEMBRE. Code 13, a
    // period after December, shares its name.
    for (const Case& c : {Case{"00", "APERTURA "}, Case{"01", "ENERO    "}, Case{"09", "SETIEMBRE"},
                          Case{"12", "DICIEMBRE"}, Case{"13", "DICIEMBRE"}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(monthName(c.code), QString(c.name));
    }
    // A code needs both digits: "1" is refused although "01" is January.
    for (const char* bad : {"14", "1", "", "ab", "-1"})
        EXPECT_FALSE(monthName(bad).has_value()) << bad;
    appState().MES = "JULIO    ";
    // An unknown code leaves the month name as it was instead of clearing it.
    NMES("99");
    EXPECT_EQ(appState().MES, "JULIO    ");
}

TEST(Period, NextVoucherKeyNeverRepeats) {
    struct Case {
        const char* highest;
        std::optional<QString> key;
    };
    // Counters below 200000 are not continued: after "000041" the next key still starts at 200000,
    // while "512345" gives 512346. After 999999 there is no key, since one more would need a
    // seventh digit.
    for (const Case& c :
         {Case{"", "DEMO 07200000"}, Case{"000041", "DEMO 07200000"}, Case{"199999", "DEMO 07200000"},
          Case{"200000", "DEMO 07200001"}, Case{"512345", "DEMO 07512346"}, Case{"999998", "DEMO 07999999"},
          Case{"999999", std::nullopt}}) {
        SCOPED_TRACE(c.highest);
        EXPECT_EQ(nextVoucherKey("DEMO ", "07", c.highest), c.key);
    }
}

class PeriodOnBooks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(books.connection) << books.error.description.toStdString();
        appState().OCOMANDO = books.connection;
        appState().W_MYSQL = false;
        appState().W_USER = "DEMO ";
    }
    // The state shares the connection with `books`, so it gives it up before the member is
    // destroyed.
    void TearDown() override { appState().OCOMANDO.reset(); }
    tandoril::testing::DemoFileCompany books;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter scoped{boxes};
};

TEST_F(PeriodOnBooks, ChangingTheMonthReadsItsFlagAndNextKey) {
    ASSERT_TRUE(data::CSQL("insert into zep_vou (mtv, mesv, umtv, cmtv) values (?, ?, ?, ?)",
                           {"DEMO 03200041", "03", "DEMO ", "200041"}));
    // The position in the text is the month number, counted from 0: S at 0 for the opening month
    // and S at 3 for March.
    appState().FLAGXMES = "SNNSNNNNNNNNNN";
    // NMTV chooses where the key is looked up: in the split columns umtv and cmtv, or in the whole
    // key mtv. The row above fills both, so both ways must lead to 200042.
    for (const bool splitKey : {false, true}) {
        SCOPED_TRACE(splitKey);
        appState().NMTV = splitKey;
        setWorkingMonth(3);
        EXPECT_EQ(appState().W_MMES, "03");
        EXPECT_EQ(appState().W_MES, 3);
        EXPECT_EQ(appState().MES, "MARZO    ");
        EXPECT_EQ(appState().FLAGMES, "S");
        EXPECT_EQ(appState().ZEP_MTV, "DEMO 03200042");
    }
    // Month 0 has no vouchers, so its counter starts at 200000; the 200041 of March does not carry
    // over.
    setWorkingMonth(0);
    EXPECT_EQ(appState().MES, "APERTURA ");
    EXPECT_EQ(appState().FLAGMES, "S");
    EXPECT_EQ(appState().ZEP_MTV, "DEMO 00200000");
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// Books where the key index and the whole-table query could disagree: keys of other users and months with
// higher counters, the companion product's keys (below 200000) whose month part is not their line's month,
// a top key whose line belongs to another month, and a top key without its split columns.
bool writeKeyBooks(sql::Connection& books) {
    sql::Error error;
    if (!schema::createBooks(books, false, &error)) {
        // ADD_FAILURE and a return value take the place of ASSERT here, because ASSERT can only be
        // used in a function that returns void.
        ADD_FAILURE() << qPrintable(error.report());
        return false;
    }
    struct Line {
        const char* mtv;
        const char* mesv;
        bool split; // umtv and cmtv written
    };
    // In each key the first five characters are the user, the next two a month and the last six
    // the counter. The second value is the month of the line itself, which may differ:
    // "USER107700000" names July but its line is of August.
    for (const Line& l : {Line{"DEMO 07200417", "07", true}, Line{"ADMIN07900000", "07", true},
                          Line{"DEMO 08900000", "08", true}, Line{"DEMO 05123456", "07", true},
                          Line{"DEMO 07150000", "05", true}, Line{"USER107700000", "08", true},
                          Line{"USER107200005", "07", true}, Line{"USER207800000", "07", false},
                          Line{"USER207200099", "07", true}}) {
        const QString mtv = QString::fromLatin1(l.mtv);
        if (!tandoril::testing::runOnBooks(
                books, QStringLiteral("INSERT INTO zep_vou (mtv, mesv, umtv, cmtv) VALUES (?, ?, ?, ?)"),
                {mtv, l.mesv, l.split ? QVariant(mtv.left(5)) : QVariant(),
                 l.split ? QVariant(mtv.right(6)) : QVariant()}))
            return false;
    }
    return true;
}

class NextVoucherKey : public ::testing::TestWithParam<sql::Kind> {
protected:
    static void SetUpTestSuite() {
        // The books are written once for the whole suite, on both kinds of database, and SetUp
        // only switches between them.
        s_books = std::make_unique<tandoril::testing::BooksOnBothKinds>(
            QStringLiteral("tandoril_period"), QStringLiteral("CLAVES.mdb"),
            [](sql::Connection& books, sql::Kind, QString*) { return writeKeyBooks(books); });
    }
    static void TearDownTestSuite() {
        // The company is taken out of use first, so that nothing refers to the books when they are
        // destroyed.
        tandoril::testing::useCompany(nullptr);
        s_books.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(s_books->made());
        s_books->use(GetParam());
    }
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter scoped{boxes};
    static inline std::unique_ptr<tandoril::testing::BooksOnBothKinds> s_books;
};

TEST_P(NextVoucherKey, IsTheWholeTablesHighestCounterPlusOne) {
    struct Case {
        const char* user;
        const char* month;
        bool split;
        const char* key;
    };
    // The month is that of the line, not the one in the key. So DEMO in May sees only "DEMO
    // 07150000", below 200000, and starts afresh, while USER1 in July skips 700000 and goes on
    // from 200005.
    for (const Case& c : {
             Case{"DEMO ", "07", false, "DEMO 07200418"},
             Case{"DEMO ", "07", true, "DEMO 07200418"},
             Case{"DEMO ", "05", false, "DEMO 05200000"}, // only the companion's keys in the month
             Case{"DEMO ", "08", true, "DEMO 08900001"},
             Case{"ADMIN", "07", false, "ADMIN07900001"},
             Case{"USER1", "07", false, "USER107200006"}, // the top key's line is of August
             Case{"USER1", "07", true, "USER107200006"},
             Case{"USER2", "07", false, "USER207800001"}, // the top key has no split columns ...
             Case{"USER2", "07", true, "USER207200100"},  // ... which the split query does not see
             Case{"NADIE", "07", true, "NADIE07200000"},
         }) {
        SCOPED_TRACE(std::string(c.user) + c.month + (c.split ? " split" : ""));
        AppState& state = appState();
        state.W_USER = c.user;
        state.W_MMES = c.month;
        state.NMTV = c.split;
        // Takes the user, the month and the layout from the state set above and leaves the key in
        // ZEP_MTV.
        loadNextVoucherKey();
        EXPECT_EQ(state.ZEP_MTV, c.key);
        // The whole-table query of the layout gives the same key.
        ASSERT_TRUE(data::CSQL(c.split ? "SELECT max(cmtv) as wmtv FROM zep_vou WHERE mesv=? and umtv=?"
                                       : "SELECT max(right(mtv,6)) as wmtv FROM zep_vou WHERE mesv=? and "
                                         "left(mtv,5)=?",
                               {c.month, c.user}));
        // For a user without lines, such as NADIE, max() gives NULL; textOr turns it into an empty
        // text, and the key starts at 200000.
        EXPECT_EQ(nextVoucherKey(c.user, c.month, state.ODBF.Fields("wmtv").textOr("")), c.key);
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(BothKinds, NextVoucherKey, ::testing::Values(sql::Kind::MySql, sql::Kind::File),
                         tandoril::testing::kindName);

TEST_F(PeriodOnBooks, CompanyDataIsStoredOnlyOnSave) {
    tandoril::testing::guiApp();
    // Starts from the data already in the state, so that only the name changes when it is written
    // back.
    CompanyData original = CompanyData::fromAppState();
    original.name = "ANTES";
    original.toAppState();

    // Queued before U_EMP, which waits in its dialog. The fields and buttons are found by their
    // object names, so these numbers must match the dialog.
    const auto answer = [](const char* button) {
        QTimer::singleShot(0, [button] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QLineEdit*>("187")->setText("NUEVA EMPRESA S.A.C.");
            dialog->findChild<QLineEdit*>("178")->setText("2025");
            dialog->findChild<QPushButton*>(button)->click();
        });
    };
    // Both fields have been changed when button 112 closes the dialog, so the old name shows that
    // nothing typed reached the state.
    answer("112");
    U_EMP();
    EXPECT_EQ(appState().NOMCIA, "ANTES");

    answer("111");
    U_EMP();
    EXPECT_EQ(appState().NOMCIA, "NUEVA EMPRESA S.A.C.");
    EXPECT_EQ(appState().NOMCIA4, "2025");
    // Saving goes to the books as well as to the state: 187 is stored in var1 and 178 in var5.
    ASSERT_TRUE(data::CSQL("SELECT var1, var5 FROM zep_var"));
    EXPECT_EQ(appState().ODBF.Fields("var1").textOr("").trimmed(), "NUEVA EMPRESA S.A.C.");
    EXPECT_EQ(appState().ODBF.Fields("var5").textOr("").trimmed(), "2025");
}

TEST(CompanyListSearch, SeekpcMatchesTheTextPaddedToElevenCharacters) {
    QTemporaryDir dir;
    CREAEMP(dir.path());
    xbase::Workspace& ws = xbase::Workspace::instance();
    xbase::WorkArea& emp = ws.use(dir.filePath("empresa.zep"), "emp");
    // ABCD comes before ABC on purpose: a search by prefix would stop at it. With the text padded
    // to eleven characters "ABC" finds only the exact row, and "AB" finds none.
    for (const char* des : {"ABCD", "ABC", "XYZ"}) {
        emp.tryAppend();
        emp.setText("des", des);
    }
    EXPECT_TRUE(SEEKPC("ABC"));
    EXPECT_EQ(emp.text("des").trimmed(), "ABC");
    EXPECT_FALSE(SEEKPC("AB"));
    EXPECT_TRUE(emp.eof());
    // SEEKPC leaves soft seek switched on, even after a search that found nothing. The workspace
    // is shared, so the test switches it off again.
    EXPECT_TRUE(ws.softSeek());
    ws.setSoftSeek(false);
    ws.closeAll();
}

} // namespace
