// Program start: a second copy is refused before it touches any file; a first start prepares the company
// list; a default company given up ends the run, one that cannot be opened leads to the company window.
#include "app/tandorial.h"

#include "app/mainwindow.h"
#include "appstate/appstate.h"
#include "platform/gui/gridview.h"
#include "platform/gui/reportwindow.h"
#include "platform/shell/clock.h"
#include "platform/sql/connection.h"
#include "platform/xbase/workspace.h"
#include "schema/bookschema.h"
#include "startup/creaemp.h"
#include "startup/login.h"
#include "startup/protection.h"
#include "startup/settings.h"
#include "startup/u_ruta22.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/recordingpresenter.h"
#include "support/reportwindows.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <tuple>

namespace {

using tandoril::testing::RecordingPresenter;

class ProgramStart : public ::testing::Test {
protected:
    void SetUp() override {
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override {
        tandoril::xbase::Workspace::instance().closeAll();
        QDir::setCurrent(previous);
    }
    QTemporaryDir dir;
    QTemporaryDir lockDir;
    QString previous;
    RecordingPresenter boxes;
    tandoril::gui::ScopedPresenter scoped{boxes};
};

TEST_F(ProgramStart, SecondCopyIsRefusedBeforeTouchingAnything) {
    const QString lock = lockDir.filePath("tandoril.lock");
    QProcess first;
    first.start(QStringLiteral(SINGLEINSTANCE_PROBE), {lock});
    ASSERT_TRUE(first.waitForReadyRead(10000));

    EXPECT_EQ(tandoril::MAIN({}, lock), 0);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, "Ejecutable ya cargado");
    EXPECT_EQ(boxes.shown[0].title, "Tandoril");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    first.kill();
    first.waitForFinished();
}

TEST_F(ProgramStart, FirstStartPreparesTheListAndGivesUpAMissingCompany) {
    QFile conf(dir.filePath("tandoril.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("[folders]\nbase=veramix\n");
    conf.close();

    EXPECT_EQ(tandoril::MAIN({"2014x", "b"}, lockDir.filePath("tandoril.lock")), 0);
    EXPECT_TRUE(QFile::exists(dir.filePath("empresa.zep")));
    // No services host is set: nothing is asked and nothing is said of the Internet. The default row names
    // a file company that does not exist: its creation is offered, and refused here, so the program ends.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].kind, tandoril::gui::BoxKind::NoYes);
    EXPECT_EQ(boxes.shown[0].text, "LA RUTA NO EXISTE SE PROCEDERA A CREARLA");
    EXPECT_FALSE(QFile::exists(dir.filePath("veramix/ZEREZODU.mdb")));
    EXPECT_FALSE(tandoril::appState().MES.trimmed().isEmpty());
    const tandoril::AppState& state = tandoril::appState();
    EXPECT_TRUE(state.WSQL2014);
    EXPECT_EQ(state.WKALVA, "b");
    EXPECT_EQ(state.W_MMES.size(), 2);
    EXPECT_EQ(state.WX_TC, tandoril::text::Decimal(1));
    EXPECT_EQ(state.WX_TC_SOURCE, tandoril::DayRateSource::None);
}

TEST_F(ProgramStart, DamagedListEndsWithItsMessage) {
    tandoril::InstallSettings settings;
    ASSERT_TRUE(tandoril::prepareCompanyList(dir.path(), settings).ok);
    tandoril::xbase::Workspace::instance().closeAll();
    const QString path = dir.filePath("empresa.zep");
    QFile list(path);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QByteArray good = list.readAll();
    list.close();
    for (const QByteArray& damaged : {QByteArray("no es una tabla"), good.left(good.size() - 40)}) {
        boxes.shown.clear();
        ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        list.write(damaged);
        list.close();
        EXPECT_EQ(tandoril::MAIN({}, lockDir.filePath("tandoril.lock")), 1);
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown[0].kind, tandoril::gui::BoxKind::Stop);
        EXPECT_TRUE(boxes.shown[0].text.contains(path)) << qPrintable(boxes.shown[0].text);
        EXPECT_TRUE(boxes.shown[0].text.contains("vuelva a abrir el programa, que creará una lista nueva"));
        ASSERT_TRUE(list.open(QIODevice::ReadOnly));
        EXPECT_EQ(list.readAll(), damaged);
        list.close();
    }
}

// A list without companies opens the company window, where one can be added, as a failed start does.
TEST_F(ProgramStart, EmptyListOpensTheCompanyWindow) {
    tandoril::testing::guiApp();
    const tandoril::testing::AppStateScope scope;
    tandoril::CREAEMP(dir.path());
    bool shown = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        tandoril::gui::ReportWindow* window = tandoril::testing::openReportWindow("SELECCION DE EMPRESAS");
        if (window != nullptr && !shown) {
            shown = true;
            window->salir();
        }
    });
    timer.start(10);

    EXPECT_EQ(tandoril::MAIN({}, lockDir.filePath("tandoril.lock")), 0);
    EXPECT_TRUE(shown);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].kind, tandoril::gui::BoxKind::Information);
    EXPECT_TRUE(boxes.shown[0].text.contains(dir.filePath("empresa.zep")));
    EXPECT_TRUE(boxes.shown[0].text.contains("no tiene ninguna empresa"));
}

// A default company that cannot be opened leads to the company window instead of the end of the run: the
// row is mended there (here: the damaged file put right) and opened, and the main window follows.
TEST_F(ProgramStart, DefaultCompanyThatFailsOpensTheCompanyWindow) {
    tandoril::testing::guiApp();
    const tandoril::testing::AppStateScope scope; // the log-in's rights must not reach the next start
    QFile conf(dir.filePath("tandoril.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("[folders]\nbase=veramix\n");
    conf.close();
    const QString books = dir.filePath("veramix/ZEREZODU.mdb");
    ASSERT_TRUE(QDir(dir.path()).mkpath("veramix"));
    QFile damaged(books);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("Standard Jet DB garbage");
    damaged.close();

    QStringList seen;
    const auto step = [&] {
        if (auto* login = qobject_cast<tandoril::LoginDialog*>(QApplication::activeModalWidget())) {
            seen << "login";
            login->userField()->setText("DEMO ");
            login->passwordField()->setText("DEMO");
            login->okButton()->click();
            return;
        }
        auto* main = qobject_cast<tandoril::MainWindow*>(tandoril::appState().OWND0.data());
        if (main != nullptr && main->isVisible()) {
            seen << "main window";
            main->findChild<QAction*>(QLatin1String(tandoril::MainWindow::kExit))->trigger();
            return;
        }
        tandoril::gui::ReportWindow* window = tandoril::testing::openReportWindow("SELECCION DE EMPRESAS");
        if (window != nullptr && !seen.contains("company window")) {
            seen << "company window";
            QFile::remove(books);
            QFile(books).open(QIODevice::WriteOnly);
            const auto opened = tandoril::sql::open({tandoril::sql::Kind::File, {}, books, {}, {}});
            tandoril::sql::Error error;
            if (!opened.connection || !tandoril::schema::createBooks(*opened.connection, true, &error))
                return window->salir();
            window->grid().goTop();
            // Pressed apart from this poll, which must go on looking while the opening waits for the log-in.
            QTimer::singleShot(0, window,
                               [window] { tandoril::companylist::openCurrentCompany(window->grid()); });
        }
    };
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, step);
    timer.start(10);

    EXPECT_EQ(tandoril::MAIN({}, lockDir.filePath("tandoril.lock")), 0);
    EXPECT_EQ(seen, (QStringList{"company window", "login", "main window"}))
        << seen.join(", ").toStdString() << " / " << boxes.shown.last().text.toStdString();
    ASSERT_FALSE(boxes.shown.isEmpty());
    EXPECT_TRUE(boxes.shown[0].text.startsWith("No se puede abrir la empresa DEMO1"))
        << boxes.shown[0].text.toStdString();
    EXPECT_FALSE(tandoril::appState().NOMCIA.isNull());
}

// The day's rate from the books (no rate service) follows the open company: after a change of company from
// the main window the status bar shows the new company's rate and says where it came from.
TEST_F(ProgramStart, ACompanyChangeShowsTheNewCompanysRateOfTheDay) {
    tandoril::testing::guiApp();
    const tandoril::testing::AppStateScope scope;
    tandoril::shell::setClock(QDateTime(QDate(2024, 3, 7), QTime(9, 0)));
    QFile conf(dir.filePath("tandoril.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("[folders]\nbase=veramix\n");
    conf.close();
    ASSERT_TRUE(QDir(dir.path()).mkpath("veramix"));
    for (const auto& [file, name, rate] : {std::tuple{"veramix/ZEREZODU.mdb", "EMPRESA UNO", "3.5"},
                                           std::tuple{"veramix/DOS.mdb", "EMPRESA DOS", "3.9"}}) {
        const QString path = dir.filePath(QLatin1String(file));
        QFile(path).open(QIODevice::WriteOnly);
        const auto opened = tandoril::sql::open({tandoril::sql::Kind::File, {}, path, {}, {}});
        ASSERT_TRUE(opened.connection);
        ASSERT_TRUE(tandoril::schema::createBooks(*opened.connection, true));
        ASSERT_TRUE(opened.connection->execute("update zep_var set var1=?", {QString::fromLatin1(name)}).ok);
        ASSERT_TRUE(opened.connection
                        ->execute("insert into zep_tc (fecha, tc, tv) values (?, ?, ?)",
                                  {QDate(2024, 3, 7), QString::fromLatin1(rate), QString::fromLatin1(rate)})
                        .ok);
    }
    tandoril::InstallSettings settings;
    settings.baseFolder = QStringLiteral("veramix");
    ASSERT_TRUE(tandoril::prepareCompanyList(dir.path(), settings).ok);
    {
        tandoril::xbase::WorkArea& emp = *tandoril::xbase::Workspace::instance().find("emp");
        const tandoril::ClaveProtector protector =
            tandoril::ClaveProtector::forBaseFolder(settings.baseFolderPath(dir.path()));
        ASSERT_EQ(tandoril::companylist::saveEntry(
                      emp, {"EMPRESA DOS", settings.baseFolderPath(dir.path()), "DOS.mdb", "", "", ""}, true,
                      protector),
                  "");
        tandoril::xbase::Workspace::instance().closeAll();
    }

    QStringList rates;
    bool changing = false;
    int waited = 0;
    const auto step = [&] {
        if (auto* login = qobject_cast<tandoril::LoginDialog*>(QApplication::activeModalWidget())) {
            login->userField()->setText("DEMO ");
            login->passwordField()->setText("DEMO");
            login->okButton()->click();
            return;
        }
        auto* main = qobject_cast<tandoril::MainWindow*>(tandoril::appState().OWND0.data());
        // The user acts between two computations: none while a window works under the wait cursor (it
        // lets timers run, not input).
        if (main == nullptr || !main->isVisible() || QApplication::activeModalWidget() != nullptr ||
            QApplication::overrideCursor() != nullptr)
            return;
        const QString shown = main->findChild<QLabel*>("tc")->text();
        if (!changing) {
            changing = true;
            rates << shown;
            main->findChild<QAction*>(QLatin1String(tandoril::MainWindow::kCompany))->trigger();
            tandoril::gui::ReportWindow* window =
                tandoril::testing::openReportWindow("SELECCION DE EMPRESAS");
            if (window == nullptr)
                return main->findChild<QAction*>(QLatin1String(tandoril::MainWindow::kExit))->trigger();
            window->grid().setCurrentRow(window->grid().model().rowCount() - 1);
            QTimer::singleShot(0, window,
                               [window] { tandoril::companylist::openCurrentCompany(window->grid()); });
            return;
        }
        // The new company's name comes before its dashboard is open; the rate is shown once it is.
        if (tandoril::appState().NOMCIA.trimmed() == QLatin1String("EMPRESA DOS") &&
            (shown != rates.first() || ++waited > 300)) {
            rates << shown;
            main->findChild<QAction*>(QLatin1String(tandoril::MainWindow::kExit))->trigger();
        }
    };
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, step);
    timer.start(10);

    EXPECT_EQ(tandoril::MAIN({}, lockDir.filePath("tandoril.lock")), 0);
    tandoril::shell::setClock({});
    EXPECT_EQ(rates, (QStringList{" T.C. del día: 3.5 (tabla de tipos de cambio de la empresa) ",
                                  " T.C. del día: 3.9 (tabla de tipos de cambio de la empresa) "}))
        << (boxes.shown.isEmpty() ? "" : boxes.shown.last().text.toStdString());
}

// Qt's own windows that the reports open (print preview, page set-up, print dialog) speak Spanish once
// the program has started.
TEST_F(ProgramStart, QtDialogsSpeakSpanish) {
    tandoril::testing::guiApp();
    EXPECT_EQ(tandoril::MAIN({}, lockDir.filePath("tandoril.lock")), 0); // the missing company is not made
    QPrinter printer;
    QPrintPreviewDialog preview(&printer);
    EXPECT_EQ(preview.windowTitle(), "Previsualizar impresión");
    QStringList actions;
    for (const QAction* action : preview.findChildren<QAction*>())
        actions << action->text();
    EXPECT_TRUE(actions.contains("Configuración de página")) << actions.join(", ").toStdString();
    QPageSetupDialog setup(&printer);
    EXPECT_EQ(setup.windowTitle(), "Configuración de página");
}

} // namespace
