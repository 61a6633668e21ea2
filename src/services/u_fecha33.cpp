/*
 * Runs the date shift over the open company's vouchers inside one transaction. The statements come
 * from yearShiftStatements; any failure rolls back and is shown to the user. Each successful run
 * adds another 365 days.
 */
#include "services/u_fecha33.h"

#include "data/csql.h"
#include "data/fechasql.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/waitmsg.h"
#include "services/u_fecha33_compute.h"

namespace tandoril::services {

bool U_FECHA33() {
    const std::shared_ptr<sql::Connection> books = data::companyConnection();
    if (!books) {
        gui::MsgStop(QStringLiteral("No hay una empresa abierta"));
        return false;
    }
    // Asked before the transaction begins, so none stays open while the user decides.
    if (!gui::MsgNoYes(QStringLiteral("Se sumarán 365 días a todas las fechas de los asientos. ¿Continuar?"),
                       QStringLiteral("Fechas")))
        return false;
    gui::WaitCursor wait;
    sql::Error error;
    if (!books->begin(&error)) {
        gui::MsgStop(error.report());
        return false;
    }
    const QString after = data::FECHASQL2(QDate(1970, 10, 1));
    for (const sql::Statement& statement : yearShiftStatements(books->kind(), after)) {
        // Columns already updated must go back too: a retry after a partial shift would move them
        // twice, by 730 days.
        if (!data::CSQL(statement.text, statement.params)) {
            books->rollback();
            gui::MsgStop(QStringLiteral("No se cambió ninguna fecha"));
            return false;
        }
    }
    if (!books->commit(&error)) {
        books->rollback();
        gui::MsgStop(error.report());
        return false;
    }
    return true;
}

} // namespace tandoril::services
