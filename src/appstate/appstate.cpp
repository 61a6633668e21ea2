/*
 * Sets the state's start values from the day and the command line, and lets go of its database
 * handles at the end.
 */
#include "appstate/appstate.h"

namespace tandoril {

void AppState::setStartDefaults(const QDate& today, const QString& firstArgument,
                                const QString& secondArgument) {
    W_MES = today.month();
    // Padded to two digits: March gives "03", November "11".
    W_MMES = QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0'));
    W_FECHA1 = today;
    W_FECHA2 = today;
    // A missing argument counts as one blank.
    WZEP = firstArgument.isEmpty() ? QStringLiteral(" ") : firstArgument;
    WKALVA = secondArgument.isEmpty() ? QStringLiteral(" ") : secondArgument;
    WSQL2014 = WZEP.startsWith(QLatin1String("2014"));
}

// OCON and OCOMANDO can hold the same connection, which ends only when its last holder is reset.
void AppState::releaseConnections() {
    ODBF = sql::RecordSet();
    ODBF2 = sql::RecordSet();
    ODBF3 = sql::RecordSet();
    ODBF4 = sql::RecordSet();
    for (std::shared_ptr<sql::Connection>* connection :
         {&OCON, &OCOMANDO, &OCONEXION, &OCON2, &OCOMANDO2, &OCONEXION2})
        connection->reset();
}

AppState& appState() {
    static AppState state;
    return state;
}

} // namespace tandoril
