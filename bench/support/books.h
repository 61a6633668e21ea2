#pragma once

// Demo books for the benchmarks on both kinds of company: a file company made once and kept under
// /tmp/tandoril-bench by lines, seed and year, and a database on a private MariaDB server made each run.

#include "demo/demobooks.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace tandoril::testing {
class PrivateServer;
}

namespace tandoril::bench {

// The path of a file company holding the demo books of these options, made when the cache lacks it;
// empty, with the reason in `error`, when it could not be made. Use a copy to write to it.
QString cachedFileBooks(const demo::Options& options, QString* error);

// A private MariaDB server started with these options; a start that fails (on a loaded machine the server
// may miss the wait for its socket) is tried again, three times in all. Null when none started.
std::unique_ptr<testing::PrivateServer> startPrivateServer(const QStringList& options = {});

// Creates `database` on the server and writes the demo books into it; false, with the reason, on failure.
bool makeMariaBooks(const testing::PrivateServer& server, const QString& database,
                    const demo::Options& options, QString* error);

} // namespace tandoril::bench
