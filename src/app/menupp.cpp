/*
 * Holds the main menu as a table, turns it into a menu bar and runs the main window until it is
 * closed. MENUPP has createMainWindow build the window, connects its two signals and only then
 * shows it, so that neither signal is missed. The menu's entry functions read the application
 * state when an item is chosen, not when the table is made. The help functions share one state
 * that lasts for the whole run.
 */
#include "app/menupp.h"

#include "analysis/c_cta.h"
#include "analysis/c_fluj.h"
#include "analysis/r_ad.h"
#include "analysis/r_sbco.h"
#include "appstate/appstate.h"
#include "masters/a_cc.h"
#include "masters/a_icg.h"
#include "masters/a_pcc.h"
#include "masters/p_mcc.h"
#include "masters/u_epg.h"
#include "masters/u_kvt.h"
#include "platform/gui/msgbox.h"
#include "platform/shell/opener.h"
#include "registers/c_todo.h"
#include "registers/r_lc2.h"
#include "registers/r_lv2.h"
#include "statements/c_bal.h"
#include "statements/c_epg.h"
#include "statements/c_scc.h"
#include "statements/c_tavin.h"

#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

namespace tandoril {

namespace {

// The help state of the windows' help requests, for the whole run.
struct HelpState {
    QString file;
    QString topic;
    QString viewerTitle;
};

// A static local is built on the first call and shared by the three help functions, so no order of
// start-up has to be kept.
HelpState& helpState() {
    static HelpState state;
    return state;
}

// Captions and messages hold accented letters, hence fromUtf8; a Latin-1 conversion would garble
// them. Leaving out the entry gives a disabled item.
MenuItem item(const char* caption, const char* message, std::function<void()> entry = {}) {
    return {QString::fromUtf8(caption), QString::fromUtf8(message), std::move(entry)};
}

// The empty caption is what marks a separator, so a real item must have one.
MenuItem separator() {
    return {};
}

} // namespace

// The report, master and settings windows the items open are added here as they are built; until then their
// items have no entry function and show disabled.
std::vector<Menu> mainMenuTable() {
    // The entries that need a parent window look up OWND0 when clicked. This matters because
    // createMainWindow builds the menu before it sets OWND0: a value taken while building the
    // table would be the earlier one. The two due-account items share one function and differ only
    // in the letter passed, C for receivable and P for payable.
    return {
        {QStringLiteral("Informes Financieros"),
         {
             item("&Saldo de Bancos", "Informe de saldos de bancos",
                  [] { analysis::R_SBCO(qobject_cast<QWidget*>(appState().OWND0.data())); }),
             item("&Flujo de Caja", "Informe del flujo de caja", [] { analysis::C_FLUJ(); }),
             item("&Cuentas Corrientes Proveedores / Clientes /...", "Análisis de Clientes",
                  [] { analysis::C_CTA(); }),
             item("Cuentas x Cobrar", "Informe de cuentas vencidas y vigentes por cobrar",
                  [] { analysis::R_AD(QStringLiteral("C")); }),
             item("Cuentas x Pagar", "Informe de cuentas vencidas y vigentes por pagar",
                  [] { analysis::R_AD(QStringLiteral("P")); }),
         }},
        {QStringLiteral("Gestión de Negocio"),
         {
             item("&Resultado Operacional", "Resultado por U.Negocio", [] { statements::C_BAL(); }),
             item("&Resultado Operacional Mensual", "Resultado por unidad de negocio mensual",
                  [] { statements::C_TAVIN(); }),
             item("&Saldo por U.Negocio", "Listado de Saldo por U.Negocio", [] { statements::C_SCC(); }),
             item("&Balance mensual", "Listado RBalance Mensuales", statements::C_EPG),
         }},
        {QStringLiteral("Gestión Comercial"),
         {
             item("&Informe de Ventas", "Ventas",
                  [] { registers::R_LV2(qobject_cast<QWidget*>(appState().OWND0.data())); }),
             item("&Informe de Compras", "Compras",
                  [] { registers::R_LC2(qobject_cast<QWidget*>(appState().OWND0.data())); }),
         }},
        {QStringLiteral("Tablas"),
         {
             item("&Unidades de Negocio ", "Area de creación y mantención de las unidades del negocio",
                  [] { masters::A_CC(); }),
             item("Conceptos", "Area de creación y mantención de la tabla para agrupar por Conceptos",
                  [] { masters::A_ICG(); }),
             item("&Clasificar Cuentas", "Area para clasificar las cuentas", [] { masters::A_PCC(); }),
             item("Balance", "Area de creación y mantención del formato de Balance",
                  [] { masters::U_EPG(); }),
         }},
        {QStringLiteral("&Utilitarios"),
         {
             item("&Mantenimiento U.N.", "Mantenimiento de U.Negocio", [] { masters::P_MCC(); }),
             item("&Configuracion", "Configuracion Panel de Control",
                  [] { masters::U_KVT(qobject_cast<QWidget*>(appState().OWND0.data())); }),
             item("&Periodo Anterior", "Datos del periodo anterior",
                  [] { masters::U_KVT1(qobject_cast<QWidget*>(appState().OWND0.data())); }),
             separator(),
             item("&Acerca de Tandoril", "", showAboutBox),
         }},
    };
}

std::unique_ptr<QMenuBar> BUILDMENUPP() {
    auto bar = std::make_unique<QMenuBar>();
    // The table is a temporary that lives only as long as this loop. Nothing built here may point
    // into it; the actions hold copies of the texts and of the entry functions.
    for (const Menu& menu : mainMenuTable()) {
        QMenu* pullDown = bar->addMenu(menu.caption);
        for (const MenuItem& entry : menu.items) {
            // Tested first because a separator has no entry function either, and would otherwise
            // become a disabled item without text.
            if (entry.isSeparator()) {
                pullDown->addSeparator();
                continue;
            }
            QAction* action = pullDown->addAction(entry.caption);
            action->setStatusTip(entry.statusMessage);
            // The signal is connected only for an enabled item, since calling an empty
            // std::function throws.
            action->setEnabled(entry.enabled());
            if (entry.enabled())
                QObject::connect(action, &QAction::triggered, action, entry.entry);
        }
    }
    return bar;
}

std::unique_ptr<MainWindow> createMainWindow() {
    AppState& state = appState();
    state.WTIT = QStringLiteral(" Tandoril  integrado a VERAMIX ");
    auto window = std::make_unique<MainWindow>();
    window->setWindowTitle(state.WTIT);
    // The window takes ownership of the bar, so the pointer is released; keeping it in the
    // unique_ptr as well would delete it twice.
    window->setMenuBar(BUILDMENUPP().release());
    // Set before the window is returned, so it is in place when the dashboard or a menu entry
    // first asks for the main window.
    state.OWND0 = window.get();
    return window;
}

void MENUPP() {
    const std::unique_ptr<MainWindow> window = createMainWindow();
    // Declared after the window, so the loop is destroyed before it. The window itself lives until
    // this function returns, which is after the loop has ended.
    QEventLoop loop;
    QObject::connect(window.get(), &MainWindow::closed, &loop, &QEventLoop::quit);
    // The dashboard opens once the main window has been shown and painted: it computes with the wait cursor
    // while the frame keeps painting.
    MainWindow* frame = window.get();
    // Connected before showMaximized, which brings about the first show event. The zero timer puts
    // the dashboard off until control is back in the event loop, and with frame as its context the
    // call is dropped if the frame is gone by then.
    QObject::connect(frame, &MainWindow::firstShown, frame,
                     [frame] { QTimer::singleShot(0, frame, [frame] { registers::C_TODO(frame); }); });
    // Without a window manager (a bare X server) maximizing does nothing: take the screen's size first.
    if (const QScreen* screen = window->screen())
        window->setGeometry(screen->availableGeometry());
    window->showMaximized();
    // Blocks here until the window sends closed; a refused close leaves it running.
    loop.exec();
}

void showAboutBox() {
    gui::MsgInfo(QStringLiteral("Tandoril integrado a VERAMIX\nVersión %1").arg(appState().WVERSION),
                 QStringLiteral("Acerca de Tandoril"));
}

QString SETHELPFILE(const std::optional<QString>& file, const std::optional<QString>& title) {
    HelpState& help = helpState();
    // Copied before the new name is stored, so a caller can hand it back later to restore the
    // earlier file.
    QString previous = help.file;
    if (file)
        help.file = *file;
    // Unlike the file, the title is written on every call. SETHELPFILE() without arguments keeps
    // the file but sets the title back to "HTML Help".
    help.viewerTitle = title.value_or(QStringLiteral("HTML Help"));
    return previous;
}

QString SETHELPTOPIC(const std::optional<QString>& topic) {
    HelpState& help = helpState();
    QString previous = help.topic;
    // An empty string counts as given and clears the topic; only a missing argument leaves it
    // alone.
    if (topic)
        help.topic = *topic;
    return previous;
}

void HELPINDEX(const std::optional<QString>& file, const std::optional<QString>& /*title*/) {
    const HelpState& help = helpState();
    // A file given here serves this call only and is not stored. A given but empty name also takes
    // precedence over the stored one, so nothing is opened.
    const QString helpFile = file.value_or(help.file);
    if (helpFile.isEmpty())
        return;
    // The viewer is a program of the desktop, not a window of ours: opening the file again brings it up.
    shell::opener().openDocument(helpFile);
}

} // namespace tandoril
