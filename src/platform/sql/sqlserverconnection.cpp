// SQL Server companies: QODBC through the FreeTDS driver. Statements run without a time-out (the ODBC
// default), amounts are read exactly (high-precision policy: decimals arrive as text).

#include "platform/sql/connections_p.h"
#include "platform/sql/reader_p.h"
#include "platform/sql/sqltext.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace tandoril::sql::detail {
namespace {

const QString kSource = QStringLiteral("SQL Server (FreeTDS)");

// Owns one named Qt connection: whoever builds it hands over both the handle and the duty to
// unregister the name, which the destructor does.
class SqlServerConnection final : public Connection {
public:
    SqlServerConnection(QSqlDatabase db, QString name) : m_db(std::move(db)), m_name(std::move(name)) {}
    ~SqlServerConnection() override {
        // The order matters: Qt keeps a registered connection in use while any handle to it lives,
        // so the member is replaced by an empty handle before the name is removed. Without that,
        // removeDatabase would warn and leave queries on it unusable.
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

    Kind kind() const override { return Kind::SqlServer; }

    Result execute(const QString& statement, const QVariantList& params) override {
        Result result;
        QSqlQuery query(m_db);
        // Must be set before the query runs; the driver then need not cache rows for moving
        // backwards.
        query.setForwardOnly(true);
        query.setNumericalPrecisionPolicy(QSql::HighPrecision);
        // A statement without parameters goes straight to the server, unprepared. Otherwise the
        // chain stops at the first step that fails, so nothing runs with values missing.
        const bool ran = params.isEmpty() ? query.exec(statement)
                                          : query.prepare(statement) &&
                                                bindAll(query, params, Kind::SqlServer) && query.exec();
        if (!ran) {
            result.error = errorFrom(query.lastError(), kSource);
            return result;
        }
        if (query.isSelect()) {
            readAll(query, {}, result, kSource);
        } else {
            result.ok = true;
            // Qt gives -1 here when the driver cannot tell the number of rows, so a negative count
            // is not a failure.
            result.rowsAffected = query.numRowsAffected();
        }
        return result;
    }

    bool begin(Error* error) override { return report(m_db.transaction(), error); }
    bool commit(Error* error) override { return report(m_db.commit(), error); }
    bool rollback(Error* error) override { return report(m_db.rollback(), error); }

private:
    // Passes the outcome through unchanged; the error is written only on failure, and a caller
    // that doesn't want it may pass null.
    bool report(bool ok, Error* error) {
        if (!ok && error)
            *error = errorFrom(m_db.lastError(), kSource);
        return ok;
    }

    QSqlDatabase m_db;
    QString m_name;
};

} // namespace

OpenResult openSqlServer(const ConnectionOptions& options) {
    OpenResult result;
    const QString name = nextConnectionName();
    {
        // The handle lives in its own block so that it is gone before removeDatabase below, which
        // both failure paths reach.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        if (!db.isValid()) {
            result.error = {
                QStringLiteral("No está disponible el controlador ODBC (QODBC)."), kSource, {}, {}};
        } else {
            db.setDatabaseName(odbcConnectionString(options));
            if (!db.open()) {
                result.error = errorFrom(db.lastError(), kSource);
            } else {
                // The copied handle shares the open connection, and returning here skips the
                // removal below: from now on the name belongs to the SqlServerConnection.
                result.connection = std::make_shared<SqlServerConnection>(db, name);
                return result;
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace tandoril::sql::detail
