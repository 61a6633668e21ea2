// The "RESULTADO OPERACIONAL MENSUAL" window offscreen over a file company: opened from its menu item, it
// computes with the working month it opened with whatever the state or another window says later; PROCESAR
// fills the months and draws the bar chart of the result; Enter opens the detail in date order; "Reporte" of
// both prints through their templates with the real header row.

#include "app/menupp.h"
#include "output/grafico.h"
#include "output/tgraph.h"
#include "platform/gui/gridmodel.h"
#include "platform/gui/gridview.h"
#include "statements/c_bal.h"
#include "statements/c_tavin.h"
#include "statements/unitresultwindow.h"

#include <QMenuBar>
#include <QPointer>

using namespace tandoril;
using tandoril::testing::gridCell;
using tandoril::testing::gridRow;
using tandoril::testing::waitFor;

namespace {

const QString kTitle = QStringLiteral("RESULTADO OPERACIONAL MENSUAL");

class MonthlyResultWindow : public tandoril::testing::UnitResultWindowTest {
protected:
    QStringList templates() const override { return {QStringLiteral("kvtrom"), QStringLiteral("kvgnr2d")}; }
};

} // namespace

TEST_F(MonthlyResultWindow, FromTheMenuToTheMonthsTheChartTheDetailAndThePrints) {
    const std::unique_ptr<QMenuBar> menu = BUILDMENUPP();
    QAction* item = tandoril::testing::menuBarItem(*menu, QStringLiteral("&Resultado Operacional Mensual"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    ASSERT_TRUE(waitFor("the window", [] { return windowTitled(kTitle) != nullptr; }));
    QPointer<gui::ReportWindow> window = windowTitled(kTitle);
    gui::GridView& grid = window->grid();
    EXPECT_EQ(grid.model().columnCount(), 16);

    appState().W_MMES = QStringLiteral("13"); // after the window opened: not its month
    processUnit(*window, "01");
    ASSERT_EQ(grid.model().rowCount(), 14);
    // Columns: 0 item, 1 name, 2 January .. 13 December, 14 total.
    EXPECT_EQ(gridRow(grid, 3).mid(0, 5), (QStringList{"7001", "VENTAS", "1,000", "510", ""}));
    EXPECT_EQ(gridRow(grid, 9).mid(0, 2), (QStringList{"8002", QString::fromUtf8("Diseño y publicidad")}));
    EXPECT_EQ(gridCell(grid, 9, 13), QStringLiteral("-50"));
    EXPECT_EQ(gridRow(grid, 13).mid(2, 3), (QStringList{"700", "470", "346"}));
    EXPECT_EQ(gridCell(grid, 13, 5), QString());
    EXPECT_EQ(gridCell(grid, 13, 14), QStringLiteral("1,466"));
    // Scrolled to the total, each row keeps its item and name in view: the total rows too.
    grid.table().scrollTo(grid.model().index(13, 14));
    EXPECT_EQ(grid.table().frozenColumns(), 2);
    EXPECT_FALSE(grid.table().frozenView()->isColumnHidden(1));
    EXPECT_EQ(gridCell(grid, 13, 1), QString::fromUtf8("Utilidad/Pérdida"));
    output::TGraph* chart = output::windowChart(window);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->nType, 1);
    ASSERT_EQ(chart->aData.size(), 1);
    EXPECT_EQ(chart->aData[0], (QList<double>{700, 470, 345.6, 0, 0, 0, 0, 0, 0, 0, 0, -50}));

    // The yearly window, opened and computed for another unit meanwhile, moves none of these figures.
    gui::ReportWindow* yearly = statements::C_BAL();
    ASSERT_NE(yearly, nullptr);
    processUnit(*yearly, "02");
    window->compute();
    EXPECT_EQ(gridRow(grid, 13).mid(2, 3), (QStringList{"700", "470", "346"}));
    EXPECT_EQ(gridCell(grid, 13, 14), QStringLiteral("1,466"));

    const QString text = printed(*window, QStringLiteral("kvtrom.pdf"));
    for (const char* expected : {"COMERCIAL ANDINA S.A.C.", "RESULTADO OPERACIONAL MENSUAL", "ADMINISTRACION",
                                 "Soles", "Diciembre", "Diseño y publicidad", "1,466", "Página 1 de 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    grid.setCurrentRow(3);
    emit grid.enterPressed();
    gui::ReportWindow* detail = nullptr;
    ASSERT_TRUE(waitFor("the detail", [&] {
        for (gui::ReportWindow* open : tandoril::testing::openReportWindows(kTitle))
            if (open != window)
                detail = open;
        return detail != nullptr;
    }));
    gui::GridView& lines = detail->grid();
    ASSERT_EQ(lines.model().rowCount(), 3);
    EXPECT_EQ(gridRow(lines, 1).mid(0, 8),
              (QStringList{"7001", "05/02/2024", "FT", "F001-2", "", "", "500", "1,500"}));
    EXPECT_EQ(gridCell(lines, 2, 7), QStringLiteral("1,510"));
    const QString detailText = printed(*detail, QStringLiteral("kvgnr2d.pdf"));
    for (const char* expected : {"DETALLE DEL RESULTADO OPERACIONAL MENSUAL", "1,510.00", "Página 1 de 1"})
        EXPECT_TRUE(detailText.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                      << detailText.toStdString();
    EXPECT_TRUE(boxes.shown.isEmpty());
}
