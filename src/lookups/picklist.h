#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QTableView;

namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::lookups {

// One column of a pick list: heading, the list table's field, width in pixels.
struct PickColumn {
    QString heading;
    QString field;
    int width = 100;
};

// The rows of a pick-list table in its current order, read from the table on demand. The table does not
// change while its list is open, so the order is taken once: position <-> record number.
class PickListModel final : public QAbstractTableModel {
public:
    PickListModel(xbase::WorkArea& area, std::vector<PickColumn> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The position of a record number in the order, or -1.
    int positionOf(std::uint32_t recno) const;
    std::uint32_t recnoAt(int position) const { return m_recnos.at(static_cast<std::size_t>(position)); }

private:
    xbase::WorkArea& m_area;
    std::vector<PickColumn> m_columns;
    std::vector<std::uint32_t> m_recnos;
    std::vector<int> m_positions; // by record number
};

// The modal list "Selecion de Registros". The list moves itself with Page Up/Down, Home, End and the arrows
// (Ctrl with Page Up/Down: first and last row; Left and Right scroll the columns); Esc and the close box
// leave it with nothing picked; Tab and F1 do nothing; every other key-down goes to the key handler with its
// key code. A double click runs the double-click pick, then closes the list.
//
// The list's current row is the table's current row: the handlers read the picked values from the table.
// When a search finds no row (and soft seek is off) the list has no current row and shows no selection.
class PickList final : public QDialog {
public:
    using KeyHandler = std::function<void(PickList&, int keyCode)>;
    using Pick = std::function<void(PickList&)>;

    PickList(xbase::WorkArea& area, std::vector<PickColumn> columns, KeyHandler onKey, Pick onDoubleClick,
             QWidget* parent = nullptr);

    xbase::WorkArea& area() { return m_area; }
    QTableView* view() const { return m_view; }
    PickListModel& model() { return *m_model; }

    // Whether the list stands on a row (the table is then positioned on it).
    bool onRow();
    // Seeks the text in the table's order and shows the list from the row found.
    void seek(const QString& text);
    // A key-down as the list receives it (key code of virtualKeyCode()).
    void keyDown(int keyCode, bool control = false);

    // The dialog's rectangle in the dialog character grid: rows 5 to 24, columns 10 to 95, at 15.1 pixels a
    // row and 7.9 a column. The list fills it.
    static QRect placement(int firstColumn = 10, int lastColumn = 95);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPosition();
    bool handleKey(int keyCode, bool control);

    xbase::WorkArea& m_area;
    PickListModel* m_model = nullptr;
    QTableView* m_view = nullptr;
    KeyHandler m_onKey;
    Pick m_onDoubleClick;
};

} // namespace tandoril::lookups
