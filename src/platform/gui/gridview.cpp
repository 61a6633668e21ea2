/*
 * Shows the rows of a table in a grid and keeps the grid's current row and the table's current
 * record in step. Moving the current cell sends the table to that row's record, while refresh()
 * rereads the model and puts the cell back on the table's record; a timer calls it once the model
 * reports itself stale. The frozen columns are a second view laid over the first, sharing its
 * model and selection, with scroll position and widths copied across. Column widths start from a
 * needed width per column, which cells, headings and footers can only raise, and the room left
 * over is then dealt out to text columns.
 */
#include "platform/gui/gridview.h"

#include "platform/gui/color.h"
#include "platform/gui/gridmodel.h"
#include "platform/text/picture.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <optional>

namespace tandoril::gui {

namespace {

// How often a grid looks whether its table changed under it (a refill by another window, a close).
constexpr int kWatchMilliseconds = 250;

// Draws the current cell's outline inside the highlighted row, and edits a text cell in a box that takes
// no more characters than its field holds. Each view has a delegate of its own: a view commits only the
// editors it opened, and one delegate shared by the frozen columns and the others would hand every editor
// to both.
class GridDelegate final : public QStyledItemDelegate {
public:
    GridDelegate(QAbstractItemView* view, QColor outline)
        : QStyledItemDelegate(view), m_view(view), m_outline(outline) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The focus state is taken out of a copy of the option, so the style draws no focus frame
        // of its own beside the outline painted below.
        QStyleOptionViewItem plain(option);
        plain.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, plain, index);
        const QItemSelectionModel* selection = m_view->selectionModel();
        // The main and the frozen view share one selection model, so this test holds in whichever
        // of them shows the current cell, whether or not that view has the keyboard focus.
        if (selection != nullptr && selection->currentIndex() == index) {
            painter->save();
            painter->setPen(QPen(m_outline, 1, Qt::SolidLine));
            painter->setBrush(Qt::NoBrush);
            // A one-pixel pen draws a rectangle one pixel wider and higher than its size: a cell
            // of 100 by 20 would get an outline of 101 by 21 and spill over the grid lines.
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
            painter->restore();
        }
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        const auto* model = qobject_cast<const GridModel*>(index.model());
        auto* line = qobject_cast<QLineEdit*>(editor);
        // Both casts can give null, for another model or for an editor that is not a line edit;
        // the editor then goes out without a limit. The same holds for a column without a field
        // behind it.
        if (model != nullptr && line != nullptr) {
            const auto spec = model->fieldSpec(index.column());
            if (spec && spec->type == xbase::FieldType::Character && spec->width > 0)
                line->setMaxLength(spec->width);
        }
        return editor;
    }

private:
    QAbstractItemView* m_view;
    QColor m_outline;
};

// The outline takes the colour of highlighted text in `palette`, the grid's.
void setUpDelegate(QAbstractItemView& view, const QPalette& palette) {
    // A view does not take ownership of its delegate, so the delegate is made a child of the view
    // and goes with it. The colour is copied here; a later palette change does not reach the
    // outline.
    view.setItemDelegate(new GridDelegate(&view, palette.color(QPalette::HighlightedText)));
}

void setUpView(QTableView& view, const GridStyle& style) {
    view.setFont(style.font);
    view.setFrameShape(QFrame::NoFrame);
    view.setShowGrid(true);
    view.setGridStyle(Qt::SolidLine);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setSelectionBehavior(style.wholeRow ? QAbstractItemView::SelectRows
                                             : QAbstractItemView::SelectItems);
    view.setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                         QAbstractItemView::DoubleClicked);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setWordWrap(false);
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have one fixed height taken from the font: a font 16 pixels high gives rows of 22. The
    // frozen view copies this size, which keeps its rows level with the main view's.
    view.verticalHeader()->setDefaultSectionSize(QFontMetrics(style.font).height() + 6);
    view.horizontalHeader()->setHighlightSections(false);
    view.horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Base, windowsColor(style.background));
    palette.setColor(QPalette::Text, windowsColor(style.rowText));
    palette.setColor(QPalette::ButtonText, windowsColor(style.text));
    palette.setColor(QPalette::WindowText, windowsColor(style.text));
    view.setPalette(palette);
    // This comes after the palette has been put together because the delegate reads its outline
    // colour from it once.
    setUpDelegate(view, palette);
}

// Tab and Shift+Tab in a cell's editor: the cell is saved, then the focus goes on (true) or back.
std::optional<bool> leavesBy(QAbstractItemDelegate::EndEditHint hint) {
    if (hint == QAbstractItemDelegate::EditNextItem)
        return true;
    if (hint == QAbstractItemDelegate::EditPreviousItem)
        return false;
    return std::nullopt;
}

// The frozen columns' view: its cells' editors leave the grid by Tab as the other columns' do.
class FrozenView final : public QTableView {
public:
    FrozenView(QWidget* parent, std::function<void(bool)> leave)
        : QTableView(parent), m_leave(std::move(leave)) {}

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
        const std::optional<bool> next = leavesBy(hint);
        // The hint is replaced by NoHint because the base class would otherwise open an editor on
        // the neighbouring cell. The editor is closed first and the focus moved after, so that
        // closing does not pull the focus back into the grid.
        QTableView::closeEditor(editor, next ? QAbstractItemDelegate::NoHint : hint);
        if (next)
            m_leave(*next);
    }

private:
    std::function<void(bool)> m_leave;
};

} // namespace

// --- frozen columns ----------------------------------------------------------------------------------------

GridTable::GridTable(QWidget* parent)
    : QTableView(parent), m_frozenView(new FrozenView(this, [this](bool next) { leave(next); })) {
    // With cell navigation by Tab switched off in both views, Tab is free to leave the grid.
    setTabKeyNavigation(false);
    m_frozenView->setTabKeyNavigation(false);
    // The keyboard stays with the main table, which handles the keys for both views; the frozen
    // one still takes mouse clicks.
    m_frozenView->setFocusPolicy(Qt::NoFocus);
    m_frozenView->verticalHeader()->hide();
    m_frozenView->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozenView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozenView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozenView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_frozenView->hide();
    // The frozen view is a sibling of the viewport and has to lie above it, since it covers the
    // same columns of the main table.
    viewport()->stackUnder(m_frozenView);
    // The two scroll bars drive each other. This does not go round for ever, because setValue
    // emits valueChanged only when the value really changes.
    connect(m_frozenView->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozenView->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // A frozen column's width belongs to the main table; the copy follows it here, and the frozen
    // view grows or shrinks with the sum. Other columns are hidden in the frozen view and need
    // nothing.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section < m_frozen) {
            m_frozenView->setColumnWidth(section, size);
            updateFrozenGeometry();
        }
    });
}

// A negative count is taken as zero, which hides the frozen view. Calling this again with the same
// count is allowed and serves to copy the table's looks and widths anew.
void GridTable::setFrozenColumns(int count) {
    m_frozen = std::max(0, count);
    syncFrozen();
}

void GridTable::syncFrozen() {
    if (model() == nullptr || m_frozen == 0) {
        m_frozenView->hide();
        return;
    }
    // Done once per model, since the test fails on later calls; otherwise each call would add
    // another modelReset connection. The selection model is shared so that both views have one
    // current cell.
    if (m_frozenView->model() != model()) {
        m_frozenView->setModel(model());
        m_frozenView->setSelectionModel(selectionModel());
        setUpDelegate(*m_frozenView, palette());
        connect(model(), &QAbstractItemModel::modelReset, this, &GridTable::syncFrozen);
    }
    m_frozenView->setFont(font());
    m_frozenView->setPalette(palette());
    m_frozenView->setFrameShape(QFrame::NoFrame);
    m_frozenView->setShowGrid(showGrid());
    m_frozenView->setGridStyle(gridStyle());
    m_frozenView->setSelectionBehavior(selectionBehavior());
    m_frozenView->setWordWrap(false);
    m_frozenView->setEditTriggers(editTriggers());
    m_frozenView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozenView->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    m_frozenView->horizontalHeader()->setDefaultAlignment(horizontalHeader()->defaultAlignment());
    m_frozenView->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    // The frozen view holds the whole model and hides what is not frozen: with 2 frozen of 5
    // columns, it shows 0 and 1 and hides 2 to 4. The column numbers are therefore the same in
    // both views.
    for (int c = 0; c < model()->columnCount(); ++c) {
        m_frozenView->setColumnHidden(c, c >= m_frozen);
        if (c < m_frozen)
            m_frozenView->setColumnWidth(c, columnWidth(c));
    }
    m_frozenView->show();
    updateFrozenGeometry();
}

int GridTable::frozenWidth() const {
    int width = 0;
    // The count may be larger than the model's number of columns, so the smaller of the two ends
    // the loop. Without a model the width is 0.
    for (int c = 0; model() != nullptr && c < std::min(m_frozen, model()->columnCount()); ++c)
        width += columnWidth(c);
    return width;
}

void GridTable::updateFrozenGeometry() {
    if (m_frozen == 0)
        return;
    m_frozenView->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    // The height is the header and the viewport together, which leaves a horizontal scroll bar of
    // the main table uncovered.
    m_frozenView->setGeometry(frameWidth(), frameWidth(), frozenWidth(),
                              viewport()->height() + horizontalHeader()->height());
}

void GridTable::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    updateFrozenGeometry();
}

void GridTable::updateGeometries() {
    QTableView::updateGeometries();
    updateFrozenGeometry();
    // A scroll bar that comes or goes changes the room the columns share.
    if (viewport()->width() != m_viewportWidth) {
        m_viewportWidth = viewport()->width();
        emit viewportWidthChanged();
    }
}

QModelIndex GridTable::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    // Moving left behind the frozen columns scrolls the others into sight.
    if (cursorAction == MoveLeft && current.column() >= m_frozen &&
        visualRect(current).topLeft().x() < frozenWidth()) {
        const int newValue =
            horizontalScrollBar()->value() + visualRect(current).topLeft().x() - frozenWidth();
        horizontalScrollBar()->setValue(newValue);
    }
    return current;
}

void GridTable::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // An invalid index has column -1, fails this test and the next, and scrolls nothing.
    if (index.column() >= m_frozen) {
        QTableView::scrollTo(index, hint);
    } else if (index.isValid()) {
        // Frozen cells are always in sight horizontally: keep the other columns where they are.
        const int keep = horizontalScrollBar()->value();
        // The base call is still needed for the vertical scrolling; whatever it does sideways is
        // undone on the next line.
        QTableView::scrollTo(index, hint);
        horizontalScrollBar()->setValue(keep);
    }
}

void GridTable::leave(bool next) {
    // The next control of the whole window's Tab order, also when the grid stands in a child window of
    // the main frame, whose own Tab order would go round inside it (the child window itself passes the
    // focus back to the grid).
    const QWidget* top = window();
    const auto step = [next](QWidget* widget) {
        return next ? widget->nextInFocusChain() : widget->previousInFocusChain();
    };
    // The focus chain is a ring, so the walk ends when it is back at the table. If no control
    // qualifies on the way, the focus stays where it is.
    for (QWidget* to = step(this); to != nullptr && to != this; to = step(to)) {
        // Widgets with a focus proxy are passed over, among them the GridView around this table,
        // whose proxy is the table itself. Ancestors are left out for the same reason, and the
        // table's own children because the focus would not leave the grid.
        if ((to->focusPolicy() & Qt::TabFocus) != 0 && to->isEnabled() && to->isVisibleTo(top) &&
            to->focusProxy() == nullptr && !to->isAncestorOf(this) && !isAncestorOf(to)) {
            to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

// Returning true tells Qt that the move is dealt with, also when leave() found no other control.
bool GridTable::focusNextPrevChild(bool next) {
    leave(next);
    return true;
}

void GridTable::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const std::optional<bool> next = leavesBy(hint);
    QTableView::closeEditor(editor, next ? QAbstractItemDelegate::NoHint : hint);
    if (next)
        leave(*next);
}

void GridTable::keyPressEvent(QKeyEvent* event) {
    // Tab with Ctrl (which the window does not take for itself) leaves the grid as plain Tab does.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
        (event->modifiers() & Qt::AltModifier) == 0) {
        // Shift+Tab can arrive as Key_Backtab or as Key_Tab with the Shift modifier; both give
        // false here and go back.
        leave(event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier) == 0);
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // During editing Enter falls through to the base class. Otherwise it opens the editor of an
    // editable cell, and only on a cell that cannot be edited, or without a current cell, does it
    // become the enterPressed signal.
    if (enter && state() != EditingState) {
        const QModelIndex current = currentIndex();
        if (current.isValid() && (model()->flags(current) & Qt::ItemIsEditable)) {
            edit(current);
            return;
        }
        emit enterPressed();
        return;
    }
    QTableView::keyPressEvent(event);
}

// --- footers ----------------------------------------------------------------------------------------------

class GridFooter final : public QWidget {
public:
    // The table, the texts and the model are held by reference and read anew at each painting.
    // They have to outlive the painting, and a changed text shows only after update() is called.
    GridFooter(GridTable& table, const QStringList& texts, const GridModel& model, QWidget* parent)
        : QWidget(parent), m_table(table), m_texts(texts), m_model(model) {
        setFont(table.font());
        setFixedHeight(QFontMetrics(font()).height() + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const GridStyle& style = m_model.style();
        painter.fillRect(rect(), windowsColor(style.background).darker(106));
        painter.setPen(windowsColor(style.text));
        painter.drawLine(0, 0, width(), 0);
        const int frozen = m_table.frozenColumns();
        const int frozenWidth = m_table.frozenWidth();
        const int offset = m_table.frameWidth();
        for (int c = 0; c < m_model.columnCount() && c < m_texts.size(); ++c) {
            if (m_texts[c].isEmpty())
                continue;
            // The viewport position already contains the horizontal scrolling, and the table's
            // frame is added because the footer has no frame. A frozen column does not scroll, so
            // its place is summed up from the widths before it: with widths 50 and 80, column 1
            // starts at 50 after the frame.
            int x = offset + m_table.columnViewportPosition(c);
            if (c < frozen) {
                x = offset;
                for (int f = 0; f < c; ++f)
                    x += m_table.columnWidth(f);
            }
            QRect cell(x + 3, 0, m_table.columnWidth(c) - 6, height());
            painter.save();
            // Clipping keeps the text of a scrolled column from running over the footers of the
            // frozen ones.
            if (c >= frozen)
                painter.setClipRect(QRect(offset + frozenWidth, 0, width(), height()));
            painter.drawText(cell, Qt::AlignVCenter | (m_model.isNumeric(c) ? Qt::AlignRight : Qt::AlignLeft),
                             m_texts[c]);
            painter.restore();
        }
    }

private:
    GridTable& m_table;
    const QStringList& m_texts;
    const GridModel& m_model;
};

// --- the grid ---------------------------------------------------------------------------------------------

GridView::GridView(xbase::Workspace& workspace, const QString& alias, std::vector<GridColumn> columns,
                   GridStyle style, int frozenColumns, QWidget* parent)
    : QWidget(parent), m_model(new GridModel(workspace, alias, std::move(columns), std::move(style), this)),
      m_table(new GridTable(this)), m_footer(nullptr), m_watch(new QTimer(this)), m_frozen(frozenColumns) {
    // One empty text per column: the setters take the length of this list as the range of valid
    // columns.
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_footers << QString();
    setUpView(*m_table, m_model->style());
    // The model has to be set before applyColumns(), which sets section widths, and before the
    // connection to the selection model below, since setModel gives the view a new one.
    m_table->setModel(m_model);
    m_footer = new GridFooter(*m_table, m_footers, *m_model, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_table);
    layout->addWidget(m_footer);
    setFocusProxy(m_table);
    applyColumns();

    connect(m_table, &GridTable::enterPressed, this, &GridView::enterPressed);
    connect(m_table, &QAbstractItemView::doubleClicked, this, [this] { emit doubleClicked(); });
    // Clicks on the frozen columns arrive at the view lying on top, so its double clicks and
    // heading clicks are connected separately.
    connect(m_table->frozenView(), &QAbstractItemView::doubleClicked, this, [this] { emit doubleClicked(); });
    connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &GridView::onCurrentChanged);
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, &GridView::sortBy);
    connect(m_table->frozenView()->horizontalHeader(), &QHeaderView::sectionClicked, this, &GridView::sortBy);
    connect(m_table->horizontalScrollBar(), &QAbstractSlider::valueChanged, m_footer,
            qOverload<>(&QWidget::update));
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, m_footer,
            qOverload<>(&QWidget::update));
    connect(m_model, &GridModel::edited, this, [this](int column, bool) { emit cellEdited(column); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // After a reread the grid stands on the table's row again.
        if (!m_syncing)
            refresh();
    });
    connect(m_model, &GridModel::cellsWidened, this, &GridView::fitCells);
    connect(m_table, &GridTable::viewportWidthChanged, this, &GridView::layoutColumns);
    connect(m_watch, &QTimer::timeout, this, &GridView::checkTable);
    m_watch->start(kWatchMilliseconds);
    refresh();
}

GridView::~GridView() = default;

const QString& GridView::alias() const {
    return m_model->alias();
}

xbase::WorkArea* GridView::area() const {
    return m_model->area();
}

int GridView::columnCount() const {
    return m_model->columnCount();
}

int GridView::column(const QString& heading) const {
    const auto& columns = m_model->columns();
    // If two columns have the same heading, the first in the list is found.
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (columns[c].heading.trimmed() == heading.trimmed())
            return static_cast<int>(c);
    return -1;
}

namespace {

// The room a cell needs beside its text: the delegate's margins and the divider.
constexpr int kCellMargin = 12;
// The characters a long text field counts for before its texts are seen.
constexpr int kTextFieldChars = 20;

} // namespace

// Takes the wider of the two heading lines. The column is not checked here and has to be in range.
int GridView::headingWidth(int column) const {
    const GridColumn& c = m_model->columns()[static_cast<std::size_t>(column)];
    const QFontMetrics metrics(m_model->style().font);
    return std::max(metrics.horizontalAdvance(c.heading), metrics.horizontalAdvance(c.heading2)) +
           kCellMargin;
}

void GridView::applyColumns() {
    const auto& columns = m_model->columns();
    const QFontMetrics metrics(m_model->style().font);
    bool twoLines = false;
    // Starts the needed widths afresh, so what cells and footers had added to them is forgotten.
    m_natural.assign(columns.size(), 0);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const GridColumn& c = columns[i];
        twoLines = twoLines || !c.heading2.isEmpty();
        // The picture's width, else the field's (in digits, the font's widest common characters): a long
        // text field counts for twenty, since its widest text widens it when shown. A computed cell has no
        // width of its own: what it shows does.
        const auto spec = m_model->fieldSpec(static_cast<int>(i));
        const text::Picture picture = text::Picture::parse(c.picture);
        int chars = 0;
        // The first case that fits decides: a picture goes before a computed value, and that
        // before the field. A text field of width 40 without a picture counts 20 characters, one
        // of width 8 counts 8. A computed cell counts none, which leaves its heading and the width
        // given by the window.
        if (!picture.mask.isEmpty())
            chars = static_cast<int>(picture.mask.size());
        else if (c.value)
            chars = 0;
        else if (!spec)
            chars = 10;
        else if (spec->type == xbase::FieldType::Date)
            chars = 10;
        else if (spec->type == xbase::FieldType::Character)
            chars = std::min(spec->width, kTextFieldChars);
        else
            chars = spec->width;
        const int width = std::max({metrics.horizontalAdvance(QString(chars, QLatin1Char('9'))) + kCellMargin,
                                    headingWidth(static_cast<int>(i)), c.width});
        m_natural[i] = width;
    }
    m_table->horizontalHeader()->setFixedHeight(metrics.height() * (twoLines ? 2 : 1) + 10);
    layoutColumns();
    // This follows the layout because the frozen view copies the main table's column widths and
    // header height at this moment.
    m_table->setFrozenColumns(m_frozen);
}

bool GridView::sharesFreeWidth(int column) const {
    // Texts: names, descriptions, codes; not amounts, dates or logical values.
    const auto spec = m_model->fieldSpec(column);
    // A column without a field, such as a computed one, counts as text unless the model calls it
    // numeric.
    return !m_model->isNumeric(column) && (!spec || spec->type == xbase::FieldType::Character);
}

void GridView::layoutColumns() {
    // Setting a column width can change the viewport and so signal back into this function while
    // the widths are only half set; the flag drops such calls.
    if (m_layingOut)
        return;
    // Setting the widths may bring a scroll bar or take it away, which changes the room: once more then.
    for (int pass = 0; pass < 3; ++pass)
        if (layoutColumnsOnce() == m_table->viewport()->width())
            break;
}

int GridView::layoutColumnsOnce() {
    const int count = columnCount();
    // Before applyColumns() has filled the needed widths there is nothing to share; returning the
    // present width makes the caller stop after one pass.
    if (count == 0 || static_cast<int>(m_natural.size()) != count)
        return m_table->viewport()->width();
    // What the columns need, and what the grid has beyond it: the long texts (names, descriptions) share
    // that, each by its own width, not the codes and short marks beside them; without a long text every
    // text column shares it.
    const int longText =
        QFontMetrics(m_model->style().font).horizontalAdvance(QString(kTextFieldChars, u'9'));
    // The header gives no column less than its least width, whatever it is told.
    const int least = m_table->horizontalHeader()->minimumSectionSize();
    const auto naturalOf = [&](int c) { return std::max(m_natural[static_cast<std::size_t>(c)], least); };
    int needed = 0;
    bool anyLong = false;
    for (int c = 0; c < count; ++c) {
        needed += naturalOf(c);
        anyLong = anyLong || (sharesFreeWidth(c) && naturalOf(c) >= longText);
    }
    std::vector<bool> shares(static_cast<std::size_t>(count));
    int textWidth = 0;
    for (int c = 0; c < count; ++c) {
        const int natural = naturalOf(c);
        // One long text column is enough to shut the short ones out. If none is long, the second
        // condition falls away and the short text columns share.
        shares[static_cast<std::size_t>(c)] = sharesFreeWidth(c) && (!anyLong || natural >= longText);
        if (shares[static_cast<std::size_t>(c)])
            textWidth += natural;
    }
    const int available = m_table->viewport()->width();
    // There is nothing to give when the columns already fill the room, in which case the table
    // scrolls, or when no column may take a share, which would also mean dividing by zero below.
    const int free = available > needed && textWidth > 0 ? available - needed : 0;
    int given = 0;
    int lastText = -1;
    std::vector<int> widths(static_cast<std::size_t>(count));
    for (int c = 0; c < count; ++c) {
        int width = naturalOf(c);
        if (free > 0 && shares[static_cast<std::size_t>(c)]) {
            // The share is in proportion to the needed width, multiplied in 64 bits so that the
            // product cannot overflow. With 100 pixels free and columns of 200 and 150, the shares
            // are 57 and 42.
            const int share = static_cast<int>(static_cast<long long>(free) * width / textWidth);
            width += share;
            given += share;
            lastText = c;
        }
        widths[static_cast<std::size_t>(c)] = width;
    }
    // Rounding down leaves a few pixels over, and the last sharing column gets them: in the case
    // of 57 and 42 it is 1 more, so the columns fill the room exactly.
    if (lastText >= 0)
        widths[static_cast<std::size_t>(lastText)] += free - given;
    m_layingOut = true;
    for (int c = 0; c < count; ++c)
        if (m_table->columnWidth(c) != widths[static_cast<std::size_t>(c)])
            m_table->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
    m_layingOut = false;
    return available;
}

// The text is measured in the grid's font, with the same margin as a cell. An empty text or a
// column out of range changes nothing.
void GridView::makeRoom(int column, const QString& text) {
    if (column < 0 || column >= columnCount() || text.isEmpty())
        return;
    widen(column, QFontMetrics(m_model->style().font).horizontalAdvance(text) + kCellMargin);
    layoutColumns();
}

// Raises the needed width and tells whether it did; a smaller or equal width is ignored. The
// caller checks the column and calls layoutColumns() afterwards, as nothing is resized here.
bool GridView::widen(int column, int width) {
    int& natural = m_natural[static_cast<std::size_t>(column)];
    if (width <= natural)
        return false;
    natural = width;
    return true;
}

void GridView::fitCells() {
    bool wider = false;
    for (int c = 0; c < columnCount(); ++c)
        if (m_model->widestCell(c) > 0)
            wider = widen(c, m_model->widestCell(c) + kCellMargin) || wider;
    if (wider)
        layoutColumns();
}

void GridView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutColumns();
}

void GridView::checkTable() {
    if (m_model->isStale())
        refresh();
}

void GridView::refresh() {
    m_syncing = true;
    // The scroll position is read before the model rereads, because a reset takes the view back to
    // its beginning.
    const int scroll = m_table->verticalScrollBar()->value();
    const bool reset = m_model->refresh();
    m_syncing = false;
    // After a reset the frozen view is brought into line again before the old scroll position is
    // put back; setting the current cell further down may then still scroll to bring it into
    // sight.
    if (reset) {
        m_table->setFrozenColumns(m_frozen);
        m_table->verticalScrollBar()->setValue(scroll);
    }
    xbase::WorkArea* live = area();
    int row = -1;
    if (live != nullptr && !live->eof())
        row = m_model->rowOf(live->recNo());
    // When the table is at its end, is not open, or its record is not among the rows, the first
    // row is taken. Making it current then moves an open table to that record, through
    // onCurrentChanged().
    if (row < 0 && m_model->rowCount() > 0)
        row = 0;
    if (row >= 0) {
        // The column is kept where there is one; without a current cell it is -1, and column 0 is
        // taken.
        const int column = std::max(0, m_table->currentIndex().column());
        m_table->setCurrentIndex(m_model->index(row, column));
        // The rows around the current one are formatted now, so their amounts have room when first shown.
        m_model->data(m_model->index(row, 0));
        fitCells();
    }
    m_footer->update();
}

void GridView::goTop() {
    // The table goes first, since refresh() takes the row from it. The scrolling is set last
    // because refresh() may restore the old position.
    if (xbase::WorkArea* live = area())
        live->goTop();
    refresh();
    m_table->scrollToTop();
}

int GridView::currentRow() const {
    return m_table->currentIndex().isValid() ? m_table->currentIndex().row() : -1;
}

void GridView::setCurrentRow(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    const int column = std::max(0, m_table->currentIndex().column());
    // The table is moved by the currentChanged signal that this sets off, not here. A row outside
    // the grid is ignored.
    m_table->setCurrentIndex(m_model->index(row, column));
}

void GridView::onCurrentChanged(const QModelIndex& current, const QModelIndex&) {
    if (!current.isValid())
        return;
    // With stale rows the row number may stand for another record, so the table is not moved and
    // no change is signalled. The refresh waits for the event loop, because resetting the model
    // inside its selection's own signal would pull the indexes away from under it.
    if (m_model->isStale()) {
        QTimer::singleShot(0, this, &GridView::refresh);
        return;
    }
    if (xbase::WorkArea* live = area()) {
        const std::uint32_t recno = m_model->recnoAt(current.row());
        // The table moves only if it is not there already, so placing the cell from refresh()
        // normally causes no second move. A record number of 0 is not gone to.
        if (recno != 0 && (live->eof() || live->recNo() != recno))
            live->goTo(recno);
    }
    // Moving to another column in the same row comes through here as well, so listeners can get
    // the same row number twice.
    emit currentRowChanged(current.row());
}

void GridView::sortBy(int column) {
    if (column < 0 || column >= columnCount())
        return;
    const QString& order = m_model->columns()[static_cast<std::size_t>(column)].sortOrder;
    xbase::WorkArea* live = area();
    // The order is set only when the column names one and the table is open; if setOrder() reports
    // failure, the grid stays as it is.
    if (order.isEmpty() || live == nullptr || !live->setOrder(order))
        return;
    // The table's record stays the reference: the grid is reread in the new order, finds the row
    // where that record now stands, and is then scrolled to it.
    refresh();
    m_table->scrollTo(m_table->currentIndex());
}

void GridView::setHeading(int column, const QString& first, const QString& second) {
    // The model gets the new texts first, because headingWidth() below reads them from there. An
    // empty second line leaves the header's height as it is, even if it was two lines high.
    m_model->setHeading(column, first, second);
    if (!second.isEmpty())
        m_table->horizontalHeader()->setFixedHeight(QFontMetrics(m_model->style().font).height() * 2 + 10);
    if (column >= 0 && column < columnCount() && widen(column, headingWidth(column)))
        layoutColumns();
}

void GridView::setFooter(int column, const QString& text) {
    if (column < 0 || column >= m_footers.size())
        return;
    m_footers[column] = text;
    // The width won for a footer stays when a shorter text replaces it or the footers are cleared.
    makeRoom(column, text);
    m_footer->update();
}

void GridView::setFooter(int column, const text::Decimal& number) {
    if (column < 0 || column >= m_footers.size())
        return;
    // The number is formatted like a cell of the column, and the blanks around it are cut off so
    // that they do not count in the width.
    setFooter(column, m_model->formatCell(number, column).trimmed());
}

QString GridView::footer(int column) const {
    // A column outside the list gives an empty text.
    return m_footers.value(column);
}

void GridView::clearFooters() {
    // The texts are emptied one by one instead of clearing the list, whose length has to go on
    // matching the columns.
    for (QString& text : m_footers)
        text.clear();
    m_footer->update();
}

text::Decimal GridView::columnTotal(int column) const {
    text::Decimal total;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const xbase::FieldValue value = m_model->cellValue(row, column);
        // Cells whose value is not a decimal number are passed over, so a column of text or dates
        // adds nothing.
        if (const auto* number = std::get_if<text::Decimal>(&value))
            total += *number;
    }
    return total;
}

void GridView::setTotalFooters(const std::vector<int>& keep) {
    const auto& columns = m_model->columns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const int column = static_cast<int>(c);
        // A column in `keep` retains the footer it has: with columns 2 and 3 totalled and 3 in the
        // list, only 2 is set. Each total goes through all the rows again.
        if (columns[c].totalled && std::find(keep.begin(), keep.end(), column) == keep.end())
            setFooter(column, columnTotal(column));
    }
}

} // namespace tandoril::gui
