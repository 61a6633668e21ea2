// The colour dialog saving into the users table, on the fixture's MariaDB server and on a file company.

#include "appstate/appstate.h"
#include "masters/colordialog.h"
#include "masters/u_color.h"
#include "schema/bookschema.h"
#include "support/appstatescope.h"
#include "support/bookcompany.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"

#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::masters;
using namespace tandoril::testing;
using sql::Kind;

namespace {

// Saves colours through the dialog and reads the row in zep_acc1 back, once for each kind of
// books. Both sets of books are made once for the suite, with this function writing two users: ANA
// with a colour and a height already stored, LUIS with none. The tests share these rows, so they
// compare a row that must not change with its own earlier reading, not with fixed text.
bool writeUsers(sql::Connection& books, Kind, QString* failure) {
    sql::Error error;
    if (!schema::createBooks(books, false, &error)) {
        *failure = error.report();
        return false;
    }
    return runOnBooks(books, "INSERT INTO zep_acc1 (codigo, nombre, varc01, varL01) VALUES (?, ?, ?, ?)",
                      {"ANA", "ANA TORRES", "255", "-16"}) &&
           runOnBooks(books, "INSERT INTO zep_acc1 (codigo, nombre) VALUES (?, ?)", {"LUIS", "LUIS PAZ"});
}

class ColorBooks : public ::testing::TestWithParam<Kind> {
protected:
    static void SetUpTestSuite() {
        guiApp();
        s_books = new BooksOnBothKinds("tandoril_u_color_books", "COLORES.mdb", writeUsers);
    }
    static void TearDownTestSuite() {
        delete s_books;
        s_books = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_books->made());
        s_books->use(GetParam());
    }
    void TearDown() override { useCompany(nullptr); }

    // The stored colours and height of a user, joined with "|".
    QString stored(const char* user) {
        const sql::Result result = s_books->books(GetParam())
                                       ->execute("SELECT varc01, varc02, varc03, varc04, varc05, varc06, "
                                                 "varc07, varL01 FROM zep_acc1 WHERE codigo=?",
                                                 {QString::fromLatin1(user)});
        EXPECT_TRUE(result.ok);
        QStringList values;
        // Trimming each value keeps column padding, which may differ between the two kinds of
        // books, out of the comparison.
        for (int column = 0; column < result.rows.columnCount(); ++column)
            values << result.rows.value(0, column).toString().trimmed();
        return values.join('|');
    }

    static BooksOnBothKinds* s_books;
    // Fresh matters here: the dialog starts from the default colours, and the text expected after
    // saving is made of them.
    AppStateScope m_appState{AppStateScope::Fresh};
    RecordingPresenter m_presenter;
    gui::ScopedPresenter m_scoped{m_presenter};
};
BooksOnBothKinds* ColorBooks::s_books = nullptr;

TEST_P(ColorBooks, GrabarStoresTheColoursAndHeightOfTheUser) {
    const QString luisBefore = stored("LUIS");
    // The trailing blanks are deliberate: the padded name must still find the row stored as "ANA".
    appState().W_USER = "ANA  ";
    inColorDialog(
        [](QDialog& dialog) {
            pickColor(dialog, "4009", QColor(10, 20, 30));
            dialog.findChild<QLineEdit*>("4011")->setText("-20");
        },
        "111");
    EXPECT_TRUE(U_COLOR());
    // The seventh value is the picked colour with red in the lowest byte: 10 + 20*256 + 30*65536 =
    // 1971210. The first was 255 in the row and becomes 8388608, since saving writes all the
    // colours in force, not just the one picked.
    EXPECT_EQ(stored("ANA"), "8388608|12765820|0|16119025|8388608|16119025|1971210|-20");
    EXPECT_EQ(stored("LUIS"), luisBefore);
    EXPECT_EQ(appState().OFONTL.height, -20);
    EXPECT_TRUE(m_presenter.shown.empty());
}

TEST_P(ColorBooks, UserWithoutARowStoresNothing) {
    appState().W_USER = "NADIE";
    const QString ana = stored("ANA"), luis = stored("LUIS");
    inColorDialog([](QDialog& dialog) { pickColor(dialog, "4002", QColor(1, 2, 3)); }, "111");
    // An update that matches no row still counts as success, and no row is added or changed.
    EXPECT_TRUE(U_COLOR());
    EXPECT_EQ(stored("ANA"), ana);
    EXPECT_EQ(stored("LUIS"), luis);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, ColorBooks, ::testing::Values(Kind::MySql, Kind::File), kindName);

} // namespace
