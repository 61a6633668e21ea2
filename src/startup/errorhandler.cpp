/*
 * Brings two kinds of escaped exception to one ending: those that leave an event handler, caught
 * in notify, and those that reach std::terminate, met by the handler the constructor installs.
 * Each is reduced to a text, which is logged first and then shown. The process ends there, so
 * control does not come back to the failing code.
 */
#include "startup/errorhandler.h"

#include "appstate/appstate.h"
#include "platform/gui/msgbox.h"
#include "platform/shell/clock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <exception>

namespace tandoril {
bool writeErrorLog(const QString& description) {
    QFile log(QDir::current().filePath(QStringLiteral("error.log")));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    // The three values go into a single arg call, so a "%1" inside the description is printed as
    // it stands.
    const QString report = QStringLiteral("Fecha y hora: %1\nVersión: %2\nError: %3\n")
                               .arg(shell::now().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                                    appState().WVERSION, description);
    return log.write(report.toUtf8()) > 0 && log.flush();
}

void reportUncaughtError(const QString& description) {
    writeErrorLog(description);
    gui::presentMessage(
        {gui::BoxKind::Named, description, QStringLiteral("Error"), {QStringLiteral("&Quit")}, 1});
    // _Exit runs no destructors or atexit handlers.
    std::_Exit(EXIT_FAILURE);
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    std::set_terminate([] {
        QString description = QStringLiteral("Error desconocido");
        // Null when terminate was called without an exception; the default text then stays.
        if (const std::exception_ptr error = std::current_exception()) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                description = QString::fromUtf8(e.what());
            } catch (...) {
            }
        }
        reportUncaughtError(description);
    });
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportUncaughtError(QString::fromUtf8(e.what()));
    } catch (...) {
        reportUncaughtError(QStringLiteral("Error desconocido"));
    }
    return false;
}

} // namespace tandoril
