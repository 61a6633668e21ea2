#pragma once

#include "appstate/appstate.h"
#include "data/worktables.h"
#include "platform/xbase/workspace.h"
#include "support/reportwindows.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

namespace tandoril::testing {

// An installation folder for a report-window test: the work folder with every local table, the window's
// report template under "reportes", and the current folder moved there until release(), which also
// closes every report window and local table.
class WindowInstallation {
public:
    bool prepare(const QTemporaryDir& dir, const QString& templateName) {
        const QString work = data::workFolder(dir.filePath(QStringLiteral("veramix")));
        if (!data::CREATMP(work))
            return false;
        appState().RUTA = appState().TMPRUTA = work;
        const QString file = QStringLiteral("/reportes/%1.fr3").arg(templateName);
        if (!QDir(dir.path()).mkpath(QStringLiteral("inst/reportes")) ||
            !QFile::copy(qEnvironmentVariable("TANDORIL_SOURCE_DIR") + QStringLiteral("/install") + file,
                         dir.filePath(QStringLiteral("inst")) + file))
            return false;
        m_previousFolder = QDir::currentPath();
        return QDir::setCurrent(dir.filePath(QStringLiteral("inst")));
    }

    void release() {
        closeReportWindows();
        xbase::Workspace::instance().closeAll();
        if (!m_previousFolder.isEmpty())
            QDir::setCurrent(m_previousFolder);
    }

private:
    QString m_previousFolder;
};

// The item of a menu bar with that caption, in any of its pull-down menus; null when there is none.
inline QAction* menuBarItem(const QMenuBar& bar, const QString& caption) {
    for (QAction* pullDown : bar.actions())
        if (pullDown->menu() != nullptr)
            for (QAction* action : pullDown->menu()->actions())
                if (action->text() == caption)
                    return action;
    return nullptr;
}

} // namespace tandoril::testing
