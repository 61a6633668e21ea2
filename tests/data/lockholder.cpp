// A second program for the lock tests: holds a lock on a local table for a while, then ends.
//   lockholder <table> row <n> <milliseconds>
//   lockholder <table> table <milliseconds>
// Prints "ok" once the lock is held (or "busy" / "error <message>") and exits when the time is over or its
// input closes, whichever comes first; the kernel releases the lock with the process.
#include "platform/xbase/workspace.h"

#include <QCoreApplication>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <poll.h>

using namespace tandoril::xbase;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    Workspace workspace;
    try {
        WorkArea& area = workspace.use(args.value(1), QStringLiteral("t"));
        bool held = false;
        int milliseconds = 0;
        if (args.value(2) == QLatin1String("row")) {
            area.goTo(args.value(3).toUInt());
            held = area.tryLockRow();
            milliseconds = args.value(4).toInt();
        } else {
            held = area.tryLockTable();
            milliseconds = args.value(3).toInt();
        }
        std::printf("%s\n", held ? "ok" : "busy");
        std::fflush(stdout);
        pollfd input{0, POLLIN, 0};
        poll(&input, 1, milliseconds); // until the time is over, or the input closes
    } catch (const Error& error) {
        std::printf("error %s\n", error.what());
        return 1;
    }
    return 0;
}
