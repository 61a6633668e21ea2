#pragma once

#include <sqlite3.h>

namespace tandoril::sql {

// Registers on an open SQLite database the functions left(text, n) and right(text, n) and the collation
// ESWIN_CI that a file company's books need; SQLITE_OK, or the first failing call's code. The program's
// connections call it; so can anything else that opens a company file with SQLite.
int registerSqliteFunctions(sqlite3* db);

} // namespace tandoril::sql
