#pragma once

// moc cannot read the standard library's concepts that these bring in.
#ifndef Q_MOC_RUN
#include "platform/gui/gridcolumn.h"
#include "platform/xbase/field.h"
#endif

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QString>
#include <cstdint>
#include <vector>

namespace tandoril::xbase {
class Workspace;
class WorkArea;
} // namespace tandoril::xbase

namespace tandoril::gui {

// The rows of a local table as a Qt model, read from the table when the view asks for them: the model
// keeps only the record numbers of the rows in the table's current order (its filter and deleted rows
// left out) and one chunk of formatted cells around the rows last shown.
//
// The table is found by its alias on every access, never kept as a pointer, because windows close and
// reopen tables under a grid. What the rows were read from (the alias's work area, its file, the table's
// revision and the order) is remembered; when any of it changes the model stops answering cells and
// rereads on the next turn of the event loop. Each reread that changes the rows bumps the generation, and
// a chunk of an older generation is never used: no row of a refilled, emptied or closed table survives.
class GridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    GridModel(xbase::Workspace& workspace, QString alias, std::vector<GridColumn> columns, GridStyle style,
              QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    const QString& alias() const { return m_alias; }
    xbase::Workspace& workspace() const { return m_workspace; }
    xbase::WorkArea* area() const; // the table open under the alias now, or null
    const std::vector<GridColumn>& columns() const { return m_columns; }
    const GridStyle& style() const { return m_style; }
    void setHeading(int column, const QString& first, const QString& second = {});

    // Rows by position in the current order.
    std::uint32_t recnoAt(int row) const; // 0 out of range
    int rowOf(std::uint32_t recno) const; // -1 when the row is not shown
    // The value of a cell as the table holds it (before the picture); the table's current row is kept.
    xbase::FieldValue cellValue(int row, int column) const;
    // The cell's value on the table's current row.
    xbase::FieldValue currentValue(const xbase::WorkArea& area, int column) const;
    // The field behind a column, when it has one in the table.
    std::optional<xbase::FieldSpec> fieldSpec(int column) const;
    QString formatCell(const xbase::FieldValue& value, int column) const;
    bool isNumeric(int column) const;
    // The width in the grid's font of the widest cell a column has shown so far (an amount without its
    // placing blanks, a text without its trailing ones), so that the view can make room for it;
    // cellsWidened() follows on the next turn of the event loop when it grows.
    int widestCell(int column) const;

    // Whether the table changed since its rows were read.
    bool isStale() const;
    // Reads which rows the table has now. Unchanged rows keep the view's place (only their cells are read
    // again); otherwise the model resets. Returns true when it reset.
    bool refresh();
    std::uint64_t generation() const { return m_generation; }

signals:
    // A cell was edited in place; `saved` tells whether its value was taken.
    void edited(int column, bool saved);
    void cellsWidened();

private:
    struct Chunk {
        std::uint64_t generation = 0;
        int first = 0;
        int count = 0;
        std::vector<QString> cells; // count x columns
    };

    void bindColumns(const xbase::WorkArea& area);
    std::vector<std::uint32_t> readRows(xbase::WorkArea& area) const;
    const QString* cachedCell(int row, int column) const;
    void requestRefresh() const;
    void noteCell(int column, const QString& shown, bool amount) const;
    QVariant editText(int row, int column) const;
    bool writeDefault(xbase::WorkArea& area, int column, const QString& text) const;

    xbase::Workspace& m_workspace;
    QString m_alias;
    std::vector<GridColumn> m_columns;
    GridStyle m_style;
    QFontMetrics m_metrics; // of the grid's font

    // What the rows were read from. m_boundArea is compared, never followed.
    const void* m_boundArea = nullptr;
    QString m_boundPath;
    std::uint64_t m_boundRevision = 0;
    int m_boundOrder = 0;
    QString m_boundOrderKey;
    std::vector<std::uint32_t> m_recnos;
    std::vector<int> m_fieldPos;                // per column, 1-based; 0 when the table lacks the field
    std::vector<xbase::FieldSpec> m_fieldSpecs; // per column (empty name without a field)

    std::uint64_t m_generation = 1;
    mutable Chunk m_chunk;
    mutable bool m_refreshPending = false;
    mutable std::vector<int> m_widestCells; // per column, pixels
    mutable bool m_widenedPending = false;
};

} // namespace tandoril::gui
