// Charts in report windows: the placements for a screen, the series and labels by their number, the
// system's look, one chart per window and placement, and the printed page.
#include "output/grafico.h"
#include "support/application.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace tandoril::output;

namespace {

// The application object is made once, before the first test of the suite, because the tests build
// widgets.
class Grafico : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tandoril::testing::guiApp(); }
};

// Gives the program's standard output, or an empty string when it cannot start or takes more than
// 30 seconds. Callers notice a missing tool because the text they look for is not there; the exit
// code is not looked at.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A preview that prints the page into a PDF file instead of showing it.
ChartPreview pdfPreview(const QString& file, int& pages) {
    // The file name is copied into the preview but pages is held by reference, so the caller's
    // counter must outlive it. It goes up only when the preview is called, which lets a test tell
    // "not printed" from "printed".
    return [file, &pages](QPrinter& printer, const std::function<void(QPrinter&)>& paintPage) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        paintPage(printer);
        ++pages;
    };
}

} // namespace

TEST_F(Grafico, PlacementsForAScreen) {
    const QSize screen(1920, 1080);
    struct Case {
        const char* kind;
        ChartPlacement placement;
    };
    // The numbers are top, left, width and height, then the title's colour where the kind has one.
    // Text after "pie1" does not change the placement, "PIE1" in capitals is not recognised, and
    // "largo", blank and unknown kinds share the standard one.
    const Case cases[] = {
        {"pie1", {ChartKind::Pie1, 0, 1286, 633, 486, 8388608}},
        {"pie1 ingresos", {ChartKind::Pie1, 0, 1286, 633, 486, 8388608}},
        {"pie2", {ChartKind::Pie2, 486, 1286, 633, 486, 128}},
        {"barra", {ChartKind::Barra, 486, 0, 960, 486, std::nullopt}},
        {"tlargo", {ChartKind::TLargo, 648, 0, 1920, 432, std::nullopt}},
        {"largo", {ChartKind::Standard, 648, 326, 1632, 432, std::nullopt}},
        {" ", {ChartKind::Standard, 648, 326, 1632, 432, std::nullopt}},
        {"", {ChartKind::Standard, 648, 326, 1632, 432, std::nullopt}},
        {"PIE1", {ChartKind::Standard, 648, 326, 1632, 432, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(chartPlacement(QString::fromLatin1(c.kind), screen), c.placement);
    }
    // Here the shares of the screen do not come out whole: 648 of 1080 is 0.6, and 0.6 of 768 is
    // 460.8, expected as 460. Fractions are dropped, not rounded.
    EXPECT_EQ(chartPlacement(QString(), QSize(1366, 768)),
              (ChartPlacement{ChartKind::Standard, 460, 232, 1161, 307, std::nullopt}));
}

TEST_F(Grafico, SeriesAndPointLabelsByNumber) {
    const QStringList names = {"a", "b", "c", "d"};
    struct Case {
        int count;
        QList<TGraphSeries> series;
    };
    // From 1 to 4 the count takes that many names from the front and picks the colours for that
    // number. Any other count tried here, 0 or 5, gives a single series called "serie" and leaves
    // the names aside.
    const Case cases[] = {
        {1, {{"a", 8421376}}},
        {2, {{"a", 8421376, std::nullopt, false}, {"b", 8388608, std::nullopt, false}}},
        {3,
         {{"a", 8421376, std::nullopt, true},
          {"b", 10248766, std::nullopt, true},
          {"c", 15921906, std::nullopt, false}}},
        {4,
         {{"a", 8421376},
          {"b", 65535, std::nullopt, false},
          {"c", 8388608, std::nullopt, false},
          {"d", 255, std::nullopt, false}}},
        {0, {{"serie", 8421376}}},
        {5, {{"serie", 8421376}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(chartSeries(c.count, names), c.series);
    }

    // Two labels that match neither 12 nor 31 show when the given ones count: the fixed months and
    // days ignore them, 0 returns them unchanged, and another number such as 5 gives no labels.
    const QStringList given = {"x", "y"};
    const QStringList months = chartPointLabels(12, given);
    EXPECT_EQ(months.size(), 12);
    EXPECT_EQ(months.first(), QStringLiteral("Ene"));
    EXPECT_EQ(months[8], QStringLiteral("Set"));
    EXPECT_EQ(months.last(), QStringLiteral("Dic"));
    const QStringList days = chartPointLabels(31, given);
    EXPECT_EQ(days.size(), 31);
    EXPECT_EQ(days.first(), QStringLiteral("01"));
    EXPECT_EQ(days.last(), QStringLiteral("31"));
    EXPECT_EQ(chartPointLabels(0, given), given);
    EXPECT_TRUE(chartPointLabels(5, given).isEmpty());
}

TEST_F(Grafico, DrawsTheSystemsChartOncePerPlacement) {
    QWidget window;
    window.resize(800, 600);
    const QSize screen = window.size(); // the window's own size, not the screen's

    TGraph* chart = GRAFICO01(&window, 2, 12, {"ignored"}, 2, {"Año anterior", "Año actual"},
                              {QList<double>(12, 1), QList<double>(12, 2)}, QStringLiteral("pie2"));
    ASSERT_NE(chart, nullptr);
    // The expected place is computed by the same function, so this checks that GRAFICO01 applies
    // it; the numbers themselves are checked in PlacementsForAScreen.
    const ChartPlacement place = chartPlacement(QStringLiteral("pie2"), screen);
    EXPECT_EQ(chart->geometry(), QRect(place.left, place.top, place.width, place.height));
    // A resized window takes its chart along.
    window.show();
    // The window has to be visible by now: Qt holds back the resize event of a hidden widget until
    // it is shown, and the chart would not have moved yet.
    window.resize(1000, 700);
    const ChartPlacement resized = chartPlacement(QStringLiteral("pie2"), window.size());
    EXPECT_EQ(chart->geometry(), QRect(resized.left, resized.top, resized.width, resized.height));
    window.resize(800, 600);
    EXPECT_EQ(chart->parentWidget(), &window);
    // The call left out title, legends and values, so this is a blank title and both flags off.
    // The title's colour 128 comes from the "pie2" placement; "barra" has none and gets 0 below.
    EXPECT_EQ(chart->cTitle, QStringLiteral(" "));
    EXPECT_EQ(chart->nClrT, 128);
    EXPECT_EQ(chart->nType, 2);
    EXPECT_TRUE(chart->l3D && chart->lxGrid && chart->lyGrid && chart->lxVal && chart->lyVal);
    EXPECT_FALSE(chart->lPopUp || chart->lLegends || chart->lViewVal || chart->lBorders);
    EXPECT_EQ(chart->nClrGrid, 8388608);
    // Three parts of 0 to 255 packed into one number, the first in the lowest byte: 243 + 64000 +
    // 16711680 = 16775923.
    EXPECT_EQ(chart->nClrBack, 243 + 250 * 256 + 255 * 65536);
    EXPECT_EQ(chart->nClrPane, 241 + 244 * 256 + 245 * 65536);
    EXPECT_EQ(chart->cPicture, QStringLiteral("9,999,999"));
    EXPECT_EQ(chart->nPoint, 2);
    EXPECT_EQ(chart->nPenWidth, 4);
    EXPECT_EQ(chart->aYVals.first(), QStringLiteral("Ene"));
    EXPECT_EQ(chart->aSeries.size(), 2);
    EXPECT_EQ(windowChart(&window), chart);

    // A second chart at another placement stays beside the first; at the same placement it replaces it.
    TGraph* bars = GRAFICO01(&window, 1, 0, {"a"}, 1, {"s"}, {{5}}, QStringLiteral("barra"),
                             QStringLiteral("T"), true, true);
    EXPECT_EQ(window.findChildren<TGraph*>().size(), 2);
    EXPECT_EQ(windowChart(&window), bars);
    EXPECT_TRUE(bars->lLegends && bars->lViewVal);
    EXPECT_EQ(bars->nClrT, 0);
    // This takes the place of bars, which is no longer a child of the window, so that pointer must
    // not be used from here on. The label "b" below proves that the chart is the new one.
    TGraph* again = GRAFICO01(&window, 1, 0, {"b"}, 1, {"s"}, {{7}}, QStringLiteral("barra"));
    EXPECT_EQ(window.findChildren<TGraph*>().size(), 2);
    EXPECT_EQ(windowChart(&window), again);
    EXPECT_EQ(again->aYVals, QStringList({"b"}));

    EXPECT_EQ(GRAFICO01(nullptr, 1, 0, {}, 1, {"s"}, {{1}}), nullptr);
}

// "Gráfico" prints the chart of the window that asks on one landscape page with its title, and nothing
// when that window has no chart or the chart goes while its preview is open.
TEST_F(Grafico, PrintsTheWindowsChartOnOneLandscapePage) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("grafico.pdf"));
    QWidget report;
    QWidget other;
    int pages = 0;

    // With no chart in the window the preview is not even called, so the counter stays at 0.
    PRINTG(&report, QStringLiteral("SALDO  DE  BANCOS"), pdfPreview(pdf, pages));
    EXPECT_EQ(pages, 0);

    GRAFICO01(&report, 1, 0, {"BCP", "CAJA"}, 1, {"Saldo"}, {{1500, 300}}, QStringLiteral("tlargo"),
              QStringLiteral("SALDO"), true, true);
    // Made later and in another window: printing for report must still find its own chart, which
    // the label BCP in the PDF proves.
    GRAFICO01(&other, 4, 0, {"a", "b"}, 1, {"x"}, {{1, 2}}, QStringLiteral("pie1"));
    PRINTG(&report, QStringLiteral("SALDO  DE  BANCOS"), pdfPreview(pdf, pages));
    ASSERT_EQ(pages, 1);
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    // The line end in the pattern keeps a count such as 10 from passing as 1.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)")).match(info);
    ASSERT_TRUE(size.hasMatch());
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble());
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // Either spelling will do, as pdftotext may give the two blanks of the title as one.
    EXPECT_TRUE(text.contains(QStringLiteral("SALDO DE BANCOS")) ||
                text.contains(QStringLiteral("SALDO  DE  BANCOS")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("BCP"))) << text.toStdString();

    // The chart goes while the preview is open: the page stays empty and nothing breaks.
    QFile::remove(pdf);
    const ChartPreview closing = [&](QPrinter& printer, const std::function<void(QPrinter&)>& paintPage) {
        // Deleted after PRINTG has found the chart but before the page is painted, so the paint
        // function must notice that its chart is gone.
        delete windowChart(&report);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        paintPage(printer);
    };
    PRINTG(&report, QStringLiteral("SALDO"), closing);
    // QPrinter creates its file when painting begins, so no file means that no painter was
    // started.
    EXPECT_FALSE(QFile::exists(pdf));
    PRINTG(&report, QStringLiteral("SALDO"), pdfPreview(pdf, pages));
    EXPECT_EQ(pages, 1);
}
