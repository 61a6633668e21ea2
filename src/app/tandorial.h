#pragma once

#include <QStringList>

namespace tandoril {

// The program's run, from the run-time settings to the end of the main window. `arguments` are the
// command-line arguments after the program name; `instanceLock` the file of the single-instance lock.
// The current folder is the installation folder. Returns the process exit code.
int MAIN(const QStringList& arguments, const QString& instanceLock);

// Qt's own Spanish texts (print preview, page set-up, print and file dialogs) for the application, and its
// print dialogs fitted to what the program prints; false when the installation has no Spanish translation
// of Qt.
bool installQtTranslations();

// The company window at start, when the default company could not be opened: true once a company has
// been opened from it, false when it was left without one.
bool chooseCompanyAtStart();

// The run-time settings that hold for the whole run (open-file limit, soft seek off).
void fixRuntimeSettings();

} // namespace tandoril
