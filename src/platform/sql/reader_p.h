#pragma once

// Shared by the connection kinds: how values become record-set values (one set of rules for every reader),
// the reading of a result in chunks, and binding through Qt SQL.

#include "platform/sql/connection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandoril::sql::detail {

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

// What one step of a result gives: a row (appended to the builder), the end, or a failure (the row
// half-appended, if any, is dropped with its chunk).
enum class Fetch { Row, End, Failed };
// How a reading ended: every row read, stopped by the taker (rows remain unread), or a failure on the way.
enum class ReadEnd { Done, Stopped, Failed };

// Reads the chunks after a full first one on a thread of its own, while `reading` takes each chunk on the
// calling thread: the engine's reading of the next chunk overlaps the taker's work on this one. Two builders
// take turns, so that at most two chunks are ever held. `first` holds the first chunk, taken here. The
// connection takes no other statement meanwhile (ReadingFlag), and `fetch` touches nothing but the result
// it reads and the builder it is given. An exception thrown by `fetch` reaches the caller after the thread
// has ended.
ReadEnd readAhead(const QStringList& names, const Reading& reading, RecordSetBuilder& first,
                  const std::function<Fetch(RecordSetBuilder&)>& fetch);

// Reads a result row by row with `fetch` (Fetch(RecordSetBuilder&)) into chunks for `reading`. The chunks
// read before a failure have been handed over; the one being filled is dropped. A result that fits one chunk
// is read on the calling thread; a longer one reads ahead (readAhead).
template <class FetchRow>
ReadEnd readChunks(const QStringList& names, const Reading& reading, FetchRow&& fetch) {
    RecordSetBuilder builder(names);
    qsizetype rows = 0;
    Fetch fetched = Fetch::Row;
    while (rows < reading.chunkRows && (fetched = fetch(builder)) == Fetch::Row)
        ++rows;
    if (fetched == Fetch::Failed)
        return ReadEnd::Failed;
    if (fetched == Fetch::End) {
        reading.take(builder.rows());
        return ReadEnd::Done;
    }
    return readAhead(names, reading, builder, std::function<Fetch(RecordSetBuilder&)>(std::ref(fetch)));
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

// The parameter as the given kind takes it (decimals, empty dates, booleans).
QVariant bindable(const QVariant& value, Kind kind);
bool bindAll(QSqlQuery& query, const QVariantList& params, Kind kind);

Error errorFrom(const QSqlError& error, const QString& source);

// A unique name for a QSqlDatabase connection of this process.
QString nextConnectionName();

} // namespace tandoril::sql::detail
