// The unit fields of "SALDO POR UNIDAD DE NEGCIO" driven as the user drives them, offscreen, over the unit
// mirror loaded from real books of both kinds: a first-level unit typed opens a list of only the units the
// field takes; the unit picked there, by Enter or by a double click, is taken at once without a name
// beside it and the focus goes on as after a code typed; leaving the field again (Tab, PROCESAR) opens no
// second list, and PROCESAR computes the range picked.

#include "appstate/appstate.h"
#include "data/llenax.h"
#include "lookups/picklist.h"
#include "platform/gui/gridmodel.h"
#include "platform/gui/gridview.h"
#include "platform/gui/reportwindow.h"
#include "statements/c_scc.h"
#include "statements/unitbooks.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/bookcompany.h"
#include "support/recordingpresenter.h"
#include "support/reportwindows.h"
#include "support/waitfor.h"
#include "support/windowinstallation.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::statements;
using sql::Kind;
using tandoril::testing::waitFor;

namespace {

// Answers every pick list that opens while it lives, the n-th by the n-th action (Esc when none is left),
// and records what each offered.
class ListAnswers {
public:
    using Action = std::function<void(lookups::PickList&)>;
    explicit ListAnswers(std::vector<Action> actions) : m_actions(std::move(actions)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* list = dynamic_cast<lookups::PickList*>(QApplication::activeModalWidget());
            if (list == nullptr || !list->isVisible())
                return;
            QStringList rows;
            for (int row = 0; row < list->model().rowCount(); ++row)
                rows << list->model().data(list->model().index(row, 0), Qt::DisplayRole).toString().trimmed();
            offered << rows.join(u',');
            const std::size_t n = static_cast<std::size_t>(offered.size() - 1);
            if (n < m_actions.size())
                m_actions[n](*list);
            if (list->isVisible())
                list->reject();
        });
        m_timer.start();
    }
    QStringList offered; // the codes of each list opened, in order

private:
    std::vector<Action> m_actions;
    QTimer m_timer;
};

void enterOnFirstRow(lookups::PickList& list) {
    QTest::keyClick(list.view(), Qt::Key_Return);
}

void doubleClickSecondRow(lookups::PickList& list) {
    QTableView* view = list.view();
    const QRect row = view->visualRect(view->model()->index(1, 1));
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
}

// The window in front again once a list has closed, as the desktop gives it back.
void inFrontAgain(QWidget& window) {
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

} // namespace

class SccUnitFields : public ::testing::TestWithParam<Kind> {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        s_books = std::make_unique<tandoril::testing::BooksOnBothKinds>(
            QStringLiteral("tandoril_scc_units"), QStringLiteral("SCCU.mdb"),
            [](sql::Connection& books, Kind, QString* failure) {
                return tandoril::testing::writeUnitBooks(books, failure);
            });
    }
    static void TearDownTestSuite() {
        tandoril::testing::useCompany(nullptr);
        s_books.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(s_books->made());
        s_books->use(GetParam());
        AppState& state = appState();
        state.CMONEDAD = QStringLiteral("Soles");
        state.W_DATOS = QString(50, u'N');
        state.W_MMES = QStringLiteral("04");
        ASSERT_TRUE(installation.prepare(dir, kSccTemplate));
        ASSERT_TRUE(data::LLENAXCC());
    }
    void TearDown() override { installation.release(); }

    static inline std::unique_ptr<tandoril::testing::BooksOnBothKinds> s_books;
    QTemporaryDir dir;
    tandoril::testing::AppStateScope appStateScope;
    tandoril::testing::WindowInstallation installation;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
};

TEST_P(SccUnitFields, APickedUnitIsTakenAtOnceWithoutANameAndTheFocusGoesOn) {
    QPointer<gui::ReportWindow> window = C_SCC();
    ASSERT_FALSE(window.isNull());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto* from = window->findChild<QLineEdit*>(QStringLiteral("W_CC1"));
    auto* to = window->findChild<QLineEdit*>(QStringLiteral("W_CC2"));
    const auto* fromName = window->findChild<QLabel*>(QStringLiteral("W_CC1_nombre"));
    const auto* toName = window->findChild<QLabel*>(QStringLiteral("W_CC2_nombre"));
    ASSERT_TRUE(from != nullptr && to != nullptr && fromName != nullptr && toName != nullptr);
    ListAnswers answers({enterOnFirstRow, doubleClickSecondRow});

    // "01" and Tab: the list of 01's sub-units, Enter on 0101; the focus goes on to "Código 2".
    from->setFocus();
    ASSERT_TRUE(waitFor("the first field to take the focus", [from] { return from->hasFocus(); }));
    QTest::keyClicks(from, "01");
    QTest::keyClick(from, Qt::Key_Tab);
    EXPECT_EQ(from->text(), QStringLiteral("0101"));
    EXPECT_EQ(fromName->text(), QString());
    EXPECT_EQ(window->focusWidget(), to);
    inFrontAgain(*window);

    // "01" and a click on PROCESAR: the list again, a double click on 0102, which is computed at once.
    to->setFocus();
    QTest::keyClicks(to, "01");
    QTest::mouseClick(window->procesar(), Qt::LeftButton);
    QCoreApplication::processEvents(); // what the click queued
    EXPECT_EQ(to->text(), QStringLiteral("0102"));
    EXPECT_EQ(toName->text(), QString());
    EXPECT_EQ(appState().W_CC2, QStringLiteral("0102      "));
    const gui::GridView& grid = window->grid();
    ASSERT_EQ(grid.model().rowCount(), 3); // the heading 01, then 0101 and 0102
    EXPECT_EQ(tandoril::testing::gridRow(grid, 1).mid(0, 4), (QStringList{"0101", "LIMA", "", "1,000"}));

    // Leaving the fields again asks nothing more: one list each, only the units they take.
    inFrontAgain(*window);
    from->setFocus();
    QTest::keyClick(from, Qt::Key_Tab);
    EXPECT_TRUE(to->hasFocus());
    QTest::keyClick(to, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(answers.offered, (QStringList{"0101,0102", "0101,0102"}));
    EXPECT_TRUE(boxes.shown.isEmpty()) << qPrintable(boxes.shown.value(0).text);
    window->salir();
}

INSTANTIATE_TEST_SUITE_P(BothKinds, SccUnitFields, ::testing::Values(Kind::MySql, Kind::File),
                         tandoril::testing::kindName);
