// File companies: one SQLite database file through QSQLITE. The connection registers what the books' SQL text
// expects of the other kinds (sqlitefunctions.h). Results are read
// as the other kinds give them: fixed-width text padded to its declared width, dates as dates, and floating
// values rounded to 7 decimals before they become exact decimals.

#include "platform/sql/connections_p.h"
#include "platform/sql/reader_p.h"
#include "platform/sql/sqlitefunctions.h"
#include "platform/sql/sqltext.h"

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

bool registerExtensions(sqlite3* db, Error& error) {
    const int rc = registerSqliteFunctions(db);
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
