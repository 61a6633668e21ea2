// Every kind of grid window laid out in its own client area: a window smaller than the screen (as a window
// manager leaves it, under its title bar and panels), and again after a resize, has its bar, filter panel,
// PROCESAR, grid, chart and status line inside it, none over another, and every grid column as wide as
// what it shows. CTest runs this on a 1366x768 and on a 1920x1080 screen.
#include "output/brwbtnbar.h"
#include "output/exporttest.h"
#include "output/grafico.h"
#include "platform/gui/layoutcheck.h"
#include "platform/gui/reportwindow.h"
#include "support/waitfor.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>

using namespace tandoril;
using namespace tandoril::gui;
using tandoril::testing::waitFor;

namespace {

struct Kind {
    const char* name;
    WindowKind kind;
    GridPlacement placement;
    bool filters;
    const char* chartKind; // nullptr: no chart
    const char* module;    // its button bar
    bool statusTitle;
};

const Kind kKinds[] = {
    {"report with filters and chart", WindowKind::Report, GridPlacement::RightChart, true, "largo", "c_tavin",
     false},
    {"report with its chart across", WindowKind::Report, GridPlacement::FullHalf, false, "tlargo", "r_sbco",
     false},
    {"short report with chart", WindowKind::Report, GridPlacement::RightShort, true, "", "c_bal2", false},
    {"tall report", WindowKind::Report, GridPlacement::RightTall, true, nullptr, "c_crd", false},
    {"detail with status line", WindowKind::Detail, GridPlacement::DetailFull, false, nullptr, "c_tavin",
     true},
    {"detail top to bottom", WindowKind::Detail, GridPlacement::DetailTall, false, nullptr, "c_car", false},
    {"maintenance", WindowKind::Maintenance, GridPlacement::DetailFull, false, nullptr, "a_cc", false},
};

} // namespace

class WindowLayout : public tandoril::testing::ExportTest {
protected:
    WindowLayout() {
        addRows({{"1041", "BANCO DE CREDITO DEL PERU - CTA. CTE. SOLES", "1234567.89", "0"},
                 {"6011", "COMPRA DE MERCADERIAS NACIONALES E IMPORTADAS", "-98765432.10", "1520.5"},
                 {"7011", "SERVICIOS PRESTADOS A TERCEROS", "150.5", "600"}});
    }

    ReportWindowDefinition definition(const Kind& k) {
        ReportWindowDefinition def;
        def.kind = k.kind;
        def.title = QString::fromLatin1(k.name);
        def.alias = QStringLiteral("TMPsbco");
        def.placement = k.placement;
        def.frozenColumns = 2;
        def.style = output::windowStyle();
        if (k.filters)
            def.filters = {
                FilterField("cuenta", "Cuenta ", FilterKind::Code, QStringLiteral("10"))
                    .checkedBy([](QString&, QString& name) {
                        name = QStringLiteral("Caja y Bancos");
                        return true;
                    }),
                {"moneda", "Moneda", FilterKind::Options, 1, {"&Soles", "&Dolares"}},
                {"fecha", "F.término: ", FilterKind::Date, QDate(2024, 6, 30)},
            };
        def.columns = {
            {"cuenta", "Cuenta"},
            // A computed column: its field (or none) says nothing of how wide its text is.
            GridColumn(QString(), "Razón Social").computed([](const xbase::WorkArea& a) {
                return xbase::FieldValue(a.text("nombre").left(30));
            }),
            {"montos", "Monto", "S/", "@Z 999,999,999.99", 0, true},
            {"montod", "Monto US$", {}, "@Z 999,999,999", 40},
            {"fecha", "Fecha"},
            {"nombre", "Glosa"},
        };
        def.statusTitle = k.statusTitle;
        if (k.chartKind != nullptr) {
            def.chart.type = 1;
            def.chart.kind = QString::fromLatin1(k.chartKind);
            def.chart.seriesNames = {QStringLiteral("Totales")};
        }
        def.compute = [](ComputeContext& c) {
            output::drawWindowChart(c.window, {"a", "b", "c"}, {{1, -2, 3}});
        };
        def.computeOnShow = !k.filters;
        def.buildBar = output::buttonBar(
            QString::fromLatin1(k.module),
            k.kind == WindowKind::Detail ? output::BarKind::Detail : output::BarKind::Main, {});
        return def;
    }
};

TEST_F(WindowLayout, EveryKindFitsItsOwnWindowAndFollowsItsSize) {
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // What a window manager leaves a maximized window: the title bar and a panel off the height.
    const QSize managed(screen.width(), screen.height() - 24 - 30);
    for (const Kind& k : kKinds) {
        const QString where = QStringLiteral("%1 at %2x%3")
                                  .arg(QString::fromLatin1(k.name))
                                  .arg(screen.width())
                                  .arg(screen.height());
        SCOPED_TRACE(where.toStdString());
        QPointer<ReportWindow> window = openReportWindow(definition(k), ws);
        ASSERT_TRUE(waitFor("the window to be shown", [&] { return window->isVisible(); }));
        window->showNormal();
        window->resize(managed);
        QTest::qWait(0);
        if (k.filters)
            ASSERT_TRUE(window->compute());
        else
            EXPECT_TRUE(waitFor("the first computation", [&] {
                return output::windowChart(window) != nullptr || k.chartKind == nullptr;
            }));
        if (k.chartKind != nullptr) {
            ASSERT_NE(output::windowChart(window), nullptr);
        }
        EXPECT_EQ(window->size(), managed);
        tandoril::testing::expectLaidOut(*window, where);
        // The grid uses the height it is given: its bottom is the chart's top, the status line's or the
        // window's, not a screen's.
        const QRect grid = window->grid().geometry();
        int bottom = managed.height();
        if (k.chartKind != nullptr)
            bottom = output::windowChart(window)->geometry().top();
        else if (k.statusTitle)
            bottom = managed.height() - 28;
        EXPECT_GE(grid.bottom() + 1, bottom - 3) << where.toStdString();
        window->grab().save(QStringLiteral(TANDORIL_BUILD_DIR "/layout-%1-%2.png")
                                .arg(QString::fromLatin1(k.module))
                                .arg(screen.width()));

        // The user makes it smaller, then larger again.
        for (const QSize size : {QSize(managed.width() * 3 / 4, managed.height() * 4 / 5), managed}) {
            window->resize(size);
            QTest::qWait(0);
            EXPECT_EQ(window->size(), size);
            tandoril::testing::expectLaidOut(
                *window, where + QStringLiteral(" resized to %1x%2").arg(size.width()).arg(size.height()));
            if (k.chartKind != nullptr) {
                EXPECT_GE(output::windowChart(window)->geometry().bottom(),
                          size.height() - 2); // fractions dropped
            }
        }
        window->salir();
        EXPECT_TRUE(waitFor("the window to go", [&] { return window.isNull(); }));
        ws.use(path("tmpsbco"), QStringLiteral("TMPsbco"), xbase::OpenOptions(xbase::Share::Exclusive));
    }
}

TEST_F(WindowLayout, TextColumnsShareTheGridsFreeWidth) {
    QPointer<ReportWindow> window = openReportWindow(definition(kKinds[1]), ws);
    ASSERT_TRUE(waitFor("the window to be shown", [&] { return window->isVisible(); }));
    window->showNormal();
    window->resize(1600, 800);
    QTest::qWait(0);
    GridView& grid = window->grid();
    tandoril::testing::expectColumnsShowTheirData(grid, QStringLiteral("wide"));
    int sum = 0;
    for (int c = 0; c < grid.columnCount(); ++c)
        sum += grid.table().columnWidth(c);
    // Nothing left over and nothing past the edge; the amounts keep what they need, a given width is a
    // minimum.
    EXPECT_EQ(sum, grid.table().viewport()->width());
    const QFontMetrics metrics(grid.table().font());
    EXPECT_LT(grid.table().columnWidth(2), metrics.horizontalAdvance(QStringLiteral("-98,765,432.10")) + 40);
    EXPECT_GE(grid.table().columnWidth(3), 40);
    EXPECT_GT(grid.table().columnWidth(5),
              metrics.horizontalAdvance(QStringLiteral("COMPRA DE MERCADERIAS NACIONALES E IMPORTADAS")));
    window->salir();
    EXPECT_TRUE(waitFor("the window to go", [&] { return window.isNull(); }));
}
