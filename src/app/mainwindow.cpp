/*
 * Builds the main frame's button bar and status bar and carries out what the buttons ask for. The
 * constructor reads the install settings and the day's rate, so both must be loaded before a
 * window is made. The first show event fills in the date and sends firstShown; an accepted close
 * event sends closed, whether the exit button or the frame started it. The calculator and web
 * buttons read the settings again at each click, while the host name in the status bar is read
 * once.
 */
#include "app/mainwindow.h"

#include "app/menupp.h"
#include "appstate/appstate.h"
#include "output/reporte.h"
#include "platform/gui/keyboard.h"
#include "platform/gui/msgbox.h"
#include "platform/report/printing.h"
#include "platform/shell/clock.h"
#include "platform/shell/opener.h"
#include "platform/text/date.h"
#include "registers/c_todo.h"
#include "startup/settings.h"
#include "startup/tcdia.h"
#include "startup/u_ruta22.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace tandoril {

namespace {

const QString kTitle = QStringLiteral("Tandoril");

// The bar's pictures: the desktop theme's icon when it has one, else the style's.
QIcon barIcon(const QWidget& window, const char* themeName, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(QLatin1String(themeName), window.style()->standardIcon(fallback));
}

// fromUserInput adds the http scheme to a bare host name. Parsed without a scheme, the name would
// count as a path and host() would be empty. The status bar and the web button both come through
// here, so they read the setting the same way.
QUrl webSiteUrl(const QString& webSite) {
    return QUrl::fromUserInput(webSite.trimmed());
}

} // namespace

QString statusBarHost(const QString& webSite) {
    const QString host = webSiteUrl(webSite).host();
    if (host.isEmpty())
        return {};
    return QLatin1Char(' ') + host.toUpper() + QLatin1Char(' ');
}

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowIcon(
        QIcon::fromTheme(QStringLiteral("weather-overcast"), style()->standardIcon(QStyle::SP_ComputerIcon)));
    buildButtonBar();
    buildStatusBar();
    // The help key of every window of the program ends here.
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    // With the default context the key would work only while this window is active; the report and
    // master windows are top-level windows of their own.
    help->setContext(Qt::ApplicationShortcut);
    connect(help, &QShortcut::activated, this, [] { HELPINDEX(); });
}

MainWindow::~MainWindow() = default;

void MainWindow::buildButtonBar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("botones"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    bar->setIconSize(QSize(22, 22));
    bar->setCursor(Qt::PointingHandCursor);
    addToolBar(Qt::TopToolBarArea, bar);

    struct Button {
        const char* name;
        QString tooltip;
        const char* themeIcon;
        QStyle::StandardPixmap fallback;
        void (MainWindow::*action)();
    };
    // The order here is the order on the bar. Each name becomes the action's object name, and a
    // row with a null action would give a disabled button.
    const Button buttons[] = {
        {kCalculator, QStringLiteral("Llamar a la Calculadora de Windows"), "accessories-calculator",
         QStyle::SP_FileDialogDetailedView, &MainWindow::startCalculator},
        {kPrinter, QStringLiteral("Selección de Impresora"), "printer", QStyle::SP_DriveHDIcon,
         &MainWindow::setUpPrinter},
        {kWebSite, QStringLiteral("Seleccione la web"), "applications-internet", QStyle::SP_DriveNetIcon,
         &MainWindow::openWebSite},
        {kCompany, QStringLiteral("Seleccion de Empresa"), "go-home", QStyle::SP_DirHomeIcon,
         &MainWindow::openCompanyWindow},
        {kExit, QStringLiteral("Salir de Tandoril"), "application-exit", QStyle::SP_DialogCloseButton,
         &MainWindow::exitProgram},
    };
    bool first = true;
    for (const Button& button : buttons) {
        if (!first)
            bar->addSeparator(); // each button begins a group of its own
        first = false;
        QAction* action = bar->addAction(barIcon(*this, button.themeIcon, button.fallback), button.tooltip);
        action->setObjectName(QLatin1String(button.name));
        action->setToolTip(button.tooltip);
        if (button.action != nullptr)
            connect(action, &QAction::triggered, this, button.action);
        else
            action->setEnabled(false);
        // The bar creates the button itself when the action is added, so its widget can be fetched
        // only after addAction.
        QWidget* widget = bar->widgetForAction(action);
        widget->setFixedSize(30, 30);
        if (auto* pressed = qobject_cast<QAbstractButton*>(widget))
            gui::keyboardButton(*pressed);
    }
}

void MainWindow::buildStatusBar() {
    auto* host = new QLabel(statusBarHost(installSettings().webSite), this);
    host->setObjectName(QStringLiteral("web"));
    host->setAlignment(Qt::AlignCenter);
    // The stretch of 1 gives the host name all the width that the permanent labels on the right
    // leave over.
    statusBar()->addWidget(host, 1);
    // The day's rate of every conversion at the day's rate, and where it came from.
    auto* rate = new QLabel(dayRateStatus(appState().WX_TC, appState().WX_TC_SOURCE), this);
    // openCompanyWindow finds the label by this name to renew the rate; with another name here the
    // rate shown would stay that of the first company.
    rate->setObjectName(QStringLiteral("tc"));
    statusBar()->addPermanentWidget(rate);
    // The label stays empty until showEvent writes the date.
    m_date = new QLabel(this);
    m_date->setObjectName(QStringLiteral("fecha"));
    statusBar()->addPermanentWidget(m_date);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Qt sends a show event each time the window is shown again, for instance after being
    // minimized. Without this test each one would open the dashboard anew.
    if (m_shownOnce)
        return;
    // Set before the signal goes out, so a show event raised by a receiver cannot send it a second
    // time.
    m_shownOnce = true;
    m_date->setText(QLatin1Char(' ') + text::dateToText(shell::today()) + QLatin1Char(' '));
    emit firstShown();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The base class runs first because it settles whether the event is accepted. If the close is
    // refused, closed is not sent and the loop in MENUPP keeps running.
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

void MainWindow::exitProgram() {
    // close() goes through closeEvent, so this button ends the program by the same path as the
    // frame's close box.
    close();
}

void MainWindow::openCompanyWindow() {
    // The company window works on this frame through these callbacks only. They capture this, so
    // they must not be called once the frame is gone.
    companylist::CompanyWindowHost host;
    // setMenuBar takes ownership of the new bar and deletes the old one, which is why the pointer
    // is released.
    host.setMenu = [this] { setMenuBar(BUILDMENUPP().release()); };
    host.closeDashboard = [this] { registers::closeDashboards(this); };
    host.openDashboard = [this] { registers::C_TODO(this); };
    // The day's rate may now be the new company's (a rate of its books): the status bar says which.
    host.opened = [this] {
        if (auto* rate = statusBar()->findChild<QLabel*>(QStringLiteral("tc")))
            rate->setText(dayRateStatus(appState().WX_TC, appState().WX_TC_SOURCE));
    };
    companylist::U_RUTA22(std::move(host), true);
}

void MainWindow::startCalculator() {
    const QString program = installSettings().calculator;
    // An empty setting and a program that does not start get different messages: the first names
    // the key to fill in, the second the program that failed.
    if (program.isEmpty()) {
        gui::MsgAlert(QStringLiteral("No hay una calculadora configurada: indique el programa en la clave "
                                     "\"programs/calculator\" de tandoril.conf."),
                      kTitle);
        return;
    }
    if (!shell::opener().startProgram(program, {}))
        gui::MsgAlert(QStringLiteral("No se pudo iniciar la calculadora \"%1\". Revise que el programa esté "
                                     "instalado o indique otro en tandoril.conf.")
                          .arg(program),
                      kTitle);
}

void MainWindow::setUpPrinter() {
    QPrinter printer;
    // Built from the kept choice before the dialog exists, and destroyed after it, since locals go
    // in reverse order; the printer outlives both. Cancelling the dialog leaves the kept choice as
    // it was.
    const report::PrintDialogsOpenOn openOn(printer, output::keptPrinterChoice());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Selección de Impresora"));
    // setOptions replaces the whole set, so page range and selection are not offered: there is no
    // document here to take pages from.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // The choice is kept, nothing is printed: the dialog's button says so.
    for (auto* buttons : dialog.findChildren<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("&Aceptar"));
    report::fitPrintDialog(dialog);
    // Every later print opens on the printer or PDF file chosen here.
    if (dialog.exec() == QDialog::Accepted)
        output::keepPrinterChoice(report::printerChoice(printer));
}

void MainWindow::openWebSite() {
    const QString site = installSettings().webSite;
    // A setting of blanks only counts as not set, in line with the status bar, which shows nothing
    // for it.
    if (site.trimmed().isEmpty()) {
        gui::MsgInfo(QStringLiteral("No hay una dirección web configurada: indíquela en la clave "
                                    "\"services/web_site\" de tandoril.conf."),
                     kTitle);
        return;
    }
    const QUrl url = webSiteUrl(site);
    // An invalid address is not passed to the opener. Both failures give the same message, with
    // the setting as it was written.
    if (!url.isValid() || !shell::opener().openUrl(url))
        gui::MsgAlert(QStringLiteral("No se pudo abrir la dirección web \"%1\" en el navegador.").arg(site),
                      kTitle);
}

} // namespace tandoril
