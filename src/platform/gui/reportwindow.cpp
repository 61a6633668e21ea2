/*
 * Builds and runs a window made of a button bar, an optional filter panel, a grid and an optional
 * status line, all described by a ReportWindowDefinition. The work centres on compute: it checks
 * the filters, runs the definition's computation under a Working guard, tells why a result is
 * empty and puts the focus on the grid. Every size change goes through placeChildren, which sets
 * the grid last because its place depends on the others. Leaving goes through salir, where
 * m_leaving makes the exit run once and withdraws the window's claim on its tables.
 */
#include "platform/gui/reportwindow.h"

#include "platform/gui/busyguard.h"
#include "platform/gui/gridmodel.h"
#include "platform/gui/gridview.h"
#include "platform/gui/keyboard.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/placement.h"
#include "platform/gui/typededit.h"
#include "platform/gui/waitmsg.h"
#include "platform/text/date.h"
#include "platform/xbase/error.h"
#include "platform/xbase/workspace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>

namespace tandoril::gui {

namespace {

// Also the smallest top that gridPlace allows the grid.
constexpr int kBarHeight = 70;
constexpr int kStatusHeight = 28;

int px(double value) {
    return static_cast<int>(value);
}

bool sameAlias(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The tables salir closes when the definition names none itself, the main alias first.
QStringList ownTables(const ReportWindowDefinition& definition) {
    QStringList tables = definition.tables;
    if (!definition.alias.isEmpty())
        tables.prepend(definition.alias);
    return tables;
}

// A message box shown while the line stands over the grid: the line steps aside until it is answered.
class LineAside final : public MessagePresenter {
public:
    // Takes the presenter in force at this moment, so it must be built before the guard that
    // installs it; built after, it would hold itself as the next one and call itself without end.
    explicit LineAside(QWidget& line) : m_line(&line), m_next(currentPresenter()) {}
    int present(const MessageRequest& request) override {
        const Aside aside(m_line);
        // Goes straight to the next presenter and not through presentMessage, so that the box is
        // counted once.
        return m_next.present(request);
    }
    int presentNamed(const MessageRequest& request, const QVariant& icon) override {
        const Aside aside(m_line);
        return m_next.presentNamed(request, icon);
    }

private:
    class Aside {
    public:
        // Remembers whether the line was showing. A second box opened over the first finds it
        // already hidden and leaves it so, and the line returns only when the outer box has been
        // answered. m_shown reads m_line and is therefore declared after it.
        explicit Aside(QPointer<QWidget> line)
            : m_line(std::move(line)), m_shown(m_line && m_line->isVisible()) {
            if (m_shown)
                m_line->hide();
        }
        ~Aside() {
            if (m_shown && m_line) {
                m_line->show();
                m_line->repaint();
            }
        }
        Aside(const Aside&) = delete;
        Aside& operator=(const Aside&) = delete;

    private:
        QPointer<QWidget> m_line;
        bool m_shown;
    };
    QPointer<QWidget> m_line;
    MessagePresenter& m_next;
};

// While a computation runs the window says so: the wait cursor, its controls off (PROCESAR among them,
// and no "Salir" halfway through the run) and a line over the grid, which steps aside while a message box
// is up; all of it undone, and the focus given back, however the run ends. The line is painted at once,
// since the run holds the thread.
class Working {
public:
    // The focus is noted before the controls go off, because a widget that is disabled loses it.
    // When the focus is in another window, or nowhere, nothing is noted and nothing is given back.
    Working(QWidget& window, const QRect& grid)
        : m_focus(window.isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : nullptr),
          m_busy(std::in_place, &window), m_line(std::make_unique<QLabel>(kWorkingText, &window)),
          m_aside(*m_line), m_presenter(m_aside) {
        m_line->setObjectName(QStringLiteral("procesando"));
        m_line->setAlignment(Qt::AlignCenter);
        m_line->setFrameShape(QFrame::Box);
        m_line->setAutoFillBackground(true);
        // A box of 260 by 40 pixels around the middle of the grid.
        QRect place(0, 0, 260, 40);
        place.moveCenter(grid.center());
        m_line->setGeometry(place);
        m_line->show();
        m_line->raise();
        m_line->repaint();
    }
    // The controls come back on before the focus is returned, since a disabled widget cannot take
    // it. After a normal run compute moves the focus on to the grid; this return is what remains
    // when the computation throws.
    ~Working() {
        m_line.reset();
        m_busy.reset();
        if (m_focus)
            m_focus->setFocus();
    }
    Working(const Working&) = delete;
    Working& operator=(const Working&) = delete;

private:
    static inline const QString kWorkingText = QStringLiteral("Procesando...");

    // The members are built in this order and destroyed in reverse. The line must exist before
    // m_aside, which refers to it, and m_aside before the guard that installs it; on the way out
    // the former presenter is back before m_aside goes.
    QPointer<QWidget> m_focus;
    WaitCursor m_cursor;
    std::optional<BusyGuard> m_busy;
    std::unique_ptr<QLabel> m_line;
    LineAside m_aside;
    ScopedPresenter m_presenter;
};

} // namespace

// The bare proportions, which gridPlace then trims to what the window leaves free. For 1000 by
// 800, FullHalf gives left 0, top 80, width 1000, height 400, and RightShort gives 200, 65, 795,
// 470.
QRect gridRect(GridPlacement placement, const QSize& area) {
    const double W = area.width();
    const double H = area.height();
    switch (placement) {
    case GridPlacement::FullHalf:
        return {0, px(H * 0.1), px(W), px(H / 2)};
    case GridPlacement::RightChart:
        return {px(W * 0.17), px(H * 0.1), px(W * 0.83), px(H / 2)};
    case GridPlacement::RightShort:
        return {200, 65, px(W - 205), px(H - 330)};
    case GridPlacement::RightTall:
        return {200, 65, px(W - 202), px(H - 67)};
    case GridPlacement::DetailFull:
        return {0, px(H * 0.1), px(W), px(H * 0.9)};
    case GridPlacement::DetailTall:
        return {0, 65, px(W - 5), px(H - 67)};
    }
    return {};
}

ReportWindow::ReportWindow(ReportWindowDefinition definition, xbase::Workspace& workspace, QWidget* parent)
    : QWidget(parent, Qt::Window), m_definition(std::move(definition)), m_workspace(workspace),
      m_bar(new QToolBar(this)) {
    // Read from the member, as the parameter has been moved from.
    const WindowStyle& style = m_definition.style;
    setWindowTitle(m_definition.title);
    applyWindowStyle(*this, style);

    m_bar->setObjectName(QStringLiteral("BRWBTNBAR"));
    m_bar->setMovable(false);
    m_bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    if (!m_definition.filters.empty())
        buildFilters();

    m_grid = new GridView(workspace, m_definition.alias, m_definition.columns, style.grid,
                          m_definition.frozenColumns, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    connect(m_grid, &GridView::enterPressed, this, [this] {
        if (m_definition.onEnter)
            m_definition.onEnter(*this);
    });
    connect(m_grid, &GridView::doubleClicked, this, [this] {
        if (m_definition.onDoubleClick)
            m_definition.onDoubleClick(*this);
    });

    if (m_definition.statusTitle) {
        m_status = new QStatusBar(this);
        auto* label = new QLabel(m_definition.title, m_status);
        label->setAlignment(Qt::AlignCenter);
        m_status->addWidget(label, 1);
    }

    // Runs once the filters and the grid exist, so the callback can reach them, and before
    // orderTabs, which collects the buttons it adds.
    if (m_definition.buildBar)
        m_definition.buildBar(*this);
    orderTabs();
    // Until the window manager gives the window its size, the screen's free area; every later size lays
    // the window out again.
    resize(availableSize());
    // Called directly because Qt holds back the resize event of a widget not yet shown.
    placeChildren();
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::buildFilters() {
    const WindowStyle& style = m_definition.style;
    m_filterTitle = new QLabel(QStringLiteral("FILTRO"), this);
    m_filterTitle->setObjectName(QStringLiteral("FILTRO"));
    m_filterTitle->setFont(style.titleFont);
    m_filterTitle->adjustSize();

    m_filterPanel = new QWidget(this);
    m_filterPanel->setObjectName(QStringLiteral("filterPanel"));
    auto* layout = new QVBoxLayout(m_filterPanel);
    layout->setContentsMargins(6, 0, 6, 0);
    for (const FilterField& field : m_definition.filters)
        layout->addWidget(buildFilter(field, m_filterPanel));
    // Takes up the spare height, so the fields stay together at the top of the panel.
    layout->addStretch(1);

    // A child of the window and not of the panel, which is why orderTabs adds it by itself and
    // placeChildren places it apart.
    m_procesar = new QPushButton(QStringLiteral("PROCESAR"), this);
    m_procesar->setObjectName(QStringLiteral("PROCESAR"));
    keyboardButton(*m_procesar, AfterPress::AsTheActionLeaves); // the grid takes the focus
    connect(m_procesar, &QPushButton::clicked, this, [this] { compute(); });
}

// Tab runs through the bar's buttons, the filter controls, PROCESAR and the grid's table, in that
// order.
void ReportWindow::orderTabs() {
    QList<QWidget*> order;
    for (QAction* action : m_bar->actions()) {
        // Separators and bar widgets that are not buttons are passed over. A button that buildBar
        // has already made a keyboard button keeps the setting it got there.
        if (auto* button = qobject_cast<QAbstractButton*>(m_bar->widgetForAction(action))) {
            keyboardButton(*button);
            order << button;
        }
    }
    if (m_filterPanel != nullptr) {
        // Walks Qt's focus chain from the panel until it leaves it. A widget with a focus proxy
        // only hands the focus to another, so it is left out. The controls are gathered first and
        // chained at the end, because setTabOrder rewrites the chain walked here.
        for (QWidget* control = m_filterPanel->nextInFocusChain();
             control != m_filterPanel && m_filterPanel->isAncestorOf(control);
             control = control->nextInFocusChain())
            if ((control->focusPolicy() & Qt::TabFocus) != 0 && control->focusProxy() == nullptr)
                order << control;
        order << m_procesar;
    }
    order << &m_grid->table();
    chainTabOrder(order);
}

// Trims the placement edge by edge. Moving one edge leaves the opposite one in place, so the grid
// shrinks and does not shift: in a window 600 high FullHalf starts at 60 with height 300, and the
// bar makes that 70 and 290. The panel and the status line must already have their geometry.
QRect ReportWindow::gridPlace() const {
    const QSize area = size();
    QRect place = gridRect(m_definition.placement, area);
    place.setTop(std::max(place.top(), kBarHeight)); // the bar stands above every placement
    // QRect's right() is the last column inside the panel, hence the 1 added here and the 1 taken
    // off at the window's edges.
    if (m_filterPanel != nullptr)
        place.setLeft(std::max(place.left(), m_filterPanel->geometry().right() + 1));
    place.setRight(std::min(place.right(), area.width() - 1));
    const int bottom = m_status != nullptr ? m_status->geometry().top() : area.height();
    place.setBottom(std::min(place.bottom(), bottom - 1));
    // A chart below the grid keeps the grid above it.
    if (m_definition.chart.type != 0) {
        // Only a chart that starts below the grid's top and shares columns with it shortens the
        // grid. For "barra" in 1000 by 800 the chart starts at 360, so a FullHalf grid that would
        // end at row 479 ends at 359; "pie1" starts at 0 and cuts nothing.
        const QRect chart = chartRect(m_definition.chart.kind, area) & QRect(QPoint(0, 0), area);
        if (chart.top() > place.top() && chart.left() <= place.right() && chart.right() >= place.left())
            place.setBottom(std::min(place.bottom(), chart.top() - 1));
    }
    return place;
}

void ReportWindow::placeChildren() {
    const int W = width();
    const int H = height();
    m_bar->setGeometry(0, 0, W, kBarHeight);
    if (m_status != nullptr)
        m_status->setGeometry(0, H - kStatusHeight, W, kStatusHeight);
    if (m_filterPanel != nullptr) {
        // The panel takes the left 17 % of the window, "PROCESAR" 100 pixels above its bottom.
        const int panelWidth = px(W * 0.17);
        // Normally 60 from the left; a title that would then run past the panel moves left, but
        // not beyond the window's edge. With a panel of 170, a title 130 wide stands at 40.
        m_filterTitle->move(std::min(60, std::max(0, panelWidth - m_filterTitle->width())),
                            std::max(77, kBarHeight + 4));
        const int top = m_filterTitle->geometry().bottom() + 8;
        // In a low window the button keeps 8 pixels below the panel's top and gives up height. At
        // 1000 by 800 it stands at 10, 700 and measures 150 by 60; the panel ends 8 pixels above
        // it.
        const int buttonTop = std::max(top + 8, H - 100);
        m_procesar->setGeometry(10, buttonTop, std::max(0, std::min(180, panelWidth - 20)),
                                std::max(0, std::min(60, H - buttonTop)));
        m_filterPanel->setGeometry(0, top, panelWidth, std::max(0, buttonTop - 8 - top));
    }
    m_grid->setGeometry(gridPlace());
}

void ReportWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeChildren();
}

QSize ReportWindow::availableSize() const {
    const QScreen* screen = this->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    // The fixed size serves when Qt reports no screen at all.
    return screen != nullptr ? screen->availableGeometry().size() : QSize(1024, 768);
}

QWidget* ReportWindow::buildFilter(const FilterField& field, QWidget* panel) {
    auto* box = new QWidget(panel);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(2);
    if (field.kind != FilterKind::Options && field.kind != FilterKind::Check && !field.label.isEmpty())
        layout->addWidget(new QLabel(field.label, box));
    const FieldControl built = buildFieldControl(field, box);
    // Shift+Tab goes back through the panel to the bar without checking the fields it leaves: a field
    // that takes no blank would otherwise keep the keyboard from "Salir". Moving on and PROCESAR check.
    goesBackUnchecked(*built.control);
    layout->addWidget(built.control);
    if (built.name != nullptr)
        layout->addWidget(built.name); // the code field checks itself when it is left
    // All later access goes by this id, so each field of a definition needs one of its own.
    m_controls.insert(field.id, built);
    return box;
}

QWidget* ReportWindow::filterControl(const QString& id) const {
    return m_controls.value(id).control;
}

// Read from the controls at each call, so the values are those of that moment.
FilterValues ReportWindow::filterValues() const {
    FilterValues values;
    for (const FilterField& field : m_definition.filters)
        values.set(field.id, fieldValue(m_controls.value(field.id).control));
    return values;
}

// A window that is leaving claims nothing, although it still exists until the event loop deletes
// it; otherwise it would keep other windows from closing the tables they share.
bool ReportWindow::usesAlias(const QString& alias) const {
    if (m_leaving)
        return false;
    if (sameAlias(alias, m_definition.alias))
        return true;
    for (const QString& table : m_definition.tables)
        if (sameAlias(alias, table))
            return true;
    return false;
}

// False means that a filter was refused and nothing was computed; the grid then keeps its former
// content.
bool ReportWindow::compute() {
    for (const FilterField& field : m_definition.filters) {
        const FieldControl& built = m_controls.value(field.id);
        if (const auto* edit = dynamic_cast<const CodeEdit*>(built.control);
            edit != nullptr && edit->untouched())
            continue; // a code field never entered, still blank, asks nothing
        // The first field refused gets the focus and ends the check, so the user corrects one at a
        // time.
        if (!checkField(field, built)) {
            built.control->setFocus();
            return false;
        }
    }
    if (m_definition.check) {
        // The definition's own check looks at the values together and answers with the id of the
        // field at fault, or nothing when they agree. An id without a control still stops the run,
        // only without moving the focus.
        if (const std::optional<QString> fault = m_definition.check(filterValues())) {
            if (QWidget* field = m_controls.value(*fault).control; field != nullptr)
                focusAtFault(*field);
            return false;
        }
    }
    // Compared after the run, to see whether the computation has shown a box.
    const int told = messagesPresented();
    if (m_definition.compute) {
        // The guard ends with this block, so the controls are on and the line is gone before any
        // message below and before the grid takes the focus.
        const Working working(*this, m_grid->geometry());
        const FilterValues values = filterValues();
        // Footers of the previous run would otherwise be taken for totals of this one further
        // down.
        m_grid->clearFooters();
        ComputeContext context{*this, *m_grid, values};
        m_definition.compute(context);
    }
    m_computed = true;
    m_grid->goTop();
    // A result without rows, or for a code that no row has, says why, unless the computation has said
    // something itself.
    if (m_definition.kind == WindowKind::Report && !m_definition.filters.empty() && m_shown &&
        messagesPresented() == told)
        tellWhyEmpty();
    // The columns whose footer the computation has filled are the total columns; with none filled
    // the list is empty.
    std::vector<int> set;
    for (int c = 0; c < m_grid->columnCount(); ++c)
        if (!m_grid->footer(c).isEmpty())
            set.push_back(c);
    m_grid->setTotalFooters(set);
    update();
    // The result is read from its first row on, as when the window opens.
    m_grid->setFocus();
    return true;
}

// Tries three reasons in turn and shows one box at most: codes that match no row, a date range the
// wrong way round, and then the general message.
void ReportWindow::tellWhyEmpty() const {
    QStringList unmatched;
    bool codes = false;       // the window has code fields
    bool codeEntered = false; // and the user has entered one of them
    for (const FilterField& field : m_definition.filters) {
        const auto* code = dynamic_cast<const CodeEdit*>(m_controls.value(field.id).control);
        if (code == nullptr)
            continue;
        codes = true;
        codeEntered = codeEntered || !code->untouched();
        if (code->matchedNothing() && !code->text().trimmed().isEmpty())
            unmatched << QStringLiteral("\"%1\"").arg(code->text().trimmed());
    }
    // Comes before the row count, so a code without a match is reported even if the grid has rows.
    if (!unmatched.isEmpty()) {
        MsgInfo(QStringLiteral("No hay datos que mostrar: ningún registro tiene el código %1.")
                    .arg(unmatched.join(QStringLiteral(", "))),
                QStringLiteral("Atención"));
        return;
    }
    if (m_grid->model().rowCount() == 0) {
        // Two date fields one after the other are a range: one that starts after it ends holds nothing.
        const auto dateOf = [this](const FilterField& field) {
            const auto* edit = dynamic_cast<const DateEdit*>(m_controls.value(field.id).control);
            return edit != nullptr ? edit->date() : QDate();
        };
        // Trimmed on both sides of the cut, so that "Desde : " becomes "Desde".
        const auto caption = [](const FilterField& field) {
            QString label = field.label.trimmed();
            if (label.endsWith(QLatin1Char(':')))
                label.chop(1);
            return label.trimmed();
        };
        const std::vector<FilterField>& filters = m_definition.filters;
        // The sum on the left keeps the test right for an empty list, where size() - 1 would wrap
        // round. A field that holds no date gives an invalid one, which rules out both pairs it
        // belongs to.
        for (std::size_t i = 0; i + 1 < filters.size(); ++i) {
            const QDate from = dateOf(filters[i]);
            const QDate to = dateOf(filters[i + 1]);
            if (from.isValid() && to.isValid() && from > to) {
                MsgInfo(QStringLiteral("No hay datos que mostrar: %1 (%2) es posterior a %3 (%4).")
                            .arg(caption(filters[i]), text::dateToText(from), caption(filters[i + 1]),
                                 text::dateToText(to)),
                        QStringLiteral("Atención"));
                return;
            }
        }
    }
    // Code fields never entered ask for nothing: their empty grid needs no word.
    if (m_grid->model().rowCount() == 0 && (!codes || codeEntered))
        MsgInfo(QStringLiteral("No hay datos que mostrar para los filtros elegidos."),
                QStringLiteral("Atención"));
}

// The flag is set before anything else, so that a close event arriving during the exit does not
// start it again.
void ReportWindow::salir() {
    if (m_leaving)
        return;
    m_leaving = true;
    // A list in closes replaces the window's own tables altogether, so an empty one closes none.
    for (const QString& alias : m_definition.closes.value_or(ownTables(m_definition)))
        closeUnlessInUse(m_workspace, alias, this);
    if (m_definition.afterExit)
        m_definition.afterExit();
    hide();
    // closeEvent calls this function, so the window may be in the middle of one of its own events;
    // the deletion waits for the event loop.
    deleteLater();
}

void ReportWindow::closeEvent(QCloseEvent* event) {
    // The window manager's close is "Salir".
    if (!m_leaving)
        salir();
    event->accept();
}

// Later shows, such as after being minimised, must not compute again or move the focus. m_shown
// also lets compute explain an empty grid, so one run before the first display stays silent.
void ReportWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The first display computes the windows without filters and puts the others on their first field.
    QTimer::singleShot(0, this, [this] {
        // Comes before the focus is set, because compute ends by giving it to the grid; a window
        // with filters then moves it to the first field.
        if (m_definition.computeOnShow)
            compute();
        if (!m_definition.filters.empty()) {
            if (QWidget* first = m_controls.value(m_definition.filters.front().id).control)
                first->setFocus();
        } else {
            m_grid->setFocus();
        }
    });
}

// The window has no parent and deletes itself when it is left, so the pointer returned is not the
// caller's to delete and is invalid after that. The first computation is only queued here and
// starts from the event loop.
ReportWindow* openReportWindow(ReportWindowDefinition definition, xbase::Workspace& workspace) {
    auto* window = new ReportWindow(std::move(definition), workspace);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->showMaximized();
    return window;
}

// Tells whether a window other than the excepted one needs the table. Report windows answer for
// all their tables, grids in other windows for their own alias.
bool aliasInUse(const QString& alias, const QWidget* except) {
    for (QWidget* widget : QApplication::allWidgets()) {
        // Compares the window of each widget, so the grids inside the excepted window are skipped
        // with it.
        if (widget->window() == except)
            continue;
        if (auto* window = qobject_cast<ReportWindow*>(widget)) {
            if (window->usesAlias(alias))
                return true;
        } else if (auto* grid = qobject_cast<GridView*>(widget)) {
            auto* owner = qobject_cast<ReportWindow*>(grid->window());
            // A grid within a report window counts only while its owner still claims the alias, so
            // the grid of a window on its way out holds nothing open.
            if ((owner == nullptr || owner->usesAlias(alias)) && sameAlias(grid->alias(), alias))
                return true;
        }
    }
    return false;
}

// False means another window still uses the table and it was left open. True means only that the
// close was tried: a failure is shown to the user.
bool closeUnlessInUse(xbase::Workspace& workspace, const QString& alias, const QWidget* closingWindow) {
    if (aliasInUse(alias, closingWindow))
        return false;
    // The error stops here so that salir goes on to the remaining tables and the window still goes
    // away.
    try {
        workspace.close(alias);
    } catch (const xbase::Error& error) {
        MsgStop(error.message(), QStringLiteral("Atención"));
    }
    return true;
}

} // namespace tandoril::gui
