// A second process for the lock tests: reads commands from stdin, one per line, and answers "ok" or "busy"
// (or "error <message>") on stdout.
//   open <table> shared|exclusive    lockrow <n>    locktable    append    close
#include "platform/xbase/workspace.h"

#include <cstdio>
#include <iostream>
#include <string>

using namespace tandoril::xbase;

int main() {
    Workspace ws;
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList words = QString::fromStdString(line).split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const QString command = words.front();
        bool ok = true;
        try {
            if (command == u"open") {
                OpenOptions options;
                options.share = words.value(2) == u"exclusive" ? Share::Exclusive : Share::Shared;
                ws.use(words.value(1), QStringLiteral("t"), options);
            } else if (command == u"lockrow") {
                WorkArea* area = ws.find("t");
                area->goTo(words.value(1).toUInt());
                ok = area->tryLockRow();
            } else if (command == u"locktable") {
                ok = ws.find("t")->tryLockTable();
            } else if (command == u"append") {
                ok = ws.find("t")->tryAppend();
            } else if (command == u"close") {
                ws.close("t");
            }
            std::cout << (ok ? "ok" : "busy") << std::endl;
        } catch (const Error& error) {
            std::cout << "error " << error.what() << std::endl;
        }
    }
    return 0;
}
