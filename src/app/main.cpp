/*
 * Creates the application object first, then hands MAIN the arguments without the program name and
 * returns its result.
 */
#include "app/tandorial.h"
#include "platform/shell/singleinstance.h"
#include "startup/errorhandler.h"

int main(int argc, char** argv) {
    tandoril::Application application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return tandoril::MAIN(arguments, tandoril::shell::SingleInstanceLock::defaultPath());
}
