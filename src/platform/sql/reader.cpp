/*
 * Converts what Qt SQL or the engines return into record-set values, turns parameters into what
 * each connection kind can bind, and runs chunked reading across two threads. A Qt result passes
 * through readAll and appendVariant, where texts go on to appendPlannedText and are read by their
 * column's plan, while numbers become exact decimals. In the other direction, bindAll passes each
 * parameter through bindable. readAhead knows nothing of values: it alternates two buffers between
 * a reader thread and the caller, handing chunks over under one mutex.
 */
#include "platform/sql/reader_p.h"

#include <QSqlField>
#include <QSqlRecord>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace tandoril::sql::detail {

// Digits on both sides of the point collect in one integer, which is then scaled to Decimal's
// fixed number of places. With ten places, "-12.30" gathers 1230 with places = 2, is multiplied by
// ten eight times, and is negated last. The sign may follow leading blanks but not be separated
// from the digits by any.
std::optional<Decimal> parseNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    __int128 units = 0;
    int digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        units = units * 10 + (text[i++] - '0');
        ++digits;
    }
    int places = 0;
    bool roundUp = false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            if (places < Decimal::kScale) {
                units = units * 10 + (text[i] - '0');
                ++places;
            } else if (places == Decimal::kScale) {
                // Only the first digit past the scale decides the rounding. Stepping places beyond
                // kScale keeps later digits from changing that decision, though they are still
                // consumed so the end-of-text check can pass.
                roundUp = text[i] >= '5';
                ++places;
            }
            ++i;
            ++digits;
        }
    }
    // Counting digits on both sides accepts ".5" and "5." but refuses an empty text, a lone sign
    // or a lone point.
    if (digits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // Floating notation: only DOUBLE columns write it.
        const std::string copy(text);
        char* end = nullptr;
        const double value = std::strtod(copy.c_str(), &end);
        if (end == copy.c_str() || !std::isfinite(value))
            return std::nullopt;
        return Decimal::fromDouble(value);
    }
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i != text.size())
        return std::nullopt;
    // places may stand at kScale + 1 after a rounding digit, so it is capped before the missing
    // zeros are filled in.
    for (int p = std::min(places, Decimal::kScale); p < Decimal::kScale; ++p)
        units *= 10;
    // Rounding works on the magnitude, before the sign is applied, which is what makes a half go
    // away from zero for negative numbers too.
    if (roundUp)
        ++units;
    return Decimal::fromUnits(negative ? -units : units);
}

Decimal numberFromDouble(double value) {
    static_assert(Decimal::kScale >= Decimal::kRatePlaces);
    // Must stay ten to the power of kRatePlaces; the assertion below stops the build if the number
    // of places changes without it.
    constexpr double kPlaces = 1e7;
    static_assert(Decimal::kRatePlaces == 7);
    // Below 2^52 the scaled value keeps its fraction exactly. Its distance to the true scaled text is a few
    // units in the last place; when the fraction is farther than that from a half, rounding the scaled value
    // to the nearest integer is rounding the text.
    const double scaled = value * kPlaces;
    // A NaN fails this comparison, as do infinities and large values, so none of them reaches
    // llround.
    if (std::abs(scaled) < 0x1p52) {
        const double fraction = scaled - std::floor(scaled);
        const double margin = std::abs(scaled) * 0x1p-48 + 0x1p-60;
        if (std::abs(fraction - 0.5) > margin) {
            __int128 units = std::llround(scaled);
            // The units now count 7 places; this brings them up to the full scale, and the first
            // assertion ensures there is never a need to scale down.
            for (int i = Decimal::kRatePlaces; i < Decimal::kScale; ++i)
                units *= 10;
            return Decimal::fromUnits(units);
        }
    }
    return Decimal::fromDouble(value);
}

Decimal numberFromUnsigned(unsigned long long value) {
    // Widening comes before the multiplication: the largest 64-bit value times the units of one
    // whole would overflow 64 bits.
    return Decimal::fromUnits(static_cast<__int128>(value) * Decimal(1).units());
}

QDate parseIsoDate(std::string_view text) {
    // The length is tested first, so the fixed positions read here and in the lambda always exist.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return QDate();
    auto number = [&](size_t from, size_t count) {
        int value = 0;
        for (size_t i = from; i < from + count; ++i) {
            // Any non-digit yields -1, so the single test for values at or below zero rejects both
            // malformed parts and the zero date "0000-00-00".
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    if (text.size() > 10 && text[10] != ' ' && text[10] != 'T')
        return QDate();
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    if (year <= 0 || month <= 0 || day <= 0)
        return QDate();
    // The calendar check is QDate's own: "2023-02-30" passes the tests above and still gives an
    // invalid date.
    return QDate(year, month, day);
}

namespace {

void appendText(RecordSetBuilder& builder, const QString& text, const ColumnPlan& plan,
                std::string& scratch) {
    // The byte array must stay a named local: the string_view passed on points into it.
    const QByteArray utf8 = text.toUtf8();
    appendPlannedText(builder, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), plan,
                      scratch);
}

// Dispatches on the type the driver delivered; the column's plan matters only to values that go
// through appendText. The null test comes first because a typed null would otherwise convert to a
// zero or an empty value.
void appendVariant(RecordSetBuilder& builder, const QVariant& value, const ColumnPlan& plan,
                   std::string& scratch) {
    if (value.isNull())
        return builder.appendNull();
    switch (integerKind(value.typeId())) {
    case IntegerKind::Signed:
        return builder.appendNumber(Decimal(value.toLongLong()));
    case IntegerKind::Unsigned:
        return builder.appendNumber(numberFromUnsigned(value.toULongLong()));
    case IntegerKind::None:
        break;
    }
    switch (value.typeId()) {
    case QMetaType::QString:
        return appendText(builder, value.toString(), plan, scratch);
    case QMetaType::Double:
    case QMetaType::Float:
        return builder.appendNumber(numberFromDouble(value.toDouble()));
    case QMetaType::QDate:
        return builder.appendDate(value.toDate());
    case QMetaType::QDateTime:
        return builder.append(Value::dateTime(value.toDateTime()));
    case QMetaType::QTime:
        return builder.appendText(value.toTime().toString(QStringLiteral("HH:mm:ss")));
    case QMetaType::QByteArray:
        return builder.append(Value::bytes(value.toByteArray()));
    default:
        return appendText(builder, value.toString(), plan, scratch);
    }
}

// Characters of a UTF-8 text as QString counts them (UTF-16 code units).
qsizetype utf16Length(std::string_view utf8) {
    qsizetype length = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Continuation bytes have the form 10xxxxxx and are skipped, so each character counts
        // once, at its lead byte. A two-byte "ñ" gives 1; a four-byte emoji gives 1 here and 1
        // more below.
        if ((byte & 0xC0) != 0x80)
            ++length;
        if (byte >= 0xF0) // a character beyond the first plane takes two
            ++length;
    }
    return length;
}

} // namespace

// The plan's rules are tried in order: date, number, padding. A text that fails to parse falls
// through to the next rule instead of being an error, so unexpected content in a date or number
// column is kept as text.
void appendPlannedText(RecordSetBuilder& builder, std::string_view utf8, const ColumnPlan& plan,
                       std::string& scratch) {
    // Exactly ten bytes are required, so a date followed by a time stays text here although
    // parseIsoDate would accept it and lose the time.
    if (plan.isDate && utf8.size() == 10) {
        const QDate date = parseIsoDate(utf8);
        if (date.isValid())
            return builder.appendDate(date);
    }
    if (plan.isNumber) {
        if (auto number = parseNumber(utf8))
            return builder.appendNumber(*number);
    }
    // A UTF-8 character takes at most four bytes, so a text of 4 * padWidth bytes or more already
    // fills the width and need not be counted.
    if (plan.padWidth > 0 && static_cast<qsizetype>(utf8.size()) < 4 * qsizetype(plan.padWidth)) {
        const qsizetype length = utf16Length(utf8);
        // The width is in UTF-16 units, not bytes: with padWidth 5, "año" is 4 bytes but 3 units,
        // and gets 2 blanks.
        if (length < plan.padWidth) {
            scratch.assign(utf8);
            scratch.append(static_cast<size_t>(plan.padWidth - length), ' ');
            return builder.appendText(std::string_view(scratch));
        }
    }
    builder.appendText(utf8);
}

// Unsigned types of 32 bits or fewer count as Signed because a signed 64-bit integer holds all
// their values. ULong and ULongLong may exceed it, so they take the separate path through
// numberFromUnsigned.
IntegerKind integerKind(int typeId) {
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Bool:
        return IntegerKind::Signed;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return IntegerKind::Unsigned;
    default:
        return IntegerKind::None;
    }
}

// Expects a query already executed. Columns beyond the end of `plans` keep the default plan, which
// reads a text as it is.
void readAll(QSqlQuery& query, const std::vector<ColumnPlan>& plans, Result& result, const QString& source) {
    const QSqlRecord record = query.record();
    QStringList names;
    std::vector<ColumnPlan> columns(static_cast<size_t>(record.count()));
    for (int i = 0; i < record.count(); ++i) {
        names << record.fieldName(i);
        if (static_cast<size_t>(i) < plans.size())
            columns[static_cast<size_t>(i)] = plans[static_cast<size_t>(i)];
        // Exact decimals arrive as text under the high-precision policy.
        const int type = record.field(i).metaType().id();
        if (type == QMetaType::Double || type == QMetaType::Float)
            columns[static_cast<size_t>(i)].isNumber = true;
    }
    RecordSetBuilder builder(names);
    std::string scratch;
    while (query.next()) {
        for (int i = 0; i < record.count(); ++i)
            appendVariant(builder, query.value(i), columns[static_cast<size_t>(i)], scratch);
        builder.endRow();
    }
    result.isQuery = true;
    // next() returns false both at the end and on a failure; only lastError tells them apart. On a
    // failure the rows gathered so far are dropped with the builder.
    if (query.lastError().isValid()) {
        result.ok = false;
        result.error = errorFrom(query.lastError(), source);
        return;
    }
    result.ok = true;
    result.rows = builder.finish();
}

std::optional<long long> fileInteger(const Decimal& number) {
    const __int128 kUnit = Decimal(1).units();
    const __int128 units = number.units();
    // The range is tested on 128-bit values, before the narrowing cast. 12 passes, 12.5 leaves a
    // remainder, and one more than INT64_MAX is refused.
    if (units % kUnit != 0 || units / kUnit > __int128(INT64_MAX) || units / kUnit < __int128(INT64_MIN))
        return std::nullopt;
    return static_cast<long long>(units / kUnit);
}

bool keptOnFile(const Decimal& number) {
    // Mirrors the two ways bindable sends a decimal to a file: a whole number in range passes at
    // once, and any other must survive the trip through a double.
    return fileInteger(number) || numberFromDouble(number.toDouble()) == number.rate();
}

// Values that match no case, a NULL variant among them, are returned unchanged.
QVariant bindable(const QVariant& value, Kind kind) {
    if (value.metaType() == QMetaType::fromType<Decimal>()) {
        const Decimal number = value.value<Decimal>();
        if (kind != Kind::File)
            return number.toString();
        // SQLite compares numbers with numbers only: bind a number, an integer when it is one.
        if (const auto whole = fileInteger(number))
            return QVariant::fromValue(*whole);
        return number.toDouble();
    }
    if (value.typeId() == QMetaType::QDate) {
        QDate date = value.toDate();
        // An invalid date is bound as 1970-01-01 rather than as NULL, for every kind.
        if (!date.isValid())
            date = QDate(1970, 1, 1);
        return kind == Kind::File ? QVariant(date.toString(Qt::ISODate)) : QVariant(date);
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QString(QLatin1String("")); // a null QString is text, not NULL
    return value;
}

// Binding is positional, so `params` must follow the order of the placeholders. The result is
// always true.
bool bindAll(QSqlQuery& query, const QVariantList& params, Kind kind) {
    for (const QVariant& param : params)
        query.addBindValue(bindable(param, kind));
    return true;
}

Error errorFrom(const QSqlError& error, const QString& source) {
    Error result;
    // The engine's own message is preferred; the driver's text stands in when there is none.
    result.description = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    result.source = source;
    result.nativeCode = error.nativeErrorCode();
    return result;
}

// The calling thread is the taker and a second thread the reader. A slot's cycle is: free, filled
// by the reader, offered in `filled`, taken as `current`, free again. Whoever holds the slot is
// the only one to touch its buffer, so buffers need no lock; `free`, `filled` and `takerWaits` are
// touched only under the mutex once the thread runs.
ReadEnd readAhead(ChunkEnd first, const AheadSteps& steps) {
    if (first.end == Fetch::Failed)
        return ReadEnd::Failed;
    if (first.end == Fetch::End) {
        if (steps.prepare)
            steps.prepare(0);
        steps.consume(0, first);
        return ReadEnd::Done;
    }
    struct Filled {
        int slot = 0;
        ChunkEnd chunk;
        bool prepared = false;  // by the reader, while the taker was busy
        bool preparing = false; // the reader is at it: the taker waits for it
    };
    std::mutex mutex;
    std::condition_variable changed;
    // Slot 0 starts out taken because it holds `first`.
    std::array<bool, 2> free{false, true}; // the buffers the taker has let go, for the reader to fill
    std::optional<Filled> filled;          // a chunk read and not yet taken
    bool takerWaits = false;               // the taker is idle, waiting for `filled`
    // Atomic because `fill` polls it between rows without holding the mutex.
    std::atomic<bool> stop{false};
    std::exception_ptr thrown;

    std::thread reader([&] {
        for (;;) {
            Filled next;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return free[0] || free[1] || stop; });
                if (stop)
                    return;
                next.slot = free[0] ? 0 : 1;
                free[static_cast<std::size_t>(next.slot)] = false;
            }
            try {
                next.chunk = steps.fill(next.slot, stop);
            } catch (...) {
                // An exception must not leave the thread function, or the program would terminate.
                // It is stored before the failed chunk is published under the mutex, so the taker
                // sees it once it takes that chunk.
                thrown = std::current_exception();
                next.chunk.end = Fetch::Failed;
            }
            bool prepare = false;
            {
                // The chunk before may still wait for the taker: one chunk at a time is handed over.
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return !filled.has_value() || stop; });
                if (stop)
                    return;
                // A taker still busy with the chunk before leaves this one's preparing to the reader.
                prepare = steps.prepare && next.chunk.end != Fetch::Failed && !takerWaits;
                // Publishing the chunk while it is still being prepared reserves it: the taker
                // sees it but may not take it until the flag clears.
                next.preparing = prepare;
                filled = next;
            }
            changed.notify_all();
            if (prepare) {
                bool failed = false;
                try {
                    steps.prepare(next.slot);
                } catch (...) {
                    thrown = std::current_exception();
                    failed = true;
                }
                {
                    const std::lock_guard lock(mutex);
                    // `filled` still holds this chunk, since the taker does not empty it while
                    // `preparing` is set.
                    filled->preparing = false;
                    filled->prepared = !failed;
                    if (failed)
                        filled->chunk.end = Fetch::Failed;
                }
                changed.notify_all();
                if (failed)
                    return;
            }
            // Only a full chunk has a successor; after the end or a failure there is nothing more
            // to read.
            if (next.chunk.end != Fetch::Row)
                return;
        }
    });
    // However the taking ends (a stop, the end, a failure, an exception from the taker), the reader stops
    // at its next row and is waited for before anything it uses goes away.
    struct Joiner {
        std::mutex& mutex;
        std::condition_variable& changed;
        std::atomic<bool>& stop;
        std::thread& thread;
        ~Joiner() {
            {
                const std::lock_guard lock(mutex);
                // Set under the mutex so that the reader cannot test its condition, miss the
                // change, and go to sleep just after the notification.
                stop = true;
            }
            changed.notify_all();
            thread.join();
        }
    } joiner{mutex, changed, stop, reader};

    Filled current{0, first};
    for (;;) {
        // Covers the first chunk and those handed over while this thread was idle; a chunk the
        // reader prepared is not prepared twice.
        if (!current.prepared && steps.prepare)
            steps.prepare(current.slot);
        if (!steps.consume(current.slot, current.chunk))
            return current.chunk.end == Fetch::End ? ReadEnd::Done : ReadEnd::Stopped;
        if (current.chunk.end == Fetch::End)
            return ReadEnd::Done;
        Filled next;
        {
            std::unique_lock lock(mutex);
            // The chunk taken is done with: the reader may fill its buffer while this waits for the next.
            free[static_cast<std::size_t>(current.slot)] = true;
            changed.notify_all();
            // The reader sees this flag only while the wait has released the mutex, that is, when
            // the taker is truly idle. If a chunk is ready already, the flag is set and cleared
            // unseen.
            takerWaits = true;
            // Does not test `stop`, which only this thread sets. The wait ends because the reader
            // reports the end, a failure or an exception as a chunk too.
            changed.wait(lock, [&] { return filled.has_value() && !filled->preparing; });
            takerWaits = false;
            // Emptying `filled` is what lets the reader hand over its next chunk; the notification
            // below wakes it.
            next = *std::exchange(filled, std::nullopt);
        }
        changed.notify_all();
        // A failed chunk is never consumed, though the chunks before it already were. Rethrowing
        // unwinds through the joiner, so the thread has ended when the caller gets the exception.
        if (next.chunk.end == Fetch::Failed) {
            if (thrown)
                std::rethrow_exception(thrown);
            return ReadEnd::Failed;
        }
        current = next;
    }
}

Error busyError(const QString& source) {
    return {QStringLiteral("La conexión con la empresa está leyendo el resultado de otra consulta: la "
                           "sentencia no se ejecutó."),
            source,
            {},
            {}};
}

QString nextConnectionName() {
    // One counter for the whole process, and atomic, so two threads cannot draw the same name: Qt
    // replaces an existing connection when another is added under its name. The first number given
    // is 1.
    static std::atomic<int> counter{0};
    return QStringLiteral("tandoril-sql-%1").arg(++counter);
}

} // namespace tandoril::sql::detail
