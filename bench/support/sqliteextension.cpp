// The program's SQL functions and collation as a loadable SQLite extension, so that the sqlite3 shell reads
// a company file as the program does: `.load <this library>`. The library links the same SQLite as the
// shell, so the registering calls go straight to it.

#include "platform/sql/sqlitefunctions.h"

extern "C" int sqlite3_extension_init(sqlite3* db, char** /*error*/, const sqlite3_api_routines* /*api*/) {
    return tandoril::sql::registerSqliteFunctions(db);
}
