/*
 * Serves a work area's rows to a Qt view from a list of record numbers, formatting cells in blocks
 * as they are asked for. refresh() walks the table in its current order, records the state it read
 * and signals changed cells or a model reset; display requests then go through isStale(),
 * cachedCell() and formatCell(). Reading a cell moves the table's current row, so KeptRow puts it
 * back, while an edit leaves its row current. Rereads and width notices that arise while a view is
 * being answered are queued for the event loop.
 */
#include "platform/gui/gridmodel.h"

#include "platform/gui/color.h"
#include "platform/text/date.h"
#include "platform/text/picture.h"
#include "platform/xbase/error.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"

#include <QBrush>
#include <QMetaObject>

namespace tandoril::gui {

namespace {

// Chunk of rows formatted at once around a row the view asks for.
constexpr int kChunkBefore = 64;
// Counts the rows before as well: away from the table's ends a chunk holds 64 rows before the one
// asked for, that row, and 191 after it.
constexpr int kChunkRows = 256;

// Keeps a work area's row while the grid reads others.
class KeptRow {
public:
    // At the end of the table there is no row to name, so 0 stands for that position.
    explicit KeptRow(xbase::WorkArea& area) : m_area(area), m_recno(area.eof() ? 0 : area.recNo()) {}
    ~KeptRow() { m_area.goTo(m_recno); } // 0: back past the end
    KeptRow(const KeptRow&) = delete;
    KeptRow& operator=(const KeptRow&) = delete;

private:
    xbase::WorkArea& m_area;
    std::uint32_t m_recno;
};

} // namespace

GridModel::GridModel(xbase::Workspace& workspace, QString alias, std::vector<GridColumn> columns,
                     GridStyle style, QObject* parent)
    : QAbstractTableModel(parent), m_workspace(workspace), m_alias(std::move(alias)),
      m_columns(std::move(columns)), m_style(std::move(style)), m_metrics(m_style.font) {
    // The per-column vectors must have their full size before refresh(), because bindColumns() and
    // noteCell() write into them by index.
    m_fieldPos.assign(m_columns.size(), 0);
    m_fieldSpecs.assign(m_columns.size(), {});
    m_widestCells.assign(m_columns.size(), 0);
    refresh();
}

xbase::WorkArea* GridModel::area() const {
    return m_workspace.find(m_alias);
}

// The model is flat: a valid parent is a cell, and cells have no rows beneath them.
int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_recnos.size());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

// With no table under the alias, the model is stale just when its rows came from one; if it was
// already bound to nothing, there is nothing to reread. The order's expression is compared besides
// its number, since the same number can come to stand for another key, and the path besides the
// pointer, since a reopened table may get the same address.
bool GridModel::isStale() const {
    const xbase::WorkArea* live = area();
    if (live == nullptr)
        return m_boundArea != nullptr;
    return live != m_boundArea || live->revision() != m_boundRevision || live->order() != m_boundOrder ||
           live->orderExpression(live->order()) != m_boundOrderKey || live->path() != m_boundPath;
}

// Called from data(), where a model reset would pull the rows from under the view that is asking.
// The flag folds the requests of many cells into one reread, and refresh() clears it. With the
// model as the context object, Qt drops the queued call if the model is destroyed first.
void GridModel::requestRefresh() const {
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(
        const_cast<GridModel*>(this), [this] { const_cast<GridModel*>(this)->refresh(); },
        Qt::QueuedConnection);
}

// Raises the column's recorded width if this cell is wider. An amount "   1,234.50" is measured as
// "1,234.50", but a text "  Norte  " as "  Norte", its indent included. The record does not
// shrink, not even when refresh() rereads the table.
void GridModel::noteCell(int column, const QString& shown, bool amount) const {
    const auto c = static_cast<std::size_t>(column);
    // Leading blanks of a text indent it (the rows under a heading); trailing ones fill the field.
    qsizetype end = shown.size();
    while (end > 0 && shown.at(end - 1).isSpace())
        --end;
    qsizetype begin = 0;
    if (amount)
        while (begin < end && shown.at(begin).isSpace())
            ++begin;
    // A cell of blanks alone asks for no room.
    if (end == begin)
        return;
    const int width = m_metrics.horizontalAdvance(shown.mid(begin, end - begin));
    if (width <= m_widestCells[c])
        return;
    m_widestCells[c] = width;
    if (m_widenedPending)
        return;
    m_widenedPending = true;
    // The cells are measured while the view is being answered, so the signal waits until that is
    // over. The pending flag lets one signal stand for all the growth noted before it is sent, in
    // whatever columns.
    QMetaObject::invokeMethod(
        const_cast<GridModel*>(this),
        [this] {
            m_widenedPending = false;
            emit const_cast<GridModel*>(this)->cellsWidened();
        },
        Qt::QueuedConnection);
}

int GridModel::widestCell(int column) const {
    return column >= 0 && column < columnCount() ? m_widestCells[static_cast<std::size_t>(column)] : 0;
}

// Finds each column's field afresh, because a table reopened under the alias may have its fields
// in other places. Position 0 marks a column with no field, either because it names none or
// because the table lacks it; positions count from 1, hence the minus one into the field list.
void GridModel::bindColumns(const xbase::WorkArea& area) {
    const std::vector<xbase::FieldSpec> fields = area.fields();
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        const int pos = m_columns[c].field.isEmpty() ? 0 : area.fieldPos(m_columns[c].field);
        m_fieldPos[c] = pos;
        m_fieldSpecs[c] = pos > 0 ? fields[static_cast<std::size_t>(pos - 1)] : xbase::FieldSpec{};
    }
}

std::vector<std::uint32_t> GridModel::readRows(xbase::WorkArea& area) const {
    std::vector<std::uint32_t> rows;
    // The record count is just a size hint: rows that the filter or deletion hides are not met on
    // the walk.
    rows.reserve(area.recCount());
    KeptRow kept(area);
    for (area.goTop(); !area.eof(); area.skip(1))
        rows.push_back(area.recNo());
    return rows;
}

// Runs from the constructor, after an edit, from the queued request, or when called directly. A
// missing table gives an empty list and takes the reset path, even if the list was empty before.
bool GridModel::refresh() {
    m_refreshPending = false;
    xbase::WorkArea* live = area();
    std::vector<std::uint32_t> rows;
    if (live != nullptr) {
        bindColumns(*live);
        rows = readRows(*live);
    }
    // Must be worked out before the bound values below are overwritten, as it compares the live
    // table with the one read last time.
    const bool sameTable = live != nullptr && live == m_boundArea && live->path() == m_boundPath;
    m_boundArea = live;
    m_boundPath = live != nullptr ? live->path() : QString();
    m_boundRevision = live != nullptr ? live->revision() : 0;
    m_boundOrder = live != nullptr ? live->order() : 0;
    m_boundOrderKey = live != nullptr ? live->orderExpression(live->order()) : QString();
    // The generation moves even when the rows turn out the same, because their contents may
    // differ. This and the bound state must be up to date before any signal goes out: a view may
    // ask for cells while handling it, and would otherwise find the model stale or get old text.
    ++m_generation;
    m_chunk = {};
    if (sameTable && rows == m_recnos) {
        // An empty table has no corner cells to build the range from.
        if (!m_recnos.empty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        return false;
    }
    beginResetModel();
    m_recnos = std::move(rows);
    endResetModel();
    return true;
}

std::uint32_t GridModel::recnoAt(int row) const {
    return row >= 0 && row < rowCount() ? m_recnos[static_cast<std::size_t>(row)] : 0;
}

// Searches from the top, so the cost grows with the number of rows; the list is in table order and
// not sorted by record number.
int GridModel::rowOf(std::uint32_t recno) const {
    for (std::size_t i = 0; i < m_recnos.size(); ++i)
        if (m_recnos[i] == recno)
            return static_cast<int>(i);
    return -1;
}

std::optional<xbase::FieldSpec> GridModel::fieldSpec(int column) const {
    if (column < 0 || column >= columnCount() || m_fieldPos[static_cast<std::size_t>(column)] == 0)
        return std::nullopt;
    return m_fieldSpecs[static_cast<std::size_t>(column)];
}

// The column's own alignment setting outranks the field type: a numeric field set to the left
// counts as not numeric here, and a text set to the right counts as numeric. The column must be in
// range, as it is not checked.
bool GridModel::isNumeric(int column) const {
    const GridColumn& c = m_columns[static_cast<std::size_t>(column)];
    if (c.right)
        return *c.right;
    const auto spec = fieldSpec(column);
    return spec && spec->type == xbase::FieldType::Numeric;
}

xbase::FieldValue GridModel::currentValue(const xbase::WorkArea& area, int column) const {
    const GridColumn& c = m_columns[static_cast<std::size_t>(column)];
    try {
        // A computed cell wins over the field, even when the column names both. Either one reads
        // the row the area stands on, so the caller must have moved there first.
        if (c.value)
            return c.value(area);
        const int pos = m_fieldPos[static_cast<std::size_t>(column)];
        if (pos > 0)
            return area.value(pos);
    } catch (const std::exception&) {
        // a column the table cannot give shows blank
    }
    return QString();
}

xbase::FieldValue GridModel::cellValue(int row, int column) const {
    xbase::WorkArea* live = area();
    const std::uint32_t recno = recnoAt(row);
    // Once the table has changed, a remembered record number may belong to another row or to none,
    // so a stale model answers blank.
    if (live == nullptr || recno == 0 || isStale() || column < 0 || column >= columnCount())
        return QString();
    KeptRow kept(*live);
    live->goTo(recno);
    return currentValue(*live, column);
}

QString GridModel::formatCell(const xbase::FieldValue& value, int column) const {
    const auto spec = fieldSpec(column);
    // A computed number without a field shows two places in the engine's default width.
    const text::FieldShape shape =
        spec ? text::FieldShape{spec->width, spec->decimals} : text::FieldShape{10, 2};
    return text::formatValue(value, m_columns[static_cast<std::size_t>(column)].picture, shape);
}

// Gives the formatted cell, building a new chunk when the row lies outside the present one or the
// generation has moved on. The caller checks staleness and the row's range first. The pointer
// leads into the chunk and holds until the chunk is replaced, so data() copies the text at once.
const QString* GridModel::cachedCell(int row, int column) const {
    if (m_chunk.generation != m_generation || row < m_chunk.first || row >= m_chunk.first + m_chunk.count) {
        xbase::WorkArea* live = area();
        if (live == nullptr)
            return nullptr;
        Chunk chunk;
        chunk.generation = m_generation;
        // Of 1000 rows, row 500 gives first 436 and count 256, rows 436 to 691; row 10 gives first
        // 0; row 990 gives first 926 and a count cut to 74.
        chunk.first = std::max(0, row - kChunkBefore);
        chunk.count = std::min(kChunkRows, rowCount() - chunk.first);
        const int columns = columnCount();
        chunk.cells.reserve(static_cast<std::size_t>(chunk.count * columns));
        // A text shows without the blanks that fill its field: the view would cut a name short to make
        // room for them.
        std::vector<bool> left(static_cast<std::size_t>(columns));
        // Worked out once per column, so that the field type is not looked up again for each cell
        // of the chunk.
        for (int c = 0; c < columns; ++c)
            left[static_cast<std::size_t>(c)] = !isNumeric(c);
        KeptRow kept(*live);
        for (int r = chunk.first; r < chunk.first + chunk.count; ++r) {
            live->goTo(m_recnos[static_cast<std::size_t>(r)]);
            for (int c = 0; c < columns; ++c) {
                const xbase::FieldValue value = currentValue(*live, c);
                QString shown = formatCell(value, c);
                if (left[static_cast<std::size_t>(c)]) {
                    qsizetype end = shown.size();
                    while (end > 0 && shown.at(end - 1) == u' ')
                        --end;
                    shown.truncate(end);
                }
                chunk.cells.push_back(std::move(shown));
                // Measures the stored text, because `shown` has just been moved from. Whether it
                // is an amount depends on the value itself, so a computed number without a field
                // counts as one too.
                noteCell(c, chunk.cells.back(), std::holds_alternative<text::Decimal>(value));
            }
        }
        m_chunk = std::move(chunk);
    }
    // Cells lie row after row: with 5 columns and a chunk starting at row 436, row 500 column 2 is
    // at 64 * 5 + 2 = 322.
    return &m_chunk.cells[static_cast<std::size_t>((row - m_chunk.first) * columnCount() + column)];
}

// The text an editor starts with: the picture is left out, so that the user edits the bare number,
// and a text loses its blanks at both ends.
QVariant GridModel::editText(int row, int column) const {
    const xbase::FieldValue value = cellValue(row, column);
    if (const auto* number = std::get_if<text::Decimal>(&value)) {
        const auto spec = fieldSpec(column);
        return number->toString(spec ? spec->decimals : 2);
    }
    if (const auto* text = std::get_if<QString>(&value))
        return text->trimmed();
    return text::formatValue(value, {});
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: {
        // cachedCell() does not check this itself and would read rows through outdated record
        // numbers. The cell stays blank until the queued refresh() makes the view ask again.
        if (isStale()) {
            requestRefresh();
            return {};
        }
        const QString* cell = cachedCell(row, column);
        return cell != nullptr ? QVariant(*cell) : QVariant();
    }
    case Qt::EditRole:
        return editText(row, column);
    case Qt::BackgroundRole:
        // Positions count from 1: the first row is odd.
        return QBrush(windowsColor((row + 1) % 2 == 0 ? m_style.evenRow : m_style.oddRow));
    case Qt::ForegroundRole: {
        const auto& color = m_columns[static_cast<std::size_t>(column)].color;
        return QBrush(windowsColor(color ? *color : m_style.rowText));
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (isNumeric(column) ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const GridColumn& c = m_columns[static_cast<std::size_t>(section)];
    switch (role) {
    case Qt::DisplayRole:
        return c.heading2.isEmpty() ? c.heading : c.heading + QLatin1Char('\n') + c.heading2;
    case Qt::ForegroundRole:
        return QBrush(windowsColor(m_style.text));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignCenter);
    default:
        return {};
    }
}

void GridModel::setHeading(int column, const QString& first, const QString& second) {
    if (column < 0 || column >= columnCount())
        return;
    // The change is to the model's own copy of the column table. Without a second text the heading
    // falls back to one line.
    m_columns[static_cast<std::size_t>(column)].heading = first;
    m_columns[static_cast<std::size_t>(column)].heading2 = second;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_columns[static_cast<std::size_t>(index.column())].editable)
        result |= Qt::ItemIsEditable;
    return result;
}

// Stores an edited text by the field's type, on the row the area stands on; setData() has moved
// there. False means nothing was taken: no field behind the column, a row lock not obtained, text
// that does not fit the type, or an error from the table.
bool GridModel::writeDefault(xbase::WorkArea& area, int column, const QString& text) const {
    const auto spec = fieldSpec(column);
    if (!spec)
        return false;
    // A lock the row already had belongs to someone else's work, so it is used here and left in
    // place; one taken here is released at the end.
    const bool lockedBefore = area.isRowLocked();
    if (!lockedBefore && !area.tryLockRow())
        return false;
    bool written = true;
    try {
        switch (spec->type) {
        case xbase::FieldType::Character: {
            const bool upper =
                text::Picture::parse(m_columns[static_cast<std::size_t>(column)].picture).upper;
            area.setText(spec->name, upper ? text::formatText(text, u"@!") : text);
            break;
        }
        case xbase::FieldType::Numeric: {
            // Thousands commas are dropped before parsing, so "1,234.50" is read as "1234.50".
            // Blank text stores a default Decimal, while other text that is not a number is
            // refused and the field is left alone.
            const auto number = text::Decimal::parse(QString(text).remove(QLatin1Char(',')));
            written = number.has_value() || text.trimmed().isEmpty();
            if (written)
                area.setNumber(spec->name, number.value_or(text::Decimal()));
            break;
        }
        case xbase::FieldType::Date: {
            const QDate date = text::textToDate(text.trimmed());
            written = date.isValid() || text.trimmed().remove(QLatin1Char('/')).isEmpty();
            if (written)
                area.setDate(spec->name, date);
            break;
        }
        case xbase::FieldType::Logical: {
            // The first letter decides, in either case: "true", "si" and "yes" give true. Whatever
            // else is typed, blank included, stores false and is not refused.
            const QString t = text.trimmed().toUpper();
            area.setLogical(spec->name, t.startsWith(QLatin1Char('T')) || t.startsWith(QLatin1Char('S')) ||
                                            t.startsWith(QLatin1Char('Y')));
            break;
        }
        }
    } catch (const xbase::Error&) {
        // Catching the error here lets the code go on to the unlock below.
        written = false; // a number too wide for its field
    }
    if (!lockedBefore)
        area.unlockRow();
    return written;
}

// A stale model refuses the edit, since its row number could lead to a different record from the
// one the user saw.
bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || isStale())
        return false;
    xbase::WorkArea* live = area();
    const std::uint32_t recno = recnoAt(index.row());
    if (live == nullptr || recno == 0)
        return false;
    live->goTo(recno); // the edited row becomes the table's current row, as it is the grid's
    const GridColumn& column = m_columns[static_cast<std::size_t>(index.column())];
    const QString text = value.toString();
    // A column's own saver replaces writeDefault() altogether, so locking and checking the text
    // are then left to it.
    const bool saved = column.save ? column.save(*live, text) : writeDefault(*live, index.column(), text);
    // Rereads at once and even after a refusal, so listeners of edited() find the model matching
    // the table. The edit may have moved the row within the order, and so the signal carries the
    // column but no row.
    refresh();
    emit edited(index.column(), saved);
    return saved;
}

} // namespace tandoril::gui
