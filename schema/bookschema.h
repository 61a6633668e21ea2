#pragma once

#include "platform/sql/connection.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tandoril::schema {

// One column of a book table: C text of `width` characters, N number of `width` digits and `decimals`
// decimals, D date.
struct Column {
    QString name;
    char type = 'C';
    int width = 0;
    int decimals = 0;
};

struct Table {
    QString name;
    QStringList key;
    std::vector<Column> columns;
    std::vector<QStringList> indexes;

    const Column* column(const QString& name) const;
};

// The book tables of books.txt, in their order.
const std::vector<Table>& bookTables();
const Table* bookTable(const QString& name);

// The statements that create every book table and its indexes on the given kind; the tables and the
// secondary indexes apart (a large load is faster into tables without them).
QStringList createStatements(sql::Kind kind);
QStringList tableStatements(sql::Kind kind);
QStringList indexStatements();
// The same as one script, each statement ended by ";".
QString createScript(sql::Kind kind);
// The inserts of the rows a company needs to be opened (base_rows.sql): the same text on every kind.
QStringList baseRowStatements();

// Creates the book tables in one transaction, with the base rows when asked. False (and `error`) when the
// database refused a statement; nothing is left half-made where the kind allows it.
bool createBooks(sql::Connection& connection, bool withBaseRows, sql::Error* error = nullptr,
                 bool withIndexes = true);
// The secondary indexes, for books made without them.
bool createIndexes(sql::Connection& connection, sql::Error* error = nullptr);

} // namespace tandoril::schema
