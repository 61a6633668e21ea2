#pragma once

#include "platform/text/decimal.h"
#include "platform/xbase/field.h"
#include "platform/xbase/options.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tandoril::xbase {

class Workspace;
namespace detail {
class Table;
class OrderIndex;
struct AreaOrder;
} // namespace detail

// A table open under an alias: its current row, order, filter, scope and locks. Every work area of the same
// file shares one table in memory and sees the changes of the others at once, indexes included.
//
// Rows flagged as deleted are hidden from every move (top, bottom, skip, seek, locate); so are rows that the
// filter refuses and, in an index order, keys outside the order's scope. Past the last row lies a blank row
// (eof): it reads as blanks, zero, the empty date and false, and writing to it changes nothing.
class WorkArea {
public:
    using Condition = std::function<bool(const WorkArea&)>;

    WorkArea(const WorkArea&) = delete;
    WorkArea& operator=(const WorkArea&) = delete;
    ~WorkArea();

    const QString& alias() const { return m_alias; }
    QString path() const; // the file on disk
    bool isExclusive() const { return m_exclusive; }

    // Structure.
    std::vector<FieldSpec> fields() const;
    int fieldCount() const;
    int fieldPos(QAnyStringView name) const; // 1-based; 0 when the table has no such field
    // The field by position for writing many rows, found once; by its name (a literal, which the reference
    // views) when the table has no such field, so that a read or write of it throws naming it.
    FieldRef fieldRef(const char* name) const;

    // Position. Record numbers are physical and 1-based; recCount() counts deleted rows too.
    void goTop();
    void goBottom();
    void skip(int rows = 1);
    void goTo(std::uint32_t recno); // any row, hidden or not; out of range gives the row past the end
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool found() const { return m_found; }
    std::uint32_t recNo() const;
    std::uint32_t recCount() const;
    bool isDeleted() const;

    // Fields by name (without case) or 1-based position; a missing field or a read of the wrong type
    // throws Error. Text reads with its trailing blanks.
    QString text(FieldRef field) const; // any type: the stored characters
    text::Decimal number(FieldRef field) const;
    QDate date(FieldRef field) const; // null for the empty date
    bool logical(FieldRef field) const;
    FieldValue value(FieldRef field) const;

    // Writes: text is cut or blank-padded to the width; numbers are rounded half away from zero to the
    // field's decimals and refused with Error when they do not fit its width.
    void setText(FieldRef field, const QString& value);
    // setText of UTF-8 text (as a record set keeps it), without making a QString.
    void setTextUtf8(FieldRef field, std::string_view utf8);
    void setNumber(FieldRef field, const text::Decimal& value);
    void setDate(FieldRef field, const QDate& value);
    void setLogical(FieldRef field, bool value);
    void setValue(FieldRef field, const FieldValue& value);

    // Rows.
    // Appends a blank row and makes it current (locked for this handle on a shared table). On a shared table
    // whose append lock another holder keeps, nothing is appended: netErr() is set and the work area stands
    // on the blank row past the end.
    bool tryAppend();
    bool netErr() const { return m_netErr; }
    void deleteRow(); // flags the current row; it stays current but is hidden from every move
    void zap();       // removes every row; the table must be open exclusively
    // Takes out the rows after the first `kept` (what a failed fill appended): every row when the table is
    // open exclusively and none is kept, otherwise each flagged as deleted. Leaves the table at its top.
    void dropRowsAfter(std::uint32_t kept);
    // Puts the rows after the first `kept` in the order of the fields' values, rows of equal values in the
    // order they had: texts as the books compare them (without case and trailing blanks), dates by day, the
    // empty date first. Text and date fields only; the table must be open exclusively or locked by this
    // handle, with no row locked. Leaves the table at its top; gives the old number of each record, in the
    // records' new order.
    std::vector<std::uint32_t> sortRows(std::uint32_t kept, const std::vector<FieldRef>& fields);
    // The same with a last key kept beside the table: `tail` holds a UTF-8 text for each row after the first
    // `kept`, in record order, compared as a text field `tailWidth` characters wide would compare it.
    std::vector<std::uint32_t> sortRows(std::uint32_t kept, const std::vector<FieldRef>& fields,
                                        const std::vector<std::string>& tail, int tailWidth);
    // Appends the rows of another table file that are not flagged deleted, fields matched by name without
    // case (fields of another type stay blank); ends on the last row appended.
    void appendFrom(const QString& path);

    // Filter and locate.
    void setFilter(Condition condition);
    void clearFilter();
    bool locate(Condition condition); // the first visible row from the top, in the current order
    bool continueLocate();            // the next one

    // Orders. An index "file" is kept by the workspace under its path (matched without case): a single-key
    // file (".ntx" by default) holds one order named after the file; a compound file (".cdx") holds named
    // tags. Creating one builds it over the rows, opens it on this work area and makes it the current order.
    void createIndex(const QString& file, const QString& expression);
    void createTag(const QString& file, const QString& tag, const QString& expression);
    void openIndex(const QString& file); // its orders follow the open ones; the first becomes current when
                                         // there was no order
    void closeIndexes();                 // back to the natural order
    bool setOrder(int order);            // 0 = natural order; false (and no change) when out of range
    bool setOrder(const QString& tag);
    int order() const { return m_order; }
    int orderCount() const;
    QString orderName(int order) const;
    QString orderExpression(int order) const;

    // Seek on the current order: a text key matches the first key that begins with it (trailing blanks
    // count); a numeric key must be a number, a date key a date or its yyyymmdd text. Not found: the blank
    // row past the end, or with the workspace's soft seek on the first greater key.
    bool seek(const FieldValue& key);
    void setScope(const FieldValue& top, const FieldValue& bottom);
    void setScopeTop(const FieldValue& top);
    void setScopeBottom(const FieldValue& bottom);
    void clearScope();

    // Locks; an attempt never waits. tryLockRow() keeps one row lock per handle: locking a row releases the
    // handle's other row locks. lastLockHolder() tells who held the lock that made the last attempt fail.
    bool tryLockRow();
    void unlockRow();
    bool tryLockTable();
    void unlockAll();
    bool isRowLocked() const;
    LockHolder lastLockHolder() const { return m_lastLockHolder; }

    void flush(); // writes pending changes of the table now
    // Changes with every change of the table's rows through any handle (for views over the table).
    std::uint64_t revision() const;

private:
    friend class Workspace;
    struct Range;

    WorkArea(Workspace& workspace, int id, QString alias, std::shared_ptr<detail::Table> table,
             bool exclusive);
    void release();
    void forget(); // lets go of the table whose handle it has given up, its unused indexes dropped

    int resolve(FieldRef field) const;
    int resolveTyped(FieldRef field, FieldType type) const;
    const char* fieldBytes(int field) const;
    void write(int field, const char* bytes);

    detail::AreaOrder* currentOrder();
    detail::AreaOrder& requireOrder();
    Range range();
    std::size_t positionOf(const Range& range);
    bool visible(std::uint32_t recno);
    std::size_t forward(const Range& range, std::size_t from, bool walking = false);
    std::size_t backward(const Range& range, std::size_t from);
    void place(const Range& range, std::size_t position);
    void goPastEnd(bool bof);
    bool locateFrom(const Range& range, std::size_t from);
    void addOrders(const QString& fileKey, bool makeCurrent, const QString& currentTag);
    void setScopeBound(const FieldValue* top, const FieldValue* bottom);

    Workspace& m_workspace;
    int m_id;
    QString m_alias;
    std::shared_ptr<detail::Table> m_table;
    bool m_exclusive;

    std::uint32_t m_recno = 0; // valid when not past the end
    bool m_pastEnd = true;
    bool m_eof = true;
    bool m_bof = true;
    bool m_found = false;
    bool m_netErr = false;
    LockHolder m_lastLockHolder = LockHolder::None;

    std::vector<detail::AreaOrder> m_orders;
    int m_order = 0;
    const detail::OrderIndex* m_cachedIndex = nullptr;
    std::uint64_t m_cachedVersion = 0;
    std::size_t m_cachedPosition = 0;

    Condition m_filter;
    Condition m_locate;
};

} // namespace tandoril::xbase
