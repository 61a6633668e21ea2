#pragma once

#include <QApplication>
#include <QString>

namespace tandoril {

// The handler of errors that no step traps: writes "error.log" in the current folder and shows the error
// dialog, whose "&Quit" ends the program.
void reportUncaughtError(const QString& description);
// Writes the report of an uncaught error to "error.log" in the current folder; false when it cannot.
bool writeErrorLog(const QString& description);

// The GUI application; an exception that escapes an event handler reaches reportUncaughtError.
class Application final : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace tandoril
