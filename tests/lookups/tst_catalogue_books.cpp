// The balance-sheet line lookup, which reads its lines from the books instead of a mirror: the same hits,
// lists and picks on the fixture's MariaDB server and on a file company.

#include "appstate/appstate.h"
#include "lookups/catalogue.h"
#include "lookups/picklist.h"
#include "platform/xbase/workarea.h"
#include "schema/bookschema.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/bookcompany.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::lookups;
using sql::Kind;

namespace {

// Makes the tables, then inserts the lines out of code order, so that the sorted lists the cases
// expect cannot come from insertion order. A100 stands in both tables under different names, which
// shows the table a format reads, and A%01 is there to be found by a literal percent sign. The
// first insert that fails ends the function with false.
bool writeFormatBooks(sql::Connection& books, Kind, QString* failure) {
    sql::Error error;
    if (!schema::createBooks(books, false, &error)) {
        *failure = error.report();
        return false;
    }
    const std::vector<std::tuple<const char*, const char*, const char*>> lines{
        {"zep_fb", "P100", "PASIVO CORRIENTE"},
        {"zep_fb", "A110", "CAJA Y BANCOS"},
        {"zep_fb", "A100", "ACTIVO CORRIENTE"},
        {"zep_fb", "A%01", "CODIGO CON PORCENTAJE"},
        {"zep_fb2", "A100", "ACTIVO SEGUN FORMATO 2"}};
    for (const auto& [table, cuenta, nombre] : lines)
        if (!tandoril::testing::runOnBooks(books,
                                           QStringLiteral("INSERT INTO %1 (cuenta, nombre) VALUES (?, ?)")
                                               .arg(QString::fromLatin1(table)),
                                           {QString::fromLatin1(cuenta), QString::fromLatin1(nombre)}))
            return false;
    return true;
}

// Both kinds of books are made once for the suite, and each test selects the one of its parameter.
// The recording presenter is declared before the scope that is built on it, so it exists first and
// is destroyed after it.
class FormatLines : public ::testing::TestWithParam<Kind> {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        s_books = new tandoril::testing::BooksOnBothKinds(QStringLiteral("tandoril_catalogue_books"),
                                                          QStringLiteral("FORMATO.mdb"), writeFormatBooks);
    }
    static void TearDownTestSuite() {
        delete s_books;
        s_books = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_books->made());
        s_books->use(GetParam());
        ASSERT_TRUE(m_dir.isValid());
        appState().TMPRUTA = appState().RUTA = m_dir.path();
    }
    // TearDown runs before the fixture's members are destroyed, so the company is let go while the
    // fresh application state is still in place.
    void TearDown() override { tandoril::testing::useCompany(nullptr); }

    static tandoril::testing::BooksOnBothKinds* s_books;
    tandoril::testing::AppStateScope m_appState{tandoril::testing::AppStateScope::Fresh};
    QTemporaryDir m_dir;
    tandoril::testing::RecordingPresenter m_presenter;
    gui::ScopedPresenter m_scoped{m_presenter};
};
tandoril::testing::BooksOnBothKinds* FormatLines::s_books = nullptr;

// Each case calls the lookup once and compares its result, the list it showed and the state it
// left.
TEST_P(FormatLines, HitsListsAndPicks) {
    struct Case {
        const char* code;
        const char* format;
        bool accepted;
        QStringList listed; // codes in the list; empty with `opens` false: no list
        bool opens;
        const char* typed; // typed into the list, then Enter; null: Esc
        const char* line;  // W_FB afterwards
        const char* name;  // P_FB afterwards
    };
    // With "A1" in format 1 two lines begin with the code, so A100 and A110 are listed; typing
    // "A11" moves to A110 and Enter picks it. The lookup still returns false, since the typed code
    // was not itself a line, while W_FB and P_FB hold the pick.
    const std::vector<Case> cases{
        {"A110", "1", true, {}, false, nullptr, "A110", "CAJA Y BANCOS"},
        {"a110", "1", true, {}, false, nullptr, "A110", "CAJA Y BANCOS"}, // compared as the books do
        {"A1", "1", false, {"A100", "A110"}, true, "A11", "A110", "CAJA Y BANCOS"},
        {"A1", "2", false, {"A100"}, true, "A", "A100", "ACTIVO SEGUN FORMATO 2"},
        {"A110", "2", false, {}, false, nullptr, "before", "before"},    // no line to list: said so
        {"A%", "1", false, {"A%01"}, true, nullptr, "before", "before"}, // "%" matches only itself
        {"    ", "1", false, {"A%01", "A100", "A110", "P100"}, true, nullptr, "before", "before"},
        {"R100", "1", true, {}, false, nullptr, "before", "before"}, // accepted before any query
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " format " + c.format);
        AppState& state = appState();
        // The marker shows whether the lookup wrote these fields: it must survive a cancelled
        // list, a code without lines and the code R100.
        state.W_FB = state.P_FB = QStringLiteral("before");
        LookupLabel label(&app<&AppState::P_FB>);
        QStringList listed;
        bool opened = false;
        // HELPFB does not return while its modal list is open, so the answer has to come from the
        // event loop and must be started before the call. The timer is declared after the
        // variables its slot refers to, and so is destroyed before them.
        QTimer answer; // answers the list while the case runs
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* list = dynamic_cast<PickList*>(QApplication::activeModalWidget());
            // Ticks before the list is visible are ignored, and `opened` keeps a later tick from
            // answering twice.
            if (list == nullptr || !list->isVisible() || opened)
                return;
            opened = true;
            for (int row = 0; row < list->model().rowCount(); ++row)
                listed
                    << list->model().data(list->model().index(row, 0), Qt::DisplayRole).toString().trimmed();
            if (c.typed) {
                QTest::keyClicks(list->view(), QString::fromLatin1(c.typed));
                QTest::keyClick(list->view(), Qt::Key_Return);
            }
            // Covers the cases that type nothing, and a list that Enter left open; without it the
            // lookup would keep waiting.
            if (list->isVisible())
                list->reject();
        });
        answer.start();
        EXPECT_EQ(HELPFB(QString::fromLatin1(c.code), &label, QString::fromLatin1(c.format)), c.accepted);
        EXPECT_EQ(opened, c.opens);
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(state.W_FB.trimmed(), c.line);
        EXPECT_EQ(state.P_FB.trimmed(), c.name);
        if (QString::fromLatin1(c.name) != "before") {
            EXPECT_EQ(label.text().trimmed(), c.name);
        }
    }
    // The presenter is not cleared between cases, so this also proves that the others showed no
    // message: the single one comes from A110 in format 2.
    ASSERT_EQ(m_presenter.shown.size(), 1);
    EXPECT_EQ(m_presenter.shown[0].text, QStringLiteral("No hay líneas del balance con el código \"A110\"."));
}

INSTANTIATE_TEST_SUITE_P(BothKinds, FormatLines, ::testing::Values(Kind::MySql, Kind::File),
                         tandoril::testing::kindName);

} // namespace
