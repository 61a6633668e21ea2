/*
 * Reads the rows of the same statements in two ways for comparison: in this process through the
 * MariaDB and SQLite libraries, and in a child process running a command-line client. Only the
 * SQLite library route binds values; the other three send text with the values spliced in by
 * withValues. Each peer connects in its constructor, and read may be called only once ok() is
 * true, since it uses the handle unchecked. A read walks the rows and hands a running total to
 * DoNotOptimize, so the compiler cannot drop the work. Failures are printed on stderr and returned
 * as false.
 */
#include "support/peers.h"

#include "platform/sql/sqlitefunctions.h"
#include "platform/sql/sqltext.h"
#include "platform/text/decimal.h"

#include <QDate>
#include <QProcess>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <mysql.h>
#include <sqlite3.h>

namespace tandoril::bench {

namespace {

bool isDecimal(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<text::Decimal>();
}

// Binds a value as the file company's connection hands it to SQLite: decimals as numbers (an integer when
// whole), dates as ISO text, booleans as 0 or 1.
int bindValue(sqlite3_stmt* statement, int index, const QVariant& value) {
    // A null variant of string type passes on to the default branch and is bound as empty text; a
    // null of another type becomes NULL.
    if (value.isNull() && value.typeId() != QMetaType::QString)
        return sqlite3_bind_null(statement, index);
    // A decimal equal to its own rounding is whole: 12.00 is bound as the integer 12, 12.50 as the
    // double 12.5.
    if (isDecimal(value)) {
        const text::Decimal number = value.value<text::Decimal>();
        if (number.rounded(0) == number)
            return sqlite3_bind_int64(statement, index, number.toLongLong());
        return sqlite3_bind_double(statement, index, number.toDouble());
    }
    switch (value.typeId()) {
    case QMetaType::QDate: {
        // A variant can be non-null and still hold an invalid date, whose ISO text would be empty;
        // 1970-01-01 is bound in its place.
        const QDate date = value.toDate().isValid() ? value.toDate() : QDate(1970, 1, 1);
        const QByteArray text = date.toString(Qt::ISODate).toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, needed because this buffer is gone
        // before the statement is stepped.
        return sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, index, value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

// The session's sql_mode as the company connection sets it.
const char* const kSessionMode = "SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), "
                                 "'PAD_CHAR_TO_FULL_LENGTH', 'NO_BACKSLASH_ESCAPES')";

// Runs a command-line client with its output to /dev/null; false (its error output on stderr) when it fails.
bool runClient(const QString& program, const QStringList& arguments) {
    QProcess client;
    client.setStandardOutputFile(QProcess::nullDevice());
    client.start(program, arguments);
    // A program that cannot be started also ends here, as waitForFinished then returns false. The
    // limit of ten minutes replaces Qt's default of 30 seconds, which a long read could exceed.
    if (!client.waitForFinished(600000) || client.exitStatus() != QProcess::NormalExit ||
        client.exitCode() != 0) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), client.readAllStandardError().constData());
        return false;
    }
    return true;
}

} // namespace

// Copies the text one character at a time and takes the parameters in order. With the value 5, "a
// = ? AND b = '?'" becomes "a = 5 AND b = '?'". A doubled quote inside a literal flips the flag
// twice and so leaves it as it was. A "?" beyond the last parameter is copied unchanged.
QString withValues(const sql::Statement& statement) {
    QString text;
    qsizetype next = 0;
    bool quoted = false;
    for (const QChar c : statement.text) {
        if (c == u'\'')
            quoted = !quoted;
        if (c != u'?' || quoted || next >= statement.params.size()) {
            text += c;
            continue;
        }
        // Quotes in strings are doubled, so O'Brien becomes 'O''Brien'. Backslashes are left
        // alone, which is right on MariaDB only under the NO_BACKSLASH_ESCAPES of kSessionMode:
        // without it a trailing backslash would swallow the closing quote.
        const QVariant& value = statement.params.at(next++);
        if (isDecimal(value))
            text += value.value<text::Decimal>().toString();
        else if (value.isNull() && value.typeId() != QMetaType::QString)
            text += QStringLiteral("NULL");
        else if (value.typeId() == QMetaType::QDate)
            text += value.toDate().toString(QStringLiteral("''yyyy-MM-dd''"));
        else if (value.typeId() == QMetaType::Bool)
            text += value.toBool() ? u'1' : u'0';
        else if (value.typeId() == QMetaType::QString)
            text += u'\'' + value.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
        else
            text += value.toString();
    }
    return text;
}

MariaPeer::MariaPeer(const QString& socket, const QString& database) : m_mysql(mysql_init(nullptr)) {
    if (m_mysql == nullptr)
        return;
    // The character set has to be chosen before connecting, and must be UTF-8 because read sends
    // its statements as UTF-8 bytes.
    mysql_options(m_mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray path = socket.toUtf8(), name = database.toUtf8();
    if (mysql_real_connect(m_mysql, nullptr, "root", nullptr, name.constData(), 0, path.constData(), 0) ==
        nullptr) {
        std::fprintf(stderr, "streaming peer: %s\n", mysql_error(m_mysql));
        return;
    }
    // The mode belongs to the session, so setting it once here covers each later read on this
    // connection.
    m_ok = mysql_real_query(m_mysql, kSessionMode, std::strlen(kSessionMode)) == 0;
}

MariaPeer::~MariaPeer() {
    if (m_mysql != nullptr)
        mysql_close(m_mysql);
}

bool MariaPeer::read(const Statements& statements) {
    for (const sql::Statement& statement : statements) {
        const QByteArray text = withValues(statement).toUtf8();
        if (mysql_real_query(m_mysql, text.constData(), text.size()) != 0) {
            std::fprintf(stderr, "streaming peer: %s\n", mysql_error(m_mysql));
            return false;
        }
        // Rows are streamed from the server rather than stored first. The connection takes no new
        // query until the result has been read to its end, which the loop below does.
        MYSQL_RES* result = mysql_use_result(m_mysql);
        if (result == nullptr)
            continue; // a statement without rows
        const unsigned int columns = mysql_num_fields(result);
        unsigned long bytes = 0;
        while (mysql_fetch_row(result) != nullptr) {
            const unsigned long* lengths = mysql_fetch_lengths(result);
            for (unsigned int c = 0; c < columns; ++c)
                bytes += lengths[c];
        }
        benchmark::DoNotOptimize(bytes);
        // mysql_fetch_row returns null both after the last row and on an error; only the error
        // number tells them apart.
        const bool failed = mysql_errno(m_mysql) != 0;
        mysql_free_result(result);
        if (failed) {
            std::fprintf(stderr, "streaming peer: %s\n", mysql_error(m_mysql));
            return false;
        }
    }
    return true;
}

SqlitePeer::SqlitePeer(const QString& file) {
    // Without SQLite's per-call locks, as the program's own connection opens: one thread reads it.
    const QByteArray path = file.toUtf8();
    if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK)
        return;
    // The engine's sort helpers too, as the program's connection takes them.
    m_ok = sql::registerSqliteFunctions(m_db) == SQLITE_OK &&
           sqlite3_exec(m_db, sql::sortHelpersPragma().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

SqlitePeer::~SqlitePeer() {
    // A failed open can still leave a handle to release, and closing null does nothing. The close
    // succeeds only with no statement outstanding, hence the finalize on each path through read.
    sqlite3_close(m_db);
}

bool SqlitePeer::read(const Statements& statements) {
    for (const sql::Statement& statement : statements) {
        const QByteArray text = sql::rewriteLeftRight(statement.text).toUtf8();
        sqlite3_stmt* prepared = nullptr;
        bool ok =
            sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &prepared, nullptr) == SQLITE_OK;
        // SQLite numbers its parameters from 1. The first bind that fails ends the loop and keeps
        // the statement from being stepped.
        for (int i = 0; ok && i < statement.params.size(); ++i)
            ok = bindValue(prepared, i + 1, statement.params.at(i)) == SQLITE_OK;
        int step = SQLITE_DONE;
        double touched = 0;
        while (ok && (step = sqlite3_step(prepared)) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(prepared);
            for (int c = 0; c < columns; ++c) {
                // Each value is fetched in the type it is stored in, so that no conversion is
                // added to the measured time.
                switch (sqlite3_column_type(prepared, c)) {
                case SQLITE_INTEGER:
                    touched += double(sqlite3_column_int64(prepared, c));
                    break;
                case SQLITE_FLOAT:
                    touched += sqlite3_column_double(prepared, c);
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    benchmark::DoNotOptimize(sqlite3_column_text(prepared, c));
                    touched += sqlite3_column_bytes(prepared, c);
                }
            }
        }
        benchmark::DoNotOptimize(touched);
        // The row loop also stops on an error, so only SQLITE_DONE counts as a full read.
        ok = ok && step == SQLITE_DONE;
        if (!ok)
            std::fprintf(stderr, "streaming peer: %s\n", sqlite3_errmsg(m_db));
        // This comes after the message is printed, since finalizing may change the connection's
        // error. After a failed prepare the pointer is null, which finalize accepts.
        sqlite3_finalize(prepared);
        if (!ok)
            return false;
    }
    return true;
}

bool runSqliteShell(const QString& extension, const QString& file, const Statements& statements) {
    QStringList texts;
    for (const sql::Statement& statement : statements)
        texts << sql::rewriteLeftRight(withValues(statement));
    // The shell runs its -cmd arguments in order before the statements, so the extension is loaded
    // by the time a statement needs its collation.
    return runClient(QStringLiteral("sqlite3"),
                     {QStringLiteral("-cmd"), QStringLiteral(".load ") + extension, QStringLiteral("-cmd"),
                      QString::fromLatin1(sql::sortHelpersPragma()), file,
                      texts.join(QStringLiteral(";\n"))});
}

bool runMariaClient(const QString& socket, const QString& database, const Statements& statements) {
    // Each client process is a new session, so the mode goes first, ahead of the literals whose
    // quoting depends on it.
    QStringList texts{QString::fromLatin1(kSessionMode)};
    for (const sql::Statement& statement : statements)
        texts << withValues(statement);
    return runClient(QStringLiteral("mariadb"),
                     {QStringLiteral("--batch"), QStringLiteral("--quick"), QStringLiteral("--user=root"),
                      QStringLiteral("--socket=") + socket, database, QStringLiteral("--execute"),
                      texts.join(QStringLiteral(";\n"))});
}

} // namespace tandoril::bench
