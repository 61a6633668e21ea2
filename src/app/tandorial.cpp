#include "app/tandorial.h"

#include "app/menupp.h"
#include "appstate/appstate.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/qttexts.h"
#include "platform/gui/reportwindow.h"
#include "platform/report/printing.h"
#include "platform/shell/clock.h"
#include "platform/shell/opener.h"
#include "platform/shell/singleinstance.h"
#include "platform/xbase/workspace.h"
#include "startup/creaemp.h"
#include "startup/period.h"
#include "startup/seleemp.h"
#include "startup/settings.h"
#include "startup/tcdia.h"
#include "startup/u_ruta22.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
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

bool installQtTranslations() {
    const bool installed = gui::installSpanishQtTexts();
    report::fitEveryPrintDialog();
    return installed;
}

namespace {

// The end of the run, on every way out of MAIN: the local tables are written and the company connections
// and record sets released while the application object, and with it the database drivers, still exist.
// The application state itself lives until the process ends.
class RunEnd {
public:
    RunEnd() = default;
    RunEnd(const RunEnd&) = delete;
    RunEnd& operator=(const RunEnd&) = delete;
    ~RunEnd() {
        try {
            xbase::Workspace::instance().closeAll();
        } catch (const std::exception& e) {
            qWarning("Tandoril: the local tables could not be written at the end: %s", e.what());
        }
        appState().releaseConnections();
    }
};

// Whether the open company list shows no row (none written, or every one deleted).
bool listHasNoCompany() {
    xbase::WorkArea* emp = xbase::Workspace::instance().find(QLatin1String(companylist::kAlias));
    if (emp == nullptr)
        return false;
    const auto recno = emp->recNo();
    emp->goTop();
    const bool none = emp->eof();
    if (!none)
        emp->goTo(recno);
    return none;
}

} // namespace

bool chooseCompanyAtStart() {
    bool opened = false;
    companylist::CompanyWindowHost host;
    host.opened = [&opened] { opened = true; };
    gui::ReportWindow* window = companylist::U_RUTA22(std::move(host), false);
    if (window == nullptr)
        return false;
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    return opened;
}

int MAIN(const QStringList& arguments, const QString& instanceLock) {
    fixRuntimeSettings();
    if (QCoreApplication::instance() != nullptr)
        installQtTranslations();

    const shell::SingleInstanceLock instance(instanceLock);
    if (!instance.acquired()) {
        gui::MsgAlert(QStringLiteral("Ejecutable ya cargado"), QStringLiteral("Tandoril"));
        return 0;
    }

    const RunEnd runEnd;
    const QString installationFolder = QDir::currentPath();
    installSettings() = InstallSettings::load(installationFolder);
    for (const QString& problem : installSettings().problems)
        gui::MsgAlert(problem, QStringLiteral("Tandoril"));

    AppState& state = appState();
    state.setStartDefaults(shell::today(), arguments.value(0), arguments.value(1));
    state.WWEB = installSettings().servicesHost;
    state.WWEB2 = installSettings().downloadHost;

    state.WX_TC = 1;
    state.WX_TC_SOURCE = DayRateSource::None;
    if (const std::optional<Decimal> rate = serviceDayRate(shell::today())) {
        state.WX_TC = *rate;
        state.WX_TC_SOURCE = DayRateSource::Service;
    }
    if (NVERSION(state.WVERSION, [](const QUrl& url) { return shell::opener().openUrl(url); }))
        return 0;
    NMES(state.W_MMES);

    const CompanyListResult list = prepareCompanyList(installationFolder, installSettings());
    if (!list.ok) {
        gui::MsgStop(list.message, QStringLiteral("Tandoril"));
        return 1;
    }

    // The default company: connection, parameters, log-in and work tables. A given-up opening ends the
    // program; one that failed (the message has said why) opens the company window, to mend the row or
    // open another company. A list without companies opens the company window too, to add one.
    if (listHasNoCompany()) {
        gui::MsgInfo(QStringLiteral("La lista de empresas %1 no tiene ninguna empresa: agregue una en la "
                                    "ventana de empresas y ábrala.")
                         .arg(QDir::toNativeSeparators(
                             QDir(installationFolder).filePath(QLatin1String(companylist::kFileName)))),
                     QStringLiteral("Tandoril"));
        if (!chooseCompanyAtStart())
            return 0;
    } else {
        const OpeningOutcome opening = openCompany();
        if (opening == OpeningOutcome::GivenUp ||
            (opening == OpeningOutcome::Failed && !chooseCompanyAtStart()))
            return 0;
    }
    // Without a rate from the service, the books' rate of the day serves.
    takeDayRateFromBooks(shell::today());
    state.OFONTSMALL = FontSpec{QStringLiteral("Segoe UI Light"), -20, true};
    MENUPP();
    return 0;
}

} // namespace tandoril
