// The customer and supplier lookups against the demo books, on the fixture's MariaDB server and on a file
// company with the same books.

#include "appstate/appstate.h"
#include "lookups/helpruc.h"
#include "lookups/picklist.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"
#include "support/application.h"
#include "support/democompany.h"
#include "support/recordingpresenter.h"

#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::lookups;
using sql::Kind;

namespace {

// What was seen of a list while it was open. If no list appears the fields keep their defaults, so
// `opened` stays false and the rows stay empty.
struct ListVisit {
    bool opened = false;
    QStringList codes, names;
    QString position;
};

// Arranges the answer to the next modal window, so it must be called before the lookup, which
// waits in its list. The visit is captured by reference and must outlive that lookup; the typed
// text and the finishing key are copied.
void onList(ListVisit& visit, const QString& typed, int finish) {
    tandoril::testing::whenModal([&visit, typed, finish](QWidget* modal) {
        auto* list = dynamic_cast<PickList*>(modal);
        ASSERT_NE(list, nullptr);
        visit.opened = true;
        for (int row = 0; row < list->model().rowCount(); ++row) {
            visit.codes
                << list->model().data(list->model().index(row, 0), Qt::DisplayRole).toString().trimmed();
            visit.names
                << list->model().data(list->model().index(row, 2), Qt::DisplayRole).toString().trimmed();
        }
        QTest::keyClicks(list->view(), typed);
        // Read between the typing and the finishing key, because that key may close the list. Off
        // any row the position is left empty.
        visit.position = list->onRow() ? list->area().text("rut").trimmed() : QString();
        QTest::keyClick(list->view(), static_cast<Qt::Key>(finish));
        // A list that the finishing key did not close is cancelled, so that the lookup returns and
        // the test can go on.
        if (list->isVisible())
            list->reject();
    });
}

// The file company and the MariaDB connection are opened once for the suite, and SetUp puts one of
// them into the application state according to the parameter.
class Partners : public ::testing::TestWithParam<Kind> {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        s_file = new tandoril::testing::DemoFileCompany();
        s_maria = sql::open(tandoril::testing::fixtureOptions()).connection;
    }
    static void TearDownTestSuite() {
        AppState& state = appState();
        // The state lets go of its connections before the company and the shared connection behind
        // them are released.
        state.OCON = state.OCOMANDO = state.OCONEXION = nullptr;
        delete s_file;
        s_maria.reset();
    }
    void SetUp() override {
        // Both connections are required whichever kind is tested, so a missing server fails the
        // file company's tests too.
        ASSERT_TRUE(s_maria);
        ASSERT_TRUE(s_file->connection) << qPrintable(s_file->error.report());
        AppState& state = appState();
        // MariaDB uses OCONEXION alone and the file company OCON and OCOMANDO, so all three are
        // cleared first; otherwise a connection of the previous kind would remain beside the new
        // one.
        state.OCON = state.OCOMANDO = state.OCONEXION = nullptr;
        const bool mysql = GetParam() == Kind::MySql;
        state.W_MYSQL = mysql;
        state.W_ACCESS2 = !mysql;
        if (mysql)
            state.OCONEXION = s_maria;
        else
            state.OCON = state.OCOMANDO = s_file->connection;
        ASSERT_TRUE(m_dir.isValid());
        state.TMPRUTA = state.RUTA = m_dir.path();
        state.W_RUT = state.R_TEXTO = QStringLiteral("before");
    }

    static tandoril::testing::DemoFileCompany* s_file;
    static std::shared_ptr<sql::Connection> s_maria;
    QTemporaryDir m_dir;
    tandoril::testing::RecordingPresenter m_presenter;
    gui::ScopedPresenter m_scoped{m_presenter};
};
tandoril::testing::DemoFileCompany* Partners::s_file = nullptr;
std::shared_ptr<sql::Connection> Partners::s_maria;

// The code comes padded with four blanks to 15 characters, the width of the code field, and must
// still match exactly.
TEST_P(Partners, ExactCodeIsAcceptedWithItsName) {
    AppState& state = appState();
    LookupLabel label(&app<&AppState::R_TEXTO>);
    EXPECT_TRUE(HELPRUC(QStringLiteral("20501000003    "), &label));
    EXPECT_EQ(state.W_RUT.trimmed(), "20501000003");
    EXPECT_FALSE(state.R_TEXTO.trimmed().isEmpty());
    EXPECT_EQ(label.text(), state.R_TEXTO);
}

// The nine digits typed are the start of ten codes, 20501000001 to 20501000010, so a list opens
// instead of a hit. HELPRUC returns false even though Enter picks a row; the pick is found in
// W_RUT.
TEST_P(Partners, CodePrefixListsByCodeAndPicks) {
    ListVisit visit;
    onList(visit, QStringLiteral("2050100000"), Qt::Key_Return);
    EXPECT_FALSE(HELPRUC(QStringLiteral("205010000")));
    ASSERT_EQ(visit.codes.size(), 10);
    EXPECT_EQ(visit.codes.front(), "20501000001");
    EXPECT_EQ(visit.codes.back(), "20501000010");
    EXPECT_EQ(visit.position, "20501000001"); // "2050100000" stops at the first code that begins with it
    EXPECT_EQ(appState().W_RUT.trimmed(), "20501000001");
}

// Letters search by name. After Esc, W_RUT holds the typed "co" in upper case, padded to 15
// characters, and the name field is untouched.
TEST_P(Partners, NameListInUpperNameOrderAndEscKeepsTheTypedCode) {
    ListVisit visit;
    onList(visit, QStringLiteral("cor"), Qt::Key_Escape);
    EXPECT_FALSE(HELPRUC(QStringLiteral("co")));
    ASSERT_FALSE(visit.names.isEmpty());
    for (const QString& name : visit.names)
        EXPECT_TRUE(name.startsWith("CO")) << qPrintable(name);
    QStringList sorted = visit.names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(visit.names, sorted);
    // The position is only checked when the demo books have a name that begins with COR, since
    // otherwise "cor" has no row to stop at.
    if (std::any_of(visit.names.begin(), visit.names.end(),
                    [](const QString& n) { return n.startsWith("COR"); })) {
        EXPECT_FALSE(visit.position.isEmpty());
    }
    EXPECT_EQ(appState().W_RUT, QStringLiteral("CO").leftJustified(15, ' '));
    EXPECT_EQ(appState().R_TEXTO, "before");
}

// A single character is refused and leaves W_RUT as it was. The other codes hold characters with a
// meaning in SQL: were "_" a wildcard, "2_5" would match codes such as 20501000001 and open a
// list. The text that begins with a letter is answered as a name, the rest as codes.
TEST_P(Partners, ShortAndWildcardCodes) {
    EXPECT_FALSE(HELPRUC(QStringLiteral("7")));
    EXPECT_EQ(appState().W_RUT, "before");
    // Taken literally: no partner begins with them, which is said in words instead of an empty list (and
    // no statement failed).
    const struct {
        const char* typed;
        const char* told;
    } cases[] = {
        {"2%", "No hay clientes ni proveedores con el código \"2%\"."},
        {"2_5", "No hay clientes ni proveedores con el código \"2_5\"."},
        {"O'R%", "No hay clientes ni proveedores cuya razón social empiece con \"O'R%\"."},
        {"\\2", "No hay clientes ni proveedores con el código \"\\2\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared for each case, so that the count below is of this lookup's messages alone.
        m_presenter.shown.clear();
        EXPECT_FALSE(HELPRUC(QString::fromLatin1(c.typed)));
        ASSERT_EQ(m_presenter.shown.size(), 1);
        EXPECT_EQ(m_presenter.shown[0].text, QString::fromUtf8(c.told));
    }
    EXPECT_EQ(appState().R_TEXTO, "before");
}

// The table is made in the folder that RUTA and TMPRUTA name, before the call. Both fields start
// as "before", so finding them blank shows that the lookup emptied them.
TEST_P(Partners, NewPartnerCodeClearsTheFields) {
    xbase::Workspace::instance().createTable(
        m_dir.path() + "/zep_pc2",
        {{"rut", xbase::FieldType::Character, 15, 0}, {"rs", xbase::FieldType::Character, 60, 0}});
    EXPECT_FALSE(HELPRUCN(QStringLiteral("*")));
    EXPECT_TRUE(appState().W_RUT.trimmed().isEmpty());
    EXPECT_TRUE(appState().R_TEXTO.trimmed().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, Partners, ::testing::Values(Kind::MySql, Kind::File), [](const auto& info) {
    return info.param == Kind::MySql ? "MariaDB" : "FileCompany";
});

// Two characters are read unless a width is given, so "120" gives 12 and, with a width of 3, 120.
// A leading blank is accepted, and text that is no number gives 0.
TEST(CreditDays, FromTheCityField) {
    EXPECT_EQ(creditDays(QStringLiteral("30 DIAS")), 30);
    EXPECT_EQ(creditDays(QStringLiteral(" 7 DIAS")), 7);
    EXPECT_EQ(creditDays(QStringLiteral("LIMA")), 0);
    EXPECT_EQ(creditDays(QStringLiteral("120")), 12);
    EXPECT_EQ(creditDays(QStringLiteral("120"), 3), 120);
}

} // namespace
