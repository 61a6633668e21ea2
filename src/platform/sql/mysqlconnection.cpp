// MySQL companies: QMYSQL opens the connection; every statement then goes through the client library on the
// connection handle that Qt SQL gives, so that rows stream from the server straight into the record set
// (QMYSQL would first buffer the whole result and turn every value into a QVariant on the way, which costs
// more than twice the time and memory for large reads). A statement with parameters is a server-side
// prepared statement with its values bound; one without runs as it stands.
//
// Each read and write of the connection ends at the database time-out, so that neither a slow statement nor
// a stopped server holds the program for ever. A statement that ends so, or that loses the connection, tells
// the user what happened, and the next statement connects again, once, with the connection's settings (the
// session's sql_mode and character set); inside a transaction the next statement is refused instead, until
// the caller has rolled back, so that the rest of a transaction never runs on a new session outside it.

#include "platform/sql/connections_p.h"
#include "platform/sql/reader_p.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <algorithm>
#include <memory>
#include <mysql.h>
#include <optional>

namespace tandoril::sql::detail {
namespace {

const QString kSource = QStringLiteral("MariaDB");
// A connection is made within the database time-out, but never waits longer than this for a server that does
// not answer: the time-out is fit for long statements on large books, not for a first answer.
constexpr int kConnectSecondsAtMost = 60;

Error handleError(MYSQL* handle) {
    Error error;
    error.description = QString::fromUtf8(mysql_error(handle));
    error.source = kSource;
    error.nativeCode = QString::number(mysql_errno(handle));
    error.state = QString::fromLatin1(mysql_sqlstate(handle));
    return error;
}

// A statement without result run on a bare handle (the session's settings).
bool runSetting(MYSQL* handle, const char* statement, Error& error) {
    if (mysql_query(handle, statement) != 0) {
        error = handleError(handle);
        return false;
    }
    return true;
}

// One session with the server: the Qt SQL connection that owns it and the client library's handle.
struct Session {
    QSqlDatabase db;
    QString name;
    MYSQL* handle = nullptr;
};

void closeSession(Session& session) {
    if (session.name.isEmpty())
        return;
    session.db.close();
    session.db = QSqlDatabase();
    QSqlDatabase::removeDatabase(session.name);
    session = Session();
}

// Connects with the options and readies the session: one statement per text, the character set (when one is
// given: a new session of a connection takes the first one's), and the sql_mode. Null, with `error`, when
// any of it fails.
std::optional<Session> connectSession(const ConnectionOptions& options, const QByteArray& characterSet,
                                      Error& error) {
    Session session{{}, nextConnectionName(), nullptr};
    bool ready = false;
    {
        session.db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), session.name);
        QSqlDatabase& db = session.db;
        if (!db.isValid()) {
            error = {QStringLiteral("No está disponible el controlador de MySQL (QMYSQL)."), kSource, {}, {}};
        } else {
            const QString server = options.server.trimmed();
            const int timeout = std::max(options.timeoutSeconds, 1);
            const QString seconds = QString::number(timeout);
            QStringList connectOptions{QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=") +
                                           QString::number(std::min(timeout, kConnectSecondsAtMost)),
                                       QStringLiteral("MYSQL_OPT_READ_TIMEOUT=") + seconds,
                                       QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=") + seconds};
            bool usable = true;
            if (server.startsWith(QLatin1Char('/'))) {
                // The option text is split at ";" and "=": a socket path must hold neither.
                if (server.contains(QLatin1Char(';')) || server.contains(QLatin1Char('='))) {
                    error = {QStringLiteral("La ruta del socket del servidor no es válida: %1").arg(server),
                             kSource,
                             {},
                             {}};
                    usable = false;
                }
                connectOptions << QStringLiteral("UNIX_SOCKET=") + server;
            } else {
                const qsizetype colon = server.lastIndexOf(QLatin1Char(':'));
                if (colon > 0) {
                    db.setHostName(server.left(colon));
                    db.setPort(server.mid(colon + 1).toInt());
                } else {
                    db.setHostName(server.isEmpty() ? QStringLiteral("localhost") : server);
                }
            }
            if (usable) {
                db.setConnectOptions(connectOptions.join(QLatin1Char(';')));
                db.setDatabaseName(options.database);
                db.setUserName(options.user);
                db.setPassword(options.password);
                if (!db.open()) {
                    error = errorFrom(db.lastError(), kSource);
                } else {
                    const QVariant handle = db.driver()->handle();
                    session.handle =
                        handle.isValid() ? *static_cast<MYSQL* const*>(handle.constData()) : nullptr;
                    if (session.handle == nullptr)
                        error = {QStringLiteral("No se obtuvo la conexión de MySQL."), kSource, {}, {}};
                    else
                        ready = true;
                }
            }
        }
    }
    if (ready) {
        // One statement per text: Qt SQL lets the client send several at once.
        mysql_set_server_option(session.handle, MYSQL_OPTION_MULTI_STATEMENTS_OFF);
        if (!characterSet.isEmpty() &&
            mysql_set_character_set(session.handle, characterSet.constData()) != 0) {
            error = handleError(session.handle);
            ready = false;
        }
    }
    // Fixed-width text keeps its trailing blanks, as the books' codes are compared padded; a backslash in a
    // literal is a character, as on the other kinds (doubling quotes is then the whole quoting rule).
    if (ready && !runSetting(session.handle,
                             "SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), "
                             "'PAD_CHAR_TO_FULL_LENGTH', 'NO_BACKSLASH_ESCAPES')",
                             error))
        ready = false;
    if (!ready) {
        closeSession(session);
        return std::nullopt;
    }
    return session;
}

class MySqlConnection final : public Connection {
public:
    MySqlConnection(Session session, ConnectionOptions options)
        : m_session(std::move(session)), m_handle(m_session.handle), m_options(std::move(options)),
          m_characterSet(mysql_character_set_name(m_handle)) {}

    ~MySqlConnection() override { closeSession(m_session); }

    Kind kind() const override { return Kind::MySql; }

    Result execute(const QString& statement, const QVariantList& params) override {
        Result result;
        run(statement, params, Reading::whole(result.rows), result);
        return result;
    }

    // Both paths read row by row off the connection (mysql_use_result, mysql_stmt_fetch without storing
    // the result), so a chunk is all that is ever held.
    Result stream(const QString& statement, const QVariantList& params, const ChunkSink& sink,
                  qsizetype chunkRows) override {
        Result result;
        run(statement, params, Reading::chunks(sink, chunkRows), result);
        return result;
    }

    // A statement that loses the connection leaves m_inTransaction as it was: a transaction lost with its
    // session stays in force (and refuses every statement) until the caller rolls it back or begins another.
    bool begin(Error* error) override {
        // A new transaction: one lost with its session is over, whether or not its caller rolled it back.
        if (m_broken)
            m_inTransaction = false;
        const bool done = simple("START TRANSACTION", error);
        if (!m_broken)
            m_inTransaction = done;
        return done;
    }
    bool commit(Error* error) override {
        m_committing = true;
        const bool done = simple("COMMIT", error);
        m_committing = false;
        if (m_broken)
            return false;
        if (done)
            m_inTransaction = false;
        return done;
    }
    bool rollback(Error* error) override {
        m_inTransaction = false;
        // The server undoes the transaction of a session that is gone; the next statement connects again.
        return m_broken || simple("ROLLBACK", error);
    }

private:
    Error lastError() const { return handleError(m_handle); }

    void run(const QString& statement, const QVariantList& params, const Reading& reading, Result& result) {
        if (m_reading) {
            result.error = busyError(kSource);
            return;
        }
        if (m_broken && !reconnect(result.error))
            return;
        const ReadingFlag flag(m_reading);
        QElapsedTimer clock;
        clock.start();
        if (params.isEmpty())
            runDirect(statement, reading, result);
        else
            runPrepared(statement, params, reading, result);
        if (!result.ok && result.error.connectionLost())
            lose(result.error, clock.elapsed());
    }

    // The statement ended at the time-out or lost the connection: the user is told which, and that the next
    // statement connects again. The client library's words follow.
    void lose(Error& error, qint64 elapsedMs) {
        m_broken = true;
        const int timeout = std::max(m_options.timeoutSeconds, 1);
        const QString what =
            elapsedMs >= qint64(timeout) * 1000 - 100
                ? QStringLiteral("La base de datos no respondió en %1, su tiempo de espera, y se dejó la "
                                 "operación.")
                      .arg(timeout == 1 ? QStringLiteral("1 segundo")
                                        : QStringLiteral("%1 segundos").arg(timeout))
                : QStringLiteral("Se perdió la conexión con la base de datos.");
        const QString next =
            m_committing ? QStringLiteral(" No se sabe si el servidor llegó a confirmar la transacción.")
            : m_inTransaction ? QStringLiteral(" Lo hecho en la transacción en curso no se confirmó.")
                              : QStringLiteral(" La siguiente operación vuelve a conectar.");
        error.description = what + next + QStringLiteral(" (") + error.description + u')';
    }

    // Connects again after a lost connection, once for this statement. Inside a transaction the statement is
    // refused instead: the transaction is gone with its session, and the caller must roll it back first.
    bool reconnect(Error& error) {
        if (m_inTransaction) {
            error = {
                QStringLiteral("Se perdió la conexión con la base de datos en medio de una transacción, que "
                               "no se confirmó; no se hace nada más en ella."),
                kSource, QStringLiteral("2013"), QStringLiteral("HY000")};
            return false;
        }
        Error why;
        std::optional<Session> session = connectSession(m_options, m_characterSet, why);
        if (!session) {
            error = why;
            error.description =
                QStringLiteral("No se pudo volver a conectar con la base de datos: ") + why.description;
            return false;
        }
        closeSession(m_session);
        m_session = std::move(*session);
        m_handle = m_session.handle;
        m_broken = false;
        return true;
    }

    bool simple(const char* statement, Error* error) {
        Result result = execute(QString::fromLatin1(statement), {});
        if (!result.ok && error)
            *error = result.error;
        return result.ok;
    }

    // A procedure call leaves further results, which must be read off the connection before the next
    // statement.
    bool drainResults(Result& result) {
        while (mysql_more_results(m_handle)) {
            if (mysql_next_result(m_handle) > 0) {
                result.ok = false;
                result.error = lastError();
                return false;
            }
            if (MYSQL_RES* more = mysql_store_result(m_handle))
                mysql_free_result(more);
        }
        return true;
    }

    void runDirect(const QString& statement, const Reading& reading, Result& result) {
        const QByteArray text = statement.toUtf8();
        if (mysql_real_query(m_handle, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
            result.error = lastError();
            return;
        }
        if (mysql_field_count(m_handle) == 0) {
            result.ok = true;
            result.rowsAffected = static_cast<qint64>(mysql_affected_rows(m_handle));
            drainResults(result);
            return;
        }
        std::unique_ptr<MYSQL_RES, ResultFree> rows(mysql_use_result(m_handle));
        if (!rows) {
            result.error = lastError();
            return;
        }
        result.isQuery = true;
        // A row read that ends early (a lost connection) leaves its error on the connection.
        if (readRows(rows.get(), reading) == ReadEnd::Failed) {
            result.error = lastError();
            return;
        }
        rows.reset(); // freeing the result reads off the rows a stopped reading left
        result.ok = true;
        drainResults(result);
    }

    enum class Read { Text, Number, Date, DateTime, Bytes };

    static Read readOf(const MYSQL_FIELD& field) {
        switch (field.type) {
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_LONGLONG:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE:
        case MYSQL_TYPE_YEAR:
            return Read::Number;
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_NEWDATE:
            return Read::Date;
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_TIMESTAMP:
            return Read::DateTime;
        case MYSQL_TYPE_BIT:
        case MYSQL_TYPE_GEOMETRY:
            return Read::Bytes;
        case MYSQL_TYPE_TINY_BLOB:
        case MYSQL_TYPE_MEDIUM_BLOB:
        case MYSQL_TYPE_LONG_BLOB:
        case MYSQL_TYPE_BLOB:
        case MYSQL_TYPE_STRING:
        case MYSQL_TYPE_VAR_STRING:
        case MYSQL_TYPE_VARCHAR:
            return field.charsetnr == 63 ? Read::Bytes : Read::Text;
        default:
            return Read::Text;
        }
    }

    static void appendCell(RecordSetBuilder& builder, Read read, std::string_view cell) {
        switch (read) {
        case Read::Text:
            return builder.appendText(cell);
        case Read::Number:
            if (auto number = parseNumber(cell))
                return builder.appendNumber(*number);
            return builder.appendText(cell);
        case Read::Date:
            return builder.appendDate(parseIsoDate(cell));
        case Read::DateTime:
            return builder.append(Value::dateTime(
                QDateTime::fromString(QString::fromLatin1(cell.data(), static_cast<qsizetype>(cell.size())),
                                      QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        case Read::Bytes:
            return builder.append(Value::bytes(QByteArray(cell.data(), static_cast<qsizetype>(cell.size()))));
        }
    }

    // The column names and how each column is read.
    static std::pair<QStringList, std::vector<Read>> columnsOf(MYSQL_RES* result) {
        const unsigned int count = mysql_num_fields(result);
        const MYSQL_FIELD* fields = mysql_fetch_fields(result);
        QStringList names;
        std::vector<Read> reads;
        for (unsigned int i = 0; i < count; ++i) {
            names << QString::fromUtf8(fields[i].name, static_cast<qsizetype>(fields[i].name_length));
            reads.push_back(readOf(fields[i]));
        }
        return {names, reads};
    }

    ReadEnd readRows(MYSQL_RES* rows, const Reading& reading) const {
        const auto [names, reads] = columnsOf(rows);
        const std::size_t count = reads.size();
        return readRawChunks(
            names, reading,
            [&](RawRows& raw) {
                const MYSQL_ROW row = mysql_fetch_row(rows);
                if (row == nullptr)
                    return mysql_errno(m_handle) != 0 ? Fetch::Failed : Fetch::End;
                const unsigned long* lengths = mysql_fetch_lengths(rows);
                for (std::size_t i = 0; i < count; ++i) {
                    if (row[i] == nullptr)
                        raw.appendNull();
                    else
                        raw.appendText(std::string_view(row[i], lengths[i]));
                }
                raw.endRow();
                return Fetch::Row;
            },
            [&](const RawRows& raw, RecordSetBuilder& builder) {
                const std::vector<RawRows::Cell>& cells = raw.cells();
                for (qsizetype row = 0, at = 0; row < raw.rowCount(); ++row) {
                    for (std::size_t i = 0; i < count; ++i) {
                        const RawRows::Cell& cell = cells[static_cast<std::size_t>(at++)];
                        if (cell.type == RawRows::Type::Null)
                            builder.appendNull();
                        else
                            appendCell(builder, reads[i], raw.bytes(cell));
                    }
                    builder.endRow();
                }
            });
    }

    struct StatementCloser {
        void operator()(MYSQL_STMT* statement) const { mysql_stmt_close(statement); }
    };
    using StatementHandle = std::unique_ptr<MYSQL_STMT, StatementCloser>;

    struct ResultFree {
        void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
    };

    // The statement's error; a row read that fails on the way (a lost connection) leaves it on the
    // connection instead.
    Error statementError(MYSQL_STMT* statement) const {
        if (mysql_stmt_errno(statement) == 0 && mysql_errno(m_handle) != 0)
            return lastError();
        Error error;
        error.description = QString::fromUtf8(mysql_stmt_error(statement));
        error.source = kSource;
        error.nativeCode = QString::number(mysql_stmt_errno(statement));
        const QString state = QString::fromLatin1(mysql_stmt_sqlstate(statement));
        error.state = state == QLatin1String("00000") ? QString() : state;
        return error;
    }

    // The values of one execution as the client library binds them; the storage lives as long as this.
    class Parameters {
    public:
        explicit Parameters(const QVariantList& params) : m_binds(static_cast<std::size_t>(params.size())) {
            m_texts.reserve(m_binds.size());
            m_times.reserve(m_binds.size());
            m_integers.reserve(m_binds.size());
            m_reals.reserve(m_binds.size());
            for (std::size_t i = 0; i < m_binds.size(); ++i)
                bind(m_binds[i], params[static_cast<qsizetype>(i)]);
        }
        MYSQL_BIND* binds() { return m_binds.data(); }

    private:
        void bindText(MYSQL_BIND& bind, enum_field_types type, QByteArray text) {
            m_texts.push_back(std::move(text));
            bind.buffer_type = type;
            bind.buffer = m_texts.back().data();
            bind.buffer_length = static_cast<unsigned long>(m_texts.back().size());
        }
        void bindTime(MYSQL_BIND& bind, enum_field_types type, const QDate& date, const QTime& time,
                      enum_mysql_timestamp_type kind) {
            MYSQL_TIME& value = m_times.emplace_back();
            value = {};
            if (date.isValid()) {
                value.year = static_cast<unsigned int>(date.year());
                value.month = static_cast<unsigned int>(date.month());
                value.day = static_cast<unsigned int>(date.day());
            }
            if (time.isValid()) {
                value.hour = static_cast<unsigned int>(time.hour());
                value.minute = static_cast<unsigned int>(time.minute());
                value.second = static_cast<unsigned int>(time.second());
            }
            value.time_type = kind;
            bind.buffer_type = type;
            bind.buffer = &value;
        }
        void bind(MYSQL_BIND& bind, const QVariant& param) {
            if (param.metaType() == QMetaType::fromType<Decimal>())
                return bindText(bind, MYSQL_TYPE_NEWDECIMAL, param.value<Decimal>().toString().toLatin1());
            const QVariant value = bindable(param, Kind::MySql);
            if (!value.isValid() || value.isNull()) {
                bind.buffer_type = MYSQL_TYPE_NULL;
                return;
            }
            if (const IntegerKind integer = integerKind(value.typeId()); integer != IntegerKind::None) {
                const bool isUnsigned = integer == IntegerKind::Unsigned;
                bind.buffer_type = MYSQL_TYPE_LONGLONG;
                bind.is_unsigned = isUnsigned;
                bind.buffer = &m_integers.emplace_back(
                    isUnsigned ? static_cast<long long>(value.toULongLong()) : value.toLongLong());
                return;
            }
            switch (value.typeId()) {
            case QMetaType::QString:
                return bindText(bind, MYSQL_TYPE_STRING, value.toString().toUtf8());
            case QMetaType::QByteArray:
                return bindText(bind, MYSQL_TYPE_BLOB, value.toByteArray());
            case QMetaType::QDate:
                return bindTime(bind, MYSQL_TYPE_DATE, value.toDate(), QTime(), MYSQL_TIMESTAMP_DATE);
            case QMetaType::QDateTime: {
                const QDateTime stamp = value.toDateTime();
                return bindTime(bind, MYSQL_TYPE_DATETIME, stamp.date(), stamp.time(),
                                MYSQL_TIMESTAMP_DATETIME);
            }
            case QMetaType::QTime:
                return bindTime(bind, MYSQL_TYPE_TIME, QDate(), value.toTime(), MYSQL_TIMESTAMP_TIME);
            case QMetaType::Double:
            case QMetaType::Float:
                bind.buffer_type = MYSQL_TYPE_DOUBLE;
                bind.buffer = &m_reals.emplace_back(value.toDouble());
                return;
            default:
                return bindText(bind, MYSQL_TYPE_STRING, value.toString().toUtf8());
            }
        }

        std::vector<MYSQL_BIND> m_binds;
        std::vector<QByteArray> m_texts;
        std::vector<MYSQL_TIME> m_times;
        std::vector<long long> m_integers;
        std::vector<double> m_reals;
    };

    // How the prepared path fetches a column: dates and integers in their binary form (exact, and what the
    // direct path's text of them reads as), everything else as text, the form the direct path reads too.
    enum class Fetched { Text, Date, Integer };

    static Fetched fetchedOf(const MYSQL_FIELD& field, Read read) {
        switch (field.type) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_LONGLONG:
        case MYSQL_TYPE_INT24:
            return Fetched::Integer;
        default:
            return read == Read::Date ? Fetched::Date : Fetched::Text;
        }
    }

    // Reads the rows of an executed statement for `reading`. A text value longer than its buffer is fetched
    // again whole.
    ReadEnd readStatementRows(MYSQL_STMT* statement, const Reading& reading, Result& result) {
        const std::unique_ptr<MYSQL_RES, ResultFree> meta(mysql_stmt_result_metadata(statement));
        if (!meta) {
            result.error = statementError(statement);
            return ReadEnd::Failed;
        }
        const auto [names, reads] = columnsOf(meta.get());
        const MYSQL_FIELD* fields = mysql_fetch_fields(meta.get());
        const std::size_t count = reads.size();
        std::vector<MYSQL_BIND> binds(count);
        std::vector<QByteArray> buffers(count);
        std::vector<MYSQL_TIME> times(count);
        std::vector<long long> integers(count);
        std::vector<Fetched> fetchedAs(count);
        std::vector<unsigned long> lengths(count);
        std::vector<my_bool> nulls(count), truncated(count);
        for (std::size_t i = 0; i < count; ++i) {
            fetchedAs[i] = fetchedOf(fields[i], reads[i]);
            switch (fetchedAs[i]) {
            case Fetched::Date:
                binds[i].buffer_type = MYSQL_TYPE_DATE;
                binds[i].buffer = &times[i];
                binds[i].buffer_length = sizeof(MYSQL_TIME);
                break;
            case Fetched::Integer:
                binds[i].buffer_type = MYSQL_TYPE_LONGLONG;
                binds[i].buffer = &integers[i];
                binds[i].buffer_length = sizeof(long long);
                binds[i].is_unsigned = (fields[i].flags & UNSIGNED_FLAG) != 0;
                break;
            case Fetched::Text:
                buffers[i].resize(
                    static_cast<qsizetype>(std::clamp<unsigned long>(fields[i].length, 16, 4096)));
                binds[i].buffer_type = MYSQL_TYPE_STRING;
                binds[i].buffer = buffers[i].data();
                binds[i].buffer_length = static_cast<unsigned long>(buffers[i].size());
                break;
            }
            binds[i].length = &lengths[i];
            binds[i].is_null = &nulls[i];
            binds[i].error = &truncated[i];
        }
        if (mysql_stmt_bind_result(statement, binds.data()) != 0) {
            result.error = statementError(statement);
            return ReadEnd::Failed;
        }
        QByteArray whole;
        // A date travels to the taking thread as yyyymmdd, 0 for the zero date and partly zero dates (no
        // date, as their text is on the direct path).
        const auto fetchRow = [&](RawRows& raw) {
            const int fetched = mysql_stmt_fetch(statement);
            if (fetched == MYSQL_NO_DATA)
                return Fetch::End;
            if (fetched != 0 && fetched != MYSQL_DATA_TRUNCATED) // a lost connection on the way
                return Fetch::Failed;
            for (std::size_t i = 0; i < count; ++i) {
                if (nulls[i]) {
                    raw.appendNull();
                    continue;
                }
                if (fetchedAs[i] == Fetched::Date) {
                    const MYSQL_TIME& t = times[i];
                    raw.appendInteger(t.year == 0 || t.month == 0 || t.day == 0
                                          ? 0
                                          : std::int64_t(t.year) * 10000 + t.month * 100 + t.day);
                    continue;
                }
                if (fetchedAs[i] == Fetched::Integer) {
                    raw.appendInteger(integers[i]);
                    continue;
                }
                std::string_view cell(buffers[i].constData(), std::min(lengths[i], binds[i].buffer_length));
                if (lengths[i] > binds[i].buffer_length) {
                    whole.resize(static_cast<qsizetype>(lengths[i]));
                    MYSQL_BIND column{};
                    unsigned long length = 0;
                    column.buffer_type = MYSQL_TYPE_STRING;
                    column.buffer = whole.data();
                    column.buffer_length = lengths[i];
                    column.length = &length;
                    if (mysql_stmt_fetch_column(statement, &column, static_cast<unsigned int>(i), 0) != 0)
                        return Fetch::Failed;
                    cell = std::string_view(whole.constData(), std::min(length, lengths[i]));
                }
                raw.appendText(cell);
            }
            raw.endRow();
            return Fetch::Row;
        };
        const auto decode = [&](const RawRows& raw, RecordSetBuilder& builder) {
            const std::vector<RawRows::Cell>& cells = raw.cells();
            for (qsizetype row = 0, at = 0; row < raw.rowCount(); ++row) {
                for (std::size_t i = 0; i < count; ++i) {
                    const RawRows::Cell& cell = cells[static_cast<std::size_t>(at++)];
                    if (cell.type == RawRows::Type::Null) {
                        builder.appendNull();
                    } else if (fetchedAs[i] == Fetched::Date) {
                        const auto ymd = cell.integer;
                        builder.appendDate(ymd == 0 ? QDate()
                                                    : QDate(static_cast<int>(ymd / 10000),
                                                            static_cast<int>(ymd / 100 % 100),
                                                            static_cast<int>(ymd % 100)));
                    } else if (fetchedAs[i] == Fetched::Integer) {
                        if (binds[i].is_unsigned && cell.integer < 0) // beyond a signed 64-bit value
                            builder.appendNumber(
                                numberFromUnsigned(static_cast<unsigned long long>(cell.integer)));
                        else
                            builder.appendNumber(Decimal(static_cast<long long>(cell.integer)));
                    } else {
                        appendCell(builder, reads[i], raw.bytes(cell));
                    }
                }
                builder.endRow();
            }
        };
        const ReadEnd end = readRawChunks(names, reading, fetchRow, decode);
        if (end == ReadEnd::Failed)
            result.error = statementError(statement);
        return end;
    }

    void runPrepared(const QString& statement, const QVariantList& params, const Reading& reading,
                     Result& result) {
        const StatementHandle handle(mysql_stmt_init(m_handle));
        if (!handle) {
            result.error = lastError();
            return;
        }
        MYSQL_STMT* stmt = handle.get();
        const QByteArray text = statement.toUtf8();
        if (mysql_stmt_prepare(stmt, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
            result.error = statementError(stmt);
            return;
        }
        if (mysql_stmt_param_count(stmt) != static_cast<unsigned long>(params.size())) {
            result.error = {QStringLiteral("La sentencia espera %1 valores y recibió %2.")
                                .arg(mysql_stmt_param_count(stmt))
                                .arg(params.size()),
                            kSource,
                            {},
                            {}};
            return;
        }
        Parameters values(params);
        if (mysql_stmt_bind_param(stmt, values.binds()) != 0 || mysql_stmt_execute(stmt) != 0) {
            result.error = statementError(stmt);
            return;
        }
        if (mysql_stmt_field_count(stmt) == 0) {
            result.ok = true;
            result.rowsAffected = static_cast<qint64>(mysql_stmt_affected_rows(stmt));
        } else {
            result.isQuery = true;
            const ReadEnd end = readStatementRows(stmt, reading, result);
            if (end == ReadEnd::Failed)
                return;
            // Rows a stopped reading left are read off before anything else goes to the server.
            if (end == ReadEnd::Stopped)
                mysql_stmt_free_result(stmt);
            result.ok = true;
        }
        // A procedure call leaves further results, read off before the statement closes.
        int more = 0;
        while ((more = mysql_stmt_next_result(stmt)) == 0)
            mysql_stmt_free_result(stmt);
        if (more > 0) {
            result.ok = false;
            result.error = statementError(stmt);
        }
    }

    Session m_session;
    MYSQL* m_handle;
    ConnectionOptions m_options;
    QByteArray m_characterSet; // of the first session, which every new one takes
    bool m_reading = false;
    bool m_inTransaction = false;
    bool m_broken = false; // lost: the next statement connects again, unless a transaction is in force
    bool m_committing = false;
};

} // namespace

OpenResult openMySql(const ConnectionOptions& options) {
    OpenResult result;
    std::optional<Session> session = connectSession(options, {}, result.error);
    if (session)
        result.connection = std::make_shared<MySqlConnection>(std::move(*session), options);
    return result;
}

} // namespace tandoril::sql::detail
