#pragma once

#include "platform/sql/connection.h"
#include "platform/sql/recordset.h"
#include "platform/text/decimal.h"

#include <QString>
#include <functional>
#include <optional>

namespace tandoril {

// One row of the company list, as read (clave still in its stored form).
struct CompanyRow {
    QString primera, des, servidor, datos, usuario, clave, rutap2;
};

// How a company row is reached, computed before anything of the current company changes.
struct CompanyPlan {
    sql::ConnectionOptions connection; // clave still as stored
    bool W_MYSQL = false;
    bool W_ACCESS2 = false;
    QString RUTATXT;
    bool makeOutputFolder = false; // MySQL and SQL Server: RUTATXT is made when missing
    QString CRUTAP2;
    QString error; // not empty: the row cannot be opened (the reason, in Spanish)
};

// The kind, the connection and the output folder of a row. `baseFolder` is the absolute base folder.
CompanyPlan planCompany(const CompanyRow& row, const QString& baseFolder);

// The company parameters of the single zep_var row.
struct CompanyParameters {
    QString NOMCIA, NOMCIA4, NOMCIA30, NOMCIA31, NOMCIA32, NOMCIA33;
    QString CMONEDAS, CMONEDAD, CCODTRIB, CCODIMP, VARC24;
    QString FLAGMES, FLAGXMES;
    QString CTABOLC, XRTRIB, WBUENO;
    QString VALIH, VALIVAC, VALIVAV;
    QString VARC1, VARC2, VARC3, VARC4, VARC5, VARC6, VARC7, VARC8, VARC9;
    QString VAUDC, VAPDC, WCTA18, WORIGEN1;
    text::Decimal XPRENT;
    bool var26HasAt = false; // an "@" among the first 30 characters of var26
};

// The statement that reads the parameter row.
QString companyParametersQuery();
// The parameters from the current row of the parameter query, for the working month `month` ("00".."13").
// A NULL column gives the blank text (0 for XPRENT).
CompanyParameters companyParametersFrom(const sql::RecordSet& row, const QString& month);
void applyCompanyParameters(const CompanyParameters& parameters);

// The number a text begins with ("1.5 %" gives 1.5; a text without a leading number gives 0).
text::Decimal leadingNumber(const QString& value);

struct SeleempOptions {
    bool currentRow = false;       // take the current row of `emp`; otherwise the default row
    bool changeMainWindow = false; // set the main window's title (OWND0) and, after the log-in, its menu
    std::function<void()> setMenu; // BUILDMENUPP for the main window, when changeMainWindow
    // Runs once the user has logged in to the new company, just before the previous company's local tables
    // close: the windows that show them go first.
    std::function<void()> beforeTablesClose;
};

enum class OpeningOutcome {
    Opened,
    Failed,  // the company could not be opened; a message has said why
    GivenUp, // the user gave the opening up (refused to create a missing file, closed the log-in)
    // The preparation failed after the tables of the company in force had closed, and they could not be
    // made again either: that company is in force, but none of its windows can open (a message said so).
    WorkLost,
};

// Opens a company of the list `emp`: the missing file company offered from the template, the connection, the
// zep_var row, then the log-in and its preparation. The new company becomes current only once its connection
// is open and its parameters are read; a failed opening (a message says why, naming the company) or a log-in
// given up (closed without "&Ok") leaves the previous company as it was and answers false. A preparation
// that fails once the previous company's tables have closed gives that company back with its work folder
// made again from its books (Failed), so that what opens next is that company's. Once opened, the day's
// rate of the books is the new company's (takeDayRateFromBooks).
bool SELEEMP(const SeleempOptions& options = {});
// SELEEMP telling a failed opening from one the user gave up.
OpeningOutcome openCompany(const SeleempOptions& options = {});

} // namespace tandoril
