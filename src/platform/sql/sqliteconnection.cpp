// File companies: one SQLite database file through QSQLITE. The connection registers what the books' SQL text
// expects of the other kinds: the functions left() and right(), and the collation ESWIN_CI that the schema
// puts on every text column (the Spanish order, without regard to case or trailing blanks). Results are read
// as the other kinds give them: fixed-width text padded to its declared width, dates as dates, and floating
// values rounded to 7 decimals before they become exact decimals.

#include "platform/sql/connections_p.h"
#include "platform/sql/reader_p.h"
#include "platform/sql/sqltext.h"
#include "platform/text/collation.h"
#include "platform/text/cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <sqlite3.h>

namespace tandoril::sql::detail {
namespace {

const QString kSource = QStringLiteral("SQLite");

// ---- functions and collation ------------------------------------------------------------------------------

// Characters of a UTF-8 text: the byte offset of character `count` (or the end).
int utf8Offset(const unsigned char* text, int bytes, long long count) {
    int i = 0;
    while (i < bytes && count > 0) {
        ++i;
        while (i < bytes && (text[i] & 0xC0) == 0x80)
            ++i;
        --count;
    }
    return i;
}

long long utf8Length(const unsigned char* text, int bytes) {
    long long length = 0;
    for (int i = 0; i < bytes; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            ++length;
    }
    return length;
}

void leftOrRight(sqlite3_context* context, sqlite3_value** argv, bool left) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const auto* text = sqlite3_value_text(argv[0]);
    const int bytes = sqlite3_value_bytes(argv[0]);
    const long long count = sqlite3_value_int64(argv[1]);
    if (count <= 0 || text == nullptr)
        return sqlite3_result_text(context, "", 0, SQLITE_STATIC);
    if (left) {
        const int end = utf8Offset(text, bytes, count);
        return sqlite3_result_text(context, reinterpret_cast<const char*>(text), end, SQLITE_TRANSIENT);
    }
    const long long length = utf8Length(text, bytes);
    const int start = count >= length ? 0 : utf8Offset(text, bytes, length - count);
    sqlite3_result_text(context, reinterpret_cast<const char*>(text) + start, bytes - start,
                        SQLITE_TRANSIENT);
}

void leftFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    leftOrRight(context, argv, true);
}
void rightFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    leftOrRight(context, argv, false);
}

// A UTF-8 text as Windows-1252 bytes without its trailing blanks.
QByteArray collationKey(const void* data, int bytes) {
    const auto* text = static_cast<const unsigned char*>(data);
    while (bytes > 0 && text[bytes - 1] == ' ')
        --bytes;
    bool ascii = true;
    for (int i = 0; i < bytes && ascii; ++i)
        ascii = text[i] < 0x80;
    if (ascii)
        return QByteArray(static_cast<const char*>(data), bytes);
    return text::toCp1252(QString::fromUtf8(static_cast<const char*>(data), bytes));
}

// The ESWIN order on upper-cased text: equal weights are told apart by the upper-cased byte.
int eswinNoCase(void*, int aBytes, const void* a, int bBytes, const void* b) {
    const QByteArray left = collationKey(a, aBytes);
    const QByteArray right = collationKey(b, bBytes);
    const qsizetype common = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i) {
        const unsigned char x = text::eswinUpper(static_cast<unsigned char>(left[i]));
        const unsigned char y = text::eswinUpper(static_cast<unsigned char>(right[i]));
        if (x == y)
            continue;
        const int wx = text::eswinWeight(x), wy = text::eswinWeight(y);
        if (wx != wy)
            return wx < wy ? -1 : 1;
        return x < y ? -1 : 1;
    }
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}

bool registerExtensions(sqlite3* db, Error& error) {
    int rc = sqlite3_create_function_v2(db, "left", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                        leftFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "right", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                        rightFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation_v2(db, "ESWIN_CI", SQLITE_UTF8, nullptr, eswinNoCase, nullptr);
    if (rc != SQLITE_OK) {
        error = {QString::fromUtf8(sqlite3_errmsg(db)), kSource, QString::number(rc), {}};
        return false;
    }
    return true;
}

// ---- the connection ---------------------------------------------------------------------------------------

// How a result column is read, from the type its column was declared with (SQLite tells it for plain and
// aliased column references; expressions have none).
// A computed column (max(fecha), min(fecha)) has no declared type: a text in exactly the date form stands for
// a date there, as it is one on the other kinds.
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
    return plan;
}

class SqliteConnection final : public Connection {
public:
    SqliteConnection(QSqlDatabase db, QString name) : m_db(std::move(db)), m_name(std::move(name)) {}
    ~SqliteConnection() override {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

    Kind kind() const override { return Kind::File; }

    Result execute(const QString& statement, const QVariantList& params) override {
        Result result;
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        if (!query.prepare(rewriteLeftRight(statement)) || !bindAll(query, params, Kind::File) ||
            !query.exec()) {
            result.error = errorFrom(query.lastError(), kSource);
            return result;
        }
        if (!query.isSelect()) {
            result.ok = true;
            result.rowsAffected = query.numRowsAffected();
            return result;
        }
        std::vector<ColumnPlan> plans;
        const QVariant handle = query.driver() ? query.result()->handle() : QVariant();
        auto* stmt = handle.isValid() ? *static_cast<sqlite3_stmt* const*>(handle.constData()) : nullptr;
        if (stmt != nullptr) {
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                plans.push_back(planOf(sqlite3_column_decltype(stmt, i)));
        }
        readAll(query, plans, result, kSource);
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

    QSqlDatabase m_db;
    QString m_name;
};

Error fileError(const QString& text) {
    return {text, kSource, {}, {}};
}

} // namespace

OpenResult openSqlite(const ConnectionOptions& options) {
    OpenResult result;
    const QString path = options.database;
    const QFileInfo info(path);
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

    const QString name = nextConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.isValid()) {
            result.error =
                fileError(QStringLiteral("No está disponible el controlador de SQLite (QSQLITE)."));
        } else if (!db.open()) {
            result.error = errorFrom(db.lastError(), kSource);
        } else {
            const QVariant handle = db.driver()->handle();
            auto* sqlite = handle.isValid() ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
            if (sqlite == nullptr) {
                result.error = fileError(QStringLiteral("No se obtuvo la conexión de SQLite."));
            } else if (registerExtensions(sqlite, result.error)) {
                result.connection = std::make_shared<SqliteConnection>(db, name);
                return result;
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace tandoril::sql::detail
