// The company window offscreen over a real company list, with two file companies in an installation
// folder: rows added, modified, defaulted and deleted through the window and found so when the list is
// opened again; another company opened from it while a window of the first is open (closed after the
// question, the new company's rows shown); a failed opening keeping the first company and its window.

#include "appstate/appstate.h"
#include "masters/a_cc.h"
#include "masters/masterbooks.h"
#include "platform/gui/gridview.h"
#include "platform/gui/reportwindow.h"
#include "platform/shell/clock.h"
#include "platform/sql/connection.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"
#include "schema/bookschema.h"
#include "startup/creaemp.h"
#include "startup/login.h"
#include "startup/protection.h"
#include "startup/seleemp.h"
#include "startup/settings.h"
#include "startup/u_ruta22.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/recordingpresenter.h"
#include "support/reportwindows.h"
#include "support/waitfor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tandoril;
using tandoril::testing::fillNextDialog;
using tandoril::testing::whenModal;

namespace {

class CompanyWindow : public ::testing::Test {
protected:
    void SetUp() override {
        tandoril::testing::guiApp();
        ASSERT_TRUE(dir.isValid());
        previousFolder = QDir::currentPath();
        QDir::setCurrent(dir.path());
        appState().setStartDefaults(QDate(2024, 7, 15), {}, {});
        installSettings() = InstallSettings();
        installSettings().baseFolder = QStringLiteral("veramix");
        base = installSettings().baseFolderPath(dir.path());
        QDir().mkpath(base);
        makeBooks(dir.filePath("veramix.mdb"), {}, {});
        makeBooks(base + "/ZEREZODU.mdb", "EMPRESA UNO", "UNIDAD UNO");
        makeBooks(base + "/DOS.mdb", "EMPRESA DOS", "UNIDAD DOS");
        ASSERT_TRUE(prepareCompanyList(dir.path(), installSettings()).ok);
    }
    void TearDown() override {
        tandoril::testing::closeReportWindows();
        xbase::Workspace::instance().closeAll();
        QDir::setCurrent(previousFolder);
    }

    static void makeBooks(const QString& path, const QString& name, const QString& unit) {
        QFile(path).open(QIODevice::WriteOnly);
        const sql::OpenResult opened = sql::open({sql::Kind::File, {}, path, {}, {}});
        ASSERT_TRUE(opened.connection) << opened.error.description.toStdString();
        sql::Error error;
        ASSERT_TRUE(schema::createBooks(*opened.connection, true, &error)) << error.description.toStdString();
        if (!name.isEmpty()) {
            ASSERT_TRUE(opened.connection->execute("update zep_var set var1=?", {name}).ok);
        }
        if (!unit.isEmpty()) {
            ASSERT_TRUE(
                opened.connection->execute("insert into zep_cc (codigo, nom) values ('U1', ?)", {unit}).ok);
        }
    }

    static xbase::WorkArea& emp() { return *xbase::Workspace::instance().find("emp"); }
    static void logInWhenAsked() {
        whenModal([](QWidget* modal) {
            auto* login = qobject_cast<LoginDialog*>(modal);
            ASSERT_TRUE(login) << modal->metaObject()->className();
            login->userField()->setText("DEMO ");
            login->passwordField()->setText("DEMO");
            login->okButton()->click();
        });
    }
    void openFirstCompany() {
        logInWhenAsked();
        ASSERT_TRUE(SELEEMP()) << (boxes.shown.isEmpty() ? "" : boxes.shown.last().text.toStdString());
    }
    gui::ReportWindow* companyWindow() {
        companylist::CompanyWindowHost host;
        host.setMenu = [this] { events << "menu"; };
        host.closeDashboard = [this] { events << "dashboard closed"; };
        host.openDashboard = [this] { events << "dashboard opened (" + appState().NOMCIA.trimmed() + ")"; };
        host.opened = [this] { events << "opened"; };
        return companylist::U_RUTA22(std::move(host), true);
    }
    // The first company open, its company window, and a second company added to the list through it.
    void openWindowWithSecondCompany(QPointer<gui::ReportWindow>& window) {
        openFirstCompany();
        fillNextDialog({{"121", "EMPRESA DOS"}, {"174", base}, {"122", "DOS.mdb"}}, "111");
        window = companyWindow();
        ASSERT_TRUE(window);
        window->buttonBar().findChild<QToolButton*>(QStringLiteral("dlg"))->click();
        ASSERT_EQ(unitsShown(), "UNIDAD UNO");
    }
    // A key pressed on the grid of the active window, as the user presses it.
    static void press(gui::ReportWindow& window, Qt::Key key) {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.grid().table().setFocus();
        QTest::keyClick(&window.grid().table(), key);
    }
    static void goToRow(gui::ReportWindow& window, const QString& des) {
        xbase::WorkArea& list = emp();
        ASSERT_TRUE(companylist::seekDescription(list, des));
        window.grid().refresh();
    }
    static QString unitsShown() {
        gui::ReportWindow* units = masters::A_CC();
        return units == nullptr ? QString("<none>")
                                : tandoril::testing::gridCell(units->grid(), 0, 1).trimmed();
    }

    QTemporaryDir dir;
    tandoril::testing::AppStateScope appStateScope{tandoril::testing::AppStateScope::Fresh};
    QString previousFolder;
    QString base;
    QStringList events;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter scoped{boxes};
};

TEST_F(CompanyWindow, ListEditedDefaultedAndReopened) {
    QPointer<gui::ReportWindow> window = companyWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "SELECCION DE EMPRESAS");
    EXPECT_EQ(companylist::U_RUTA22({}, true), window.data()); // one window
    // The grid's keys, which no button shows, are said beside the buttons.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const auto* keys = window->buttonBar().findChild<QLabel*>(QStringLiteral("teclas"));
    ASSERT_NE(keys, nullptr);
    EXPECT_TRUE(keys->isVisible()) << window->width();
    EXPECT_EQ(keys->text(),
              "Enter o doble clic: abrir la empresa\nF2: marcarla por defecto   Insert: agregar   "
              "Supr: borrar");

    // Insert adds; the password is typed into a real password field.
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    fillNextDialog({{"121", "empresa dos"}, {"174", base}, {"122", "DOS.mdb"}, {"4006", "s3cr'et"}}, "111",
                   [&echo](QWidget* dialog) {
                       if (auto* clave = dialog->findChild<QLineEdit*>("4006"))
                           echo = clave->echoMode();
                   });
    press(*window, Qt::Key_Insert);
    EXPECT_EQ(echo, QLineEdit::Password);
    ASSERT_EQ(emp().text("des").trimmed(), "EMPRESA DOS");

    // Modifying changes what may change only.
    bool fixedReadOnly = false;
    fillNextDialog({{"121", "OTRA"}, {"4005", "dos2023"}}, "111", [&fixedReadOnly](QWidget* dialog) {
        // The description cannot be typed into, and looks so: no frame, the focus passes it by.
        const auto* des = dialog->findChild<QLineEdit*>("121");
        fixedReadOnly = des->isReadOnly() && !des->hasFrame() && des->focusPolicy() == Qt::NoFocus &&
                        !dialog->findChild<QLineEdit*>("4006")->isEnabled();
    });
    window->buttonBar().findChild<QToolButton*>(QStringLiteral("edit"))->click();
    EXPECT_TRUE(fixedReadOnly);

    // F2 moves the default here; the "Clave" column never shows the password.
    press(*window, Qt::Key_F2);
    const int row = window->grid().currentRow();
    EXPECT_EQ(tandoril::testing::gridCell(window->grid(), row, 0), "*");
    EXPECT_EQ(tandoril::testing::gridCell(window->grid(), row, 5), "**********");

    // A row added and deleted: the question names it.
    fillNextDialog({{"121", "BORRAME"}, {"174", base}, {"122", "X.mdb"}});
    press(*window, Qt::Key_Insert);
    boxes.answers = {1};
    press(*window, Qt::Key_Delete);
    ASSERT_FALSE(boxes.shown.isEmpty());
    EXPECT_EQ(boxes.shown.last().text,
              "Atención:\r\n Está seguro de querer borrar esta Empresa ?\r\n\r\nBORRAME");

    window->salir();
    ASSERT_TRUE(tandoril::testing::waitFor("the window to close", [&window] { return window.isNull(); }));
    ASSERT_NE(xbase::Workspace::instance().find("emp"), nullptr); // the list stays open

    // The list opened again, as at the next start.
    xbase::Workspace::instance().closeAll();
    ASSERT_TRUE(prepareCompanyList(dir.path(), installSettings()).ok);
    QStringList rows;
    const ClaveProtector protector = ClaveProtector::forBaseFolder(base);
    for (emp().goTop(); !emp().eof(); emp().skip()) {
        const companylist::CompanyEntry entry = companylist::entryOf(emp(), protector);
        rows << emp().text("primera") + entry.des + "|" + entry.datos + "|" + entry.clave + "|" +
                    entry.rutap2;
        if (!entry.clave.isEmpty()) {
            EXPECT_TRUE(protector.isProtected(emp().text("clave").trimmed()));
        }
    }
    EXPECT_EQ(rows, (QStringList{" DEMO1|ZEREZODU.mdb||", "*EMPRESA DOS|DOS.mdb|s3cr'et|DOS2023"}));
}

// "Buscar" opens on the current description, selected: what is typed is searched. A row added without a
// description is refused with a message that names the description.
TEST_F(CompanyWindow, TheSearchTakesWhatIsTypedAndABlankDescriptionIsNamed) {
    QPointer<gui::ReportWindow> window = companyWindow();
    ASSERT_TRUE(window);
    fillNextDialog({{"121", "OTRA EMPRESA"}, {"174", base}, {"122", "DOS.mdb"}});
    window->buttonBar().findChild<QToolButton*>(QStringLiteral("dlg"))->click();
    ASSERT_EQ(emp().text("des").trimmed(), "OTRA EMPRESA");

    for (const char* typed : {"dem", "otra"}) {
        SCOPED_TRACE(typed);
        const QString before = emp().text("des").trimmed();
        QString opened;
        whenModal([&opened, typed](QWidget* modal) {
            auto* field = modal->findChild<QLineEdit*>(QStringLiteral("empresa"));
            ASSERT_NE(field, nullptr);
            opened = field->selectedText();
            QTest::keyClicks(field, QString::fromLatin1(typed));
            QTest::keyClick(field, Qt::Key_Return);
        });
        window->buttonBar().findChild<QToolButton*>(QStringLiteral("search"))->click();
        EXPECT_EQ(opened, before);
        EXPECT_TRUE(emp().text("des").startsWith(QString::fromLatin1(typed).toUpper()));
    }
    EXPECT_TRUE(boxes.shown.isEmpty());

    fillNextDialog({{"121", "  "}, {"174", base}, {"122", "TRES.mdb"}});
    window->buttonBar().findChild<QToolButton*>(QStringLiteral("dlg"))->click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text,
              QStringLiteral("Debe ingresar el nombre de la Empresa para que el registro se valide"));
    window->salir();
}

TEST_F(CompanyWindow, AnotherCompanyOpensAfterTheWindowsOfTheFirstClose) {
    QPointer<gui::ReportWindow> window;
    ASSERT_NO_FATAL_FAILURE(openWindowWithSecondCompany(window));
    QPointer<gui::ReportWindow> units = tandoril::testing::openReportWindow("UNIDADES DE NEGOCIO");
    ASSERT_TRUE(units);

    // Declined at the question: nothing changes, no log-in is asked.
    goToRow(*window, "EMPRESA DOS");
    boxes.answers = {0};
    press(*window, Qt::Key_Return);
    EXPECT_TRUE(boxes.shown.last().text.startsWith("Se cerrarán las ventanas abiertas"));
    EXPECT_EQ(appState().NOMCIA.trimmed(), "EMPRESA UNO");
    EXPECT_TRUE(units && units->isVisible());

    boxes.answers = {1};
    logInWhenAsked();
    press(*window, Qt::Key_Return);
    EXPECT_EQ(appState().NOMCIA.trimmed(), "EMPRESA DOS");
    EXPECT_TRUE(tandoril::testing::waitFor("the windows of the first company to close",
                                           [&] { return units.isNull() && window.isNull(); }));
    EXPECT_EQ(events.first(), "dashboard closed");
    EXPECT_TRUE(events.contains("menu"));
    EXPECT_TRUE(events.contains("dashboard opened (EMPRESA DOS)"));
    EXPECT_EQ(events.last(), "opened");
    EXPECT_EQ(unitsShown(), "UNIDAD DOS");
}

TEST_F(CompanyWindow, FailedOpeningKeepsTheFirstCompanyAndItsWindows) {
    openFirstCompany();
    QFile bad(base + "/ROTA.mdb");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("Standard Jet DB garbage");
    bad.close();
    fillNextDialog({{"121", "EMPRESA ROTA"}, {"174", base}, {"122", "ROTA.mdb"}});
    QPointer<gui::ReportWindow> window = companyWindow();
    ASSERT_TRUE(window);
    window->buttonBar().findChild<QToolButton*>(QStringLiteral("dlg"))->click();
    ASSERT_EQ(unitsShown(), "UNIDAD UNO");
    QPointer<gui::ReportWindow> units = tandoril::testing::openReportWindow("UNIDADES DE NEGOCIO");

    goToRow(*window, "EMPRESA ROTA");
    boxes.answers = {1};
    press(*window, Qt::Key_Return);
    EXPECT_TRUE(boxes.shown.last().text.startsWith("No se puede abrir la empresa EMPRESA ROTA"));
    EXPECT_EQ(appState().NOMCIA.trimmed(), "EMPRESA UNO");
    EXPECT_TRUE(events.isEmpty()) << events.join(", ").toStdString();
    ASSERT_TRUE(units && window);
    EXPECT_TRUE(units->isVisible() && window->isVisible());
    EXPECT_EQ(tandoril::testing::gridCell(units->grid(), 0, 1).trimmed(), "UNIDAD UNO");
    EXPECT_NE(xbase::Workspace::instance().find("TMPFC"), nullptr);
}

// The work folder's preparation for the new company fails once the first company's tables have closed
// (a table of the folder cannot be written): the first company is in force again with its own tables and
// mirrors, its dashboard opens on them, and nothing of the new company is left in the work folder.
TEST_F(CompanyWindow, FailedPreparationGivesBackTheFirstCompanyWithItsOwnWorkTables) {
    QPointer<gui::ReportWindow> window;
    ASSERT_NO_FATAL_FAILURE(openWindowWithSecondCompany(window));
    tandoril::testing::closeReportWindows();
    window = companyWindow();
    ASSERT_TRUE(window);

    // A folder in the place of the work folder's last table: the new company's tables cannot all be made.
    // It goes as soon as the failure is told, so that the first company's can be made again.
    const QString obstacle = QDir(appState().RUTA).filePath("zep_aaf.dbf");
    ASSERT_TRUE(QFile::remove(obstacle));
    ASSERT_TRUE(QDir().mkpath(obstacle));
    boxes.onShow = [&obstacle](const gui::MessageRequest& box) {
        if (box.text.contains("zep_aaf"))
            QDir(obstacle).removeRecursively();
    };
    goToRow(*window, "EMPRESA DOS");
    logInWhenAsked();
    press(*window, Qt::Key_Return);
    boxes.onShow = nullptr;
    ASSERT_FALSE(QFileInfo(obstacle).isDir());
    EXPECT_EQ(appState().NOMCIA.trimmed(), "EMPRESA UNO");
    EXPECT_TRUE(events.contains("dashboard opened (EMPRESA UNO)")) << events.join(", ").toStdString();
    EXPECT_FALSE(events.contains("opened"));
    EXPECT_NE(xbase::Workspace::instance().find("TMPFC"), nullptr);
    EXPECT_NE(xbase::Workspace::instance().find("nopaso"), nullptr);
    {
        // The mirror of the first company's business units, not an emptied table.
        xbase::WorkArea& units =
            xbase::Workspace::instance().use(QDir(appState().RUTA).filePath("zep_cc"), "unitscheck");
        units.goTop();
        EXPECT_EQ(units.text("nom").trimmed(), "UNIDAD UNO");
        xbase::Workspace::instance().close("unitscheck");
    }
    EXPECT_EQ(unitsShown(), "UNIDAD UNO");
}

// A rate of the day taken from the books is the open company's: read again from the new company's rate
// table when another company opens.
TEST_F(CompanyWindow, TheBooksRateOfTheDayIsTheOpenCompanys) {
    shell::setClock(QDateTime(QDate(2024, 7, 15), QTime(9, 0)));
    for (const auto& [file, rate] : {std::pair{"/ZEREZODU.mdb", "3.5"}, std::pair{"/DOS.mdb", "3.9"}}) {
        const sql::OpenResult opened = sql::open({sql::Kind::File, {}, base + file, {}, {}});
        ASSERT_TRUE(opened.connection);
        ASSERT_TRUE(opened.connection
                        ->execute("insert into zep_tc (fecha, tc, tv) values (?, ?, ?)",
                                  {QDate(2024, 7, 15), QString::fromLatin1(rate), QString::fromLatin1(rate)})
                        .ok);
    }
    appState().WX_TC_SOURCE = DayRateSource::None; // the service gave none
    openFirstCompany();
    EXPECT_EQ(appState().WX_TC, text::Decimal::fromString("3.5"));
    EXPECT_EQ(appState().WX_TC_SOURCE, DayRateSource::LocalTable);

    fillNextDialog({{"121", "EMPRESA DOS"}, {"174", base}, {"122", "DOS.mdb"}}, "111");
    QPointer<gui::ReportWindow> window = companyWindow();
    ASSERT_TRUE(window);
    window->buttonBar().findChild<QToolButton*>(QStringLiteral("dlg"))->click();
    goToRow(*window, "EMPRESA DOS");
    logInWhenAsked();
    press(*window, Qt::Key_Return);
    shell::setClock({});
    EXPECT_EQ(appState().NOMCIA.trimmed(), "EMPRESA DOS");
    EXPECT_EQ(appState().WX_TC, text::Decimal::fromString("3.9"));
    EXPECT_EQ(appState().WX_TC_SOURCE, DayRateSource::LocalTable);
}

} // namespace
