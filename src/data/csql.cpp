/*
 * Runs SQL text on the connections held in the application state and leaves query rows in its
 * shared record-set slots. The public runners differ in the connection they pick, the slot they
 * fill and how a failure is shown; run() does the common work. Because the slots are shared, a
 * nested read needs a runner with another slot, or it replaces the rows still being read. The
 * streaming runner bypasses the slots and hands its rows to a sink.
 */
#include "data/csql.h"

#include "appstate/appstate.h"
#include "platform/gui/msgbox.h"

namespace tandoril::data {
namespace {

using sql::Connection;
using sql::Kind;
using sql::RecordSet;

enum class Report {
    ByKind, // MySQL: the full report in an alert box; other kinds: advice and description as information
    SilentUnlessMySql,
    WithStatement, // the advice and the description, then the statement itself in an alert box
    Silent,
};

void reportFailure(const sql::Error& error, Kind kind, Report report, const QString& statement) {
    switch (report) {
    case Report::Silent:
        return;
    case Report::SilentUnlessMySql:
        if (kind != Kind::MySql)
            return;
        [[fallthrough]];
    case Report::ByKind:
        if (kind == Kind::MySql)
            gui::MsgAlert(error.report());
        else
            gui::MsgInfo(error.explained());
        return;
    case Report::WithStatement:
        gui::MsgInfo(error.explained());
        gui::MsgAlert(statement);
        return;
    }
}

// Runs one statement; `slot` (when given) takes a query's rows, or nothing when the query failed.
// `keepAnyResult` gives the slot the result of every statement, commands included.
bool run(const std::shared_ptr<Connection>& connection, const QString& statement, const QVariantList& params,
         RecordSet* slot, Report report, bool keepAnyResult = false) {
    const bool query = isQuery(statement);
    if (!connection) {
        const sql::Error error{QStringLiteral("No hay conexión con la base de datos de la empresa."),
                               QStringLiteral("Tandoril"),
                               {},
                               {}};
        // With no connection there is no kind to ask, so SqlServer is passed: ByKind then shows an
        // information box and SilentUnlessMySql shows nothing.
        reportFailure(error, Kind::SqlServer, report, statement);
        if (slot && (query || keepAnyResult))
            *slot = RecordSet();
        return false;
    }
    sql::Result result = connection->execute(statement, params);
    // Comes before the success test, and does not depend on `report`: damaged columns are
    // announced even for a Silent statement.
    reportDamagedColumns(result.damaged);
    if (!result.ok) {
        reportFailure(result.error, connection->kind(), report, statement);
        // Emptying the slot keeps a caller that ignores the false result from reading the previous
        // query's rows.
        if (slot && (query || keepAnyResult))
            *slot = RecordSet();
        return false;
    }
    if (slot && (query || keepAnyResult))
        *slot = std::move(result.rows);
    return true;
}

// The list order is the priority. The returned shared pointer keeps the connection alive while a
// statement runs; null means that none is open.
std::shared_ptr<Connection> firstOf(std::initializer_list<const std::shared_ptr<Connection>*> candidates) {
    for (const auto* candidate : candidates) {
        if (*candidate)
            return *candidate;
    }
    return nullptr;
}

// Chooses by the name alone, with no fallback: " mysql1" takes OCONEXION2, the default blank takes
// OCOMANDO2, and a null choice ends as a missing connection.
std::shared_ptr<Connection> secondCompanyByName() {
    AppState& state = appState();
    if (state.CRUTAP2.trimmed().toUpper().startsWith(QLatin1String("MYSQL")))
        return state.OCONEXION2;
    return state.OCOMANDO2;
}

} // namespace

bool isQuery(const QString& statement) {
    return statement.left(6).toUpper() == QLatin1String("SELECT");
}

void reportDamagedColumns(const QStringList& columns) {
    QStringList& reported = appState().damagedColumnsReported;
    for (const QString& column : columns) {
        if (reported.contains(column))
            continue;
        // Recorded before the box is shown; a column listed twice gives one message.
        reported << column;
        // For "zep_tc.tv" the dot is at 6, so the table is "zep_tc" and the column "tv".
        const qsizetype dot = column.indexOf(u'.');
        gui::MsgAlert(QStringLiteral("La columna %1 de la tabla %2 de los libros tiene un valor que no es un "
                                     "número; se lee como vacío (0). Corrija el valor en los libros.")
                          .arg(column.mid(dot + 1), column.left(dot)));
    }
}

std::shared_ptr<Connection> companyConnection() {
    AppState& state = appState();
    // A row marked MySQL whose books are a file keeps W_MYSQL but has only OCOMANDO: take what is open.
    if (state.W_MYSQL)
        return firstOf({&state.OCONEXION, &state.OCOMANDO, &state.OCON});
    return firstOf({&state.OCOMANDO, &state.OCON, &state.OCONEXION});
}

bool CSQL(const QString& statement, const QVariantList& params) {
    return run(companyConnection(), statement, params, &appState().ODBF, Report::ByKind);
}

bool CSQL3(const QString& statement, const QVariantList& params) {
    return run(companyConnection(), statement, params, &appState().ODBF3, Report::ByKind);
}

bool CSQL2(const QString& statement, const QVariantList& params) {
    AppState& state = appState();
    return run(firstOf({&state.OCOMANDO2, &state.OCON2, &state.OCONEXION2}), statement, params, &state.ODBF2,
               Report::ByKind);
}

bool CSQL6(const QString& statement, const QVariantList& params) {
    return run(secondCompanyByName(), statement, params, &appState().ODBF2, Report::ByKind);
}

// No slot is passed, so this can run inside a loop over ODBF without disturbing its rows.
bool CSQL4(const QString& statement, const QVariantList& params) {
    return run(companyConnection(), statement, params, nullptr, Report::SilentUnlessMySql);
}

// The last argument makes a command replace ODBF too, and a failed command empty it.
bool CSQL5(const QString& statement, const QVariantList& params) {
    return run(appState().OCOMANDO, statement, params, &appState().ODBF, Report::WithStatement, true);
}

bool CSQL_SP(const QString& statement, const QVariantList& params) {
    return run(appState().OCOMANDO, statement, params, nullptr, Report::WithStatement);
}

bool CMYSQL(const QString& statement, const QVariantList& params) {
    return run(appState().OCONEXION, statement, params, &appState().ODBF, Report::ByKind);
}

bool probeSql(RecordSet& slot, const QString& statement, const QVariantList& params) {
    return run(companyConnection(), statement, params, &slot, Report::Silent);
}

// The lambda looks the connection up at each call, so it follows a company opened after the runner
// was handed out.
sql::Stream companyStream() {
    return [](const sql::Statement& statement, const sql::ChunkSink& sink) {
        const std::shared_ptr<Connection> connection = companyConnection();
        if (!connection)
            return run(connection, statement.text, statement.params, nullptr, Report::ByKind);
        const sql::Result result = connection->stream(statement.text, statement.params, sink);
        reportDamagedColumns(result.damaged);
        if (!result.ok)
            reportFailure(result.error, connection->kind(), Report::ByKind, statement.text);
        return result.ok;
    };
}

// The pointer refers to ODBF itself, not to a copy: the next query into that slot changes what it
// shows. Null means failure, while a query without rows gives a valid pointer to an empty set.
sql::Query companyQuery() {
    return [](const sql::Statement& statement) -> const sql::RecordSet* {
        return CSQL(statement.text, statement.params) ? &appState().ODBF : nullptr;
    };
}

} // namespace tandoril::data
