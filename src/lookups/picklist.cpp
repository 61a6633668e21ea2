/*
 * Shows an open xBase table as a modal list and lets the caller act on the chosen row.
 * PickListModel walks the table once to fix the order of record numbers, then fetches cell texts
 * on demand. PickList keeps the view's row and the table's record together: keys and searches move
 * both, while a mouse click moves the view alone until onRow or a double click catches the table
 * up. Key presses arrive through the view's event filter or the dialog itself and meet in
 * handleKey, which passes what it does not use to the caller's handler.
 */
#include "lookups/picklist.h"

#include "appstate/appstate.h"
#include "lookups/virtualkey.h"
#include "platform/gui/color.h"
#include "platform/xbase/workarea.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace tandoril::lookups {

PickListModel::PickListModel(xbase::WorkArea& area, std::vector<PickColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_area(area), m_columns(std::move(columns)) {
    // Record numbers begin at 1, so 0 can stand for "past the end".
    const std::uint32_t start = area.eof() ? 0 : area.recNo();
    m_positions.assign(area.recCount() + 1, -1);
    for (area.goTop(); !area.eof(); area.skip()) {
        // The two vectors are inverses. If three records come in the order 2, 3, 1, m_recnos is
        // {2, 3, 1} and m_positions is {-1, 2, 0, 1}, with entry 0 unused.
        m_positions[area.recNo()] = static_cast<int>(m_recnos.size());
        m_recnos.push_back(area.recNo());
    }
    // The walk ends past the last row, so the starting record is restored; a table that was
    // already past its end goes to its first row instead.
    if (start != 0)
        area.goTo(start);
    else
        area.goTop();
}

int PickListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_recnos.size());
}

int PickListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant PickListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // Reading a row moves the table; the list's own position is kept.
    const bool pastEnd = m_area.eof();
    const std::uint32_t current = pastEnd ? 0 : m_area.recNo();
    m_area.goTo(recnoAt(index.row()));
    QString value = m_area.text(m_columns[static_cast<std::size_t>(index.column())].field);
    // The record after the last one brings the past-the-end state back, so painting cells after a
    // failed search does not give the table a current row.
    if (pastEnd)
        m_area.goTo(m_area.recCount() + 1);
    else
        m_area.goTo(current);
    return value;
}

QVariant PickListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(m_columns.size()))
        return {};
    return m_columns[static_cast<std::size_t>(section)].heading;
}

// Gives -1 both for a number beyond the table and for a record the walk did not meet in the
// current order.
int PickListModel::positionOf(std::uint32_t recno) const {
    return recno < m_positions.size() ? m_positions[recno] : -1;
}

// Products are cut to whole pixels: the defaults give top 75, bottom 362, left 79 and right 750.
// QRect counts both corners, making it 672 by 288.
QRect PickList::placement(int firstColumn, int lastColumn) {
    const int top = static_cast<int>(5 * 15.1), bottom = static_cast<int>(24 * 15.1);
    const int left = static_cast<int>(firstColumn * 7.9), right = static_cast<int>(lastColumn * 7.9);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

PickList::PickList(xbase::WorkArea& area, std::vector<PickColumn> columns, KeyHandler onKey,
                   Pick onDoubleClick, QWidget* parent)
    : QDialog(parent), m_area(area), m_onKey(std::move(onKey)), m_onDoubleClick(std::move(onDoubleClick)) {
    const AppState& state = appState();
    setWindowTitle(QStringLiteral("Selecion de Registros"));
    setModal(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, gui::windowsColor(state.WCOLOR1));
    palette.setColor(QPalette::Window, gui::windowsColor(state.WCOLOR2));
    setPalette(palette);
    setAutoFillBackground(true);
    QFont font(state.OFONTL.family);
    // The sign is dropped because setPixelSize needs a positive size; a height of 0 keeps the
    // default size.
    if (state.OFONTL.height < 0)
        font.setPixelSize(-state.OFONTL.height);
    else if (state.OFONTL.height > 0)
        font.setPixelSize(state.OFONTL.height);
    font.setBold(state.OFONTL.bold);
    setFont(font);
    setGeometry(placement());

    // Widths are copied out first, since columns is moved into the model on the next step and is
    // not to be read afterwards.
    std::vector<int> widths;
    for (const PickColumn& column : columns)
        widths.push_back(column.width);
    m_model = new PickListModel(area, std::move(columns), this);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("list"));
    m_view->setModel(m_model);
    // The list takes the whole dialog, within its margins.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 14, 8, 8);
    layout->addWidget(m_view);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 2);
    for (std::size_t i = 0; i < widths.size(); ++i)
        m_view->setColumnWidth(static_cast<int>(i), widths[i]);
    // Black text on the system's window colour: the dialog's own colours stay outside the list, so that its
    // heading runs on past the last column in the list's colour instead of the dialog's.
    const QPalette system = QApplication::palette();
    QPalette listPalette = m_view->palette();
    listPalette.setColor(QPalette::Window, system.color(QPalette::Window));
    listPalette.setColor(QPalette::WindowText, system.color(QPalette::WindowText));
    listPalette.setColor(QPalette::Text, Qt::black);
    m_view->setPalette(listPalette);
    // The filter sees keys before the table view does; without it the view would handle arrows and
    // letters itself and the table would not follow.
    m_view->installEventFilter(this);
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid())
            return;
        // The table must stand on the clicked row before the callback runs, because the callback
        // reads its values from there.
        m_area.goTo(m_model->recnoAt(index.row()));
        if (m_onDoubleClick)
            m_onDoubleClick(*this);
        accept();
    });
    m_view->setFocus();
    showPosition();
}

bool PickList::onRow() {
    const QModelIndex index = m_view->currentIndex();
    if (!index.isValid() || m_model->rowCount() == 0)
        return false;
    // Needed even though keys move the table too: a mouse click changes the view's current row
    // alone.
    m_area.goTo(m_model->recnoAt(index.row()));
    return true;
}

void PickList::seek(const QString& text) {
    m_area.seek(text);
    showPosition();
}

void PickList::showPosition() {
    // Past the end or on a record outside the model, the selection is cleared, so onRow then
    // answers false.
    const int position = m_area.eof() ? -1 : m_model->positionOf(m_area.recNo());
    if (position < 0) {
        m_view->selectionModel()->clear();
        m_view->setCurrentIndex(QModelIndex());
        m_view->scrollToBottom();
        return;
    }
    const QModelIndex index = m_model->index(position, 0);
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index, QAbstractItemView::PositionAtTop);
}

void PickList::keyDown(int keyCode, bool control) {
    handleKey(keyCode, control);
}

// True means the key is used up; false lets Qt's own handling go on.
bool PickList::handleKey(int keyCode, bool control) {
    const int rows = m_model->rowCount();
    auto moveTo = [&](int row) {
        if (rows == 0)
            return;
        // Targets beyond either end stop at the first or last row: from row 3, a page of 10 up
        // gives -7, which becomes 0.
        row = std::clamp(row, 0, rows - 1);
        m_view->setCurrentIndex(m_model->index(row, 0));
        m_area.goTo(m_model->recnoAt(row));
    };
    // Without a current row, current is one past the last. With 10 rows, Up then goes to row 9,
    // and Down is sent there by its own test.
    const int current = m_view->currentIndex().isValid() ? m_view->currentIndex().row() : rows;
    // An empty list has a row height of 0, so the inner max prevents a division by zero; the outer
    // one makes a page at least one row.
    const int page = std::max(1, m_view->viewport()->height() / std::max(1, m_view->rowHeight(0)));
    switch (keyCode) {
    case 9:   // Tab
    case 112: // F1
        return true;
    case 27: // Esc
        reject();
        return true;
    case 33:
        moveTo(control ? 0 : current - page);
        return true;
    case 34:
        moveTo(control ? rows - 1 : current + page);
        return true;
    case 35:
        moveTo(rows - 1);
        return true;
    case 36:
        moveTo(0);
        return true;
    case 38:
        moveTo(current - 1);
        return true;
    case 40:
        moveTo(current >= rows ? rows - 1 : current + 1);
        return true;
    case 37:
    case 39: {
        QScrollBar* bar = m_view->horizontalScrollBar();
        bar->setValue(bar->value() + (keyCode == 37 ? -bar->singleStep() : bar->singleStep()));
        return true;
    }
    // Code 0 is a key virtualKeyCode does not know.
    case 0:
        return false;
    default:
        // The key counts as used whatever the handler does with it, even when there is no handler.
        if (m_onKey)
            m_onKey(*this, keyCode);
        return true;
    }
}

void PickList::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(virtualKeyCode(*event), event->modifiers().testFlag(Qt::ControlModifier)))
        QDialog::keyPressEvent(event);
}

bool PickList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (handleKey(virtualKeyCode(*key), key->modifiers().testFlag(Qt::ControlModifier)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tandoril::lookups
