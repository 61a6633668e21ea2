#pragma once

#include "output/tgraph.h"
#include "platform/gui/chartrequest.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QPaintDevice;
class QPrinter;
class QWidget;

namespace tandoril::gui {
class ReportWindow;
}

namespace tandoril::output {

// The five places a report window puts its chart, chosen by a kind name compared as a prefix ("tlargo..."
// is "tlargo"; "largo" is not).
enum class ChartKind { Pie1, Pie2, Barra, TLargo, Standard };

struct ChartPlacement {
    ChartKind kind = ChartKind::Standard;
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    std::optional<int> titleColor; // the pies' navy and maroon titles; else the chart's black
    bool operator==(const ChartPlacement&) const = default;
};

// The placement in whole pixels (fractions dropped) for a window of that size (gui::chartRect). The
// standard placement reaches 2 % of the width past the right edge; drawChart keeps every chart inside its
// window.
ChartPlacement chartPlacement(const QString& kind, const QSize& screen);

// 12 points: the months "Ene" to "Dic"; 31: the days "01" to "31"; 0: the labels given; else none.
QStringList chartPointLabels(int points, const QStringList& labels);

// The series of a chart by their number, with the system's colours and 3-D flags; any number other than 1
// to 4 gives one series named "serie".
QList<TGraphSeries> chartSeries(int count, const QStringList& names);

// Draws the requested chart in the window, at the request's placement for the window's size (and again
// whenever the window is resized) in the system's look; a chart the window already has at the same
// placement is replaced. The window owns the chart; returns it (none without a window).
TGraph* drawChart(QWidget* window, const gui::ChartRequest& request);
// The chart the report window declared (its definition's chart), with this run's labels and values; none
// when the window declared no chart.
TGraph* drawWindowChart(gui::ReportWindow& window, QStringList labels, QList<QList<double>> data);

// The positional form of drawChart: chart type (1 bars, 2 lines, 3 points, 4 pie), number of points (see
// chartPointLabels), one name per series, one list of values per series, the placement kind, the title
// (" " when missing), and whether the legend and the value labels show. A chart the window already has at
// the same placement is replaced. The window owns the chart; returns it (none without a window).
TGraph* GRAFICO01(QWidget* window, int type, int points, const QStringList& labels, int series,
                  const QStringList& seriesNames, const QList<QList<double>>& data,
                  const QString& kind = QString(), const QString& title = QString(), bool legends = false,
                  bool values = false);

// The chart the window drew last, or none.
TGraph* windowChart(const QWidget* window);

// Shows a page before printing: the page is drawn by the function given, on that printer. The default
// is the print preview dialog, from which the user prints.
using ChartPreview = std::function<void(QPrinter& printer, const std::function<void(QPrinter&)>& paintPage)>;
void showChartPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paintPage);

// Prints the window's chart with the title on one landscape page, shown first in the preview. Nothing
// happens when the window has no chart.
void PRINTG(QWidget* window, const QString& title, const ChartPreview& preview = showChartPreview);

// The page PRINTG prints, on a printer or any other page-sized device: the title centred near the top and
// the chart in a 27 x 6 cm band 7 cm down, centred, narrowed to fit inside the page's margins.
void printChartPage(TGraph& chart, const QString& title, QPaintDevice& page);

} // namespace tandoril::output
