#pragma once

#include <QByteArray>
#include <sqlite3.h>

namespace tandoril::sql {

// Registers on an open SQLite database the functions left(text, n) and right(text, n) and the collation
// ESWIN_CI that a file company's books need; SQLITE_OK, or the first failing call's code. The program's
// connections call it; so can anything else that opens a company file with SQLite.
int registerSqliteFunctions(sqlite3* db);

// The statement that lets a long sort (a year of lines in a report's order) take helper threads of the
// engine's own, one less than the machine's cores and at most four; a library built without them keeps
// sorting on the calling thread. The program's connections run it once opened.
QByteArray sortHelpersPragma();

} // namespace tandoril::sql
