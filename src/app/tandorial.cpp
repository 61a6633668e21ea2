#include "app/tandorial.h"

#include "app/menupp.h"
#include "appstate/appstate.h"
#include "platform/gui/msgbox.h"
#include "platform/shell/clock.h"
#include "platform/shell/opener.h"
#include "platform/shell/singleinstance.h"
#include "platform/xbase/workspace.h"
#include "startup/creaemp.h"
#include "startup/period.h"
#include "startup/seleemp.h"
#include "startup/settings.h"
#include "startup/tcdia.h"

#include <QDir>
#include <sys/resource.h>

namespace tandoril {

void fixRuntimeSettings() {
    // The system asks for 150 file handles; never lower a higher limit.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 150 && limit.rlim_max >= 150) {
        limit.rlim_cur = 150;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    // Dates "dd/mm/yyyy" from 1970, hidden deleted rows and the ESWIN collation are fixed in the text and
    // table layers; only the soft-seek switch can change during the run.
    xbase::Workspace::instance().setSoftSeek(false);
}

int MAIN(const QStringList& arguments, const QString& instanceLock) {
    fixRuntimeSettings();

    const shell::SingleInstanceLock instance(instanceLock);
    if (!instance.acquired()) {
        gui::MsgAlert(QStringLiteral("Ejecutable ya cargado"), QStringLiteral("Tandoril"));
        return 0;
    }

    const QString installationFolder = QDir::currentPath();
    installSettings() = InstallSettings::load(installationFolder);

    AppState& state = appState();
    state.setStartDefaults(shell::today(), arguments.value(0), arguments.value(1));
    state.WWEB = installSettings().servicesHost;
    state.WWEB2 = installSettings().downloadHost;

    state.WX_TC = TCDIA(shell::today());
    if (NVERSION(state.WVERSION, [](const QUrl& url) { return shell::opener().openUrl(url); }))
        return 0;
    NMES(state.W_MMES);

    const CompanyListResult list = prepareCompanyList(installationFolder, installSettings());
    if (!list.ok) {
        gui::MsgStop(list.message, QStringLiteral("Tandoril"));
        return 1;
    }

    // The default company: connection, parameters, log-in and work tables. A given-up opening ends the
    // program; SELEEMP has said why.
    if (!SELEEMP()) {
        xbase::Workspace::instance().closeAll();
        return 0;
    }
    state.OFONTSMALL = FontSpec{QStringLiteral("Segoe UI Light"), -20, true};
    MENUPP();
    xbase::Workspace::instance().closeAll();
    return 0;
}

} // namespace tandoril
