#pragma once

// moc cannot read the standard library's concepts that these bring in.
#ifndef Q_MOC_RUN
#include "platform/gui/gridcolumn.h"
#endif

#include <QDate>
#include <QFont>
#include <QMap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <vector>

class QToolBar;
class QPushButton;
class QStatusBar;

namespace tandoril::xbase {
class Workspace;
}

namespace tandoril::gui {

class GridView;
class ReportWindow;

// Where a window's grid stands, in pixels of a screen W x H wide and high.
enum class GridPlacement {
    FullHalf,   // H x 0.1, 0, W, H / 2: no filter panel
    RightChart, // H x 0.1, W x 0.17, W x 0.83, H / 2: right of the filter panel, chart below
    RightShort, // 65, 200, W - 205, H - 330
    RightTall,  // 65, 200, W - 202, H - 67
    DetailFull, // H x 0.1, 0, W, H x 0.9
    DetailTall, // 65, 0, W - 5, H - 67
};
QRect gridRect(GridPlacement placement, const QSize& screen);

// A control of the filter panel, declared once: {id, label, kind, default}. The id is the control's
// object name and the key of its value.
enum class FilterKind {
    Text,    // an edit field (picture "@!" upper-cases it)
    Code,    // an edit field checked by `validate`, the code's name shown beside it
    Date,    // a date picker
    Options, // a group of option buttons, value 1..n
    Check,   // a check box, true or false
    List,    // a drop-down list, value 1..n
};

struct FilterField {
    FilterField(QString id, QString label, FilterKind kind = FilterKind::Text, QVariant defaultValue = {},
                QStringList choices = {})
        : id(std::move(id)), label(std::move(label)), kind(kind), defaultValue(std::move(defaultValue)),
          choices(std::move(choices)) {}

    // A code field's check: true accepts the code (it may complete it) and gives the name shown beside.
    FilterField& checkedBy(std::function<bool(QString& code, QString& name)> check) {
        validate = std::move(check);
        return *this;
    }
    FilterField& withPicture(QString text, int characters = 0) {
        picture = std::move(text);
        width = characters;
        return *this;
    }

    QString id;
    QString label;
    FilterKind kind;
    QVariant defaultValue; // text, QDate, int (Options, List: 1-based) or bool
    QStringList choices;   // captions of Options and List
    QString picture;
    int width = 0; // characters of a text field; 0: no limit
    std::function<bool(QString& code, QString& name)> validate;
};

// The values of a filter panel by id, as the compute function reads them.
class FilterValues {
public:
    QVariant value(const QString& id) const { return m_values.value(id); }
    QString text(const QString& id) const { return m_values.value(id).toString(); }
    QDate date(const QString& id) const { return m_values.value(id).toDate(); }
    int number(const QString& id) const { return m_values.value(id).toInt(); }
    bool checked(const QString& id) const { return m_values.value(id).toBool(); }
    void set(const QString& id, const QVariant& value) { m_values.insert(id, value); }

private:
    QMap<QString, QVariant> m_values;
};

// What a compute function works with: the window, its grid and the panel's values. It fills the work
// table, may set footers (the totalled columns it leaves blank get their column total) and may draw the
// chart with the window as the chart's parent (GRAFICO01).
struct ComputeContext {
    ReportWindow& window;
    GridView& grid;
    const FilterValues& filters;
};

// Colours and fonts of a window: the user's colours and fonts of the application state.
struct WindowStyle {
    int text = 8388608;         // WCOLOR1
    int background = 12765820;  // WCOLOR2
    bool defaultColors = false; // the GUI kit's own colours instead of WCOLOR1 and WCOLOR2
    QFont font;                 // the window's font
    QFont titleFont;            // OFONTT: "FILTRO"
    GridStyle grid;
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
    bool computeOnShow = false; // windows without a filter panel compute when first shown
    std::function<void(ReportWindow&)> onEnter;
    std::function<void(ReportWindow&)> onDoubleClick;
    std::function<void(ReportWindow&)> buildBar; // the module's BRWBTNBAR or BRWBTNBAR2
    bool statusTitle = false;                    // a status bar with the title centred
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
    QSize screenSize() const { return m_screen; }

    FilterValues filterValues() const;
    QWidget* filterControl(const QString& id) const;
    bool usesAlias(const QString& alias) const;

    // PROCESAR: checks the code fields, runs the compute function, refreshes grid and footers. False when a
    // code field refused its value (the field then has the focus).
    bool compute();
    // "Salir": closes the tables set by setExit that no other open window shows, runs the follow-up and
    // ends the window.
    void salir();
    void setExit(QStringList aliases, std::function<void()> then = {});

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildFilters();
    QWidget* buildFilter(const FilterField& field, QWidget* panel);
    bool checkCode(const FilterField& field);

    ReportWindowDefinition m_definition;
    xbase::Workspace& m_workspace;
    QSize m_screen;
    QToolBar* m_bar;
    GridView* m_grid = nullptr;
    QPushButton* m_procesar = nullptr;
    QStatusBar* m_status = nullptr;
    QMap<QString, QWidget*> m_controls;
    QMap<QString, QWidget*> m_names; // the name labels of code fields
    QStringList m_exitAliases;
    std::function<void()> m_exitThen;
    bool m_shown = false;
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
