/*
 * Builds the SQL statements and message texts for the master tables without running or showing
 * them. Names of tables and columns are put into the SQL text, while values travel separately as
 * bound parameters, in the order of their question marks. Values and keys sent to the database
 * pass through one trimming helper, so a key padded to its field width and the same key unpadded
 * give the same parameter.
 */
#include "masters/maintenance_compute.h"

namespace tandoril::masters {

namespace {

// Cuts blanks at the end only: " AB  " becomes " AB", and a text of blanks becomes empty. Tabs and
// leading blanks stay.
QString rightTrimmed(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

} // namespace

sql::Statement insertStatement(const BookTable& table, const MasterRow& row) {
    QStringList marks;
    QVariantList params;
    // One pass fills both lists, which keeps each mark and its parameter at the position of its
    // column.
    for (const QString& column : table.inserted) {
        marks << QStringLiteral("?");
        params << rightTrimmed(row.value(column));
    }
    return {QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table.table, table.inserted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            params};
}

sql::Statement updateStatement(const BookTable& table, const MasterRow& row, const QStringList& columns) {
    // An empty list means every column in `updated`, not none, so a caller with no changed columns
    // must not call this.
    const QStringList& set = columns.isEmpty() ? table.updated : columns;
    QStringList assignments;
    QVariantList params;
    for (const QString& column : set) {
        assignments << column + QStringLiteral("=?");
        params << rightTrimmed(row.value(column));
    }
    // The key goes last because its mark, in the WHERE clause, follows those of the SET list.
    params << rightTrimmed(row.value(table.key));
    return {QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                .arg(table.table, assignments.join(QLatin1Char(',')), table.key),
            params};
}

sql::Statement deleteStatement(const BookTable& table, const QString& key) {
    return {QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(table.table, table.key), {rightTrimmed(key)}};
}

sql::Statement keyQuery(const BookTable& table, const QString& key) {
    return {QStringLiteral("SELECT %2 FROM %1 WHERE %2=?").arg(table.table, table.key), {rightTrimmed(key)}};
}

QString deleteQuestion(const QString& question, const QString& code, const QString& name,
                       const QString& note) {
    const QString crlf = QStringLiteral("\r\n");
    QString text =
        QStringLiteral("Atención:") + crlf + question + crlf + crlf + code + QLatin1Char(' ') + name;
    if (!note.isEmpty())
        text += crlf + crlf + note;
    return text;
}

sql::Statement usageQuery(const QString& table, const QString& column, const QString& code) {
    return {QStringLiteral("SELECT count(*) AS filas FROM %1 WHERE %2=?").arg(table, column),
            {rightTrimmed(code)}};
}

// A null record set or one without rows counts as 0, the same as a code not in use.
int usageCount(const sql::RecordSet* rows) {
    if (rows == nullptr || rows->Eof())
        return 0;
    return static_cast<int>(rows->Fields(u"filas").toLongLong());
}

// A count of zero or less gives an empty text, which deleteQuestion leaves out along with its
// blank line.
QString chartUsageNote(int accounts, const QString& used) {
    if (accounts <= 0)
        return {};
    return accounts == 1
               ? QStringLiteral("Una cuenta del plan usa %1.").arg(used)
               : QStringLiteral("%1 cuentas del plan usan %2.").arg(QString::number(accounts), used);
}

// Trailing blanks don't count: "ABC  " fits a width of 3, " ABC" does not.
bool fitsField(const QString& value, int width) {
    return rightTrimmed(value).size() <= width;
}

} // namespace tandoril::masters
