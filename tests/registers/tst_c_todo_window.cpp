// The dashboard on the demo company, offscreen: opened at start inside the main frame with its grid over
// tmpfc, its charts and its "DATOS" panel, grabbed to PNG; the same figures on MariaDB and on a file
// company; a second opening (a change of company) leaving exactly one dashboard, on the new books' tmpfc.

#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/fechasql.h"
#include "data/worktables.h"
#include "output/grafico.h"
#include "platform/gui/gridmodel.h"
#include "platform/gui/gridview.h"
#include "platform/xbase/workspace.h"
#include "registers/c_todo.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/demobothkinds.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"
#include "support/windowinstallation.h"

#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::registers;
using sql::Kind;

namespace {

QStringList panelTexts(QWidget* dashboard) {
    QStringList texts;
    for (int i = 1; i <= 5; ++i)
        if (const auto* value = dashboard->findChild<QLabel*>(QStringLiteral("valor%1").arg(i)))
            texts << value->text();
    return texts;
}

int flowRows() {
    xbase::WorkArea* flow = xbase::Workspace::instance().find(QStringLiteral("TMPFC"));
    int rows = 0;
    if (flow != nullptr)
        for (flow->goTop(); !flow->eof(); flow->skip())
            ++rows;
    return rows;
}

} // namespace

class DashboardWindowTest : public tandoril::testing::DemoBooksOnBothKinds {
protected:
    void SetUp() override {
        tandoril::testing::guiApp();
        tandoril::testing::DemoBooksOnBothKinds::SetUp();
        ASSERT_TRUE(installation.prepare(dir, QStringLiteral("kvtfc")));
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("TANDORIL_SOURCE_DIR") + QStringLiteral("/install/") +
                                    kDueDateFile,
                                QDir::current().filePath(kDueDateFile)));
        AppState& state = appState();
        state.W_MMES = QStringLiteral("06");
        state.NOMCIA4 = QStringLiteral("2024");
        state.NOMCIA33 = QStringLiteral("20123456783");
        state.WBUENO = QStringLiteral("N");
        state.WX_TC = text::Decimal::fromString(QStringLiteral("3.712"));
        state.XPGRAF = QStringLiteral("SSNNN122111");
        frame = std::make_unique<QMainWindow>();
        frame->resize(1280, 900);
        frame->show();
    }
    void TearDown() override {
        frame.reset();
        installation.release();
        tandoril::testing::DemoBooksOnBothKinds::TearDown();
    }

    QTemporaryDir dir;
    tandoril::testing::AppStateScope scope;
    tandoril::testing::WindowInstallation installation;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
    std::unique_ptr<QMainWindow> frame;
};

TEST_F(DashboardWindowTest, OpensInTheFrameWithGridChartsAndPanel) {
    use(Kind::MySql);
    QWidget* dashboard = C_TODO(frame.get());
    ASSERT_NE(dashboard, nullptr);
    EXPECT_EQ(frame->centralWidget(), dashboard);
    EXPECT_EQ(dashboard->windowTitle(), QStringLiteral(" Panel de Control "));
    auto* grid = dashboard->findChild<gui::GridView*>(QStringLiteral("flujo"));
    ASSERT_NE(grid, nullptr);
    EXPECT_GT(grid->model().rowCount(), 0);
    EXPECT_EQ(grid->model().rowCount(), flowRows());
    EXPECT_EQ(dashboard->findChildren<output::TGraph*>().size(), 3);
    const QStringList panel = panelTexts(dashboard);
    ASSERT_EQ(panel.size(), 5);
    EXPECT_EQ(panel[2], QStringLiteral("3.712"));
    EXPECT_EQ(panel[3], QStringLiteral("17 Jul")); // June 2024, last digit 3
    EXPECT_EQ(dashboard->findChild<QLabel*>(QStringLiteral("procesando")), nullptr);
    EXPECT_TRUE(boxes.shown.isEmpty());
    const QString png = dir.filePath(QStringLiteral("c_todo.png"));
    EXPECT_TRUE(frame->grab().save(png));
    EXPECT_GT(QFileInfo(png).size(), 0);
}

TEST_F(DashboardWindowTest, SameFiguresOnBothKindsAndOneDashboardAfterAChange) {
    use(Kind::MySql);
    const DashboardInputs inputs = dashboardInputs(QDir::currentPath());
    const Dashboard onMaria =
        computeDashboard(inputs, data::companyQuery(), data::companyStream(), data::FECHASQL2);
    C_TODO(frame.get());
    const int mariaRows = flowRows();

    use(Kind::File);
    const Dashboard onFile =
        computeDashboard(inputs, data::companyQuery(), data::companyStream(), data::FECHASQL2);
    EXPECT_EQ(onMaria.income, onFile.income);
    EXPECT_EQ(onMaria.expense, onFile.expense);
    EXPECT_EQ(onMaria.monthly, onFile.monthly);
    EXPECT_EQ(onMaria.panel, onFile.panel);
    EXPECT_FALSE(onMaria.income.total.isZero());
    EXPECT_FALSE(onMaria.expense.total.isZero());

    QWidget* second = C_TODO(frame.get());
    EXPECT_EQ(frame->findChildren<QWidget*>(QStringLiteral("C_TODO")).size(), 1);
    EXPECT_EQ(openDashboard(frame.get()), second);
    auto* grid = second->findChild<gui::GridView*>(QStringLiteral("flujo"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model().rowCount(), flowRows());
    EXPECT_EQ(flowRows(), mariaRows); // the demo books are the same on both kinds
    EXPECT_TRUE(boxes.shown.isEmpty());
}
