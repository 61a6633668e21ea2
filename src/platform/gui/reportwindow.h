#pragma once

// moc cannot read the standard library's concepts that these bring in.
#ifndef Q_MOC_RUN
#include "platform/gui/filterfield.h"
#endif
#include "platform/gui/chartrequest.h"

#include <QMap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QToolBar;
class QPushButton;
class QStatusBar;
class QLabel;

namespace tandoril::xbase {
class Workspace;
}

namespace tandoril::gui {

class GridView;
class ReportWindow;

// Where a window's grid stands, in pixels of a window W x H wide and high (its client area).
enum class GridPlacement {
    FullHalf,   // H x 0.1, 0, W, H / 2: no filter panel
    RightChart, // H x 0.1, W x 0.17, W x 0.83, H / 2: right of the filter panel, chart below
    RightShort, // 65, 200, W - 205, H - 330
    RightTall,  // 65, 200, W - 202, H - 67
    DetailFull, // H x 0.1, 0, W, H x 0.9
    DetailTall, // 65, 0, W - 5, H - 67
};
QRect gridRect(GridPlacement placement, const QSize& area);

// What a compute function works with: the window, its grid and the panel's values. It fills the work
// table, may set footers (the totalled columns it leaves blank get their column total) and may draw the
// chart with the window as the chart's parent (GRAFICO01).
struct ComputeContext {
    ReportWindow& window;
    GridView& grid;
    const FilterValues& filters;
};

enum class WindowKind { Report, Detail, Maintenance };

// Everything a report, detail or maintenance window declares; the frame builds the window from it.
struct ReportWindowDefinition {
    WindowKind kind = WindowKind::Report;
    QString title;
    QString alias;      // the table the grid shows
    QStringList tables; // further aliases the window works on (kept open while it is)
    GridPlacement placement = GridPlacement::FullHalf;
    int frozenColumns = 1;
    std::vector<FilterField> filters; // none: no filter panel
    std::vector<GridColumn> columns;
    std::function<void(ComputeContext&)> compute;
    // The window's own check of the panel's values on PROCESAR, before anything is computed or the wait
    // line shows: an answer stops there (the check has told the user why) and gives the focus to the field
    // of that id, the one at fault (none when empty), so that what is typed next lands in it.
    std::function<std::optional<QString>(const FilterValues&)> check;
    bool computeOnShow = false; // windows without a filter panel compute when first shown
    std::function<void(ReportWindow&)> onEnter;
    std::function<void(ReportWindow&)> onDoubleClick;
    std::function<void(ReportWindow&)> buildBar; // the module's bar: output::buttonBar(...)
    ChartRequest
        chart; // the chart's fixed part; the compute adds labels and values (output::drawWindowChart)
    // What "Salir" (and the window manager's close) closes, of the tables no other open window shows: the
    // window's own tables (alias and tables) unless it names others here; an empty list closes nothing.
    std::optional<QStringList> closes;
    std::function<void()> afterExit; // runs once the tables are closed
    bool statusTitle = false;        // a status bar with the title centred
    WindowStyle style;
};

// The shared frame of every grid window: a top-level, modeless window titled with the report's name, the
// "FILTRO" panel with "PROCESAR" when the window has filters, the grid at its placement, the chart area
// (the window itself: charts are placed in it by GRAFICO01), and the button bar along the top. Closing
// it through the window manager does what "Salir" does.
class ReportWindow final : public QWidget {
    Q_OBJECT
public:
    ReportWindow(ReportWindowDefinition definition, xbase::Workspace& workspace, QWidget* parent = nullptr);
    ~ReportWindow() override;

    const ReportWindowDefinition& definition() const { return m_definition; }
    xbase::Workspace& workspace() const { return m_workspace; }
    GridView& grid() const { return *m_grid; }
    QToolBar& buttonBar() const { return *m_bar; }
    QPushButton* procesar() const { return m_procesar; }

    FilterValues filterValues() const;
    QWidget* filterControl(const QString& id) const;
    bool usesAlias(const QString& alias) const;

    // PROCESAR (and the first display of a window that computes then): checks the fields (a code field never
    // entered, still blank, asks nothing), then the window's own check, runs the compute function, refreshes
    // grid and footers. While the function runs, the wait cursor is shown, the window's controls are disabled
    // and the line "Procesando..." (object name "procesando") stands over the grid; all of it goes when the
    // function ends, also by an exception, which is passed on. False when a field refused its value (the
    // field then has the focus) or the window's check refused the values. A report window with filters whose
    // result has no rows, or that computed for a code that no row has, says why, unless the function has
    // told the user something itself. Computed, the grid stands on its first row and has the focus.
    bool compute();
    // Whether the compute function has run once (PROCESAR, or the first display of a window without
    // filters).
    bool hasComputed() const { return m_computed; }
    // "Salir": closes the definition's exit tables that no other open window shows, runs its afterExit and
    // ends the window.
    void salir();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildFilters();
    // Tab goes through the bar's buttons, the panel's fields, PROCESAR and the grid, in that order, and
    // from the grid back to the bar.
    void orderTabs();
    QWidget* buildFilter(const FilterField& field, QWidget* panel);
    // The parts in the window's own proportions, for its size now (not the screen's: a window manager
    // takes its title bar and panels from it).
    void placeChildren();
    QRect gridPlace() const;
    QSize availableSize() const;
    void tellWhyEmpty() const; // a code that matched nothing, a reversed date range, or a result without rows

    ReportWindowDefinition m_definition;
    xbase::Workspace& m_workspace;
    QToolBar* m_bar;
    QLabel* m_filterTitle = nullptr;
    QWidget* m_filterPanel = nullptr;
    GridView* m_grid = nullptr;
    QPushButton* m_procesar = nullptr;
    QStatusBar* m_status = nullptr;
    QMap<QString, FieldControl> m_controls;
    bool m_shown = false;
    bool m_computed = false;
    bool m_leaving = false;
};

// Builds the window and shows it maximized; it deletes itself when it closes. Returns at once.
ReportWindow* openReportWindow(ReportWindowDefinition definition, xbase::Workspace& workspace);

// Whether an open window other than `except`, or any other grid, shows or uses the alias.
bool aliasInUse(const QString& alias, const QWidget* except);
// Closes a table by its alias as "Salir" does, unless another open window still shows or uses it. The
// current table stays current (none when it was the closed one). False when it stayed open.
bool closeUnlessInUse(xbase::Workspace& workspace, const QString& alias, const QWidget* closingWindow);

} // namespace tandoril::gui
