#pragma once

#include "platform/sql/error.h"
#include "platform/sql/recordset.h"
#include "platform/sql/statement.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace tandoril::sql {

// The three kinds of company database.
enum class Kind {
    SqlServer, // QODBC through the FreeTDS driver, no query time-out
    MySql,     // QMYSQL on MariaDB's client library
    File,      // a single-file SQLite database standing in for the Access file of a company
};

struct ConnectionOptions {
    Kind kind = Kind::MySql;
    // MySQL: a host name, "host:port", or the path of a Unix socket (beginning with "/").
    // SQL Server: a host name, "host,port" or "host:port", or "host\instance".
    // File: unused.
    QString server;
    // MySQL and SQL Server: the database name. File: the path of the database file.
    QString database;
    QString user;
    QString password;
    // MySQL: the time-out of each read and write of the connection, in whole seconds (at least 1): a
    // statement that runs longer, or a server that stops answering, ends the statement as a lost connection
    // does, and the next statement connects again. Connecting waits as long, but not more than a minute.
    int timeoutSeconds = 600;
};

// The outcome of one statement. A statement that gives a result (a query) has `isQuery` set and its rows in
// `rows`, on the first row; a command gives the number of rows it changed when the engine tells.
struct Result {
    bool ok = false;
    Error error;
    bool isQuery = false;
    RecordSet rows;
    qint64 rowsAffected = -1;
    // The numeric columns of the books ("zep_tc.tv") that held a value which is not a number, each named
    // once; those values are read as NULL. Only a file company can hold one.
    QStringList damaged;
};

// An open connection to a company database. Statements take their values as bound parameters: each "?" of the
// statement text takes the next value of `params` (QString, numbers, Decimal, QDate, a null QVariant for
// NULL; an empty QDate is bound as 1 January 1970, the books' empty date). Nothing is ever spliced into the
// text.
//
// A MySQL connection that is lost (or whose statement ran past the time-out) fails that statement with
// words that say so, and connects again at the next statement, with the same settings. A transaction does
// not survive it: until the caller rolls back, statements are refused.
class Connection {
public:
    virtual ~Connection() = default;
    virtual Kind kind() const = 0;

    virtual Result execute(const QString& statement, const QVariantList& params = {}) = 0;

    // Runs a query and hands its rows to `sink` in chunks of about `chunkRows` rows as they are read, so that
    // a long result is never held whole. The result's `rows` stay empty; a failure on the way (a lost
    // connection) makes it a failed result, after the chunks already handed over. A sink that answers false
    // ends the reading with a successful result. The connection takes no other statement until it returns.
    // MySQL companies and file companies read the rows off the engine as the chunks fill; this base form,
    // which SQL Server companies keep, reads the whole result first and hands it over as one chunk.
    virtual Result stream(const QString& statement, const QVariantList& params, const ChunkSink& sink,
                          qsizetype chunkRows = kChunkRows);
    static constexpr qsizetype kChunkRows = 4096;

    // Transactions. Each answers whether the engine accepted it; `error` receives the reason otherwise.
    virtual bool begin(Error* error = nullptr) = 0;
    virtual bool commit(Error* error = nullptr) = 0;
    virtual bool rollback(Error* error = nullptr) = 0;
};

// Whether the books of the kind keep the number exactly as it is bound. MySQL and SQL Server companies take
// decimals as exact text (their columns refuse what they cannot hold). A file company keeps a number as a
// 64-bit integer or as a double, which it reads back rounded to 7 decimals: a number that does not come back
// as it went in (123456789012345678.25) is refused by the binding of every statement.
bool keepsExactly(Kind kind, const text::Decimal& number);

struct OpenResult {
    std::shared_ptr<Connection> connection; // null when the opening failed
    Error error;
};

// Opens a connection of the given kind. A file company's file must exist and be an SQLite database: a
// Microsoft Access (Jet) file, or any other file, is refused with a message that says so.
OpenResult open(const ConnectionOptions& options);

} // namespace tandoril::sql
