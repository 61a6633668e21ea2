// The main window: the menu with every caption and status message, the bar buttons and what they start,
// the status bar, the About box, help requests, and the end of the run when the window closes.
#include "app/menupp.h"

#include "appstate/appstate.h"
#include "platform/gui/gridview.h"
#include "platform/gui/reportwindow.h"
#include "platform/shell/clock.h"
#include "platform/shell/opener.h"
#include "platform/xbase/workspace.h"
#include "startup/creaemp.h"
#include "startup/settings.h"
#include "support/application.h"
#include "support/keyboard.h"
#include "support/recordingpresenter.h"
#include "support/reportwindows.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using tandoril::installSettings;
using tandoril::MainWindow;
using tandoril::shell::RecordingOpener;
using tandoril::testing::guiApp;
using tandoril::testing::RecordingPresenter;

// Builds a real main window in each fixture test, finds its actions and labels, triggers them, and
// reads the effect from two recorders: one holds the message boxes shown, the other the requests
// to open a program, a file or a site. The settings and the clock are fixed before the window is
// created, because the status bar labels are compared with values that come from them. Actions
// that open a modal dialog or run the whole window block, so what must happen meanwhile is queued
// beforehand. State that outlives a test (settings, clock, application state, help file) is put
// back by the test or the fixture.
class MainWindowTest : public ::testing::Test {
protected:
    // The application object comes first, since no widget can exist without it. The settings are
    // copied before the two overrides, so the copy holds what TearDown must put back. The clock
    // stands at 7 March 2024, 9:00, which is the date the status bar test expects.
    void SetUp() override {
        guiApp();
        saved = installSettings();
        installSettings().webSite = QStringLiteral("https://www.veramix.com/inicio");
        installSettings().calculator = QStringLiteral("calculadora-de-prueba");
        tandoril::shell::setClock(QDateTime(QDate(2024, 3, 7), QTime(9, 0)));
    }
    // installSettings() hands out a reference to one shared object, so without this assignment the
    // test web site and calculator would reach the tests that follow, as the fixed date would
    // without the second call.
    void TearDown() override {
        installSettings() = saved;
        tandoril::shell::setClock({});
    }

    // The search is by object name, not by caption, and goes through the tool bar only. findChild
    // gives null for an unknown name and the callers use the result unchecked, so the name must be
    // that of an action the bar owns.
    QAction* button(MainWindow& window, const char* name) {
        return window.findChild<QToolBar*>()->findChild<QAction*>(QLatin1String(name));
    }

    tandoril::InstallSettings saved;
    RecordingPresenter boxes;
    // Declared after the recorder it is given, and therefore destroyed before it; the same holds
    // for the opener pair below. Each test has its own fixture object, so both recorders start
    // empty and a count of 1 means one box or request in that test.
    tandoril::gui::ScopedPresenter scopedBoxes{boxes};
    RecordingOpener desktop;
    tandoril::shell::ScopedOpener scopedDesktop{desktop};
};

// Null and empty differ here: QString() marks a separator, while a status message written as "" is
// an item with no message, as the About entry is. The separator row leaves enabled at false, which
// is not compared.
struct ExpectedItem {
    QString caption;
    QString statusMessage; // null for a separator
    bool enabled = false;
};

TEST_F(MainWindowTest, MenuHasEveryCaptionAndOnlyTheBuiltItemsAreEnabled) {
    // Compared by position, so the order of menus and items counts, and so does each character of
    // a caption: the & of the shortcut and the blank at the end of "&Unidades de Negocio ".
    const QList<std::pair<QString, QList<ExpectedItem>>> expected = {
        {"Informes Financieros",
         {{"&Saldo de Bancos", "Informe de saldos de bancos", true},
          {"&Flujo de Caja", "Informe del flujo de caja", true},
          {"&Cuentas Corrientes Proveedores / Clientes /...", "Análisis de Clientes", true},
          {"Cuentas x Cobrar", "Informe de cuentas vencidas y vigentes por cobrar", true},
          {"Cuentas x Pagar", "Informe de cuentas vencidas y vigentes por pagar", true}}},
        {"Gestión de Negocio",
         {{"&Resultado Operacional", "Resultado por U.Negocio", true},
          {"&Resultado Operacional Mensual", "Resultado por unidad de negocio mensual", true},
          {"&Saldo por U.Negocio", "Listado de Saldo por U.Negocio", true},
          {"&Balance mensual", "Listado RBalance Mensuales", true}}},
        {"Gestión Comercial",
         {{"&Informe de Ventas", "Ventas", true}, {"&Informe de Compras", "Compras", true}}},
        {"Tablas",
         {{"&Unidades de Negocio ", "Area de creación y mantención de las unidades del negocio", true},
          {"Conceptos", "Area de creación y mantención de la tabla para agrupar por Conceptos", true},
          {"&Clasificar Cuentas", "Area para clasificar las cuentas", true},
          {"Balance", "Area de creación y mantención del formato de Balance", true}}},
        {"&Utilitarios",
         {{"&Mantenimiento U.N.", "Mantenimiento de U.Negocio", true},
          {"&Configuracion", "Configuracion Panel de Control", true},
          {"&Periodo Anterior", "Datos del periodo anterior", true},
          {"", QString()},
          {"&Acerca de Tandoril", "", true}}},
    };

    const std::unique_ptr<MainWindow> window = tandoril::createMainWindow();
    EXPECT_EQ(window->windowTitle(), " Tandoril  integrado a VERAMIX ");
    EXPECT_EQ(tandoril::appState().WTIT, " Tandoril  integrado a VERAMIX ");
    // The application state must point at the new window, because code without a handle on it,
    // such as the timer in the MENUPP test below, gets it from there.
    EXPECT_EQ(tandoril::appState().OWND0, window.get());

    const QList<QAction*> menus = window->menuBar()->actions();
    // Asserted, not merely expected: the loop indexes the expected list by the menu's position,
    // and a different size would take it past the end of one of the two lists. The item count is
    // asserted for the same reason.
    ASSERT_EQ(menus.size(), expected.size());
    for (qsizetype m = 0; m < menus.size(); ++m) {
        SCOPED_TRACE(expected[m].first.toStdString());
        EXPECT_EQ(menus[m]->text(), expected[m].first);
        const QList<QAction*> items = menus[m]->menu()->actions();
        ASSERT_EQ(items.size(), expected[m].second.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            const ExpectedItem& want = expected[m].second[i];
            SCOPED_TRACE(want.caption.toStdString());
            // isNull and not isEmpty, or the About item with its empty message would be taken for
            // a separator.
            EXPECT_EQ(items[i]->isSeparator(), want.statusMessage.isNull());
            if (items[i]->isSeparator())
                continue;
            EXPECT_EQ(items[i]->text(), want.caption);
            EXPECT_EQ(items[i]->statusTip(), want.statusMessage);
            EXPECT_EQ(items[i]->isEnabled(), want.enabled);
        }
    }

    // A new menu (after a change of company) has the same items.
    const std::unique_ptr<QMenuBar> again = tandoril::BUILDMENUPP();
    // Only counts are compared for the second menu: 5, 4, 2, 4 and 5 actions, the separator of the
    // last one included.
    ASSERT_EQ(again->actions().size(), menus.size());
    for (qsizetype m = 0; m < menus.size(); ++m)
        EXPECT_EQ(again->actions()[m]->menu()->actions().size(), menus[m]->menu()->actions().size());
}

TEST_F(MainWindowTest, BarButtonsInOrderWithTheirTooltips) {
    const std::unique_ptr<MainWindow> window = tandoril::createMainWindow();
    QList<QAction*> buttons;
    // Separators are skipped, so the test fixes the order of the buttons but not how they are
    // grouped.
    for (QAction* action : window->findChild<QToolBar*>()->actions())
        if (!action->isSeparator())
            buttons << action;
    const QStringList names = {"calc", "printer", "veramix", "chimenea", "Salir"};
    const QStringList tooltips = {"Llamar a la Calculadora de Windows", "Selección de Impresora",
                                  "Seleccione la web", "Seleccion de Empresa", "Salir de Tandoril"};
    ASSERT_EQ(buttons.size(), names.size());
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->objectName(), names[i]);
        EXPECT_EQ(buttons[i]->toolTip(), tooltips[i]);
        EXPECT_TRUE(buttons[i]->isEnabled());
    }
}

TEST_F(MainWindowTest, CompanyButtonOpensTheCompanyWindow) {
    QTemporaryDir folder;
    tandoril::installSettings().baseFolder = folder.path();
    // The list has to exist before the button is pressed; its default row is the DEMO1 looked for
    // in row 0, column 1 of the grid.
    ASSERT_TRUE(tandoril::prepareCompanyList(folder.path(), tandoril::installSettings()).ok);
    const std::unique_ptr<MainWindow> window = tandoril::createMainWindow();
    button(*window, MainWindow::kCompany)->trigger();
    const QList<tandoril::gui::ReportWindow*> open =
        tandoril::testing::openReportWindows("SELECCION DE EMPRESAS");
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(tandoril::testing::gridCell(open[0]->grid(), 0, 1), "DEMO1");
    // The windows go before the tables are closed, and the tables before the temporary folder is
    // deleted at the end of the scope.
    tandoril::testing::closeReportWindows();
    tandoril::xbase::Workspace::instance().closeAll();
}

TEST_F(MainWindowTest, CalculatorIsTheProgramOfTheSettings) {
    const std::unique_ptr<MainWindow> window = tandoril::createMainWindow();
    button(*window, MainWindow::kCalculator)->trigger();
    ASSERT_EQ(desktop.requests.size(), 1);
    // The whole request is compared, so an argument added to the command line would fail the test
    // as a wrong program would.
    EXPECT_EQ(desktop.requests[0],
              (RecordingOpener::Request{"program", "calculadora-de-prueba", QStringList()}));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(MainWindowTest, MissingCalculatorOrWebSiteSaysSo) {
    struct Case {
        const char* what;
        const char* calculator;
        const char* webSite;
        bool desktopSucceeds;
        const char* buttonName;
        const char* messagePart;
    };
    // In the two rows with an empty setting the desktop would succeed, so the box can only come
    // from the setting being empty, and it must name the settings key. In the other two the
    // setting is filled and the desktop fails, so the box must name what could not be opened.
    const Case cases[] = {
        {"program not found", "no-existe", "www.veramix.com", false, MainWindow::kCalculator, "no-existe"},
        {"no calculator set", "", "www.veramix.com", true, MainWindow::kCalculator, "programs/calculator"},
        {"no web site set", "calc", "", true, MainWindow::kWebSite, "services/web_site"},
        {"browser fails", "calc", "www.veramix.com", false, MainWindow::kWebSite, "www.veramix.com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        installSettings().calculator = QString::fromUtf8(c.calculator);
        installSettings().webSite = QString::fromUtf8(c.webSite);
        desktop.succeeds = c.desktopSucceeds;
        // The recorder lives through all four rows; without this the second row would already
        // count two boxes.
        boxes.shown.clear();
        // A new window for each row, created after the settings of that row are in place.
        const std::unique_ptr<MainWindow> window = tandoril::createMainWindow();
        button(*window, c.buttonName)->trigger();
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(boxes.shown[0].text.contains(QString::fromUtf8(c.messagePart)))
            << boxes.shown[0].text.toStdString();
    }
}

TEST_F(MainWindowTest, WebButtonOpensTheSiteInTheBrowser) {
    const std::unique_ptr<MainWindow> window = tandoril::createMainWindow();
    button(*window, MainWindow::kWebSite)->trigger();
    ASSERT_EQ(desktop.requests.size(), 1);
    EXPECT_EQ(desktop.requests[0].kind, "url");
    EXPECT_EQ(desktop.requests[0].target, "https://www.veramix.com/inicio");
}

// Needs no fixture, as it passes text in and gets text out. In the third row the outer blanks, the
// scheme, the port 8080, the path and the query all go, leaving the host in capitals with one
// blank on each side. An address without a scheme works too, and an empty one gives an empty text,
// not two blanks.
TEST(StatusBarHost, HostInCapitalsBetweenBlanks) {
    const std::pair<QString, QString> cases[] = {
        {"https://www.veramix.com/inicio", " WWW.VERAMIX.COM "},
        {"www.veramix.com", " WWW.VERAMIX.COM "},
        {" http://Tandoril.example:8080/x?y=1 ", " TANDORIL.EXAMPLE "},
        {"", ""},
    };
    for (const auto& [site, shown] : cases)
        EXPECT_EQ(tandoril::statusBarHost(site), shown) << site.toStdString();
}

TEST_F(MainWindowTest, FirstShowPutsTheDateAndOpensTheDashboardOnce) {
    const std::unique_ptr<MainWindow> window = tandoril::createMainWindow();
    // Read before the window is shown: the host is put in at creation, while the date is checked
    // only after the first show.
    EXPECT_EQ(window->findChild<QLabel*>("web")->text(), " WWW.VERAMIX.COM ");
    int dashboards = 0;
    // Connected before the first show, or the signal would be missed. The count stands for the
    // dashboard and must stay at 1 through show, hide and show again.
    QObject::connect(window.get(), &MainWindow::firstShown, [&dashboards] { ++dashboards; });
    window->showMaximized();
    window->hide();
    window->show();
    EXPECT_EQ(dashboards, 1);
    EXPECT_EQ(window->findChild<QLabel*>("fecha")->text(), " 07/03/2024 ");
}

TEST_F(MainWindowTest, StatusBarShowsTheDayRateInUseAndItsSource) {
    using tandoril::DayRateSource;
    using tandoril::text::Decimal;
    const struct {
        Decimal rate;
        DayRateSource source;
        QString shown;
    } cases[] = {
        {Decimal::fromString("3.745"), DayRateSource::Service,
         " T.C. del día: 3.745 (servicio de tipo de cambio) "},
        {Decimal::fromString("3.7125"), DayRateSource::LocalTable,
         " T.C. del día: 3.7125 (tabla de tipos de cambio de la empresa) "},
        {Decimal(1), DayRateSource::None, " T.C. del día no disponible: se usa 1 "},
    };
    // The label is read from a window created after the rate and its source are set, so each row
    // builds its own. The rate keeps its own decimals, 3.745 and 3.7125 alike, and with no source
    // the text says that 1 is used instead of naming one.
    tandoril::AppState& state = tandoril::appState();
    const Decimal savedRate = state.WX_TC;
    const DayRateSource savedSource = state.WX_TC_SOURCE;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        state.WX_TC = c.rate;
        state.WX_TC_SOURCE = c.source;
        const std::unique_ptr<MainWindow> window = tandoril::createMainWindow();
        EXPECT_EQ(window->findChild<QLabel*>("tc")->text(), c.shown);
    }
    // The application state outlives the test. The checks in the loop are expectations, which do
    // not leave the function, so a failed row still gets here.
    state.WX_TC = savedRate;
    state.WX_TC_SOURCE = savedSource;
}

TEST_F(MainWindowTest, AboutShowsNameAndVersion) {
    const std::unique_ptr<MainWindow> window = tandoril::createMainWindow();
    // Found by position: the last item of the last menu.
    QAction* about = window->menuBar()->actions().last()->menu()->actions().last();
    about->trigger();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.contains("Tandoril"));
    EXPECT_TRUE(boxes.shown[0].text.contains(tandoril::appState().WVERSION));
}

TEST_F(MainWindowTest, PrinterButtonOpensThePrinterSetUp) {
    const std::unique_ptr<MainWindow> window = tandoril::createMainWindow();
    QString title;
    // Queued before the trigger, which does not return until the dialog is closed. The handler
    // therefore runs while title is still in scope, and reads it before closing.
    tandoril::testing::whenModal([&title](QWidget* dialog) {
        title = dialog->windowTitle();
        dialog->close();
    });
    button(*window, MainWindow::kPrinter)->trigger();
    EXPECT_EQ(title, "Selección de Impresora");
}

// The bar from the keyboard alone: Tab goes round its buttons in order, each one framed while it has the
// focus; Space and Enter press them; the printer set-up closed by Esc gives the focus back to its button.
TEST_F(MainWindowTest, BarDrivenByKeysAlone) {
    using tandoril::testing::focusFramed;
    using tandoril::testing::focusName;
    using tandoril::testing::focusPath;
    using tandoril::testing::pressKey;
    const std::unique_ptr<MainWindow> window = tandoril::createMainWindow();
    window->show();
    window->activateWindow();
    // Keyboard focus needs an active window, and the window system activates it in its own time.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* bar = window->findChild<QToolBar*>();
    // The starting point is the calculator, so the first Tab lands on the printer and the fifth
    // comes back here, which shows that the focus goes round.
    bar->widgetForAction(button(*window, MainWindow::kCalculator))->setFocus(Qt::TabFocusReason);
    const QString calculator = QStringLiteral("Llamar a la Calculadora de Windows");
    const QString printer = QStringLiteral("Selección de Impresora");
    const QString exit = QStringLiteral("Salir de Tandoril");
    const QStringList round = {printer, "Seleccione la web", "Seleccion de Empresa", exit, calculator};
    for (const QString& expected : round) {
        EXPECT_EQ(focusPath(Qt::Key_Tab, 1), QStringList{expected});
        EXPECT_TRUE(focusFramed()) << expected.toStdString();
    }

    // The round ended on the calculator, so this is the button that Space presses.
    pressKey(Qt::Key_Space);
    ASSERT_EQ(desktop.requests.size(), 1);
    EXPECT_EQ(desktop.requests[0].target, "calculadora-de-prueba");

    EXPECT_EQ(focusPath(Qt::Key_Tab, 1), QStringList{printer});
    QString title;
    tandoril::testing::whenModal([&title](QWidget* dialog) {
        title = dialog->windowTitle();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    // Return here and Key_Enter on the exit button below are two different keys, the main one and
    // the one of the keypad; both must press a button.
    pressKey(Qt::Key_Return);
    EXPECT_EQ(title, printer);
    // Waited for, since the focus may come back a little after the dialog has closed.
    EXPECT_TRUE(tandoril::testing::waitFor("the focus back on the printer button",
                                           [&printer] { return focusName() == printer; }));

    QSignalSpy closed(window.get(), &MainWindow::closed);
    // From the printer backwards: calculator, then round the end to exit, then company. One more
    // step back gives the web button, and two forward end on exit, ready for the key that closes
    // the window.
    EXPECT_EQ(focusPath(Qt::Key_Backtab, 3, Qt::ShiftModifier),
              (QStringList{calculator, exit, "Seleccion de Empresa"}));
    EXPECT_EQ(focusPath(Qt::Key_Backtab, 1, Qt::ShiftModifier), QStringList{"Seleccione la web"});
    EXPECT_EQ(focusPath(Qt::Key_Tab, 2), (QStringList{"Seleccion de Empresa", exit}));
    pressKey(Qt::Key_Enter);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, HelpDoesNothingWithoutAHelpFile) {
    tandoril::HELPINDEX();
    EXPECT_TRUE(desktop.requests.isEmpty());

    // The setter returns the value it replaces: "" at first, then "ayuda.chm" when the null string
    // clears it. Clearing also leaves no help file for later tests, and the topic below is handled
    // alike.
    EXPECT_EQ(tandoril::SETHELPFILE(QStringLiteral("ayuda.chm")), "");
    tandoril::HELPINDEX();
    ASSERT_EQ(desktop.requests.size(), 1);
    EXPECT_EQ(desktop.requests[0].target, "ayuda.chm");
    EXPECT_EQ(tandoril::SETHELPFILE(QString()), "ayuda.chm");

    EXPECT_EQ(tandoril::SETHELPTOPIC(QStringLiteral("indice")), "");
    EXPECT_EQ(tandoril::SETHELPTOPIC(QString()), "indice");
}

TEST_F(MainWindowTest, MenuppReturnsWhenTheWindowCloses) {
    for (const char* how : {"Salir", "frame"}) {
        SCOPED_TRACE(how);
        const bool viaButton = QString::fromUtf8(how) == "Salir";
        // MENUPP does not return while the window is open, so the closing is queued first and runs
        // once its event loop turns.
        QTimer::singleShot(0, [viaButton] {
            auto* window = qobject_cast<MainWindow*>(tandoril::appState().OWND0.data());
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(window->isVisible());
            if (viaButton)
                window->findChild<QAction*>(MainWindow::kExit)->trigger();
            else
                window->close();
        });
        tandoril::MENUPP();
        EXPECT_TRUE(boxes.shown.isEmpty()); // ends without a question
        // The pointer must be empty again, so the second round cannot mistake the first window for
        // its own.
        EXPECT_EQ(tandoril::appState().OWND0, nullptr);
    }
}

} // namespace
