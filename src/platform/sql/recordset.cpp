/*
 * Keeps the rows of one query in memory column by column and gives them back as values or as UTF-8
 * bytes. Rows enter through RecordSetBuilder, which hands each value to the next column's
 * ColumnStore and counts a row only at endRow(); RecordSet then reads a cell by row and column, or
 * by name at its cursor. A store takes its form from the first value that is not NULL and turns to
 * a list of values when another kind arrives. After finish() the builder's columns are gone, so
 * restart() must run before it takes more rows.
 */
#include "platform/sql/recordset.h"

#include <QDebug>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tandoril::sql {

namespace {

// A growing sequence kept in blocks of fixed size: appending never copies what is already there, and
// clear() keeps the blocks, so that a reader filling chunk after chunk allocates only for the first.
template <class T> class Blocks {
public:
    std::size_t size() const { return m_size; }
    void push_back(const T& value) {
        const std::size_t block = m_size >> kShift;
        // Blocks kept by clear() are still in the list, so a new one is made only once they are
        // used up.
        if (block == m_blocks.size()) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(kBlock);
        }
        m_blocks[block].push_back(value);
        ++m_size;
    }
    void emplace_back() { push_back(T{}); }
    // No bounds check: index must be below size(). Index 2500 is in block 2500 >> 10 = 2, at place
    // 2500 & 1023 = 452.
    const T& operator[](std::size_t index) const { return m_blocks[index >> kShift][index & (kBlock - 1)]; }
    void clear() {
        for (std::vector<T>& block : m_blocks)
            block.clear();
        m_size = 0;
    }

private:
    static constexpr std::size_t kShift = 10;
    static constexpr std::size_t kBlock = std::size_t(1) << kShift;
    std::vector<std::vector<T>> m_blocks;
    std::size_t m_size = 0;
};

} // namespace

// The values of one column. A column whose values are all of one kind (or NULL) keeps them in a typed store;
// a column that meets a second kind (SQLite keeps any value in any column) falls back to a list of values.
// Texts are packed into blocks of growing size, so that no reallocation ever copies the whole column.
// clear() empties the column and keeps its storage for the next chunk of a reading.
class ColumnStore {
public:
    qsizetype size() const { return m_size; }

    void clear() {
        m_mode = Mode::Undecided;
        m_size = 0;
        m_null.clear();
        m_textRefs.clear();
        for (std::string& block : m_blocks)
            block.clear();
        // Packing starts again at the first kept block; otherwise the emptied blocks before the
        // current one would stay unused.
        m_currentBlock = 0;
        m_bigTexts.clear();
        m_numbers.clear();
        m_days.clear();
        m_mixed.clear();
    }

    // A typed store gets a placeholder, so that a row number is the same index there and in
    // m_null. A mixed column keeps NULL as an empty Value and does not use m_null.
    void appendNull() {
        switch (m_mode) {
        case Mode::Undecided:
            break;
        case Mode::Text:
            // Reference 0 could also be an empty text at the start of block 0; only m_null tells
            // the two apart.
            m_textRefs.push_back(0);
            break;
        case Mode::Number:
            m_numbers.emplace_back();
            break;
        case Mode::Date:
            m_days.push_back(0);
            break;
        case Mode::Mixed:
            m_mixed.emplace_back();
            ++m_size;
            return;
        }
        m_null.push_back(true);
        ++m_size;
    }

    void appendText(std::string_view utf8) {
        // enter() comes before any storing, as it may move the earlier rows to the list; on false
        // this value must follow them there.
        if (!enter(Mode::Text))
            return appendMixed(
                Value::text(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))));
        m_textRefs.push_back(storeText(utf8));
        m_null.push_back(false);
        ++m_size;
    }

    void appendNumber(const Decimal& number) {
        if (!enter(Mode::Number))
            return appendMixed(Value::number(number));
        m_numbers.push_back(number);
        m_null.push_back(false);
        ++m_size;
    }

    void appendDate(const QDate& date) {
        // Tested before enter(), so that an invalid date does not settle the kind of an undecided
        // column.
        if (!date.isValid())
            return appendNull();
        if (!enter(Mode::Date))
            return appendMixed(Value::date(date));
        m_days.push_back(date.toJulianDay());
        m_null.push_back(false);
        ++m_size;
    }

    void append(const Value& value) {
        switch (value.type()) {
        case Value::Type::Null:
            return appendNull();
        case Value::Type::Text:
            return appendText(value.toString().toUtf8().toStdString());
        case Value::Type::Number:
            return appendNumber(value.toDecimal());
        case Value::Type::Date:
            return appendDate(value.toDate());
        case Value::Type::DateTime:
        case Value::Type::Bytes:
            // The result is not needed: undecided, typed or already mixed, the column is mixed
            // after this call, with its earlier rows in m_mixed.
            enter(Mode::Mixed);
            return appendMixed(value);
        }
    }

    Value at(qsizetype row) const {
        if (row < 0 || row >= m_size)
            return {};
        const auto index = static_cast<size_t>(row);
        // Must come before the look into m_null, which is empty in a mixed column.
        if (m_mode == Mode::Mixed)
            return m_mixed[index];
        if (m_mode == Mode::Undecided || m_null[index])
            return {};
        switch (m_mode) {
        case Mode::Text:
            return Value::text(textAt(m_textRefs[index]));
        case Mode::Number:
            return Value::number(m_numbers[index]);
        case Mode::Date:
            return Value::date(QDate::fromJulianDay(m_days[index]));
        default:
            return {};
        }
    }

    // NULL gives nullopt, while an empty text gives a view of length 0. The view ends with clear()
    // or a switch to mixed, as both drop the bytes.
    std::optional<std::string_view> utf8At(qsizetype row) const {
        if (m_mode != Mode::Text || row < 0 || row >= m_size || m_null[static_cast<size_t>(row)])
            return std::nullopt;
        const quint64 ref = m_textRefs[static_cast<size_t>(row)];
        const quint64 length = ref & kBigLength;
        if (length == kBigLength)
            return std::string_view(m_bigTexts[ref >> 20]);
        return std::string_view(m_blocks[ref >> 40]).substr((ref >> 20) & 0xFFFFF, length);
    }

private:
    enum class Mode { Undecided, Text, Number, Date, Mixed };

    // A text reference packs block (24 bits), offset in the block (20 bits) and length (20 bits); a text of
    // kBigLength bytes or more lives in m_bigTexts and its reference holds the index there instead.
    static constexpr quint64 kBigLength = (1u << 20) - 1;
    static constexpr size_t kMaxBlock = size_t(1) << 20;

    // Switches an undecided column to `mode`; false when the column holds another kind (then it is mixed).
    bool enter(Mode mode) {
        if (m_mode == mode)
            return true;
        if (m_mode == Mode::Undecided) {
            m_mode = mode;
            // The rows so far are all NULL and have no placeholders yet, so they are appended
            // again under the new mode. After three NULLs, a first text finds three references of
            // 0 before it and lands at index 3, its row number.
            const qsizetype nulls = m_size;
            m_size = 0;
            m_null.clear();
            for (qsizetype i = 0; i < nulls; ++i)
                appendNull();
            return true;
        }
        if (m_mode != Mode::Mixed)
            toMixed();
        return false;
    }

    // at() needs the old mode, size and stores, so all values are copied out before clear(), which
    // also resets m_size; hence the saved count.
    void toMixed() {
        std::deque<Value> values;
        for (qsizetype i = 0; i < m_size; ++i)
            values.push_back(at(i));
        const qsizetype size = m_size;
        clear();
        m_size = size;
        m_mixed = std::move(values);
        m_mode = Mode::Mixed;
    }

    void appendMixed(const Value& value) {
        m_mixed.push_back(value);
        ++m_size;
    }

    // A text of 5 bytes at offset 300 of block 2 gives (2 << 40) | (300 << 20) | 5; textAt() and
    // utf8At() take the parts out again by the same shifts.
    quint64 storeText(std::string_view utf8) {
        // The length 1048575 is the mark of a big text, so a text of exactly that size goes here
        // too; the longest one packed in a block has 1048574 bytes.
        if (utf8.size() >= kBigLength) {
            m_bigTexts.emplace_back(utf8);
            return (quint64(m_bigTexts.size() - 1) << 20) | kBigLength;
        }
        // The blocks kept from an earlier chunk are filled again in turn before a new one is made.
        while (m_currentBlock < m_blocks.size() &&
               m_blocks[m_currentBlock].capacity() - m_blocks[m_currentBlock].size() < utf8.size())
            ++m_currentBlock;
        if (m_currentBlock == m_blocks.size()) {
            // Each new block asks for twice the last one's capacity, from 256 bytes up to 1 MiB,
            // or for the text's size if that is more: a first text of 300 bytes asks for 300.
            const size_t previous = m_blocks.empty() ? 128 : m_blocks.back().capacity();
            std::string block;
            block.reserve(std::max(std::min(previous * 2, kMaxBlock), utf8.size()));
            m_blocks.push_back(std::move(block));
        }
        // The text fits the capacity here, so append() does not reallocate. Room left in a block
        // already passed stays unused until clear().
        std::string& block = m_blocks[m_currentBlock];
        const quint64 offset = block.size();
        block.append(utf8);
        return (quint64(m_currentBlock) << 40) | (offset << 20) | quint64(utf8.size());
    }

    QString textAt(quint64 ref) const {
        const quint64 length = ref & kBigLength;
        if (length == kBigLength) {
            const std::string& big = m_bigTexts[ref >> 20];
            return QString::fromUtf8(big.data(), static_cast<qsizetype>(big.size()));
        }
        const std::string& block = m_blocks[ref >> 40];
        return QString::fromUtf8(block.data() + ((ref >> 20) & 0xFFFFF), static_cast<qsizetype>(length));
    }

    // Decides which of the stores below holds the rows; the others hold no values.
    Mode m_mode = Mode::Undecided;
    qsizetype m_size = 0;
    Blocks<std::uint8_t> m_null;
    Blocks<quint64> m_textRefs;
    std::vector<std::string> m_blocks;
    std::size_t m_currentBlock = 0; // the text block being filled
    std::vector<std::string> m_bigTexts;
    Blocks<Decimal> m_numbers;
    Blocks<qint64> m_days;
    std::deque<Value> m_mixed;
};

namespace {

// "cc0.codigo" -> "codigo"; names compare without case.
QString bareKey(QAnyStringView name) {
    const QString text = name.toString();
    // The last dot counts: "a.b.Codigo" gives "codigo". Without a dot the index is -1 and the
    // whole name is kept.
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    return (dot >= 0 ? text.mid(dot + 1) : text).toLower();
}

} // namespace

// Defaulted here because unique_ptr needs the complete ColumnStore to destroy a column, and the
// header only declares it.
RecordSet::RecordSet() = default;
RecordSet::~RecordSet() = default;
RecordSet::RecordSet(RecordSet&&) noexcept = default;
RecordSet& RecordSet::operator=(RecordSet&&) noexcept = default;

// Each column is cloned, so the two sets share no store; the copy keeps the cursor position.
RecordSet::RecordSet(const RecordSet& other)
    : m_names(other.m_names), m_keys(other.m_keys), m_rows(other.m_rows), m_cursor(other.m_cursor) {
    for (const auto& column : other.m_columns)
        m_columns.push_back(std::make_unique<ColumnStore>(*column));
}

// The copy is complete before it is moved in, so this set keeps its rows if copying throws.
RecordSet& RecordSet::operator=(const RecordSet& other) {
    if (this != &other)
        *this = RecordSet(other);
    return *this;
}

int RecordSet::columnIndex(QAnyStringView name) const {
    const QString key = bareKey(name);
    // The first match wins: "a.id" and "b.id" both have the key "id", so either name finds the
    // leftmost column, and the other is reached by index only.
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i] == key)
            return static_cast<int>(i);
    }
    return -1;
}

Value RecordSet::Fields(QAnyStringView name) const {
    const int column = columnIndex(name);
    if (column < 0) {
        qWarning("RecordSet: no column named %s", qPrintable(name.toString()));
        return {};
    }
    if (Eof()) {
        qWarning("RecordSet: column %s read past the last row", qPrintable(name.toString()));
        return {};
    }
    return m_columns[static_cast<size_t>(column)]->at(m_cursor);
}

// A row out of range gives NULL through at(), without the warning of Fields().
Value RecordSet::value(qsizetype row, int column) const {
    if (column < 0 || column >= columnCount())
        return {};
    return m_columns[static_cast<size_t>(column)]->at(row);
}

std::optional<std::string_view> RecordSet::utf8(qsizetype row, int column) const {
    if (column < 0 || column >= columnCount())
        return std::nullopt;
    return m_columns[static_cast<size_t>(column)]->utf8At(row);
}

// The result may point into `scratch`, so finish with it before the next call that uses the same
// string.
std::optional<std::string_view> textUtf8(const RecordSet& set, qsizetype row, int column,
                                         std::string& scratch) {
    if (const std::optional<std::string_view> own = set.utf8(row, column))
        return own;
    if (column < 0 || column >= set.columnCount())
        return std::nullopt;
    const Value value = set.value(row, column);
    if (value.isNull())
        return std::nullopt;
    scratch = value.toString().toStdString();
    return std::string_view(scratch);
}

// Keys are compared, not names, so "v.MTV" and "mtv" match. The cursor does not count, nor does a
// column being typed or mixed, since cells are compared as values.
bool operator==(const RecordSet& a, const RecordSet& b) {
    if (a.m_keys != b.m_keys || a.m_rows != b.m_rows)
        return false;
    for (int column = 0; column < a.columnCount(); ++column) {
        for (qsizetype row = 0; row < a.m_rows; ++row) {
            if (a.value(row, column) != b.value(row, column))
                return false;
        }
    }
    return true;
}

RecordSetBuilder::RecordSetBuilder(const QStringList& columnNames) : m_names(columnNames) {
    restart();
}

void RecordSetBuilder::restart() {
    // A half-filled row is dropped as well: the position returns to the first column and the
    // stores are emptied or replaced below.
    m_column = 0;
    m_set.m_rows = 0;
    m_set.m_cursor = 0;
    // Equal counts mean the columns are still here, with their names and keys, and only need
    // emptying.
    if (m_set.m_columns.size() == static_cast<size_t>(m_names.size())) {
        for (const auto& column : m_set.m_columns)
            column->clear();
        return;
    }
    // The set was handed over by finish(), or is new.
    m_set = RecordSet();
    m_set.m_names = m_names;
    for (const QString& name : m_names) {
        m_set.m_keys.push_back(bareKey(name));
        m_set.m_columns.push_back(std::make_unique<ColumnStore>());
    }
}

RecordSet& RecordSetBuilder::rows() {
    m_set.m_cursor = 0;
    return m_set;
}

RecordSetBuilder::~RecordSetBuilder() = default;

// Each call moves on to the next column, so an append function must call it exactly once per
// value.
ColumnStore& RecordSetBuilder::current() {
    Q_ASSERT(m_column < m_set.columnCount());
    return *m_set.m_columns[static_cast<size_t>(m_column++)];
}

void RecordSetBuilder::appendNull() {
    current().appendNull();
}
void RecordSetBuilder::append(const Value& value) {
    current().append(value);
}
void RecordSetBuilder::appendText(std::string_view utf8) {
    current().appendText(utf8);
}
void RecordSetBuilder::appendText(const QString& text) {
    // The view passed on points into this array, which must live until the store has copied the
    // bytes.
    const QByteArray utf8 = text.toUtf8();
    current().appendText(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}
void RecordSetBuilder::appendNumber(const Decimal& number) {
    current().appendNumber(number);
}
void RecordSetBuilder::appendDate(const QDate& date) {
    current().appendDate(date);
}

void RecordSetBuilder::endRow() {
    // NULLs must be appended too: with a value short, later rows would sit at different indexes in
    // different columns. Q_ASSERT checks this in debug builds only.
    Q_ASSERT(m_column == m_set.columnCount());
    m_column = 0;
    ++m_set.m_rows;
}

RecordSet RecordSetBuilder::finish() {
    m_set.m_cursor = 0;
    // The column pointers move to the caller; no cell is copied.
    return std::move(m_set);
}

// A set without rows gives just the line of names.
QString describe(const RecordSet& set) {
    QString out = set.columnNames().join(QLatin1String(" | ")) + QLatin1Char('\n');
    for (qsizetype row = 0; row < set.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < set.columnCount(); ++column)
            cells << describe(set.value(row, column));
        out += cells.join(QLatin1String(" | ")) + QLatin1Char('\n');
    }
    return out;
}

} // namespace tandoril::sql
