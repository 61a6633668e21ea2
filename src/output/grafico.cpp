/*
 * Builds bar and pie charts as children of a window and prints the latest one through a preview
 * dialog. GRAFICO01 and drawWindowChart both reduce their input to a ChartRequest for drawChart,
 * which picks the placement, removes the chart already there and sets up the new TGraph. PRINTG
 * finds the chart again with windowChart and passes a page painter to the preview, which calls
 * printChartPage for its target. The link between drawing and printing is the window's child list,
 * where the last chart is the current one.
 */
#include "output/grafico.h"

#include "appstate/appstate.h"
#include "output/reporte.h"
#include "platform/gui/placement.h"
#include "platform/gui/reportwindow.h"
#include "platform/report/printing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <optional>

namespace tandoril::output {
namespace {

// The placement a chart was made for, so that a new chart replaces the one at the same place.
constexpr char kKindProperty[] = "tandorilChartKind";

// Colours are plain integers with red in the lowest byte, the reverse of Qt's QRgb order.
constexpr int kTeal = 8421376;   // RGB(0,128,128)
constexpr int kNavy = 8388608;   // RGB(0,0,128)
constexpr int kMaroon = 128;     // RGB(128,0,0)
constexpr int kSteel = 10248766; // RGB(62,98,156)
constexpr int kPale = 15921906;  // RGB(242,242,242)
constexpr int kYellow = 65535;
constexpr int kRed = 255;

// rgb(62, 98, 156) = 62 + 25088 + 10223616 = 10248766, the value of kSteel. Each part has to lie
// in 0 to 255, or it spills into the next byte.
int rgb(int red, int green, int blue) {
    return red + 256 * green + 65536 * blue;
}

} // namespace

// Only the start of `kind` is compared, case-sensitively, and anything unknown falls to Standard.
// The rectangle comes from gui::chartRect with the same text, the function drawChart also uses on
// resize, so both agree. Without a title colour the chart keeps its own.
ChartPlacement chartPlacement(const QString& kind, const QSize& screen) {
    const QRect rect = gui::chartRect(kind, screen);
    const auto at = [&rect](ChartKind chart, std::optional<int> titleColor) {
        return ChartPlacement{chart, rect.top(), rect.left(), rect.width(), rect.height(), titleColor};
    };
    if (kind.startsWith(QLatin1String("pie1")))
        return at(ChartKind::Pie1, kNavy);
    if (kind.startsWith(QLatin1String("pie2")))
        return at(ChartKind::Pie2, kMaroon);
    if (kind.startsWith(QLatin1String("barra")))
        return at(ChartKind::Barra, std::nullopt);
    if (kind.startsWith(QLatin1String("tlargo")))
        return at(ChartKind::TLargo, std::nullopt);
    return at(ChartKind::Standard, std::nullopt);
}

// The point count chooses the labels: 12 means months, 31 means days "01" to "31", and 0 hands
// over the caller's list. With any other count the caller's labels are ignored and the axis gets
// none.
QStringList chartPointLabels(int points, const QStringList& labels) {
    if (points == 12)
        return {QStringLiteral("Ene"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Abr"),
                QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Ago"),
                QStringLiteral("Set"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dic")};
    if (points == 31) {
        QStringList days;
        for (int day = 1; day <= 31; ++day)
            days << QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
        return days;
    }
    if (points == 0)
        return labels;
    return {};
}

QList<TGraphSeries> chartSeries(int count, const QStringList& names) {
    // QStringList::value gives an empty string past the end, so too few names leave series unnamed
    // instead of reading out of range.
    const auto name = [&names](int i) { return names.value(i); };
    switch (count) {
    case 1:
        return {{name(0), kTeal, std::nullopt, std::nullopt}};
    case 2:
        return {{name(0), kTeal, std::nullopt, false}, {name(1), kNavy, std::nullopt, false}};
    case 3:
        return {{name(0), kTeal, std::nullopt, true},
                {name(1), kSteel, std::nullopt, true},
                {name(2), kPale, std::nullopt, false}};
    case 4:
        return {{name(0), kTeal, std::nullopt, std::nullopt},
                {name(1), kYellow, std::nullopt, false},
                {name(2), kNavy, std::nullopt, false},
                {name(3), kRed, std::nullopt, false}};
    // Counts outside 1 to 4 give a single series with a fixed name, whatever names were passed.
    default:
        return {{QStringLiteral("serie"), kTeal, std::nullopt, std::nullopt}};
    }
}

TGraph* GRAFICO01(QWidget* window, int type, int points, const QStringList& labels, int series,
                  const QStringList& seriesNames, const QList<QList<double>>& data, const QString& kind,
                  const QString& title, bool legends, bool values) {
    // The braces fill ChartRequest by position, so this list has to follow the order of its
    // fields.
    return drawChart(window, {type, points, labels, series, seriesNames, data, kind, title, legends, values});
}

TGraph* drawWindowChart(gui::ReportWindow& window, QStringList labels, QList<QList<double>> data) {
    gui::ChartRequest request = window.definition().chart;
    // Type 0 in the window's definition means that it has no chart. The request is a copy, so the
    // labels and data set below do not reach the definition.
    if (request.type == 0)
        return nullptr;
    request.labels = std::move(labels);
    request.data = std::move(data);
    return drawChart(&window, request);
}

TGraph* drawChart(QWidget* window, const gui::ChartRequest& request) {
    if (window == nullptr)
        return nullptr;
    // The window's own size: under a window manager it is smaller than the screen, and the chart follows
    // the window when it is resized.
    const ChartPlacement place = chartPlacement(request.kind, window->size());
    // One chart per placement: a "pie2" chart leaves a "pie1" chart standing, while a second
    // "pie1" deletes the first. Pointers to the deleted chart become invalid, so a caller should
    // hold them in a QPointer, as PRINTG does.
    for (TGraph* previous : window->findChildren<TGraph*>(QString(), Qt::FindDirectChildrenOnly))
        if (previous->property(kKindProperty).toInt() == static_cast<int>(place.kind))
            delete previous;

    TGraphOptions options;
    options.top = place.top;
    options.left = place.left;
    options.width = place.width;
    options.height = place.height;
    options.l3D = false;
    options.lxGrid = false;
    options.lyGrid = false;
    options.lxVal = false;
    options.lyVal = false;
    options.lPopUp = true;
    options.lLegends = false;
    options.nType = TGraph::Bars;
    auto* chart = new TGraph(window, options);
    chart->setProperty(kKindProperty, static_cast<int>(place.kind));
    // The kind is captured by value because this function is called on later resizes, when the
    // request may be gone.
    gui::keepPlaced(*chart, [kind = request.kind](const QSize& size) { return gui::chartRect(kind, size); });

    // Only a null title becomes a blank; an empty but non-null one is kept as it is.
    chart->cTitle = request.title.isNull() ? QStringLiteral(" ") : request.title;
    if (place.titleColor)
        chart->nClrT = *place.titleColor;

    // The system's look.
    chart->lxVal = true;
    // These assignments follow the constructor and so override the options given to it: axis
    // values, 3D and grids end up on, the popup off.
    chart->lyVal = true;
    chart->l3D = true;
    chart->lLegends = request.legends;
    chart->lViewVal = request.values;
    chart->lPopUp = false;
    chart->lxGrid = true;
    chart->lyGrid = true;
    chart->lBorders = false;
    chart->nType = request.type;
    chart->nClrGrid = kNavy;
    chart->nClrBack = rgb(243, 250, 255);
    chart->nClrPane = rgb(241, 244, 245);
    chart->nClrL = rgb(68, 68, 68);
    chart->nClrV = rgb(68, 68, 68);
    chart->cPicture = QStringLiteral("9,999,999");
    chart->nPenWidth = 4;
    chart->nClrX = 0;
    chart->nClrY = 0;

    chart->aSeries = chartSeries(request.seriesCount, request.seriesNames);
    chart->aYVals = chartPointLabels(request.points, request.labels);
    chart->aData = request.data;
    chart->nPoint = 2;
    chart->raise();
    chart->show();
    chart->update();
    return chart;
}

TGraph* windowChart(const QWidget* window) {
    if (window == nullptr)
        return nullptr;
    // Children keep the order they were made in; GRAFICO01 raises each new chart to the end.
    const QList<TGraph*> charts = window->findChildren<TGraph*>(QString(), Qt::FindDirectChildrenOnly);
    return charts.isEmpty() ? nullptr : charts.last();
}

// Qt emits paintRequested whenever the preview needs its pages and again for the print itself, so
// `paintPage` can run several times and has to draw the same page each time. Cancelling keeps
// neither the printer choice nor tells an outcome.
void showChartPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paintPage) {
    // The printer chosen last, on the paper's orientation the print asked for.
    const QPageLayout::Orientation orientation = printer.pageLayout().orientation();
    // The orientation is read before this line and set again after it, so that nothing applied
    // here can replace the one the caller asked for.
    const report::PrintDialogsOpenOn openOn(printer, keptPrinterChoice());
    printer.setPageOrientation(orientation);
    QPrintPreviewDialog dialog(&printer);
    dialog.setWindowTitle(printer.docName());
    std::optional<QString> unwritten; // why the PDF file the print went to could not be written
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paintPage, &unwritten](QPrinter* target) {
                         // Each paint to a PDF file overwrites `unwritten`, so after the dialog
                         // closes it tells about the last attempt.
                         if (report::printsToPdfFile(*target))
                             unwritten = report::printPdfFileWhole(*target, paintPage);
                         else
                             paintPage(*target);
                     });
    const report::PrintJob job(QStringLiteral("\"%1\"").arg(printer.docName()));
    // The preview closes accepted once its print dialog was accepted and the pages painted.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The choice is kept before the result is looked at, so a PDF file that could not be written
    // does not lose the printer the user picked.
    keepPrinterChoice(report::printerChoice(printer));
    if (unwritten) {
        report::tellPrintOutcome({report::PrintOutcome::Kind::Failed, *unwritten}, printer.docName());
        return;
    }
    report::tellPrintOutcome(job.finish(printer, true), printer.docName());
}

void PRINTG(QWidget* window, const QString& title, const ChartPreview& preview) {
    const QPointer<TGraph> chart = windowChart(window);
    if (chart.isNull())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Impresión de gráficos"));
    printer.setPageOrientation(QPageLayout::Landscape);
    // An empty ChartPreview falls back to the dialog; the const reference keeps the temporary
    // alive until the function ends.
    const ChartPreview& show = preview ? preview : ChartPreview(showChartPreview);
    show(printer, [&chart, &title](QPrinter& target) {
        // The window may close while its preview is open.
        if (!chart.isNull())
            printChartPage(*chart, title, target);
    });
}

void printChartPage(TGraph& chart, const QString& title, QPaintDevice& page) {
    QPainter painter;
    // When the painter cannot start on the device, the page is left undrawn and the caller gets no
    // sign of it.
    if (!painter.begin(&page))
        return;
    {
        gui::PainterCanvas canvas(painter);
        const double dpiX = page.logicalDpiX();
        const double dpiY = page.logicalDpiY();
        const double pageWidth = page.width();
        const double pageHeight = page.height();
        // 66 rows and 132 columns to the page (inside its margins); the title centred on column 66 of
        // row 7, cut to the page's width.
        const double rowStep = pageHeight / 66.0;
        // On a page of 13200 by 6600 units both steps are 100, which puts the title at (6600,
        // 700). Column 66 of 132 is the middle for any width.
        const double columnStep = pageWidth / 132.0;
        QFont font(QStringLiteral("BOLD ITALIC "));
        // The size is in device pixels, so the printed height depends on the resolution: 200
        // pixels are a third of an inch at 600 dpi and a sixth at 1200.
        font.setPixelSize(200);
        font.setStyleStrategy(QFont::PreferNoShaping);
        const QString shown = QFontMetricsF(font, &page).elidedText(title, Qt::ElideRight, pageWidth);
        canvas.text(QPointF(66 * columnStep, 7 * rowStep), shown, font, Qt::black, gui::TextAlign::Center);
        // The band of 27 x 6 cm 7 cm down, centred on the page and narrowed to what the page holds, so that
        // the chart and its legend stay inside the margins.
        const double cmX = dpiX / 2.54;
        const double cmY = dpiY / 2.54;
        // At 600 dpi 27 cm are about 6378 units: a page 7000 wide leaves some 311 on either side,
        // while one 6000 wide gives a band of 6000 from the left edge.
        const double width = std::min(27 * cmX, pageWidth);
        const double left = (pageWidth - width) / 2;
        // The top never passes a third of the page, so at least two thirds remain for the height.
        // At 600 dpi on a page 4800 high, 7 cm would be 1654, so the top becomes 1600 and the 6
        // cm, about 1417, fit whole.
        const double top = std::min(7 * cmY, pageHeight / 3);
        const double height = std::min(6 * cmY, pageHeight - top);
        chart.Print(canvas, dpiX, dpiY, top, left, width, height);
    }
    // The inner block has already ended the canvas, which draws through this painter, before
    // painting is closed.
    painter.end();
}

} // namespace tandoril::output
