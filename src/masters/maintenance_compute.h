#pragma once

// What the master-table windows send to the books: the statements that add, change and delete one row of a
// small master table and look a row up by its key. Table and column names are the program's own; every
// value typed by the user goes in as a bound value.

#include "platform/sql/recordset.h"
#include "platform/sql/statement.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace tandoril::masters {

// One row of a master as the entry dialog and the stores see it: the local table's field names and their
// values (text without its trailing blanks).
using MasterRow = QMap<QString, QString>;

// A master's book table: its name, the key column, the columns an added row writes and those a change
// writes. The local copy's fields carry the same names.
struct BookTable {
    QString table;        // "zep_cc"
    QString key;          // "codigo"
    QStringList inserted; // "codigo", "nom"
    QStringList updated;  // "nom"
};

// INSERT INTO table (c1,c2) VALUES (?,?), the row's values in the order of `inserted`.
sql::Statement insertStatement(const BookTable& table, const MasterRow& row);
// UPDATE table SET c1=?,c2=? WHERE key=?, the columns given (by default `updated`), the row's key last.
sql::Statement updateStatement(const BookTable& table, const MasterRow& row, const QStringList& columns = {});
sql::Statement deleteStatement(const BookTable& table, const QString& key);
// The rows whose key equals the code as the database compares (its case and trailing blanks aside).
sql::Statement keyQuery(const BookTable& table, const QString& key);

// The delete question: "Atención:", the question, a blank line, then the code, a blank and the name; a
// further line when `note` is not empty.
QString deleteQuestion(const QString& question, const QString& code, const QString& name,
                       const QString& note = {});

// How many rows of `table` carry the code in `column`: the rows that use a master's code.
sql::Statement usageQuery(const QString& table, const QString& column, const QString& code);
// The count that usageQuery answers; 0 when it failed.
int usageCount(const sql::RecordSet* rows);
// The delete question's note on a row that accounts of the chart use, the row named by `used` ("este
// concepto"); none when none does.
QString chartUsageNote(int accounts, const QString& used);

// Whether a typed text fits a field of `width` characters once its trailing blanks are gone.
bool fitsField(const QString& value, int width);

} // namespace tandoril::masters
