#pragma once

// Shared by the connection kinds: how values become record-set values (one set of rules for every reader),
// the reading of a result in chunks, and binding through Qt SQL.

#include "platform/sql/connection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tandoril::sql::detail {

// The rows a whole reading reads ahead at a time.
constexpr qsizetype kRawChunkRows = 4096;

// A number as the engines write it ("-12.30", "5", "1.5e-3"); more than ten decimals are rounded half away
// from zero. Nothing else is a number.
std::optional<Decimal> parseNumber(std::string_view text);
// A floating value as an exact decimal: rounded half away from zero to 7 decimals from the shortest text that
// reads back as the same double (what Decimal::fromDouble does), without writing that text when the value is
// plainly not near a half.
Decimal numberFromDouble(double value);
// An unsigned 64-bit integer as an exact decimal (beyond what a signed 64-bit value holds too).
Decimal numberFromUnsigned(unsigned long long value);
// "yyyy-mm-dd" (a time may follow); the zero date and anything else give the empty date.
QDate parseIsoDate(std::string_view text);

// How one result column is read besides the value's own type.
struct ColumnPlan {
    int padWidth = 0;      // a text shorter than this is filled with blanks (fixed-width text)
    bool isDate = false;   // a text of the form yyyy-mm-dd is a date (SQLite keeps dates as text)
    bool isNumber = false; // a text is a number (Qt hands exact decimals over as text)
};

// A text value read by its column's plan: a date or a number when the plan says so and the text is one,
// otherwise the text, padded to the plan's width. `scratch` is room for the padded copy.
void appendPlannedText(RecordSetBuilder& builder, std::string_view utf8, const ColumnPlan& plan,
                       std::string& scratch);

// Reads every remaining row of an executed Qt SQL query into `result` (a failure on the way, such as a lost
// connection, makes it a failed result). `plans` may be shorter than the column list.
void readAll(QSqlQuery& query, const std::vector<ColumnPlan>& plans, Result& result, const QString& source);

// ---- reading a result in chunks
// -----------------------------------------------------------------------------

// Where the rows of a result go as they are read: `take` receives each chunk of at most `chunkRows` rows and
// answers whether to go on. `execute` takes the whole result as one chunk, `stream` hands chunks to its sink.
struct Reading {
    qsizetype chunkRows = std::numeric_limits<qsizetype>::max();
    // The chunk may be moved from; what is left of it is emptied for the next one.
    std::function<bool(RecordSet& chunk)> take;

    // The whole result into `rows`, which keeps the column names even when no row came.
    static Reading whole(RecordSet& rows) {
        return {std::numeric_limits<qsizetype>::max(), [&rows](RecordSet& chunk) {
                    rows = std::move(chunk);
                    return true;
                }};
    }
    // Chunks of `chunkRows` rows to the sink; an empty result reaches it not at all.
    static Reading chunks(const ChunkSink& sink, qsizetype chunkRows) {
        return {std::max<qsizetype>(chunkRows, 1),
                [&sink](RecordSet& chunk) { return chunk.rowCount() == 0 || sink(chunk); }};
    }
};

// What one step of a result gives: a row (appended to the buffer), the end, or a failure (the row
// half-appended, if any, is dropped with its chunk).
enum class Fetch { Row, End, Failed };
// How a reading ended: every row read, stopped by the taker (rows remain unread), or a failure on the way.
enum class ReadEnd { Done, Stopped, Failed };

// How the reading of one chunk ended: its rows, and Fetch::Row when it is full and more may follow.
struct ChunkEnd {
    qsizetype rows = 0;
    Fetch end = Fetch::Row;
};

// The steps of a reading ahead, on two buffers (slots 0 and 1) that take turns:
struct AheadSteps {
    // Reads the next chunk into buffer `slot`, on the reading thread, ending it early once `stop` is set.
    std::function<ChunkEnd(int slot, const std::atomic<bool>& stop)> fill;
    // Optional: readies a filled chunk for taking, once for each chunk, before consume. It runs on the
    // reading thread while the taker is still busy with the chunk before, else on the taking thread, so
    // that the work goes to whichever of the two would otherwise wait.
    std::function<void(int slot)> prepare;
    // Takes a chunk on the calling thread and answers whether to go on.
    std::function<bool(int slot, const ChunkEnd& chunk)> consume;
};

// Reads a result chunk by chunk, the chunks after the first on a thread of its own: the engine's reading of
// the next chunk overlaps the taker's work on this one, and at most two chunks are ever held. A buffer goes
// back to the reader as soon as the taker is done with its chunk, before the taker waits for the next one,
// so that the engine does not stand still while the two hand a chunk over. Buffer 0 holds `first`, read on
// the calling thread; a result that fits in it starts no thread. The connection takes no other statement
// meanwhile (ReadingFlag), and `fill` and `prepare` touch nothing but the result read and their buffer. An
// exception thrown by them reaches the caller after the thread has ended.
ReadEnd readAhead(ChunkEnd first, const AheadSteps& steps);

// The values of some rows of a result as the engine handed them, not yet made record-set values: numbers
// as 64-bit integers or doubles, texts and bytes copied as they were. The reading thread copies them here;
// the record-set values (dates, decimals, padded texts) are made from them on whichever thread is free.
// clear() keeps the storage for the next chunk.
class RawRows {
public:
    enum class Type : std::uint8_t { Null, Integer, Real, Text, Bytes };
    struct Cell {
        Type type = Type::Null;
        std::uint32_t size = 0; // of a text or bytes
        union {
            std::int64_t integer = 0;
            double real;
            std::uint64_t offset; // of a text or bytes in the chunk's byte store
        };
    };

    void clear() {
        m_cells.clear();
        m_bytes.clear();
        m_rows = 0;
    }
    void appendNull() { m_cells.emplace_back(); }
    void appendInteger(std::int64_t value) {
        Cell& cell = m_cells.emplace_back();
        cell.type = Type::Integer;
        cell.integer = value;
    }
    void appendReal(double value) {
        Cell& cell = m_cells.emplace_back();
        cell.type = Type::Real;
        cell.real = value;
    }
    void appendText(std::string_view bytes) { appendBytes(Type::Text, bytes); }
    void appendBytes(std::string_view bytes) { appendBytes(Type::Bytes, bytes); }
    void endRow() { ++m_rows; }

    qsizetype rowCount() const { return m_rows; }
    // The cells of the rows in order, row after row, as many to a row as the result has columns (a row
    // left half-appended by a failed step follows the last whole one).
    const std::vector<Cell>& cells() const { return m_cells; }
    std::string_view bytes(const Cell& cell) const {
        return {m_bytes.data() + cell.offset, static_cast<std::size_t>(cell.size)};
    }

private:
    void appendBytes(Type type, std::string_view bytes) {
        Cell& cell = m_cells.emplace_back();
        cell.type = type;
        cell.size = static_cast<std::uint32_t>(bytes.size());
        cell.offset = m_bytes.size();
        m_bytes.append(bytes);
    }

    std::vector<Cell> m_cells;
    std::string m_bytes;
    qsizetype m_rows = 0;
};

// Reads a result row by row with `fetch` (Fetch(RawRows&), each row's values as the engine hands them) into
// chunks for `reading`, read ahead on a thread of their own; `decode` (void(const RawRows&,
// RecordSetBuilder&)) appends a chunk's rows to a builder, on the reading thread while the taker is busy,
// else on the calling thread (a whole reading always decodes there). The chunks read before a
// failure have been handed over; the one being filled is dropped. A whole reading decodes chunk after chunk
// into one record set and hands it over at the end (a failure on the way hands over nothing of it); a result
// that fits one chunk is read on the calling thread.
template <class FetchRaw, class Decode>
ReadEnd readRawChunks(const QStringList& names, const Reading& reading, FetchRaw&& fetch, Decode&& decode) {
    const bool whole = reading.chunkRows == std::numeric_limits<qsizetype>::max();
    const qsizetype chunkRows = whole ? kRawChunkRows : reading.chunkRows;
    std::array<RawRows, 2> raws;
    // A whole reading decodes every chunk into the first builder; chunks for a taker each into their own.
    std::array<RecordSetBuilder, 2> builders{RecordSetBuilder(names), RecordSetBuilder(names)};
    const auto fill = [&](int slot, const std::atomic<bool>& stop) {
        RawRows& raw = raws[static_cast<std::size_t>(slot)];
        raw.clear();
        ChunkEnd chunk;
        while (chunk.rows < chunkRows && !stop.load(std::memory_order_relaxed) &&
               (chunk.end = fetch(raw)) == Fetch::Row)
            ++chunk.rows;
        return chunk;
    };
    AheadSteps steps;
    steps.fill = fill;
    bool taken = false;
    if (whole) {
        steps.consume = [&](int slot, const ChunkEnd&) {
            decode(raws[static_cast<std::size_t>(slot)], builders[0]);
            return true;
        };
    } else {
        steps.prepare = [&](int slot) {
            RecordSetBuilder& builder = builders[static_cast<std::size_t>(slot)];
            builder.restart();
            decode(raws[static_cast<std::size_t>(slot)], builder);
        };
        steps.consume = [&](int slot, const ChunkEnd& chunk) {
            const bool first = !std::exchange(taken, true);
            return (chunk.rows == 0 && !first) ||
                   reading.take(builders[static_cast<std::size_t>(slot)].rows());
        };
    }
    const ReadEnd end = readAhead(fill(0, std::atomic<bool>(false)), steps);
    if (whole && end == ReadEnd::Done)
        reading.take(builders[0].rows());
    return end;
}

// Set while a connection reads a result, so that a statement asked for meanwhile (from a chunk's taker) is
// refused: the reading may go on on another thread.
class ReadingFlag {
public:
    explicit ReadingFlag(bool& reading) : m_reading(reading) { m_reading = true; }
    ~ReadingFlag() { m_reading = false; }
    ReadingFlag(const ReadingFlag&) = delete;
    ReadingFlag& operator=(const ReadingFlag&) = delete;

private:
    bool& m_reading;
};
// The error of a statement refused while the connection reads another one's result.
Error busyError(const QString& source);

// How a QVariant of that type holds an integer: not at all, signed (booleans too), or unsigned 64 bits.
enum class IntegerKind { None, Signed, Unsigned };
IntegerKind integerKind(int typeId);

// A decimal as a file company binds it: a 64-bit integer when it is a whole number in that range.
std::optional<long long> fileInteger(const Decimal& number);
// Whether a file company keeps the decimal as it is bound: as that integer, or as the double that reads back
// as the decimal rounded to 7 places (the reading rule of the file company's numbers).
bool keptOnFile(const Decimal& number);

// The parameter as the given kind takes it (decimals, empty dates, booleans).
QVariant bindable(const QVariant& value, Kind kind);
bool bindAll(QSqlQuery& query, const QVariantList& params, Kind kind);

Error errorFrom(const QSqlError& error, const QString& source);

// A unique name for a QSqlDatabase connection of this process.
QString nextConnectionName();

} // namespace tandoril::sql::detail
