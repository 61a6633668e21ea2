#pragma once

#include "platform/gui/canvas.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;

namespace tandoril::output {

// One series of a chart: name, colour (a Windows colour number) and its own chart type and 3-D flag; a type
// or flag left open takes the chart's.
struct TGraphSeries {
    QString name;
    int color = 0;
    std::optional<int> type = std::nullopt;
    std::optional<bool> l3D = std::nullopt;
    bool operator==(const TGraphSeries&) const = default;
};

// The creation arguments of the chart control. Not in pixels, top and left count rows of 14 and columns of 8
// pixels.
struct TGraphOptions {
    int top = 0;
    int left = 0;
    int width = 100;
    int height = 100;
    bool inPixels = true;
    bool l3D = false;
    bool lxGrid = true;
    bool lyGrid = true;
    bool lxVal = true;
    bool lyVal = true;
    bool lPopUp = false;
    bool lLegends = true;
    int nType = 1;
};

// The chart control: bar, line, point and pie charts of several series, drawn through a canvas on the
// screen, on a printer page or into a recording for tests. Its members keep the system's names; the windows
// set them directly and every repaint draws everything again from them. Colours are Windows colour numbers.
class TGraph : public QWidget {
    Q_OBJECT

public:
    enum ChartType { Bars = 1, Lines = 2, Points = 3, Pie = 4 };

    TGraph(QWidget* owner, const TGraphOptions& options);
    ~TGraph() override;

    // Data
    int AddSerie(const QList<double>& values, const QString& name, int color, std::optional<int> type = {},
                 std::optional<bool> threeD = {});
    void SelSerie(int serie);
    void SelSerie(bool all);
    QStringList SetYVals(const QStringList& labels);
    void SelPeriod(int point);
    int nMax() const;

    // Drawing: the control's own area on the screen canvas, or a printer page's rectangle (printer pixels).
    void Paint(gui::Canvas& canvas);
    void Print(gui::Canvas& printer, double dpiX, double dpiY, double top, double left, double width,
               double height);

    // Output
    bool Save2Bmp(const QString& fileName = QStringLiteral("TGraph.Bmp"));
    void Copy2ClipBoard();
    void PopMenu(int row, int column);
    // The pop-up menu as PopMenu opens it (its actions change the chart when triggered).
    std::unique_ptr<QMenu> makePopMenu();

    bool l3D = false;
    bool lxGrid = true;
    bool lyGrid = true;
    bool lDotted = true;
    bool lxVal = true;
    bool lyVal = true;
    int nBarD = 15;
    bool lTitle = true;
    bool lLegends = true;
    int nType = Bars;
    QString cTitle;
    QString cPicture = QStringLiteral("999,999.99");
    QList<TGraphSeries> aSeries;
    QList<QList<double>> aData;
    QList<TGraphSeries> aSTemp;
    QList<QList<double>> aDTemp;
    QStringList aYVals;
    QStringList aYTemp;
    // Main title, value-axis labels, point labels, legend, subtitle, value-axis title (turned),
    // point-axis title, value labels, and one not drawn with; pixel heights.
    std::array<QFont, 9> aFont;
    int nClrT = 0;
    int nClrX = 0;
    int nClrY = 0;
    int nClrL = 0;
    int nClrV = 0;
    int nClrST = 0;
    int nClrXT = 0;
    int nClrYT = 0;
    int nPieX = 1;
    int nPieSt = 0;
    int nPoint = 1;
    int nBarSep = 1;
    int nXRanges = 4;
    int nValues = 1;
    bool lViewVal = false;
    int nPenWidth = 2;
    bool lBorders = false;
    bool lcTitle = true;
    int nClrGrid = 8421504;
    int nClrBack = 16777215;
    int nClrBLeg = 16777215;
    QString cBitmap;
    QString cSubTit;
    QString cTitX;
    QString cTitY;
    double nMaxVal = 0;
    double nMinVal = 0;
    bool lLine = false;
    bool lPopUp = false;
    bool lSelView = true;
    bool lSelBack = true;
    bool lFull = false;
    int nLanguage = 2;
    std::array<bool, 4> aSTitle = {true, true, true, true};
    bool lDegrade = false;
    bool lBordLeg = true;
    int nClrPane = 15724527;

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct PaintContext;
    struct Layout;

    // Painting steps (tgraph_axes.cpp, tgraph_pie.cpp)
    void paintChart(const QRectF& area);
    Layout layout(const QRectF& area) const;
    // The amounts the value axis labels, above zero and below it, for the extents of a layout.
    std::vector<double> valueAxisAmounts(const Layout& g) const;
    // Where a line series passes a point: the top of its ribbon in 3-D.
    QPointF linePoint(const Layout& g, int serie, int point) const;
    void drawBackground(const Layout& g);
    void drawFrame(const Layout& g);
    void drawTitles(const Layout& g);
    void drawLegend(const Layout& g);
    void drawValueAxis(const Layout& g);
    void drawPointAxis(const Layout& g);
    void drawSeries(Layout& g);
    void drawValueLabels(const Layout& g);
    void drawZeroLine(const Layout& g);

    // Drawing primitives with the system's names
    void DrawBar(double x, double z, double h, double w, double e, int color, bool threeD);
    void DrawBox(double x, double z, double h, double w, double e, bool threeD);
    void DrawPoint(double x, double z, double h, int color, double sy, double sx, int serie);
    void DrawLine(double row1, double col1, double row2, double col2, int color, bool dotted = false);
    void DrawPoly(const QPolygonF& points, int color);
    void DrawPie(double top, double left, double bottom, double right, double sx, double sy);
    void Circle(double row, double column, double size);
    void FillRect(double top, double left, double bottom, double right, int color);
    void CreatePen(int color);
    void DeletePen();
    void Say(double row, double column, const QString& text, int font, int color, gui::TextAlign align,
             bool shadow = false);
    double GetTextWidth(int font, const QString& text) const;
    // The text cut at its end (with "…") to the width, in that font.
    QString fitted(int font, const QString& text, double width) const;
    // Writes a value label in the first free place of those given (rows of its text's top), centred on the
    // column; none when every place is taken by another label. A place the series' own line covers
    // (blocked) is passed over while another is free; on it the label takes a colour that shows on the
    // line's (cover).
    void sayValue(double column, const std::vector<double>& rows, const QString& text,
                  const std::function<bool(const QRectF&)>& blocked = {}, int cover = 0);
    double screenTextWidth(const QString& text) const;

    // The fonts of the device in use: screen fonts, or while printing printer fonts of (height - 3) points.
    QFont deviceFont(int font) const;
    int fontHeight(int font) const;
    int screenFontHeight(int font) const;
    double value(int serie, int point) const; // 0 for a missing or non-numeric value
    int serieType(int serie) const;
    bool serie3D(int serie) const;
    void drawPieLegend(double top, double& right, bool pointsMode, double sx, double sy);
    void drawPieSide(const QRectF& pie, double start, double end, double sy, int color);
    // The texts of a slice (its share, point label and value), one under the other beside the rim at the
    // slice's middle, inside the frame.
    void drawPieLabels(const QRectF& pie, const QRectF& frame, double middle, double size, int position,
                       double sliceValue, double sx, double sy);
    // The widest and the height of the texts of a slice, for the room the pie leaves around it.
    QSizeF pieLabelBlock(double frameWidth) const;
    void chooseBackground();

    // The widest point label and value label of the chart, measured once for its labels, values, picture,
    // font and device: a chart of many thousand points is painted again without measuring them all again.
    // The lists are kept shared with the chart's own, so any change to those leaves the kept ones apart.
    struct WidestText {
        QStringList labels;
        QList<QList<double>> data;
        qsizetype count = 0; // the points measured (point labels), the series (value labels)
        QString picture;
        QFont font;
        QString device;
        double width = -1;
    };
    double widestPointLabel() const;
    double widestValueLabel() const;
    QString measuringDevice() const;
    mutable WidestText m_widestPointLabel;
    mutable WidestText m_widestValueLabel;

    // Set while a paint runs.
    PaintContext* m_paint = nullptr;
};

} // namespace tandoril::output
