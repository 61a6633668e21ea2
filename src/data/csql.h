#pragma once

#include "platform/sql/connection.h"
#include "platform/sql/statement.h"

#include <QString>
#include <QVariantList>

namespace tandoril::data {

// A statement is a query when its first six characters, in upper case, are "SELECT"; anything else (a text
// that begins with a blank, an insert, an update) is a command, whose rows nobody reads.
bool isQuery(const QString& statement);

// The statement runners. Each takes the statement and the values of its "?" placeholders, and answers true
// when the statement ran. A query's rows go to the runner's slot, on the first row; a failed query leaves the
// slot empty; a command leaves it as it was. A failure is shown once with the database's words (a MySQL
// company: description, source, native code and state in an alert box; the other kinds: the description in
// an information box) and processing goes on.

// The company connection (MySQL or the other kinds by W_MYSQL); rows to ODBF.
bool CSQL(const QString& statement, const QVariantList& params = {});
// As CSQL, rows to ODBF3: a second cursor read inside a loop over ODBF.
bool CSQL3(const QString& statement, const QVariantList& params = {});
// The previous-period company (OCOMANDO2, or OCONEXION2 when that is the one open); rows to ODBF2.
bool CSQL2(const QString& statement, const QVariantList& params = {});
// The previous-period company chosen by CRUTAP2 ("MYSQL..." takes OCONEXION2); rows to ODBF2.
bool CSQL6(const QString& statement, const QVariantList& params = {});
// The company connection; whatever comes back is dropped. A failure is silent except on a MySQL company.
bool CSQL4(const QString& statement, const QVariantList& params = {});
// The command OCOMANDO only; ODBF receives the result of any statement. A failure also shows the statement.
bool CSQL5(const QString& statement, const QVariantList& params = {});
// The command OCOMANDO only; nothing is kept. A failure also shows the statement.
bool CSQL_SP(const QString& statement, const QVariantList& params = {});
// The MySQL connection OCONEXION only; rows to ODBF.
bool CMYSQL(const QString& statement, const QVariantList& params = {});

// A probe: a statement whose failure only means that something is absent. It runs on the company connection
// without any message; a query's rows go to `slot` (empty when it failed).
bool probeSql(sql::RecordSet& slot, const QString& statement, const QVariantList& params = {});

// The runner that the windows hand to their computations: CSQL (a failure shown once), rows in ODBF.
sql::Query companyQuery();

// The streaming runner for long results: the company connection as CSQL takes it, a failure shown once as
// CSQL shows it; the rows go to the sink, never to ODBF.
sql::Stream companyStream();

// Tells the user of the book columns that held a value which is not a number (sql::Result::damaged): each
// column once while the company stays open, by table and column, saying the value was read as empty.
void reportDamagedColumns(const QStringList& columns);

// The company connection that CSQL uses (null when no company is open).
std::shared_ptr<sql::Connection> companyConnection();

} // namespace tandoril::data
