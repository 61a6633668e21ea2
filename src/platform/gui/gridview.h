#pragma once

// moc cannot read the standard library's concepts that these bring in.
#ifndef Q_MOC_RUN
#include "platform/gui/gridcolumn.h"
#include "platform/text/decimal.h"
#endif

#include <QString>
#include <QStringList>
#include <QTableView>
#include <QWidget>
#include <cstdint>
#include <vector>

class QTimer;

namespace tandoril::xbase {
class Workspace;
class WorkArea;
} // namespace tandoril::xbase

namespace tandoril::gui {

class GridModel;
class GridFooter;

// The table view of a grid: keeps its first columns frozen beside the others and reports Enter apart
// from the grid's own keys. The arrows move between cells; Tab and Shift+Tab (Ctrl+Tab and
// Ctrl+Shift+Tab too) go on to the window's next and previous control, a cell being edited saved first.
class GridTable final : public QTableView {
    Q_OBJECT
public:
    explicit GridTable(QWidget* parent = nullptr);

    void setFrozenColumns(int count);
    int frozenColumns() const { return m_frozen; }
    QTableView* frozenView() const { return m_frozenView; }
    int frozenWidth() const;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
    void enterPressed();
    void viewportWidthChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool focusNextPrevChild(bool next) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void updateGeometries() override;

private:
    void syncFrozen();
    void updateFrozenGeometry();
    void leave(bool next); // to the window's next (previous) control

    QTableView* m_frozenView;
    int m_frozen = 0;
    int m_viewportWidth = -1;
};

// The one grid of the system over a local table (see GridModel): two-line headings, pictures, footers,
// frozen columns, rows coloured by position, the whole-row highlight with the current cell outlined, sort
// by a heading click where the column names an order, editing in place where a column allows it, Enter
// and double click as separate signals. A column widens when a cell or its footer would not show whole,
// and the text columns share the width the grid has left. The grid's current row is the table's current row:
// moving in the grid moves the table, and refresh() puts the grid back on the table's row.
class GridView final : public QWidget {
    Q_OBJECT
public:
    GridView(xbase::Workspace& workspace, const QString& alias, std::vector<GridColumn> columns,
             GridStyle style, int frozenColumns = 1, QWidget* parent = nullptr);
    ~GridView() override;

    GridModel& model() const { return *m_model; }
    GridTable& table() const { return *m_table; }
    const QString& alias() const;
    xbase::WorkArea* area() const;
    int columnCount() const;
    int column(const QString& heading) const; // by its first heading line, blanks aside; -1 when none

    // Rereads the table and goes to the table's current row (to its first row when that is not shown).
    void refresh();
    void goTop();
    int currentRow() const;
    void setCurrentRow(int row); // moves the table too

    void setHeading(int column, const QString& first, const QString& second = {});
    void setFooter(int column, const QString& text);
    void setFooter(int column, const text::Decimal& number); // under the column's picture
    QString footer(int column) const;
    void clearFooters();
    // The sum of a numeric column over the grid's rows; zero for other columns.
    text::Decimal columnTotal(int column) const;
    // Sets the footers of the totalled columns from the grid's rows, except those in `keep`.
    void setTotalFooters(const std::vector<int>& keep = {});

signals:
    void enterPressed();
    void doubleClicked();
    void cellEdited(int column);
    void currentRowChanged(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void sortBy(int column);
    // Each column is at least as wide as its heading, its picture or its field (in the grid's font), a
    // width the window gives, and the widest cell or footer it has shown; what the grid has beyond that
    // goes to the text columns. The widths a column needs never shrink.
    void applyColumns();
    void layoutColumns();
    int layoutColumnsOnce(); // the room it shared
    bool sharesFreeWidth(int column) const;
    int headingWidth(int column) const;
    bool widen(int column, int width);
    void makeRoom(int column, const QString& text);
    void fitCells();
    void checkTable();

    GridModel* m_model;
    GridTable* m_table;
    GridFooter* m_footer;
    QTimer* m_watch;
    QStringList m_footers;
    std::vector<int> m_natural; // per column: the width it needs
    int m_frozen;
    bool m_layingOut = false;
    bool m_syncing = false;
};

} // namespace tandoril::gui
