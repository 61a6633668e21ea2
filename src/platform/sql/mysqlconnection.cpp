// MySQL companies: QMYSQL opens the connection and runs statements with parameters (server-side prepared
// statements). A statement without parameters goes through the client library on the connection handle that
// Qt SQL gives: its rows stream from the server straight into the record set (QMYSQL would first buffer the
// whole result and parse every DECIMAL as a double on the way, which costs more than twice the time and
// memory for large reads).

#include "platform/sql/connections_p.h"
#include "platform/sql/reader_p.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <mysql.h>

namespace tandoril::sql::detail {
namespace {

const QString kSource = QStringLiteral("MariaDB");

class MySqlConnection final : public Connection {
public:
    MySqlConnection(QSqlDatabase db, QString name, MYSQL* handle)
        : m_db(std::move(db)), m_name(std::move(name)), m_handle(handle) {}

    ~MySqlConnection() override {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

    Kind kind() const override { return Kind::MySql; }

    Result execute(const QString& statement, const QVariantList& params) override {
        return params.isEmpty() ? executeDirect(statement) : executePrepared(statement, params);
    }

    bool begin(Error* error) override { return simple("START TRANSACTION", error); }
    bool commit(Error* error) override { return simple("COMMIT", error); }
    bool rollback(Error* error) override { return simple("ROLLBACK", error); }

private:
    Error lastError() const {
        Error error;
        error.description = QString::fromUtf8(mysql_error(m_handle));
        error.source = kSource;
        error.nativeCode = QString::number(mysql_errno(m_handle));
        error.state = QString::fromLatin1(mysql_sqlstate(m_handle));
        return error;
    }

    bool simple(const char* statement, Error* error) {
        Result result = executeDirect(QString::fromLatin1(statement));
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

    Result executeDirect(const QString& statement) {
        Result result;
        const QByteArray text = statement.toUtf8();
        if (mysql_real_query(m_handle, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
            result.error = lastError();
            return result;
        }
        if (mysql_field_count(m_handle) == 0) {
            result.ok = true;
            result.rowsAffected = static_cast<qint64>(mysql_affected_rows(m_handle));
            drainResults(result);
            return result;
        }
        MYSQL_RES* rows = mysql_use_result(m_handle);
        if (rows == nullptr) {
            result.error = lastError();
            return result;
        }
        result.isQuery = true;
        result.rows = readRows(rows);
        // A row read that ends early (a lost connection) leaves its error on the connection.
        const bool failed = mysql_errno(m_handle) != 0;
        if (failed)
            result.error = lastError();
        mysql_free_result(rows);
        if (failed) {
            result.rows = RecordSet();
            return result;
        }
        result.ok = true;
        drainResults(result);
        return result;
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

    static RecordSet readRows(MYSQL_RES* rows) {
        const unsigned int count = mysql_num_fields(rows);
        const MYSQL_FIELD* fields = mysql_fetch_fields(rows);
        QStringList names;
        std::vector<Read> reads;
        for (unsigned int i = 0; i < count; ++i) {
            names << QString::fromUtf8(fields[i].name, static_cast<qsizetype>(fields[i].name_length));
            reads.push_back(readOf(fields[i]));
        }
        RecordSetBuilder builder(names);
        while (MYSQL_ROW row = mysql_fetch_row(rows)) {
            const unsigned long* lengths = mysql_fetch_lengths(rows);
            for (unsigned int i = 0; i < count; ++i) {
                if (row[i] == nullptr) {
                    builder.appendNull();
                    continue;
                }
                const std::string_view cell(row[i], lengths[i]);
                switch (reads[i]) {
                case Read::Text:
                    builder.appendText(cell);
                    break;
                case Read::Number:
                    if (auto number = parseNumber(cell))
                        builder.appendNumber(*number);
                    else
                        builder.appendText(cell);
                    break;
                case Read::Date:
                    builder.appendDate(parseIsoDate(cell));
                    break;
                case Read::DateTime: {
                    const QDateTime stamp = QDateTime::fromString(
                        QString::fromLatin1(cell.data(), cell.size()), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    builder.append(Value::dateTime(stamp));
                    break;
                }
                case Read::Bytes:
                    builder.append(
                        Value::bytes(QByteArray(cell.data(), static_cast<qsizetype>(cell.size()))));
                    break;
                }
            }
            builder.endRow();
        }
        return builder.finish();
    }

    // The SQLSTATE of a failed prepared statement: Qt SQL drops the statement handle when the preparation
    // fails, so the statement is prepared once more on a handle of our own (preparing runs nothing).
    QString statementState(const QSqlQuery& query, const QString& statement) const {
        QString state;
        const QVariant handle = query.result() ? query.result()->handle() : QVariant();
        if (handle.isValid() && qstrcmp(handle.typeName(), "MYSQL_STMT*") == 0) {
            if (auto* stmt = *static_cast<MYSQL_STMT* const*>(handle.constData()))
                state = QString::fromLatin1(mysql_stmt_sqlstate(stmt));
        }
        if ((state.isEmpty() || state == QLatin1String("00000")) && mysql_ping(m_handle) == 0) {
            if (MYSQL_STMT* probe = mysql_stmt_init(m_handle)) {
                const QByteArray text = statement.toUtf8();
                if (mysql_stmt_prepare(probe, text.constData(), static_cast<unsigned long>(text.size())) != 0)
                    state = QString::fromLatin1(mysql_stmt_sqlstate(probe));
                mysql_stmt_close(probe);
            }
        }
        return state == QLatin1String("00000") ? QString() : state;
    }

    Result executePrepared(const QString& statement, const QVariantList& params) {
        Result result;
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        query.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!query.prepare(statement) || !bindAll(query, params, Kind::MySql) || !query.exec()) {
            result.error = errorFrom(query.lastError(), kSource);
            result.error.state = statementState(query, statement);
            return result;
        }
        if (query.isSelect()) {
            readAll(query, {}, result, kSource);
        } else {
            result.ok = true;
            result.rowsAffected = query.numRowsAffected();
        }
        return result;
    }

    QSqlDatabase m_db;
    QString m_name;
    MYSQL* m_handle;
};

} // namespace

OpenResult openMySql(const ConnectionOptions& options) {
    OpenResult result;
    const QString name = nextConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        if (!db.isValid()) {
            result.error = {
                QStringLiteral("No está disponible el controlador de MySQL (QMYSQL)."), kSource, {}, {}};
        } else {
            const QString server = options.server.trimmed();
            QStringList connectOptions{QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=15")};
            bool usable = true;
            if (server.startsWith(QLatin1Char('/'))) {
                // The option text is split at ";" and "=": a socket path must hold neither.
                if (server.contains(QLatin1Char(';')) || server.contains(QLatin1Char('='))) {
                    result.error = {
                        QStringLiteral("La ruta del socket del servidor no es válida: %1").arg(server),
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
                    result.error = errorFrom(db.lastError(), kSource);
                } else {
                    const QVariant handle = db.driver()->handle();
                    MYSQL* mysql =
                        handle.isValid() ? *static_cast<MYSQL* const*>(handle.constData()) : nullptr;
                    if (mysql == nullptr) {
                        result.error = {
                            QStringLiteral("No se obtuvo la conexión de MySQL."), kSource, {}, {}};
                        return result;
                    }
                    // One statement per text: Qt SQL lets the client send several at once.
                    mysql_set_server_option(mysql, MYSQL_OPTION_MULTI_STATEMENTS_OFF);
                    auto connection = std::make_shared<MySqlConnection>(db, name, mysql);
                    db = QSqlDatabase();
                    // Fixed-width text keeps its trailing blanks, as the books' codes are compared padded;
                    // a backslash in a literal is a character, as on the other kinds (doubling quotes is then
                    // the whole quoting rule).
                    Result mode = connection->execute(
                        QStringLiteral(
                            "SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), "
                            "'PAD_CHAR_TO_FULL_LENGTH', 'NO_BACKSLASH_ESCAPES')"),
                        {});
                    if (!mode.ok) {
                        result.error = mode.error;
                        return result;
                    }
                    result.connection = std::move(connection);
                    return result;
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace tandoril::sql::detail
