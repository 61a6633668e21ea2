// The "RESULTADO OPERACIONAL" window offscreen over a file company: opened from its menu item; PROCESAR
// without a unit only asks for one, with one that no row has says so; with one it fills the grid with the
// concepts, their shares of the window's own base and the pie; another window computed meanwhile moves none
// of it; Enter opens the detail of the row's concept; "Reporte" of both prints through their templates with
// the real header row; "Salir" closes the tables.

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
#include <QTest>

using namespace tandoril;
using tandoril::testing::gridCell;
using tandoril::testing::gridRow;
using tandoril::testing::waitFor;

namespace {

const QString kTitle = QStringLiteral("RESULTADO OPERACIONAL");

class UnitResultWindow : public tandoril::testing::UnitResultWindowTest {
protected:
    QStringList templates() const override { return {QStringLiteral("kvtro"), QStringLiteral("kvgnr1d")}; }
};

} // namespace

TEST_F(UnitResultWindow, FromTheMenuToTheStatementItsPieAndItsPrint) {
    const std::unique_ptr<QMenuBar> menu = BUILDMENUPP();
    QAction* item = tandoril::testing::menuBarItem(*menu, QStringLiteral("&Resultado Operacional"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    ASSERT_TRUE(waitFor("the window", [] { return windowTitled(kTitle) != nullptr; }));
    QPointer<gui::ReportWindow> window = windowTitled(kTitle);
    gui::GridView& grid = window->grid();
    EXPECT_EQ(grid.model().columnCount(), 5);
    EXPECT_EQ(grid.model().rowCount(), 0);

    processUnit(*window, "");
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Debe ingresar un Centro de Costos"));
    EXPECT_EQ(grid.model().rowCount(), 0);
    EXPECT_EQ(output::windowChart(window), nullptr);

    // A unit that no row has: said when it is left instead of an empty list, and again on PROCESAR, whose
    // statement has nothing in it.
    boxes.shown.clear();
    auto* unit = window->findChild<QLineEdit*>(QStringLiteral("W_CC"));
    unit->setFocus();
    QTest::keyClicks(unit, QStringLiteral("0199"));
    QTest::keyClick(unit, Qt::Key_Tab);
    window->compute();
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("No hay unidades de negocio con el código \"0199\"."));
    EXPECT_EQ(boxes.shown[1].text,
              QStringLiteral("No hay datos que mostrar: ningún registro tiene el código \"0199\"."));
    boxes.shown.clear();

    processUnit(*window, "01");
    ASSERT_EQ(grid.model().rowCount(), 14);
    EXPECT_EQ(gridRow(grid, 0).mid(0, 4), (QStringList{"9001", "TRIBUTOS", "-30", "1.59"}));
    EXPECT_EQ(gridRow(grid, 1).mid(0, 4), (QStringList{"", "INGRESOS", "", ""}));
    EXPECT_EQ(gridRow(grid, 2).mid(0, 4), (QStringList{"70", "CORTO", "376", "19.92"}));
    EXPECT_EQ(gridRow(grid, 7).mid(0, 4), (QStringList{"", "Sin concepto", "-40", "2.12"}));
    EXPECT_EQ(gridRow(grid, 13).mid(0, 4),
              (QStringList{"", QString::fromUtf8("Utilidad/Pérdida"), "1,246", "66.06"}));
    output::TGraph* chart = output::windowChart(window);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->nType, 4);
    EXPECT_EQ(chart->cTitle, QStringLiteral("01 ADMINISTRACION"));
    ASSERT_EQ(chart->aData.size(), 1);
    EXPECT_EQ(chart->aData[0], (QList<double>{40, 520, 50, 1245.6}));
    window->grab().save(qEnvironmentVariable("TANDORIL_BINARY_DIR") + QStringLiteral("/c_bal-window.png"));

    // The monthly window, opened and computed for another unit meanwhile, writes the lookup's and the
    // statements' shared fields; this window's figures, its base and its print stay its own.
    statements::C_TAVIN();
    gui::ReportWindow* monthly = windowTitled(QStringLiteral("RESULTADO OPERACIONAL MENSUAL"));
    ASSERT_NE(monthly, nullptr);
    processUnit(*monthly, "02");
    appState().T_NETO1 = 1;
    appState().CTEXTO = QStringLiteral("OTRO");
    window->compute();
    EXPECT_EQ(gridRow(grid, 2).mid(0, 4), (QStringList{"70", "CORTO", "376", "19.92"}));
    EXPECT_EQ(gridCell(grid, 13, 2), QStringLiteral("1,246"));

    const QString text = printed(*window, QStringLiteral("kvtro.pdf"));
    for (const char* expected : {"COMERCIAL ANDINA S.A.C.", "RESULTADO OPERACIONAL POR UNIDAD DE NEGOCIO",
                                 "01 ADMINISTRACION", "Total Ingresos", "1,885.60", "lidad/Pérdida",
                                 "1,245.60", "66.06", "Sin concepto", "Página 1 de 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    window->grid().setCurrentRow(3); // 7001 VENTAS
    emit window->grid().enterPressed();
    ASSERT_TRUE(waitFor("the detail", [] { return windowTitled(QStringLiteral("01 ADMINISTRACION")); }));
    QPointer<gui::ReportWindow> detail = windowTitled(QStringLiteral("01 ADMINISTRACION"));
    gui::GridView& lines = detail->grid();
    ASSERT_EQ(lines.model().rowCount(), 3);
    EXPECT_EQ(gridRow(lines, 0).mid(0, 8),
              (QStringList{"7011", "10/01/2024", "FT", "F001-1", "", "", "1,000", "1,000"}));
    EXPECT_EQ(gridCell(lines, 2, 0), QStringLiteral("7012"));
    EXPECT_EQ(gridCell(lines, 2, 7), QStringLiteral("10"));
    const QString detailText = printed(*detail, QStringLiteral("kvgnr1d.pdf"));
    for (const char* expected : {"DETALLE DEL RESULTADO OPERACIONAL", "01 ADMINISTRACION", "Cuenta 7011",
                                 "VENTAS LOCALES", "1,500.00", "1,510.00", "Página 1 de 1"})
        EXPECT_TRUE(detailText.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                      << detailText.toStdString();
    const QString detailAlias = lines.alias();
    detail->buttonBar().findChild<QToolButton*>(QStringLiteral("CLOSE"))->click();
    EXPECT_TRUE(waitFor("the detail to close", [&detail] { return detail.isNull(); }));
    EXPECT_EQ(xbase::Workspace::instance().find(detailAlias), nullptr);

    const QString alias = grid.alias();
    window->buttonBar().findChild<QToolButton*>(QStringLiteral("CLOSE"))->click();
    EXPECT_TRUE(waitFor("the window to close", [&window] { return window.isNull(); }));
    EXPECT_EQ(xbase::Workspace::instance().find(alias), nullptr);
    EXPECT_TRUE(boxes.shown.isEmpty()); // nothing more said since the unit that no row has
}

// A blank unit is refused before anything is computed: the message never stands over "Procesando...".
TEST_F(UnitResultWindow, ABlankUnitIsRefusedBeforeTheWaitLineShows) {
    struct WaitLineSeen final : gui::MessagePresenter {
        QStringList texts;
        bool waitLine = false;
        int present(const gui::MessageRequest& request) override {
            texts << request.text;
            for (QWidget* widget : QApplication::allWidgets())
                waitLine = waitLine || widget->objectName() == QLatin1String("procesando");
            return 1;
        }
    } seen;
    for (gui::ReportWindow* (*open)() : {statements::C_BAL, statements::C_TAVIN}) {
        QPointer<gui::ReportWindow> window = open();
        ASSERT_FALSE(window.isNull());
        const gui::ScopedPresenter presenter(seen);
        processUnit(*window, "");
        window->salir();
    }
    EXPECT_EQ(seen.texts, QStringList(2, QStringLiteral("Debe ingresar un Centro de Costos")));
    EXPECT_FALSE(seen.waitLine);
}
