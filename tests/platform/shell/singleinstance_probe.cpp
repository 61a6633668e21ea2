// Holds the single-instance lock of the given file until its standard input closes, or reports it busy.
#include "platform/shell/singleinstance.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    const tandoril::shell::SingleInstanceLock lock(QString::fromLocal8Bit(argv[1]));
    std::puts(lock.acquired() ? "acquired" : "busy");
    std::fflush(stdout);
    if (!lock.acquired())
        return 1;
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    return 0;
}
