#pragma once

#include "platform/sql/value.h"

#include <QAnyStringView>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandoril::sql {

class ColumnStore;

// The rows of one query, read whole into memory, with a cursor. A new record set is on its first row, or at
// its end when the query gave no rows; a default-constructed one (an empty slot) has no columns and no rows.
// Columns are found by name without regard to case; a name written with a table alias ("cc0.codigo") is found
// by its bare name. Values are kept column by column in compact form (texts as UTF-8, numbers as decimals).
class RecordSet {
public:
    RecordSet();
    ~RecordSet();
    RecordSet(const RecordSet& other);
    RecordSet& operator=(const RecordSet& other);
    RecordSet(RecordSet&&) noexcept;
    RecordSet& operator=(RecordSet&&) noexcept;

    // The cursor operations of the system.
    bool Eof() const { return m_cursor >= m_rows; }
    bool Bof() const { return m_rows == 0 || m_cursor < 0; }
    void MoveFirst() { m_cursor = 0; }
    void MoveNext() {
        if (m_cursor < m_rows)
            ++m_cursor;
    }
    // The named column of the current row; NULL (and a warning) for an unknown column or at the end.
    Value Fields(QAnyStringView name) const;

    // Whole-set access.
    qsizetype rowCount() const { return m_rows; }
    int columnCount() const { return static_cast<int>(m_names.size()); }
    QString columnName(int column) const { return m_names.value(column); }
    QStringList columnNames() const { return m_names; }
    // Index of the named column, or -1.
    int columnIndex(QAnyStringView name) const;
    Value value(qsizetype row, int column) const;
    // The UTF-8 bytes of a text value as the set keeps them, without making a QString; none for NULL, for
    // values of other kinds and for columns of mixed kinds (read those with value()). Valid while the set is.
    std::optional<std::string_view> utf8(qsizetype row, int column) const;
    qsizetype cursor() const { return m_cursor; }
    bool isEmpty() const { return m_rows == 0; }

    friend bool operator==(const RecordSet& a, const RecordSet& b);

private:
    friend class RecordSetBuilder;
    QStringList m_names;
    std::vector<QString> m_keys; // bare lower-case names
    std::vector<std::unique_ptr<ColumnStore>> m_columns;
    qsizetype m_rows = 0;
    qsizetype m_cursor = 0;
};

// Builds a record set row by row: each row appends one value to every column, in column order, then endRow().
class RecordSetBuilder {
public:
    explicit RecordSetBuilder(const QStringList& columnNames);
    ~RecordSetBuilder();

    void appendNull();
    void append(const Value& value);
    // Fast forms for the database readers.
    void appendText(std::string_view utf8);
    void appendText(const QString& text);
    void appendNumber(const Decimal& number);
    void appendDate(const QDate& date);
    void endRow();

    // The rows built so far, on their first row, to be read in place; restart() then empties them for the
    // next chunk and keeps their storage.
    RecordSet& rows();
    void restart();
    RecordSet finish();

private:
    ColumnStore& current();
    QStringList m_names;
    RecordSet m_set;
    int m_column = 0;
};

// A text value's UTF-8 bytes without making a QString: the set's own where it keeps them (utf8()), else the
// value's text written into `scratch`; none for NULL or an unknown column. For reading many rows quickly.
std::optional<std::string_view> textUtf8(const RecordSet& set, qsizetype row, int column,
                                         std::string& scratch);

// Text of a whole record set, one line per row, for test messages.
QString describe(const RecordSet& set);

} // namespace tandoril::sql
