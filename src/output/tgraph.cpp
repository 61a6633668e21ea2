/*
 * Keeps a chart's data and gives the drawing code its measuring and text helpers, for the screen
 * and the printer alike. The series, values and labels exist twice: a working set that is drawn,
 * and saved copies from which a selection of one series or one point is cut and later undone.
 * Paint and Print each build a paint context, set m_paint to it while paintChart runs, and clear
 * it afterwards. The text and pen helpers read that context, so they may be called only during
 * painting.
 */
#include "output/tgraph.h"

#include "output/tgraph_p.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace tandoril::output {
namespace {

struct FontSpec {
    int height;
    bool bold;
};
// The position in this list is the font's number in aFont, so entries cannot be reordered without
// changing which text uses which font. Heights are screen pixels.
constexpr std::array<FontSpec, 9> kFonts = {{
    {15, true},  // main title
    {10, false}, // value-axis labels
    {10, false}, // point labels
    {10, false}, // legend
    {10, true},  // subtitle
    {10, true},  // value-axis title (turned)
    {10, true},  // point-axis title
    {10, false}, // value labels
    {11, true},  // not drawn with
}};

// The box moved as little as it takes to lie inside the bounds, a pixel in from either side and its top
// not above theirs (as far as it fits: else at their left and top).
QRectF keptInside(QRectF box, const QRectF& bounds) {
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp does
    // not allow. With bounds from 0 to 100, a box 30 wide at 85 moves to 69; one 120 wide goes to
    // 1 and sticks out on the right.
    box.moveLeft(std::clamp(box.left(), bounds.left() + 1,
                            std::max(bounds.left() + 1, bounds.right() - 1 - box.width())));
    box.moveTop(std::clamp(box.top(), bounds.top(), std::max(bounds.top(), bounds.bottom() - box.height())));
    return box;
}

} // namespace

TGraph::TGraph(QWidget* owner, const TGraphOptions& options)
    : QWidget(owner), l3D(options.l3D), lxGrid(options.lxGrid), lyGrid(options.lyGrid), lxVal(options.lxVal),
      lyVal(options.lyVal), lLegends(options.lLegends), nType(options.nType), lPopUp(options.lPopUp) {
    for (std::size_t i = 0; i < kFonts.size(); ++i) {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(kFonts[i].height);
        font.setBold(kFonts[i].bold);
        aFont[i] = font;
    }
    // Without inPixels the position counts text rows of 14 pixels and columns of 8: top 10, left 5
    // is pixel 140, 40. Width and height are pixels either way.
    const int top = options.inPixels ? options.top : options.top * 14;
    const int left = options.inPixels ? options.left : options.left * 8;
    setGeometry(left, top, options.width, options.height);
    // Qt no longer clears the background before a paint event, so painting has to cover the whole
    // widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A child added to a window already on screen stays hidden until it is shown explicitly.
    if (owner != nullptr && owner->isVisible())
        show();
}

TGraph::~TGraph() = default;

// Series and values are appended to the working and the saved lists in step, since both are
// matched by position. The new series thus shows at once and is still there after a selection is
// undone.
int TGraph::AddSerie(const QList<double>& values, const QString& name, int color, std::optional<int> type,
                     std::optional<bool> threeD) {
    const TGraphSeries serie{name, color, type, threeD};
    aSeries << serie;
    aSTemp << serie;
    aData << values;
    aDTemp << values;
    update();
    return static_cast<int>(aSeries.size());
}

// Counts from 1 and ignores a number out of range. It cuts from the saved copies, so series 3 can
// follow series 1 without restoring all in between; the labels are restored too, as SelPeriod may
// have left just one.
void TGraph::SelSerie(int serie) {
    if (serie < 1 || serie > aSTemp.size())
        return;
    aSeries = {aSTemp[serie - 1]};
    aData = {aDTemp.value(serie - 1)};
    aYVals = aYTemp;
    update();
}

// The bool merely picks this overload, which brings every series back; its value is not read.
void TGraph::SelSerie(bool) {
    // A chart whose data were set directly has no saved copies: selection does not apply to it.
    if (aSTemp.isEmpty())
        return;
    aSeries = aSTemp;
    aData = aDTemp;
    aYVals = aYTemp;
    update();
}

QStringList TGraph::SetYVals(const QStringList& labels) {
    const QStringList previous = aYVals;
    aYVals = labels;
    aYTemp = labels;
    update();
    return previous;
}

// Reduces each series to its value at one point, counted from 1. For {5, 7} and {3}, point 2 gives
// {7} and an empty list; the empty one holds the series' place, so that values and series still
// match by position.
void TGraph::SelPeriod(int point) {
    if (aYVals.isEmpty() || aSTemp.isEmpty() || point < 1 || point > aYTemp.size())
        return;
    aSeries = aSTemp;
    aData.clear();
    for (const QList<double>& values : std::as_const(aDTemp)) {
        if (point <= values.size())
            aData << QList<double>{values[point - 1]};
        else
            aData << QList<double>{};
    }
    aYVals = {aYTemp[point - 1]};
    update();
}

// The longest series sets the number of points; shorter ones read as 0 past their end through
// value().
int TGraph::nMax() const {
    qsizetype longest = 0;
    for (const QList<double>& values : aData)
        longest = std::max(longest, values.size());
    return static_cast<int>(longest);
}

void TGraph::Paint(gui::Canvas& canvas) {
    PaintContext context(canvas);
    context.bounds = QRectF(0, 0, width(), height());
    m_paint = &context;
    // The context lives on this call's stack, so the pointer must be cleared even when painting
    // throws.
    const auto done = qScopeGuard([this] { m_paint = nullptr; });
    paintChart(context.bounds);
}

// The rectangle is in the printer's pixels, and the resolutions serve to size the fonts. The
// background bitmap is set aside while printing and put back by the guard, however painting ends.
void TGraph::Print(gui::Canvas& printer, double dpiX, double dpiY, double top, double left, double width,
                   double height) {
    PaintContext context(printer, true, dpiX, dpiY);
    context.bounds = QRectF(left, top, width, height);
    const QString keptBitmap = cBitmap;
    cBitmap.clear();
    m_paint = &context;
    const auto done = qScopeGuard([this, &keptBitmap] {
        m_paint = nullptr;
        cBitmap = keptBitmap;
    });
    paintChart(QRectF(left, top, width, height));
}

void TGraph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    gui::PainterCanvas canvas(painter);
    Paint(canvas);
}

void TGraph::contextMenuEvent(QContextMenuEvent* event) {
    if (lPopUp)
        PopMenu(event->pos().y(), event->pos().x());
}

// A font set in points reports no pixel size and is converted at 96 dots per inch: 12 points are
// 16 pixels.
int TGraph::screenFontHeight(int font) const {
    const QFont& f = aFont[static_cast<std::size_t>(font)];
    if (f.pixelSize() > 0)
        return f.pixelSize();
    return static_cast<int>(std::lround(f.pointSizeF() * 96.0 / 72.0));
}

int TGraph::fontHeight(int font) const {
    // In the device's pixels: on a printer (height - 3) points.
    const int screen = screenFontHeight(font);
    if (m_paint == nullptr || !m_paint->printing)
        return screen;
    // The 15-pixel title at 600 dots per inch is 12 points, so 12 * 600 / 72 = 100 pixels. The
    // inner max keeps tiny fonts at one point, the outer one at one pixel.
    return std::max(1, static_cast<int>(std::lround(std::max(1, screen - 3) * m_paint->dpiY / 72.0)));
}

QFont TGraph::deviceFont(int font) const {
    QFont f = aFont[static_cast<std::size_t>(font)];
    if (m_paint != nullptr && m_paint->printing) {
        // A printer font of the same face, (height - 3) points high; only the main title stays bold. Each
        // letter its own glyph, so that a PDF's text reads as printed.
        f.setPixelSize(fontHeight(font));
        f.setBold(font == TitleFont);
        f.setStyleStrategy(QFont::PreferNoShaping);
    }
    return f;
}

// Series count from 0 but points from 1. A missing value, a NaN or an infinity reads as 0, so the
// drawing code needs no checks of its own.
double TGraph::value(int serie, int point) const {
    if (serie < 0 || serie >= aData.size())
        return 0;
    const QList<double>& values = aData[serie];
    if (point < 1 || point > values.size())
        return 0;
    const double v = values[point - 1];
    return std::isfinite(v) ? v : 0;
}

// A series' own setting wins; the chart's applies where the series leaves it open, here as in
// serie3D.
int TGraph::serieType(int serie) const {
    return aSeries.value(serie).type.value_or(nType);
}

bool TGraph::serie3D(int serie) const {
    return aSeries.value(serie).l3D.value_or(l3D);
}

void TGraph::Say(double row, double column, const QString& text, int font, int color, gui::TextAlign align,
                 bool shadow) {
    if (text.isEmpty())
        return;
    const QFont f = deviceFont(font);
    const double angle = font == ValueTitleFont ? kValueTitleAngle : 0;
    const QRectF& bounds = m_paint->bounds;
    QString shown = text;
    // The turned axis title is left alone, because this box arithmetic holds for level text only.
    if (angle == 0 && bounds.isValid()) {
        // Inside the chart's rectangle: cut when it is wider, moved in when it would stand out.
        shown = fitted(font, text, bounds.width() - 2);
        const double width = m_paint->canvas.textWidth(shown, f);
        const double left = align == gui::TextAlign::Left    ? column
                            : align == gui::TextAlign::Right ? column - width
                                                             : column - width / 2;
        const QRectF moved = keptInside(QRectF(left, row, width, fontHeight(font)), bounds);
        // The anchor is shifted by as much as the box moved, so the alignment still applies. With
        // bounds from 0 to 100, a text 30 wide centred at 95 has its left edge moved from 80 to 69
        // and its centre to 84.
        column += moved.left() - left;
        row = moved.top();
    }
    if (shadow)
        m_paint->canvas.text(QPointF(column + 1.5, row + 1.5), shown, f, toQColor(kSilver), align, angle);
    m_paint->canvas.text(QPointF(column, row), shown, f, toQColor(color), align, angle);
}

double TGraph::GetTextWidth(int font, const QString& text) const {
    return m_paint->canvas.textWidth(text, deviceFont(font));
}

QString TGraph::fitted(int font, const QString& text, double width) const {
    if (GetTextWidth(font, text) <= width)
        return text;
    // The longest start that fits with the ellipsis.
    const QString ellipsis(QChar(0x2026));
    qsizetype low = 0, high = text.size();
    while (low < high) {
        // Halves the range while low is a length known to fit. Rounding up is needed: with low 3
        // and high 4, rounding down would test 3 forever.
        const qsizetype middle = (low + high + 1) / 2;
        if (GetTextWidth(font, text.left(middle) + ellipsis) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    // When not even one letter fits beside the ellipsis, the result is empty.
    return low == 0 ? QString() : text.left(low).trimmed() + ellipsis;
}

// Tries the rows in the order given and takes the first place that meets no earlier label and is
// not blocked. The first place that is merely blocked is kept as a fallback; when every row meets
// another label, the value is left out.
void TGraph::sayValue(double column, const std::vector<double>& rows, const QString& text,
                      const std::function<bool(const QRectF&)>& blocked, int cover) {
    const double width = GetTextWidth(ValueLabelFont, text);
    const double height = fontHeight(ValueLabelFont);
    const QRectF& bounds = m_paint->bounds;
    std::optional<QRectF> onTheLine;
    for (double row : rows) {
        QRectF place(column - width / 2, row, width, height);
        // As Say moves it to stay inside the chart.
        if (bounds.isValid())
            place = keptInside(place, bounds);
        const auto taken = [&place](const QRectF& other) { return other.intersects(place); };
        if (std::any_of(m_paint->labels.begin(), m_paint->labels.end(), taken))
            continue;
        if (blocked && blocked(place)) {
            if (!onTheLine)
                onTheLine = place;
            continue;
        }
        // On a bar (half the label's box or more): a colour that shows on the bar's.
        int color = nClrV;
        double mostCovered = 0;
        for (const auto& [bar, fill] : m_paint->bars) {
            const QRectF common = bar.intersected(place);
            const double covered = common.width() * common.height();
            // For a label of 20 x 10, an overlap of 8 x 10 is too little (160 < 200) and one of 12
            // x 10 counts (240). Among several such bars the one covering most decides the colour.
            if (covered > mostCovered && covered * 2 >= place.width() * place.height()) {
                mostCovered = covered;
                color = contrastColor(fill);
            }
        }
        // Recorded so that later labels of the same painting keep clear of it.
        m_paint->labels.push_back(place);
        // Off the bars, on the screen: the plot's background under it, so that no grid line runs through it.
        QRectF plate = place.adjusted(-2, 0, 2, 0);
        if (bounds.isValid())
            plate = plate.intersected(bounds);
        const auto onABar = [&plate](const auto& bar) { return bar.first.intersects(plate); };
        // A plate that touches any bar is not drawn, since it would cut a patch out of the bar.
        if (!m_paint->printing && std::none_of(m_paint->bars.begin(), m_paint->bars.end(), onABar))
            m_paint->canvas.fillRect(plate, toQColor(nClrBack));
        Say(place.top(), place.center().x(), text, ValueLabelFont, color, gui::TextAlign::Center);
        return;
    }
    // The label goes over what blocked it, in a colour that contrasts with the cover colour given.
    if (onTheLine) {
        m_paint->labels.push_back(*onTheLine);
        Say(onTheLine->top(), onTheLine->center().x(), text, ValueLabelFont, contrastColor(cover),
            gui::TextAlign::Center);
    }
}

double TGraph::screenTextWidth(const QString& text) const {
    // Measured on the screen in the control's default font, also while printing.
    if (!m_paint->printing)
        return m_paint->canvas.textWidth(text, font());
    // The canvas would measure at the printer's resolution; this width stays in screen pixels.
    return QFontMetricsF(font()).horizontalAdvance(text);
}

// An unset pen differs from every colour, so the first call always sets one; asking for the
// current colour changes nothing.
void TGraph::CreatePen(int color) {
    if (m_paint->pen != color) {
        DeletePen();
        m_paint->pen = color;
    }
}

void TGraph::DeletePen() {
    m_paint->pen.reset();
}

} // namespace tandoril::output
