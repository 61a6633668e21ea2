/*
 * Moves a work area's cursor over the rows of its current order. Each move takes the reachable
 * positions from range(), searches them with forward() or backward() for a row that is neither
 * deleted nor refused by the filter, and ends in place() or goPastEnd(). Filter and locate
 * conditions read the candidate row through the work area itself, so a search shifts m_recno as it
 * goes. Opening, closing or choosing an order leaves the cursor on its record; a later skip finds
 * that record's position in the new order.
 */
#include "platform/xbase/workarea.h"

#include "platform/xbase/areaorder.h"
#include "platform/xbase/error.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workspace.h"

#include <algorithm>

// Moves, locate, orders, seek and scope of a work area.
namespace tandoril::xbase {

using detail::AreaOrder;

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

} // namespace

// The rows of the current order that moves may reach: natural order, or the positions of an index inside
// its scope.
struct WorkArea::Range {
    const detail::RecordList* entries = nullptr; // null: natural order
    // Half-open: low is reachable and high is not. A natural order of 5 rows is 0 to 5, and low ==
    // high means no rows.
    std::size_t low = 0;
    std::size_t high = 0;

    std::uint32_t recnoAt(std::size_t position) const {
        return entries != nullptr ? (*entries)[position] : static_cast<std::uint32_t>(position + 1);
    }
};

// --- moves -----------------------------------------------------------------------------------------------

AreaOrder* WorkArea::currentOrder() {
    return m_order == 0 ? nullptr : &m_orders[static_cast<std::size_t>(m_order - 1)];
}

AreaOrder& WorkArea::requireOrder() {
    AreaOrder* order = currentOrder();
    if (order == nullptr)
        throw Error(QStringLiteral("La tabla %1 (%2) no tiene un índice activo.").arg(path(), m_alias));
    return *order;
}

// The bounds are kept in the order and worked out again only when the index version has changed or
// a scope change has reset boundsVersion. The result points into the index's own entries, so take
// a new Range after anything that may change them.
WorkArea::Range WorkArea::range() {
    Range range;
    AreaOrder* order = currentOrder();
    if (order == nullptr) {
        range.high = m_table->count();
        return range;
    }
    detail::OrderIndex& index = *order->index;
    index.ensureCurrent();
    range.entries = &index.entries();
    if (order->boundsVersion != index.version()) {
        order->low = order->scopeTop ? index.lowerBound(*order->scopeTop) : 0;
        order->high = order->scopeBottom ? index.upperBound(*order->scopeBottom) : index.entries().size();
        // A top above the bottom would give a range that ends before it starts: bounds of 7 and 3
        // become 7 and 7, an empty range.
        order->high = std::max(order->low, order->high);
        order->boundsVersion = index.version();
    }
    range.low = order->low;
    range.high = order->high;
    return range;
}

// Needs a current row: at record 0 the subtraction would wrap, so callers test m_pastEnd first.
// The position kept by place() saves a search, but goTo() changes the record without updating it,
// hence the check that the entry there is still m_recno.
std::size_t WorkArea::positionOf(const Range& range) {
    if (range.entries == nullptr)
        return m_recno - 1;
    const detail::OrderIndex* index = currentOrder()->index.get();
    const auto& entries = *range.entries;
    if (m_cachedIndex == index && m_cachedVersion == index->version() && m_cachedPosition < entries.size() &&
        entries[m_cachedPosition] == m_recno)
        return m_cachedPosition;
    return index->positionOf(m_recno);
}

// Deleted rows are refused first, so the filter never runs on one. With a filter set, the cursor
// is left on recno whatever the answer, so callers keep their own position.
bool WorkArea::visible(std::uint32_t recno) {
    if (m_table->isDeleted(recno))
        return false;
    if (!m_filter)
        return true;
    m_recno = recno; // the filter reads the candidate row
    m_pastEnd = false;
    return m_filter(*this);
}

// A start before the scope is raised to its low end: from 4 in a range of 10 to 20 begins at 10.
std::size_t WorkArea::forward(const Range& range, std::size_t from, bool walking) {
    for (std::size_t position = std::max(from, range.low); position < range.high; ++position) {
        // A walk in index order reads records all over the table: ask for the ones ahead early.
        if (walking && range.entries != nullptr && position + 8 < range.high)
            __builtin_prefetch(m_table->record((*range.entries)[position + 8]));
        if (visible(range.recnoAt(position)))
            return position;
    }
    return kNone;
}

// The unsigned position starts one too high and is lowered in the test, so it can reach 0 without
// wrapping into the loop: from 2 with low 0 visits 2, 1 and 0. The early return keeps high - 1
// from wrapping.
std::size_t WorkArea::backward(const Range& range, std::size_t from) {
    if (range.high == 0)
        return kNone;
    for (std::size_t position = std::min(from, range.high - 1) + 1; position-- > range.low;) {
        if (visible(range.recnoAt(position)))
            return position;
    }
    return kNone;
}

// Remembers the index position so that a following skip need not look the record up. It leaves
// m_found alone; seek and locateFrom set it afterwards.
void WorkArea::place(const Range& range, std::size_t position) {
    m_recno = range.recnoAt(position);
    m_pastEnd = m_eof = m_bof = false;
    if (range.entries != nullptr) {
        m_cachedIndex = currentOrder()->index.get();
        m_cachedVersion = m_cachedIndex->version();
        m_cachedPosition = position;
    }
}

void WorkArea::goPastEnd(bool bof) {
    m_recno = 0;
    m_pastEnd = true;
    m_eof = true;
    m_bof = bof;
}

void WorkArea::goTop() {
    m_found = false;
    const Range r = range();
    const std::size_t position = forward(r, r.low);
    if (position == kNone)
        goPastEnd(true);
    else
        place(r, position);
}

void WorkArea::goBottom() {
    m_found = false;
    const Range r = range();
    const std::size_t position = r.high == 0 ? kNone : backward(r, r.high - 1);
    if (position == kNone)
        goPastEnd(true);
    else
        place(r, position);
}

void WorkArea::skip(int rows) {
    m_found = false;
    if (rows == 0)
        return;
    const Range r = range();
    if (rows > 0) {
        if (m_pastEnd) {
            m_eof = true;
            m_bof = false;
            return;
        }
        // Taken before the search, as the filter moves m_recno. Each round passes to the next
        // visible row; if they run out, the cursor ends on the blank row and not on the last one
        // reached.
        std::size_t position = positionOf(r);
        for (; rows > 0; --rows) {
            const std::size_t next = forward(r, position + 1, true);
            if (next == kNone) {
                goPastEnd(false);
                return;
            }
            position = next;
        }
        place(r, position);
        return;
    }
    // From past the end the walk starts at high, so skip(-1) there gives the last visible row.
    std::size_t position = m_pastEnd ? r.high : positionOf(r);
    for (; rows < 0; ++rows) {
        const std::size_t previous = position == 0 ? kNone : backward(r, position - 1);
        if (previous == kNone) {
            // Ran off the front: back to the first visible row. bof is set after goTop, because
            // place() clears it.
            goTop();
            m_bof = true;
            return;
        }
        position = previous;
    }
    place(r, position);
}

void WorkArea::goTo(std::uint32_t recno) {
    m_found = false;
    if (recno < 1 || recno > m_table->count()) {
        goPastEnd(false);
        return;
    }
    m_recno = recno;
    m_pastEnd = m_eof = m_bof = false;
}

void WorkArea::setFilter(Condition condition) {
    m_filter = std::move(condition);
}

void WorkArea::clearFilter() {
    m_filter = nullptr;
}

bool WorkArea::locateFrom(const Range& range, std::size_t from) {
    for (std::size_t position = forward(range, from); position != kNone;
         position = forward(range, position + 1)) {
        // Without a filter, visible() does not move the cursor, so the row must be made current
        // here before the condition reads it.
        m_recno = range.recnoAt(position);
        m_pastEnd = false;
        if (m_locate(*this)) {
            place(range, position);
            m_found = true;
            return true;
        }
    }
    // Past the end, so a later continueLocate() returns false at once instead of starting over.
    goPastEnd(false);
    m_found = false;
    return false;
}

bool WorkArea::locate(Condition condition) {
    m_locate = std::move(condition);
    const Range r = range();
    return locateFrom(r, r.low);
}

bool WorkArea::continueLocate() {
    if (!m_locate || m_pastEnd) {
        m_found = false;
        return false;
    }
    const Range r = range();
    return locateFrom(r, positionOf(r) + 1);
}

// --- orders ----------------------------------------------------------------------------------------------

void WorkArea::addOrders(const QString& fileKey, bool makeCurrent, const QString& currentTag) {
    const Workspace::IndexFile& file = m_workspace.m_indexFiles.at(fileKey);
    std::vector<AreaOrder> orders;
    for (const Workspace::IndexTag& tag : file.tags) {
        AreaOrder order;
        order.fileKey = file.key;
        order.tag = tag.name;
        // Every new order is attached before m_orders is touched, so a failure here leaves the
        // open ones as they were.
        order.index = m_table->attachIndex(file.key, tag.name, tag.expression);
        orders.push_back(std::move(order));
    }
    // The current order is remembered by file and tag, since its number may shift: if B's only
    // order is third after two tags of A, opening A again with three tags makes it fourth.
    const AreaOrder* current = currentOrder();
    const QString currentFile = current != nullptr ? current->fileKey : QString();
    const QString currentName = current != nullptr ? current->tag : QString();

    // A file already open keeps its place among the orders; a new one goes last.
    const auto firstOfFile = std::find_if(m_orders.begin(), m_orders.end(),
                                          [&](const AreaOrder& o) { return o.fileKey == fileKey; });
    std::size_t insertAt = static_cast<std::size_t>(firstOfFile - m_orders.begin());
    std::erase_if(m_orders, [&](const AreaOrder& o) { return o.fileKey == fileKey; });
    insertAt = std::min(insertAt, m_orders.size());
    m_orders.insert(m_orders.begin() + static_cast<std::ptrdiff_t>(insertAt),
                    std::make_move_iterator(orders.begin()), std::make_move_iterator(orders.end()));
    m_table->dropUnusedIndexes();

    // Gives the 1-based number, or 0, the natural order, when the tag is no longer there.
    auto orderOf = [this](const QString& key, const QString& tag) {
        for (std::size_t i = 0; i < m_orders.size(); ++i) {
            if (m_orders[i].fileKey == key && m_orders[i].tag.compare(tag, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i) + 1;
        }
        return 0;
    };
    const QString& firstTag = file.tags.front().name;
    if (makeCurrent)
        m_order = orderOf(fileKey, currentTag.isEmpty() ? firstTag : currentTag);
    else if (!currentFile.isEmpty())
        m_order = orderOf(currentFile, currentName);
    else
        m_order = orderOf(fileKey, firstTag); // with no order, the first one opened takes control
}

void WorkArea::createIndex(const QString& file, const QString& expression) {
    detail::KeyExpression::parse(expression, m_table->fields(), path()); // refused before anything changes
    const Workspace::IndexFile& index = m_workspace.registerIndex(file, false, QString(), expression);
    addOrders(index.key, true, QString());
    goTop();
}

void WorkArea::createTag(const QString& file, const QString& tag, const QString& expression) {
    detail::KeyExpression::parse(expression, m_table->fields(), path());
    const Workspace::IndexFile& index = m_workspace.registerIndex(file, true, tag, expression);
    addOrders(index.key, true, tag);
    goTop();
}

void WorkArea::openIndex(const QString& file) {
    const Workspace::IndexFile* index = m_workspace.findIndexFile(file);
    if (index == nullptr)
        throw Error(QStringLiteral("No se encuentra el índice %1 de la tabla %2.").arg(file, path()));
    addOrders(index->key, false, QString());
}

void WorkArea::closeIndexes() {
    m_orders.clear();
    m_order = 0;
    m_table->dropUnusedIndexes();
}

bool WorkArea::setOrder(int order) {
    if (order < 0 || order > orderCount())
        return false;
    m_order = order;
    return true;
}

// When two open files hold the same tag name, the lowest-numbered order wins.
bool WorkArea::setOrder(const QString& tag) {
    for (std::size_t i = 0; i < m_orders.size(); ++i) {
        if (m_orders[i].tag.compare(tag.trimmed(), Qt::CaseInsensitive) == 0) {
            m_order = static_cast<int>(i) + 1;
            return true;
        }
    }
    return false;
}

int WorkArea::orderCount() const {
    return static_cast<int>(m_orders.size());
}

QString WorkArea::orderName(int order) const {
    return order >= 1 && order <= orderCount() ? m_orders[static_cast<std::size_t>(order - 1)].tag
                                               : QString();
}

QString WorkArea::orderExpression(int order) const {
    return order >= 1 && order <= orderCount()
               ? m_orders[static_cast<std::size_t>(order - 1)].index->key().text()
               : QString();
}

bool WorkArea::seek(const FieldValue& key) {
    AreaOrder& order = requireOrder();
    const auto probe = order.index->key().probe(key);
    if (!probe)
        throw Error(QStringLiteral("La clave buscada no es del tipo del índice %1 de la tabla %2.")
                        .arg(order.tag, path()));
    // range() brings the index up to date, so it must come before lowerBound.
    const Range r = range();
    // forward() passes over hidden rows and may land on a greater key, so the key found is
    // compared again: with keys 10, 20 and 30 and row 20 deleted, a seek of 20 lands on 30, counts
    // as not found, and stays there only with soft seek.
    const std::size_t position = forward(r, order.index->lowerBound(*probe));
    if (position != kNone && order.index->compare(r.recnoAt(position), *probe) == 0) {
        place(r, position);
        m_found = true;
        return true;
    }
    m_found = false;
    if (position != kNone && m_workspace.softSeek())
        place(r, position);
    else
        goPastEnd(false);
    return false;
}

// A null pointer leaves that bound as it was. The cursor does not move, even when its row falls
// outside the new scope.
void WorkArea::setScopeBound(const FieldValue* top, const FieldValue* bottom) {
    AreaOrder& order = requireOrder();
    auto probeOf = [&](const FieldValue& value) {
        auto probe = order.index->key().probe(value);
        if (!probe)
            throw Error(QStringLiteral("El límite no es del tipo del índice %1 de la tabla %2.")
                            .arg(order.tag, path()));
        return *probe;
    };
    if (top != nullptr)
        order.scopeTop = probeOf(*top);
    if (bottom != nullptr)
        order.scopeBottom = probeOf(*bottom);
    // Makes the stored low and high stale, so the next range() works them out from the new scope.
    order.boundsVersion = UINT64_MAX;
}

void WorkArea::setScope(const FieldValue& top, const FieldValue& bottom) {
    setScopeBound(&top, &bottom);
}

void WorkArea::setScopeTop(const FieldValue& top) {
    setScopeBound(&top, nullptr);
}

void WorkArea::setScopeBottom(const FieldValue& bottom) {
    setScopeBound(nullptr, &bottom);
}

// Does nothing in natural order, where the setters throw. Scopes of the other orders remain.
void WorkArea::clearScope() {
    if (AreaOrder* order = currentOrder()) {
        order->scopeTop.reset();
        order->scopeBottom.reset();
        order->boundsVersion = UINT64_MAX;
    }
}

} // namespace tandoril::xbase
