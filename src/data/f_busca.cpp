/*
 * Answers whether a value exists in the company's SQL tables or in local work tables, and reads
 * one column by key. The SQL existence checks bind the sought value, then compare it again with
 * the first column of the first row in the program's own text equality. Results land in shared
 * slots: runCheck() fills ODBF4, F_BUSCA4 goes through ODBF and F_BUSCADX through ODBF3, so a
 * caller looping over one of these loses its rows.
 */
#include "data/f_busca.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/fechasql.h"
#include "platform/gui/busyguard.h"
#include "platform/gui/msgbox.h"
#include "platform/text/collation.h"
#include "platform/xbase/workspace.h"

#include <QDir>
#include <QRegularExpression>

namespace tandoril::data {
namespace {

// Names cannot be bound to "?" placeholders and go into the statement text, so each must be a bare
// identifier: "zep_plan" passes, "dbo.zep_plan" and an empty name do not.
bool plainNames(std::initializer_list<QString> names) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    for (const QString& name : names) {
        if (!plain.match(name).hasMatch()) {
            qWarning("F_BUSCA: not a plain table or column name: %s", qPrintable(name));
            return false;
        }
    }
    return true;
}

// Runs a check's query into ODBF4, with the failure shown as CSQL shows it (or not at all).
bool runCheck(const QString& statement, const QVariantList& params, bool silent) {
    AppState& state = appState();
    const auto connection = companyConnection();
    if (!connection) {
        if (!silent)
            gui::MsgInfo(QStringLiteral("No hay conexión con la base de datos de la empresa."));
        state.ODBF4 = sql::RecordSet();
        return false;
    }
    sql::Result result = connection->execute(statement, params);
    if (!result.ok) {
        if (!silent) {
            if (connection->kind() == sql::Kind::MySql)
                gui::MsgAlert(result.error.report());
            else
                gui::MsgInfo(result.error.explained());
        }
        state.ODBF4 = sql::RecordSet();
        return false;
    }
    state.ODBF4 = std::move(result.rows);
    return true;
}

// Blanks around either text are ignored, so a padded column still matches. No row means false.
bool firstEquals(const sql::RecordSet& rows, const QString& value) {
    if (rows.Eof() || rows.columnCount() == 0)
        return false;
    return text::textEquals(rows.value(rows.cursor(), 0).toString().trimmed(), value.trimmed());
}

} // namespace

bool F_BUSCA(const QString& table, const QString& column, const QString& value, QWidget* dialog) {
    gui::BusyGuard guard(dialog);
    if (!plainNames({table, column}))
        return false;
    const QString statement = QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(column, table);
    const bool rates = table.startsWith(QLatin1String("zep_tc"), Qt::CaseInsensitive);
    QVariantList params;
    if (rates) {
        // The value is a date literal: bind the date it stands for.
        const QDate date = dateOfLiteral(value);
        // Leaves before any query, so ODBF4 keeps its former rows.
        if (!date.isValid())
            return false;
        params << date;
    } else {
        params << value;
    }
    if (!runCheck(statement, params, false))
        return false;
    const sql::RecordSet& rows = appState().ODBF4;
    if (rows.Eof())
        return false;
    // The date read back is turned into literal text again, to be compared in the same form as
    // `value`.
    if (rates)
        return text::textEquals(FECHASQL2(rows.value(rows.cursor(), 0).toDate()), value.trimmed());
    return firstEquals(rows, value);
}

// Only rows with bd '3' count: an account stored with another bd gives false. On MySQL a failed
// query gives false without a message, while a missing connection is still shown.
bool F_BUSCAP(const QString& account) {
    const bool silent = companyConnection() && companyConnection()->kind() == sql::Kind::MySql;
    if (!runCheck(QStringLiteral("SELECT cuenta,bd FROM zep_plan WHERE cuenta = ? and bd = '3'"), {account},
                  silent))
        return false;
    return firstEquals(appState().ODBF4, account);
}

bool F_BUSCA2(const QString& table, const QString& column, const QString& value) {
    xbase::Workspace& workspace = xbase::Workspace::instance();
    const QString previous = workspace.current() ? workspace.current()->alias() : QString();
    bool found = false;
    try {
        xbase::WorkArea& area = workspace.use(QDir(appState().TMPRUTA).filePath(table), QStringLiteral("tmp"),
                                              {xbase::Share::Shared});
        for (area.goTop(); !area.eof(); area.skip()) {
            if (text::textEquals(area.text(column), value)) {
                found = true;
                break;
            }
        }
        workspace.close(u"tmp");
    } catch (const xbase::Error& error) {
        qWarning("F_BUSCA2: %s", qPrintable(error.message()));
        // The error may come before or after "tmp" was opened, so it is closed only if present,
        // and left alone when the caller was already working in an area of that name.
        if (workspace.find(u"tmp") && previous.compare(QLatin1String("tmp"), Qt::CaseInsensitive) != 0)
            workspace.close(u"tmp");
    }
    if (!previous.isEmpty())
        workspace.select(previous);
    return found;
}

// Unlike F_BUSCA2, this leaves the alias selected on return. Only order 1 is set; any other number
// keeps the order in force.
bool F_BUSCA3(const QString& alias, int order, const QString& key) {
    xbase::WorkArea* area = xbase::Workspace::instance().select(alias);
    if (area == nullptr)
        return false;
    if (order == 1)
        area->setOrder(1);
    return area->seek(xbase::FieldValue(key));
}

bool F_BUSCA4(const QString& table, const QString& column1, const QString& column2, const QString& column3,
              const QString& column4, const QString& value1, const QString& value2, const QString& value3,
              const QString& value4) {
    if (!plainNames({table, column1, column2, column3, column4}))
        return false;
    // %1 is the table and %2 to %5 the columns; a row whose tl is blank does not count.
    const QString statement =
        QStringLiteral("SELECT %2 FROM %1 WHERE %2 = ? and %3 = ? and %4 = ? and %5 = ? "
                       "and tl<>' '")
            .arg(table, column1, column2, column3, column4);
    if (!CSQL(statement, {value1, value2, value3, value4}))
        return false;
    return firstEquals(appState().ODBF, value1);
}

// An empty text answers a refused name, a failed query and a missing row alike, so the caller
// cannot tell them apart.
sql::Value F_BUSCADX(const QString& table, const QString& keyColumn, const QString& keyValue,
                     const QString& wanted) {
    const sql::Value none = sql::Value::text(QString());
    if (!plainNames({table, keyColumn, wanted}))
        return none;
    if (!CSQL3(QStringLiteral("SELECT %2,%3 FROM %1 WHERE %2 = ?").arg(table, keyColumn, wanted), {keyValue}))
        return none;
    const sql::RecordSet& rows = appState().ODBF3;
    if (rows.Eof())
        return none;
    return rows.value(rows.cursor(), 1);
}

} // namespace tandoril::data
