/*
 * Builds one update per date column, with the date arithmetic written for the given database kind.
 */
#include "services/u_fecha33_compute.h"

namespace tandoril::services {

namespace {

// 365 days is not always a calendar year: 15 January 2024 becomes 14 January 2025.
QString plusOneYear(sql::Kind kind, const QString& column) {
    switch (kind) {
    case sql::Kind::SqlServer:
        return QStringLiteral("DATEADD(day,365,%1)").arg(column);
    case sql::Kind::MySql:
        return QStringLiteral("DATE_ADD(%1,INTERVAL 365 DAY)").arg(column);
    // File shares the SQLite form below the switch.
    case sql::Kind::File:
        break;
    }
    return QStringLiteral("date(%1,'+365 days')").arg(column);
}

} // namespace

QStringList shiftedDateColumns() {
    return {QStringLiteral("fecha"),  QStringLiteral("fechad"), QStringLiteral("fechav"),
            QStringLiteral("afecha"), QStringLiteral("sfecha"), QStringLiteral("rfecha")};
}

std::vector<sql::Statement> yearShiftStatements(sql::Kind kind, const QString& after) {
    std::vector<sql::Statement> statements;
    // Each column has its own condition, so a row with an empty fechav still gets its fecha moved.
    // The limit is strict, and a NULL date does not match.
    for (const QString& column : shiftedDateColumns())
        statements.push_back({QStringLiteral("update zep_vou set %1=%2 where %1>%3")
                                  .arg(column, plusOneYear(kind, column), after),
                              {}});
    return statements;
}

} // namespace tandoril::services
