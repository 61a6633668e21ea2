#pragma once

// The peers of the database comparisons: the least a client of the same library does to read a query's
// rows. Neither formats a value; each keeps one connection open over the runs.
//   MariaPeer   libmariadb: mysql_real_query, mysql_use_result, mysql_fetch_row (values spliced in as
//               literals, the session's sql_mode as the company connection sets it)
//   SqlitePeer  the SQLite library: prepare, bind, step, each column's value touched, with the program's
//               functions and collation registered
// And the command-line clients, one process per run: the `mariadb` client, and the sqlite3 shell with the
// program's collation loaded as an extension.

#include "platform/sql/statement.h"

#include <QString>
#include <memory>
#include <vector>

struct st_mysql;
struct sqlite3;

namespace tandoril::bench {

using Statements = std::vector<sql::Statement>;

// The statement with each "?" outside quotes replaced by its value as an SQL literal (dates as
// 'yyyy-MM-dd', decimals as numbers), for a client that takes no bound values.
QString withValues(const sql::Statement& statement);

class MariaPeer {
public:
    // Connects as root through the socket to the database; ok() says whether it did.
    MariaPeer(const QString& socket, const QString& database);
    ~MariaPeer();
    MariaPeer(const MariaPeer&) = delete;
    MariaPeer& operator=(const MariaPeer&) = delete;

    bool ok() const { return m_ok; }
    // Reads every row of every statement; false (said on stderr) when one fails.
    bool read(const Statements& statements);

private:
    st_mysql* m_mysql = nullptr;
    bool m_ok = false;
};

class SqlitePeer {
public:
    // Opens the company file read-only and registers the program's functions and collation.
    explicit SqlitePeer(const QString& file);
    ~SqlitePeer();
    SqlitePeer(const SqlitePeer&) = delete;
    SqlitePeer& operator=(const SqlitePeer&) = delete;

    bool ok() const { return m_ok; }
    bool read(const Statements& statements);

private:
    sqlite3* m_db = nullptr;
    bool m_ok = false;
};

// One run of the sqlite3 shell on the file with the extension loaded, the statements as one text, output to
// /dev/null; false when the shell fails.
bool runSqliteShell(const QString& extension, const QString& file, const Statements& statements);

// One run of the `mariadb` client (batch mode, rows streamed: --quick) as root through the socket, the
// session's sql_mode set as the company connection sets it and then the statements, output to /dev/null;
// false when the client fails.
bool runMariaClient(const QString& socket, const QString& database, const Statements& statements);

} // namespace tandoril::bench
