// Renders one chart of each kind as the report windows draw them, into <build>/chart-renders/, so that a
// reader can look at them; each must come out as an image of the chart's size that is not blank. The
// printed page goes there too, as PDF and as PNG.
#include "output/grafico.h"
#include "output/tgraph.h"
#include "support/application.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QWidget>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace tandoril::output;

namespace {

// The folder comes from TANDORIL_BINARY_DIR, and an unset or empty variable falls back to a folder
// under the system's temporary one. mkpath also succeeds when the folder exists, so pictures of an
// earlier run stay until one of the same name overwrites them. Its result is not checked here: a
// folder that cannot be made shows up when the first image is saved.
QString rendersFolder() {
    const QByteArray build = qgetenv("TANDORIL_BINARY_DIR");
    const QString folder =
        build.isEmpty() ? QDir::temp().filePath(QStringLiteral("tandoril-chart-renders"))
                        : QDir(QString::fromLocal8Bit(build)).filePath(QStringLiteral("chart-renders"));
    QDir().mkpath(folder);
    return folder;
}

// One row of the table. After the file name, the fields up to values stand in the order of
// GRAFICO01's arguments, so a row is passed on as it is. With points at 12 or 31 the chart labels
// its points itself, with months or days; with 0 it takes them from labels. The rows use type 1
// for bars, 2 for lines, 3 for points and 4 for pies. tweak has a default so that rows without
// special options can leave it out.
struct Render {
    const char* file;
    int type;
    int points;
    QStringList labels;
    int series;
    QStringList names;
    QList<QList<double>> data;
    const char* kind;
    QString title;
    bool legends;
    bool values;
    std::function<void(TGraph&)> tweak = {};
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Rows are initialised by position, so a new field in Render has to go at the end with a default,
// or each row here needs changing. The "bad-" rows feed in what a report may end up with: no
// series, nothing but zeros, NaN beside 1e15, a label of 300 characters, a single point, a pie
// whose total is 0. They ask only for a picture that is not blank, not for particular contents.
QList<Render> renders() {
    const QList<double> previous = {120, 135, 150, 110, 160, 175, 140, 190, 210, 180, 200, 230};
    const QList<double> current = {130, 150, 120, 170, 180, 160, 210, 205, 190, 240, 250, 260};
    // Six labels for the six amounts of the pies that use them; the two lists are matched by
    // position.
    const QStringList concepts = {"VENTAS MERCADERIA", "SERVICIOS",      "ALQUILERES",
                                  "INTERESES",         "OTROS INGRESOS", "OTRAS U.N."};
    return {
        {"bars-two-series",
         1,
         12,
         {},
         2,
         {"Año anterior", "Año actual"},
         {previous, current},
         "",
         "RESULTADO",
         true,
         true},
        {"bars-dashboard",
         1,
         12,
         {},
         3,
         {"Año anterior", "Año actual", " "},
         {previous, current, QList<double>(12, 0)},
         "barra",
         "TITULO  ",
         true,
         false},
        {"bars-one-series-negative",
         1,
         0,
         {"BCP", "BBVA", "CAJA", "INTERBANK", "SCOTIA"},
         1,
         {"Saldo"},
         {{12500, -3200, 800, 9100, 15000}},
         "tlargo",
         "SALDO  DE  BANCOS",
         true,
         true},
        {"bars-four-series",
         1,
         0,
         {"Ene-Feb", "Mar-Abr", "May-Jun"},
         4,
         {"A", "B", "C", "D"},
         {{10, 20, 30}, {15, 25, 5}, {8, 12, 20}, {30, 10, 15}},
         "",
         "CUATRO SERIES",
         true,
         true},
        {"lines-two-series",
         2,
         12,
         {},
         2,
         {"Año anterior", "Año actual"},
         {previous, current},
         "",
         "GANANCIAS Y PERDIDAS",
         true,
         true},
        {"lines-ribbon", 2, 12, {}, 1, {"Totales Soles"}, {current}, "", "ESTADO DE CUENTA", true, false},
        {"points",
         3,
         31,
         {},
         1,
         {"Flujo"},
         {{5,  8,  3, -2, 7, 9, 12, 4,  6,  8, 10, 3, 2, 5, 7, 9,
           11, 13, 6, 4,  2, 8, 9,  10, 12, 7, 5,  3, 6, 8, 9}},
         "",
         "FLUJO CAJA DIARIO",
         true,
         false},
        {"pie-income",
         4,
         0,
         concepts,
         1,
         {"INGRESOS"},
         {{5400, 3100, 1800, 950, 400, 700}},
         "pie1",
         "INGRESOS      12,350",
         true,
         true},
        {"pie-expense",
         4,
         0,
         {"PLANILLAS", "ALQUILER", " ", " ", " ", " "},
         1,
         {"GASTOS"},
         {{3000, 1000, 0, 0, 0, 0}},
         "pie2",
         "GASTOS       4,000",
         true,
         true},
        {"bad-no-series", 1, 12, {}, 0, {}, {}, "", "SIN DATOS", true, true},
        {"bad-all-zero",
         1,
         12,
         {},
         2,
         {"A", "B"},
         {QList<double>(12, 0), QList<double>(12, 0)},
         "",
         "CEROS",
         true,
         true},
        {"bad-nan-huge",
         2,
         0,
         {"uno", "dos", "tres"},
         1,
         {"Serie"},
         {{kNaN, 1e15, -1e12}},
         "",
         "NAN Y ENORMES",
         true,
         true},
        {"bad-long-labels",
         1,
         0,
         {QString(300, 'X'), "corto"},
         1,
         {QString(400, 'N')},
         {{1, 2}},
         "",
         QString(200, 'T'),
         true,
         true},
        {"bad-one-point", 2, 0, {"solo"}, 2, {"A", "B"}, {{42}, {17}}, "", "UN PUNTO", true, true},
        {"bad-pie-zero", 4, 0, {"a", "b"}, 1, {"S"}, {{0, 0}}, "pie1", "PIE EN CERO", true, true},
        // Looks no window asks for, which the chart offers through its members and pop-up menu.
        {"options-borders-titles",
         1,
         12,
         {},
         1,
         {"Saldo"},
         {current},
         "",
         "CON BORDES",
         true,
         false,
         [](TGraph& g) {
             // A tweak runs after GRAFICO01 has set the chart's usual look and before the picture
             // is taken, so what it sets here is what gets drawn.
             g.lBorders = true;
             g.lLine = true;
             g.cSubTit = QStringLiteral("Subtitulo");
             g.cTitX = QStringLiteral("Soles");
             g.cTitY = QStringLiteral("Meses");
         }},
        {"options-gradient",
         1,
         12,
         {},
         2,
         {"Año anterior", "Año actual"},
         {previous, current},
         "",
         "DEGRADADO",
         true,
         false,
         [](TGraph& g) { g.lDegrade = true; }},
        {"options-gradient-lines",
         2,
         12,
         {},
         2,
         {"Año anterior", "Año actual"},
         {previous, current},
         "",
         "LINEAS DEGRADADAS",
         true,
         false,
         [](TGraph& g) { g.lDegrade = true; }},
        {"options-flat-pie",
         4,
         0,
         concepts,
         1,
         {"INGRESOS"},
         {{5400, 3100, 1800, 950, 400, 700}},
         "pie1",
         "PIE PLANO",
         true,
         true,
         [](TGraph& g) {
             g.l3D = false;
             g.lBorders = true;
         }},
    };
}

} // namespace

TEST(ChartRenders, EachKindRendersToPng) {
    // Qt needs its application object before the first QWidget is built, so this comes before the
    // loop.
    tandoril::testing::guiApp();
    const QString folder = rendersFolder();
    const QSize screen(1600, 900);
    // Each row gets a window of its own, which owns the chart and deletes it at the end of the
    // pass, so no row draws beside the chart of another.
    for (const Render& r : renders()) {
        SCOPED_TRACE(r.file);
        QWidget window;
        window.resize(screen);
        window.show(); // laid out now: the chart keeps the size given below

        TGraph* chart = GRAFICO01(&window, r.type, r.points, r.labels, r.series, r.names, r.data,
                                  QString::fromLatin1(r.kind), r.title, r.legends, r.values);
        // An ASSERT leaves the whole test, so a missing chart also ends the rows after it; the
        // EXPECT checks below let the remaining pictures be made.
        ASSERT_NE(chart, nullptr);
        // Calling an empty std::function throws, and most rows have no tweak.
        if (r.tweak)
            r.tweak(*chart);
        // The placement is taken for the fixed screen size and not for window.size(), which the
        // window system may have changed, so the pictures have the same size everywhere.
        const ChartPlacement place = chartPlacement(QString::fromLatin1(r.kind), screen);
        chart->resize(place.width, place.height);
        // grab paints the widget into a pixmap without reading the screen. The pixmap is measured
        // in device pixels, so the sizes agree at a pixel ratio of 1.
        const QImage image = chart->grab().toImage();
        EXPECT_EQ(image.size(), QSize(place.width, place.height));
        EXPECT_TRUE(image.save(QDir(folder).filePath(QString::fromLatin1(r.file) + QStringLiteral(".png"))));
        // Not one colour: something was drawn over the pane.
        const QRgb first = image.pixel(image.width() / 2, image.height() / 2);
        bool varied = false;
        // Every seventh pixel in both directions is compared with the middle one, and both loops
        // stop at the first difference. An image of 1360 by 360 takes at most 195 * 52 = 10140
        // looks instead of 489600.
        for (int y = 0; y < image.height() && !varied; y += 7)
            for (int x = 0; x < image.width() && !varied; x += 7)
                varied = image.pixel(x, y) != first;
        EXPECT_TRUE(varied);
    }
}

TEST(ChartRenders, PrintedPage) {
    tandoril::testing::guiApp();
    const QDir folder(rendersFolder());
    QWidget window;
    const QList<double> previous = {120, 135, 150, 110, 160, 175, 140, 190, 210, 180, 200, 230};
    const QList<double> current = {130, 150, 120, 170, 180, 160, 210, 205, 190, 240, 250, 260};
    GRAFICO01(&window, 1, 12, {}, 2, {"Año anterior", "Año actual"}, {previous, current}, QString(),
              QStringLiteral("GANANCIAS Y PERDIDAS"), true, true);
    const QString pdf = folder.filePath(QStringLiteral("print-page.pdf"));
    // Without this, the file of an earlier run would satisfy the size check below even if nothing
    // was printed.
    QFile::remove(pdf);
    // The last argument takes the place of the preview window: PRINTG hands it the printer and the
    // function that paints the page. It has run by the time PRINTG returns, since the file is read
    // straight afterwards.
    PRINTG(&window, QStringLiteral("BALANCE"),
           [&pdf](QPrinter& printer, const std::function<void(QPrinter&)>& paint) {
               printer.setOutputFormat(QPrinter::PdfFormat);
               printer.setOutputFileName(pdf);
               // The margins of a printer that cannot print to the paper's edge.
               printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
               // Painting comes last because format, file name and margins must be in place when
               // the painter starts on the printer.
               paint(printer);
           });
    ASSERT_TRUE(QFileInfo(pdf).size() > 0);
    // Every word inside the page (the printer's margins are outside the page Qt paints on), the legend's
    // entries among them, and the titles centred on the page.
    QProcess words;
    words.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Fails too when pdftotext is not installed, since a process that never started cannot finish.
    ASSERT_TRUE(words.waitForFinished());
    const QString boxes = QString::fromUtf8(words.readAllStandardOutput());
    // The raw string needs its own delimiter "re": the pattern contains a parenthesis followed by
    // a quote, which would end a plain raw string.
    const QRegularExpression pageSize(QStringLiteral(R"re(<page width="([0-9.]+)" height="([0-9.]+)")re"));
    const QRegularExpressionMatch page = pageSize.match(boxes);
    ASSERT_TRUE(page.hasMatch());
    const double width = page.captured(1).toDouble();
    const double height = page.captured(2).toDouble();
    EXPECT_GT(width, height); // landscape
    // pdftotext gives its boxes in points, 72 to the inch, so a margin of 15 mm is 15 * 72 / 25.4
    // = 42.5 points.
    const double mm = 72 / 25.4;
    const QMarginsF margins(15 * mm, 15 * mm, 15 * mm, 15 * mm);
    // Groups 1 to 4 are the box, with y counted downwards from the top of the page, and group 5 is
    // the word.
    const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re"));
    QMap<QString, double> middles;
    int count = 0;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ++count;
        // Each side has one point of slack. On a page 842 points wide a word may start at 41.5 and
        // end at 800.5.
        EXPECT_GE(m.captured(1).toDouble(), margins.left() - 1) << m.captured(5).toStdString();
        EXPECT_LE(m.captured(3).toDouble(), width - margins.right() + 1) << m.captured(5).toStdString();
        EXPECT_LE(m.captured(4).toDouble(), height - margins.bottom() + 1) << m.captured(5).toStdString();
        // A word that occurs twice keeps the middle of its last box, so only words that stand once
        // on the page can be checked for their position.
        middles[m.captured(5)] = (m.captured(1).toDouble() + m.captured(3).toDouble()) / 2;
    }
    // Guards the loop above, which would pass without checking anything if no word matched.
    EXPECT_GT(count, 20);
    EXPECT_TRUE(middles.contains(QStringLiteral("anterior")));
    EXPECT_TRUE(middles.contains(QStringLiteral("actual")));
    // The middle of the area between the margins: 42.5 + (842 - 85) / 2 = 421 on a page 842 points
    // wide.
    const double centre = margins.left() + (width - margins.left() - margins.right()) / 2;
    // A missing word gives 0 from value() and so fails here as well.
    EXPECT_NEAR(middles.value(QStringLiteral("BALANCE")), centre, width * 0.01);
    // The tolerance is wider because "Y" is not the exact middle of its title: GANANCIAS on its
    // left is longer than PERDIDAS on its right.
    EXPECT_NEAR(middles.value(QStringLiteral("Y")), centre, width * 0.05); // GANANCIAS Y PERDIDAS
    // A picture of the page for readers without a PDF viewer.
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                       QStringLiteral("-singlefile"), pdf, folder.filePath(QStringLiteral("print-page"))});
}
