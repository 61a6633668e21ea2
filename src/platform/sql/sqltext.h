#pragma once

#include "platform/sql/connection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tandoril::sql {

// SQLite reads LEFT and RIGHT as keywords: a `left` or `right` followed by "(" outside string literals and
// quoted names becomes the quoted function name, so that `left(cuenta,2)` calls the registered function.
QString rewriteLeftRight(const QString& statement);

// A LIKE pattern that matches the texts beginning with `prefix` when used as `like ? escape '\'`: the
// pattern characters "%", "_" and the escape "\" of the prefix match only themselves. (MariaDB sessions run
// without backslash escapes, so the same text serves every kind.)
QString likePrefix(const QString& prefix);

// A month column name: the stem followed by a month code "00" to "13" ("debe" + "05" is "debe05"); empty for
// any other code, so that no typed text can become part of a column name.
QString monthColumn(const QString& stem, const QString& monthCode);

// The month columns `first` to `last` of each stem (amount columns of two decimals) added up, each as
// coalesce(column,0), the sum kept to the cent: monthSum({"debe", "haber"}, 0, 1) is
// "round(coalesce(debe00,0)+coalesce(debe01,0)+coalesce(haber00,0)+coalesce(haber01,0),2)". A month the
// books left NULL counts as 0; in a plain sum it makes the whole sum NULL, which drops the account from a
// "sum > 0" test and reads as 0 in a total. A file company's engine adds doubles, in which 0.10 + 0.20 - 0.30
// is not 0: kept to the cent, the sum is exact on every kind of books, and months that cancel out test as
// no movement.
QString monthSum(const QStringList& stems, int first, int last);

// The statements of a savepoint inside the open transaction, so that one statement's failure can be undone
// alone and the transaction goes on: `set` marks the point, `undo` takes the transaction back to it (the
// point stays set), `release` forgets it, keeping what was done after it. SQL Server saves and rolls back a
// named transaction and has no release (empty here); MariaDB and SQLite take the standard statements. `name`
// is a plain identifier.
struct SavepointStatements {
    QString set;
    QString undo;
    QString release;
};
SavepointStatements savepointStatements(Kind kind, const QString& name);

// The ODBC connection text for SQL Server through FreeTDS. Every value is written between braces (a "}" in it
// doubled), so that ";", "=" or "}" in a password neither breaks the text nor adds an option.
QString odbcConnectionString(const ConnectionOptions& options);

// What the first bytes of a company file say it is.
enum class FileFormat { Empty, Sqlite, Jet, Other };
FileFormat fileFormat(const QByteArray& header);

// The kind of a company row of the company list and how to reach it: a `datos` ending ".mdb" (any case) is a
// file company, whose file is `datos` in the folder `servidor` ("~" is the home folder, a relative folder is
// taken from the current folder); a `des` beginning "MYSQL" (any case) is MySQL; any other row is SQL Server.
// Values are trimmed.
ConnectionOptions companyConnection(const QString& des, const QString& servidor, const QString& datos,
                                    const QString& usuario, const QString& clave);
QString companyFilePath(const QString& servidor, const QString& datos);

} // namespace tandoril::sql
