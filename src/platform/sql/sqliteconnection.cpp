// File companies: one SQLite database file, opened and read through the SQLite library itself, so that rows
// go from the engine straight into the record set's columns with no QVariant per value on the way. The
// connection registers what the books' SQL text expects of the other kinds (sqlitefunctions.h). Results are
// read as the other kinds give them: fixed-width text padded to its declared width, dates as dates, and
// floating values rounded to 7 decimals before they become exact decimals.

#include "platform/sql/connections_p.h"
#include "platform/sql/reader_p.h"
#include "platform/sql/sqlitefunctions.h"
#include "platform/sql/sqltext.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <memory>
#include <sqlite3.h>

namespace tandoril::sql::detail {
namespace {

const QString kSource = QStringLiteral("SQLite");
// How long a statement waits for another process's lock on the file.
constexpr int kBusyTimeoutMs = 5000;

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, DatabaseCloser>;

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

Error fileError(const QString& text) {
    return {text, kSource, {}, {}};
}

// The last failure on `db`, with the code the failing call returned, in words for the user that name the
// company's file. A failure that the shared advice explains (a locked, full or read-only file) keeps the
// engine's own words after the file's name, as does a failure of the statement itself (a column that does
// not exist).
Error engineError(sqlite3* db, int rc, const QString& path) {
    QString text;
    switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        text = QStringLiteral("El archivo de la empresa %1 está dañado: no se puede leer como base de datos. "
                              "Recupérelo de una copia de respaldo.");
        break;
    case SQLITE_CANTOPEN:
        text = QStringLiteral("No se puede abrir el archivo de la empresa %1.");
        break;
    case SQLITE_IOERR:
        text = QStringLiteral("Falló la lectura o la escritura del archivo de la empresa %1.");
        break;
    case SQLITE_NOMEM:
        text = QStringLiteral("No hay memoria suficiente para trabajar con el archivo de la empresa %1.");
        break;
    default:
        return {QStringLiteral("Error en el archivo de la empresa %1: %2")
                    .arg(path, QString::fromUtf8(sqlite3_errmsg(db))),
                kSource,
                QString::number(rc),
                {}};
    }
    return {text.arg(path), kSource, QString::number(rc), {}};
}

// ---- reading a result -------------------------------------------------------------------------------------

// How a result column is read, from the type its column was declared with (SQLite tells it for plain and
// aliased column references; expressions have none). A fixed-width text is padded to its width; a declared
// date is a date. A computed column (max(fecha), min(fecha)) has no declared type: a text in exactly the date
// form stands for a date there, as it is one on the other kinds. A text in a column declared as a floating or
// NUMERIC type, or in an undeclared one whose first value is floating, is read as a number when it is one.
ColumnPlan planOf(const char* declared) {
    ColumnPlan plan;
    if (declared == nullptr) {
        plan.isDate = true;
        return plan;
    }
    const QString type = QString::fromLatin1(declared).trimmed().toUpper();
    static const QRegularExpression fixed(QStringLiteral("^(N?CHAR|CHARACTER)\\s*\\(\\s*(\\d+)\\s*\\)$"));
    const QRegularExpressionMatch match = fixed.match(type);
    if (match.hasMatch())
        plan.padWidth = match.captured(2).toInt();
    else if (type == QLatin1String("DATE"))
        plan.isDate = true;
    const QString exact = QString::fromLatin1(declared).toUpper();
    plan.isNumber = exact == QLatin1String("DOUBLE") || exact == QLatin1String("FLOAT") ||
                    exact == QLatin1String("REAL") || exact.startsWith(QLatin1String("NUMERIC"));
    return plan;
}

// A result column's name without double quotes and without the table part ("v.mtv" is "mtv"), as the other
// kinds name it: an unnamed max("right"(mtv,6)) is max(right(mtv,6)).
QString columnNameOf(sqlite3_stmt* statement, int column) {
    const QString name = QString::fromUtf8(sqlite3_column_name(statement, column)).remove(QLatin1Char('"'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.mid(dot + 1) : name;
}

// The rows of a prepared statement, stepped one at a time into the builder.
class SqliteRows {
public:
    explicit SqliteRows(sqlite3_stmt* statement) : m_statement(statement) {
        const int count = sqlite3_column_count(statement);
        for (int i = 0; i < count; ++i) {
            m_names << columnNameOf(statement, i);
            const char* declared = sqlite3_column_decltype(statement, i);
            m_plans.push_back(planOf(declared));
            m_undeclared.push_back(declared == nullptr || *declared == '\0');
            // A numeric column of a table (not an expression) is where a text that is no number is damage.
            const char* table = sqlite3_column_table_name(statement, i);
            const char* origin = sqlite3_column_origin_name(statement, i);
            m_bookColumns.push_back(m_plans.back().isNumber && table != nullptr && origin != nullptr
                                        ? QString::fromUtf8(table) + u'.' + QString::fromUtf8(origin)
                                        : QString());
        }
    }

    const QStringList& names() const { return m_names; }
    // The book columns that held a text which is not a number, in the order they were met, each once.
    const QStringList& damaged() const { return m_damaged; }
    // The code of the failed step (SQLITE_OK while none failed).
    int failure() const { return m_failure; }

    // The next row's values as the engine hands them, on the reading thread.
    Fetch operator()(RawRows& raw) {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_DONE)
            return Fetch::End;
        if (rc != SQLITE_ROW) {
            m_failure = rc;
            return Fetch::Failed;
        }
        if (m_first) {
            m_first = false;
            for (size_t i = 0; i < m_plans.size(); ++i) {
                if (m_undeclared[i] && sqlite3_column_type(m_statement, static_cast<int>(i)) == SQLITE_FLOAT)
                    m_plans[i].isNumber = true;
            }
        }
        const int count = static_cast<int>(m_plans.size());
        for (int i = 0; i < count; ++i)
            copyValue(raw, i);
        raw.endRow();
        return Fetch::Row;
    }

    // The record-set values of a chunk's rows, each read by its column's plan. The two threads of a reading
    // may decode their chunks at the same time: this touches nothing but the chunk and its builder.
    void operator()(const RawRows& raw, RecordSetBuilder& builder) const {
        const std::size_t count = m_plans.size();
        const std::vector<RawRows::Cell>& cells = raw.cells();
        std::string scratch;
        for (qsizetype row = 0, at = 0; row < raw.rowCount(); ++row) {
            for (std::size_t i = 0; i < count; ++i)
                appendValue(builder, raw, cells[static_cast<std::size_t>(at++)], m_plans[i], scratch);
            builder.endRow();
        }
    }

private:
    void copyValue(RawRows& raw, int column) {
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_NULL:
            return raw.appendNull();
        case SQLITE_INTEGER:
            return raw.appendInteger(sqlite3_column_int64(m_statement, column));
        case SQLITE_FLOAT:
            return raw.appendReal(sqlite3_column_double(m_statement, column));
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
            return raw.appendBytes(
                std::string_view(data, static_cast<size_t>(sqlite3_column_bytes(m_statement, column))));
        }
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
            const std::string_view value(text,
                                         static_cast<size_t>(sqlite3_column_bytes(m_statement, column)));
            // SQLite keeps a text that is no number as it was written, even in a numeric column: read as
            // NULL (no value) and named, never as a silent 0. A blank one is no value either.
            if (const QString& book = m_bookColumns[static_cast<std::size_t>(column)];
                !book.isEmpty() && !parseNumber(value) &&
                !Decimal::parseAscii(value.data(), static_cast<qsizetype>(value.size()))) {
                if (value.find_first_not_of(" \t\r\n") != std::string_view::npos && !m_damaged.contains(book))
                    m_damaged << book;
                return raw.appendNull();
            }
            return raw.appendText(value);
        }
        }
    }

    static void appendValue(RecordSetBuilder& builder, const RawRows& raw, const RawRows::Cell& cell,
                            const ColumnPlan& plan, std::string& scratch) {
        switch (cell.type) {
        case RawRows::Type::Null:
            return builder.appendNull();
        case RawRows::Type::Integer:
            return builder.appendNumber(Decimal(static_cast<long long>(cell.integer)));
        case RawRows::Type::Real:
            return builder.appendNumber(numberFromDouble(cell.real));
        case RawRows::Type::Bytes: {
            const std::string_view bytes = raw.bytes(cell);
            return builder.append(
                Value::bytes(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()))));
        }
        case RawRows::Type::Text:
            return appendPlannedText(builder, raw.bytes(cell), plan, scratch);
        }
    }

    sqlite3_stmt* m_statement;
    QStringList m_names;
    std::vector<ColumnPlan> m_plans;
    std::vector<bool> m_undeclared;
    std::vector<QString> m_bookColumns; // "table.column" of a numeric column of a table, else empty
    QStringList m_damaged;
    bool m_first = true;
    int m_failure = SQLITE_OK;
};

// ---- binding values ---------------------------------------------------------------------------------------

int bindValue(sqlite3_stmt* statement, int index, const QVariant& param) {
    const QVariant value = bindable(param, Kind::File);
    if (!value.isValid() || value.isNull())
        return sqlite3_bind_null(statement, index);
    switch (integerKind(value.typeId())) {
    case IntegerKind::Signed:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case IntegerKind::Unsigned:
        return sqlite3_bind_int64(statement, index, static_cast<sqlite3_int64>(value.toULongLong()));
    case IntegerKind::None:
        break;
    }
    QByteArray text;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob64(statement, index, bytes.constData(),
                                   static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QDateTime:
        text = value.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
        break;
    case QMetaType::QTime:
        text = value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8();
        break;
    default:
        text = value.toString().toUtf8();
        break;
    }
    return sqlite3_bind_text64(statement, index, text.constData(), static_cast<sqlite3_uint64>(text.size()),
                               SQLITE_TRANSIENT, SQLITE_UTF8);
}

// ---- the connection ---------------------------------------------------------------------------------------

class SqliteConnection final : public Connection {
public:
    SqliteConnection(DatabaseHandle db, QString path) : m_db(std::move(db)), m_path(std::move(path)) {}

    Kind kind() const override { return Kind::File; }

    Result execute(const QString& statement, const QVariantList& params) override {
        Result result;
        run(statement, params, Reading::whole(result.rows), result);
        return result;
    }

    // Rows are stepped one at a time: a chunk is all that is ever held.
    Result stream(const QString& statement, const QVariantList& params, const ChunkSink& sink,
                  qsizetype chunkRows) override {
        Result result;
        run(statement, params, Reading::chunks(sink, chunkRows), result);
        return result;
    }

    bool begin(Error* error) override { return simple(QStringLiteral("BEGIN"), error); }
    bool commit(Error* error) override { return simple(QStringLiteral("COMMIT"), error); }
    bool rollback(Error* error) override { return simple(QStringLiteral("ROLLBACK"), error); }

private:
    bool simple(const QString& statement, Error* error) {
        Result result = execute(statement, {});
        if (!result.ok && error)
            *error = result.error;
        return result.ok;
    }

    // The statement compiled with its values bound, or null with `result.error` set.
    StatementHandle prepare(const QString& statement, const QVariantList& params, Result& result) {
        sqlite3* db = m_db.get();
        const QByteArray text = rewriteLeftRight(statement).toUtf8();
        sqlite3_stmt* compiled = nullptr;
        const char* tail = nullptr;
        const int rc =
            sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &compiled, &tail);
        StatementHandle handle(compiled);
        if (rc != SQLITE_OK) {
            result.error = engineError(db, rc, m_path);
            return {};
        }
        if (!handle) {
            result.error = fileError(QStringLiteral("La sentencia está vacía."));
            return {};
        }
        // One statement per text, as on the other kinds.
        if (!QByteArray(tail).trimmed().isEmpty()) {
            result.error = fileError(QStringLiteral("Solo se ejecuta una sentencia a la vez."));
            return {};
        }
        const int expected = sqlite3_bind_parameter_count(compiled);
        if (expected != params.size()) {
            result.error = fileError(QStringLiteral("La sentencia espera %1 valores y recibió %2.")
                                         .arg(expected)
                                         .arg(params.size()));
            return {};
        }
        for (int i = 0; i < expected; ++i) {
            // A number the file cannot keep as it is never goes in rounded or wrapped.
            if (params[i].metaType() == QMetaType::fromType<Decimal>() &&
                !keptOnFile(params[i].value<Decimal>())) {
                result.error = fileError(
                    QStringLiteral("El número %1 no se puede guardar exacto en el archivo de la empresa %2.")
                        .arg(params[i].value<Decimal>().toString(), m_path));
                return {};
            }
            if (const int bound = bindValue(compiled, i + 1, params[i]); bound != SQLITE_OK) {
                result.error = engineError(db, bound, m_path);
                return {};
            }
        }
        return handle;
    }

    void run(const QString& statement, const QVariantList& params, const Reading& reading, Result& result) {
        if (m_reading) {
            result.error = busyError(kSource);
            return;
        }
        const ReadingFlag flag(m_reading);
        const StatementHandle compiled = prepare(statement, params, result);
        if (!compiled)
            return;
        sqlite3_stmt* stmt = compiled.get();
        if (sqlite3_column_count(stmt) == 0) {
            int rc = SQLITE_ROW;
            while (rc == SQLITE_ROW)
                rc = sqlite3_step(stmt);
            if (rc != SQLITE_DONE) {
                result.error = engineError(m_db.get(), rc, m_path);
                return;
            }
            result.ok = true;
            result.rowsAffected = sqlite3_changes64(m_db.get());
            return;
        }
        result.isQuery = true;
        SqliteRows rows(stmt);
        const ReadEnd end = readRawChunks(rows.names(), reading, rows, rows);
        result.damaged = rows.damaged();
        if (end == ReadEnd::Failed) {
            result.error = engineError(m_db.get(), rows.failure(), m_path);
            return;
        }
        // A stopped reading leaves the rest unread: finalizing the statement drops it.
        result.ok = true;
    }

    DatabaseHandle m_db;
    QString m_path;
    bool m_reading = false;
};

} // namespace

OpenResult openSqlite(const ConnectionOptions& options) {
    OpenResult result;
    const QString path = options.database;
    const QFileInfo info(path);
    if (info.isDir()) {
        result.error = fileError(
            QStringLiteral("El archivo de la empresa %1 es una carpeta, no un archivo de base de datos.")
                .arg(path));
        return result;
    }
    if (!info.isFile()) {
        result.error = fileError(QStringLiteral("No existe el archivo de la empresa: %1").arg(path));
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = fileError(
            QStringLiteral("No se puede leer el archivo de la empresa %1: %2").arg(path, file.errorString()));
        return result;
    }
    switch (fileFormat(file.read(100))) {
    case FileFormat::Jet:
        result.error = fileError(
            QStringLiteral(
                "El archivo %1 es una base de datos de Microsoft Access (Jet), que este sistema no puede "
                "abrir. Una empresa en archivo se crea desde la plantilla \"veramix.mdb\".")
                .arg(path));
        return result;
    case FileFormat::Other:
        result.error =
            fileError(QStringLiteral("El archivo %1 no es una base de datos de empresa.").arg(path));
        return result;
    case FileFormat::Empty:
    case FileFormat::Sqlite:
        break;
    }
    file.close();

    // A connection is used by one thread at a time: no lock taken around every call to the library.
    sqlite3* opened = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &opened,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    DatabaseHandle db(opened);
    if (rc != SQLITE_OK) {
        result.error = engineError(db.get(), rc, path);
        return result;
    }
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    // Refused or not, the reading is the same: only the speed of long sorts depends on it.
    sqlite3_exec(db.get(), sortHelpersPragma().constData(), nullptr, nullptr, nullptr);
    if (const int registered = registerSqliteFunctions(db.get()); registered != SQLITE_OK) {
        result.error = engineError(db.get(), registered, path);
        return result;
    }
    result.connection = std::make_shared<SqliteConnection>(std::move(db), path);
    return result;
}

} // namespace tandoril::sql::detail
