// The chart control's data operations, its pop-up menu, its bitmap, clipboard and printer output.
#include "output/tgraph.h"
#include "platform/gui/canvas.h"
#include "support/application.h"
#include "support/recordingpresenter.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace tandoril::output;
using tandoril::gui::CanvasOp;
using tandoril::gui::RecordingCanvas;

namespace {

// Each test gets its own 400 by 300 chart from SetUp, so the public fields a test overwrites never
// carry over into the next one.
class ChartControl : public ::testing::Test {
protected:
    // Runs once ahead of the suite's tests, because Qt needs its application object in place
    // before menus are built or the clipboard is reached.
    static void SetUpTestSuite() { tandoril::testing::guiApp(); }
    void SetUp() override {
        TGraphOptions options;
        options.width = 400;
        options.height = 300;
        graph = std::make_unique<TGraph>(nullptr, options);
    }
    std::unique_ptr<TGraph> graph;
};

// Searches depth first and returns the first entry whose text matches exactly, mnemonic ampersand
// included. A submenu's own caption is compared before its entries. The result is null when
// nothing matches, so a test that triggers the result directly relies on the caption being there.
QAction* action(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return a;
        if (a->menu() != nullptr)
            if (QAction* inner = action(a->menu(), text))
                return inner;
    }
    return nullptr;
}

} // namespace

TEST_F(ChartControl, SeriesSelectionAndLabels) {
    // AddSerie returns the position of the new series counted from one, the same number SelSerie
    // takes below.
    EXPECT_EQ(graph->AddSerie({1, 2, 3}, QStringLiteral("uno"), 255), 1);
    EXPECT_EQ(graph->AddSerie({4, 5, 6, 7}, QStringLiteral("dos"), 65280, TGraph::Lines, false), 2);
    // The 4 is the number of points in the longest series, not a value: the largest value here is
    // 7.
    EXPECT_EQ(graph->nMax(), 4);
    graph->SetYVals({"a", "b", "c", "d"});

    // Selecting by number narrows aSeries and aData together, and passing true brings both series
    // back, so the hidden one is kept somewhere other than in these lists.
    graph->SelSerie(2);
    ASSERT_EQ(graph->aSeries.size(), 1);
    EXPECT_EQ(graph->aSeries[0], (TGraphSeries{QStringLiteral("dos"), 65280, TGraph::Lines, false}));
    EXPECT_EQ(graph->aData, (QList<QList<double>>{{4, 5, 6, 7}}));
    graph->SelSerie(true);
    EXPECT_EQ(graph->aSeries.size(), 2);
    EXPECT_EQ(graph->aData, (QList<QList<double>>{{1, 2, 3}, {4, 5, 6, 7}}));

    // Periods also count from one: the third points of {1, 2, 3} and {4, 5, 6, 7} are 3 and 6,
    // under label "c".
    graph->SelPeriod(3);
    EXPECT_EQ(graph->aData, (QList<QList<double>>{{3}, {6}}));
    EXPECT_EQ(graph->aYVals, QStringList({"c"}));
    graph->SelSerie(true);

    // The old labels come back as a copy of their own.
    QStringList previous = graph->SetYVals({"x", "y"});
    previous[0] = QStringLiteral("changed");
    EXPECT_EQ(graph->aYVals, QStringList({"x", "y"}));

    // Without point labels a period selection changes nothing.
    graph->SetYVals({});
    // With labels present this call would have left {{1}, {4}}.
    graph->SelPeriod(1);
    EXPECT_EQ(graph->aData, (QList<QList<double>>{{1, 2, 3}, {4, 5, 6, 7}}));
}

TEST_F(ChartControl, PopUpMenuInSpanish) {
    graph->AddSerie({1, 2, 3}, QStringLiteral("uno"), 255);
    // Set to a known state so that the entry starts unchecked and one trigger has a visible effect
    // on the chart.
    graph->l3D = false;
    std::unique_ptr<QMenu> menu = graph->makePopMenu();
    QAction* threeD = action(menu.get(), QStringLiteral("&3D"));
    ASSERT_NE(threeD, nullptr);
    EXPECT_FALSE(threeD->isChecked());
    threeD->trigger();
    EXPECT_TRUE(graph->l3D);
    for (const char* caption :
         {"&Ver", "&Títulos", "Valores en &X", "Etiquetas en &Y", "&Leyendas", "&Valores", "&Rejilla en X",
          "Re&jilla en Y", "&Bordes", "&Degradado", "Gráfica &tipo", "&Barras", "&Líneas", "&Puntos", "P&ie",
          "Imagen de &fondo", "&Selecionar", "&Remover", "&Copiar"})
        EXPECT_NE(action(menu.get(), QString::fromUtf8(caption)), nullptr) << caption;
    EXPECT_TRUE(action(menu.get(), QStringLiteral("&Barras"))->isChecked());
    action(menu.get(), QStringLiteral("P&ie"))->trigger();
    EXPECT_EQ(graph->nType, TGraph::Pie);

    // A pie has no axes to switch; a chart of one point cannot become lines or points.
    graph->aData = {{5}};
    // The menu mirrors the chart at the moment it is built, so it is built again after each change
    // of state. The assignment destroys the previous menu, so threeD must not be used from here
    // on.
    menu = graph->makePopMenu();
    EXPECT_EQ(action(menu.get(), QStringLiteral("Valores en &X")), nullptr);
    EXPECT_EQ(action(menu.get(), QStringLiteral("&Rejilla en X")), nullptr);
    EXPECT_FALSE(action(menu.get(), QStringLiteral("&Líneas"))->isEnabled());
    EXPECT_FALSE(action(menu.get(), QStringLiteral("&Puntos"))->isEnabled());

    // Opened on a point chart the menu takes the borders off; English when asked.
    graph->nType = TGraph::Points;
    graph->lBorders = true;
    graph->nLanguage = 1;
    menu = graph->makePopMenu();
    // Building the menu clears the flag by itself; no entry has been triggered.
    EXPECT_FALSE(graph->lBorders);
    EXPECT_EQ(action(menu.get(), QStringLiteral("&Bar border")), nullptr);
    EXPECT_NE(action(menu.get(), QStringLiteral("Graph &Type")), nullptr);
}

TEST_F(ChartControl, BitmapFileAndClipboard) {
    graph->AddSerie({1, 2, 3}, QStringLiteral("uno"), 255);
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // Save2Bmp writes TGraph.Bmp into the current directory, which belongs to the whole process.
    // The save is checked with EXPECT, so a failure still reaches the line that restores the
    // directory.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    EXPECT_TRUE(graph->Save2Bmp());
    QDir::setCurrent(previous);
    const QImage saved(dir.filePath(QStringLiteral("TGraph.Bmp")), "BMP");
    EXPECT_EQ(saved.size(), QSize(400, 300));

    tandoril::testing::RecordingPresenter presenter;
    // The presenter records the message for the checks below. It is declared before the scope so
    // that it outlives it.
    const tandoril::gui::ScopedPresenter scope(presenter);
    graph->Copy2ClipBoard();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(400, 300));
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_EQ(presenter.shown[0].text, QStringLiteral("La imagen ha sido enviada al portapapeles."));
    EXPECT_EQ(presenter.shown[0].title, QStringLiteral("Información"));
}

// Printing paints with printer fonts of (screen height - 3) points, only the title bold, no background,
// inside the rectangle given; the chart's background bitmap comes back afterwards.
TEST_F(ChartControl, PrintUsesPrinterFontsInsideTheRectangle) {
    graph->AddSerie({10, 20, 30}, QStringLiteral("uno"), 255);
    graph->cTitle = QStringLiteral("TITULO");
    graph->cSubTit = QStringLiteral("sub");
    graph->cBitmap = QStringLiteral("/no/such/background.bmp");
    graph->lLegends = false;
    RecordingCanvas printer;
    // The last four arguments are top 3000, left 1000, width 12000 and height 3000, which gives
    // the limits checked below: 1000 to 13000 across and 3000 to 6000 down.
    graph->Print(printer, 1200, 1200, 3000, 1000, 12000, 3000);
    EXPECT_EQ(graph->cBitmap, QStringLiteral("/no/such/background.bmp"));

    bool sawTitle = false;
    for (const CanvasOp& op : printer.ofKind(CanvasOp::Kind::Text)) {
        if (op.text == QStringLiteral("TITULO") && op.color == QColor(0, 0, 0)) {
            sawTitle = true;
            EXPECT_EQ(op.font.pixelSize(), 200); // 12 points at 1200 dpi
            EXPECT_TRUE(op.font.bold());
        }
        if (op.text == QStringLiteral("sub")) {
            // Pixels are points times 1200 / 72, so 7 points make 116.67, rounded to 117.
            EXPECT_EQ(op.font.pixelSize(), 117); // 7 points
            EXPECT_FALSE(op.font.bold());
        }
    }
    // Without this flag the loop would pass even if no black title had been painted.
    EXPECT_TRUE(sawTitle);
    for (const CanvasOp& op : printer.ofKind(CanvasOp::Kind::Rect)) {
        EXPECT_GE(op.rect.left(), 1000);
        EXPECT_LE(op.rect.right(), 13000);
        EXPECT_GE(op.rect.top(), 3000);
        EXPECT_LE(op.rect.bottom(), 6000);
    }
    EXPECT_TRUE(printer.ofKind(CanvasOp::Kind::Image).empty());
}
