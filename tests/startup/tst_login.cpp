// Opening a company of the list and logging in to it: the kind of a row, the parameter row, the log-in rule,
// the preparation of the work folder, and what a failed or given-up opening leaves behind.
#include "startup/login.h"
#include "startup/seleemp.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "platform/sql/connection.h"
#include "platform/xbase/workspace.h"
#include "schema/bookschema.h"
#include "startup/creaemp.h"
#include "startup/protection.h"
#include "startup/settings.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/recordingpresenter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace tandoril;

// These tests follow a company from its row in the list to the logged-in state. The first ones
// call the plain rules directly: who may log in, which origins are allowed, what a row means and
// how a number is read. The CompanyOpening tests then run the whole of SELEEMP on file databases
// in a temporary folder. SELEEMP blocks while the log-in dialog is open, so each answer is queued
// on a timer before the call, and message boxes are recorded instead of shown. What the opening
// did is read afterwards from appState() and the shared Workspace, which the fixture prepares and
// clears around each test.
TEST(Login, Decision) {
    const QString admin = hashAdminPassword("JEFE1");
    struct Case {
        // No value stands for a NULL password in the books, which is not the same as an empty
        // text: no typed password can equal it, so only the administrator password gets such a
        // user in.
        std::optional<QString> stored;
        const char* typed;
        QString hash;
        LoginDecision expected;
    };
    // The user's own password is enough even when an administrator hash is set: "DEMO" against a
    // stored "DEMO" gives User, not Administrator, so the wider rights come only with the
    // administrator password itself.
    const Case cases[] = {
        {QString("DEMO"), "DEMO", {}, LoginDecision::User},
        {QString("DEMO      "), "DEMO ", {}, LoginDecision::User}, // trailing blanks do not count
        {QString("DEMO"), "DEMX", {}, LoginDecision::Refused},
        {QString("DEMO"), "", {}, LoginDecision::Refused},
        {QString("DEMO"), "JEFE1", admin, LoginDecision::Administrator},
        {QString("DEMO"), "DEMO", admin, LoginDecision::User},
        {QString("DEMO"), "JEFE2", admin, LoginDecision::Refused},
        {QString("DEMO"), "", admin, LoginDecision::Refused}, // no administrator path for an empty password
        {std::nullopt, "JEFE1", admin, LoginDecision::Administrator}, // a NULL password
        {std::nullopt, "", {}, LoginDecision::Refused},
        {std::nullopt, "", admin, LoginDecision::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " hash:" + (c.hash.isEmpty() ? "no" : "yes"));
        EXPECT_EQ(decideLogin(c.stored, c.typed, c.hash), c.expected);
    }
}

// The allowed origins are read in slices of two characters, so "010205" gives 01, 02 and 05 and
// refuses 06. Padding changes the answer: with blanks behind "0102" the third slice is two blanks,
// without them it is empty.
TEST(Login, OriginSlices) {
    EXPECT_TRUE(originAllowed("01", "0102           "));
    EXPECT_TRUE(originAllowed("02", "0102           "));
    EXPECT_FALSE(originAllowed("03", "0102           ")); // the blank third slice matches no origin
    EXPECT_TRUE(originAllowed("03", "0102"));             // a missing third slice matches every origin
    EXPECT_TRUE(originAllowed("05", "010205"));
    EXPECT_FALSE(originAllowed("06", "010205"));
}

TEST(Seleemp, KindOfARow) {
    struct Case {
        const char* des;
        const char* servidor;
        const char* datos;
        sql::Kind kind;
        bool mysql;
        QString rutatxt;
    };
    // The .mdb ending, in any case, decides for a file before the description is looked at. The
    // MySQL flag follows the description alone, so "MYSQL RARA" with x.mdb is a file company with
    // W_MYSQL set.
    const Case cases[] = {
        {"DEMO1", "/data/cias", "ZEREZODU.mdb", sql::Kind::File, false, "/data/cias"},
        {"DEMO1", "/data/cias", "zerezodu.MdB", sql::Kind::File, false, "/data/cias"},
        {"mySql conta", "db1", "conta", sql::Kind::MySql, true, "/base/conta"},
        {"EMPRESA", "srv", "conta2", sql::Kind::SqlServer, false, "/base/conta2"},
        {"MYSQL RARA", "/data/cias", "x.mdb", sql::Kind::File, true, "/data/cias"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.des);
        const CompanyPlan plan = planCompany({"*", c.des, c.servidor, c.datos, "u", "", " p2 "}, "/base");
        EXPECT_TRUE(plan.error.isEmpty());
        EXPECT_EQ(plan.connection.kind, c.kind);
        EXPECT_EQ(plan.W_MYSQL, c.mysql);
        EXPECT_EQ(plan.W_ACCESS2, c.kind == sql::Kind::File);
        // A file company works in the folder of its servidor column. A server company has no
        // folder there, so it gets one under the base folder named after its database: "/base" and
        // "conta" give "/base/conta".
        EXPECT_EQ(plan.RUTATXT, c.rutatxt);
        // Only the folder derived for a server company has to be made; the one of a file company
        // is taken from the row as it is.
        EXPECT_EQ(plan.makeOutputFolder, c.kind != sql::Kind::File);
        EXPECT_EQ(plan.CRUTAP2, "p2");
    }
    // For a server company the database name becomes part of a folder path, so a name with a slash
    // or ".." would lead out of the base folder. The plan reports an error instead.
    for (const char* bad : {"../etc", "a/b", ".."})
        EXPECT_FALSE(planCompany({"*", "EMPRESA", "srv", bad, "", "", ""}, "/base").error.isEmpty()) << bad;
}

// Leading blanks are skipped and reading stops at the first character that is no part of the
// number, so " 2 %" gives 2. Text without a number gives zero, not an error.
TEST(Seleemp, LeadingNumber) {
    EXPECT_EQ(leadingNumber("1.5"), text::Decimal::fromString("1.5"));
    EXPECT_EQ(leadingNumber(" 2 %"), text::Decimal(2));
    EXPECT_EQ(leadingNumber(""), text::Decimal());
    EXPECT_EQ(leadingNumber("abc"), text::Decimal());
}

// An installation folder (the current folder) with its company list, a base folder inside it, the template
// database and a file company with the base rows of the books.
class CompanyOpening : public ::testing::Test {
protected:
    // Qt needs the application object before any widget is built, and SELEEMP builds the log-in
    // dialog.
    static void SetUpTestSuite() { tandoril::testing::guiApp(); }

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        previousFolder = QDir::currentPath();
        // The opening takes the current folder as the installation folder, so this has to come
        // before anything that touches the list or the books.
        QDir::setCurrent(dir.path());
        // The fixed date makes July the working month, which is why the voucher keys expected
        // below carry "07".
        appState().setStartDefaults(QDate(2024, 7, 15), {}, {});
        // The settings are shared by the whole program, so they are reset here; otherwise the
        // administrator hash set by one test would reach the next.
        installSettings() = InstallSettings();
        installSettings().baseFolder = QStringLiteral("veramix");
        base = installSettings().baseFolderPath(dir.path());
        // The folder must exist before makeBooks, since opening a file for writing does not create
        // its parent folders.
        QDir().mkpath(base);
        makeBooks(dir.filePath("veramix.mdb"));
        makeBooks(base + "/ZEREZODU.mdb", "EMPRESA UNO");
        // This leaves the list open as the work area "emp", which addRow relies on when a test
        // calls it before any opening.
        ASSERT_TRUE(prepareCompanyList(dir.path(), installSettings()).ok);
    }
    void TearDown() override {
        // The open work areas belong to the shared workspace and outlive the test, so they are
        // closed while the temporary folder still exists; the folder goes only when the members
        // are destroyed, after TearDown.
        xbase::Workspace::instance().closeAll();
        QDir::setCurrent(previousFolder);
    }

    // Makes a database file with the tables of the books. With a name it also fills the row of
    // zep_var from which the opening takes the company values; without one that row stays as
    // createBooks leaves it. It returns void because the ASSERT macros leave the function with a
    // plain return.
    static void makeBooks(const QString& path, const QString& name = {}) {
        // The empty file is put there first, and sql::open then opens that existing file.
        QFile(path).open(QIODevice::WriteOnly);
        const sql::OpenResult opened = sql::open({sql::Kind::File, {}, path, {}, {}});
        ASSERT_TRUE(opened.connection) << opened.error.description.toStdString();
        sql::Error error;
        ASSERT_TRUE(schema::createBooks(*opened.connection, true, &error)) << error.description.toStdString();
        if (!name.isEmpty()) {
            // var50 holds several values by position: the account 4011100000 first, then PRICO 1,
            // and N in the last place. The opening test finds them again as CTABOLC, XRTRIB and
            // WBUENO, and var29 as XPRENT, so the blanks between them must stay.
            ASSERT_TRUE(opened.connection
                            ->execute("update zep_var set var1=?, var29='1.5', var50=?",
                                      {name, "4011100000          PRICO 1  N"})
                            .ok);
        }
    }

    // Appends a company row to the list and makes it current.
    void addRow(const QString& des, const QString& servidor, const QString& datos) {
        // The appended row stays the current one, and a SELEEMP call whose first argument is true
        // opens the current row. So addRow goes directly before such a call.
        xbase::WorkArea* emp = xbase::Workspace::instance().find("emp");
        ASSERT_TRUE(emp);
        ASSERT_TRUE(emp->tryAppend());
        emp->setText("des", des);
        emp->setText("servidor", servidor);
        emp->setText("datos", datos);
        emp->flush();
    }

    // Answers the log-in dialog when it opens: `act` gets it.
    static void whenLoginOpens(std::function<void(LoginDialog&)> act) {
        // Must be called before SELEEMP, which does not return until the dialog closes. The timer
        // fires from the dialog's own event loop, when the dialog is already the active modal
        // widget. `act` has to end with the dialog closed, or the test waits for ever.
        QTimer::singleShot(0, [act] {
            auto* dialog = qobject_cast<LoginDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            act(*dialog);
        });
    }
    static void typeAndOk(LoginDialog& dialog, const QString& user, const QString& password) {
        dialog.userField()->setText(user);
        dialog.passwordField()->setText(password);
        // click() runs the button's handler before it returns, so the caller can check at once
        // whether the dialog closed and which message was shown.
        dialog.okButton()->click();
    }

    bool openDefault(const QString& password = "DEMO") {
        whenLoginOpens([password](LoginDialog& d) { typeAndOk(d, "DEMO ", password); });
        return SELEEMP();
    }

    QTemporaryDir dir;
    tandoril::testing::AppStateScope appStateScope{tandoril::testing::AppStateScope::Fresh};
    QString previousFolder;
    QString base;
    tandoril::testing::RecordingPresenter boxes;
    // Built from `boxes`, so it must be declared after it: members are destroyed in reverse order,
    // and the presenter has to outlive the scope that uses it.
    gui::ScopedPresenter scoped{boxes};
};

TEST_F(CompanyOpening, DefaultCompanyOpensAndTheDemoUserLogsIn) {
    ASSERT_TRUE(openDefault()) << (boxes.shown.isEmpty() ? "" : boxes.shown.last().text.toStdString());
    const AppState& s = appState();
    EXPECT_TRUE(s.OCOMANDO);
    EXPECT_TRUE(s.W_ACCESS2);
    EXPECT_FALSE(s.W_MYSQL);
    EXPECT_EQ(s.RUTATXT, base);
    EXPECT_EQ(s.NOMCIA.trimmed(), "EMPRESA UNO");
    EXPECT_EQ(s.XPRENT, text::Decimal::fromString("1.5"));
    EXPECT_EQ(s.CTABOLC, "4011100000");
    EXPECT_EQ(s.XRTRIB, "PRICO 1");
    EXPECT_EQ(s.WBUENO, "N");
    // One flag for each month code from 00, the opening entries, to 13.
    EXPECT_EQ(s.FLAGXMES.size(), 14);
    EXPECT_EQ(s.W_USER, "DEMO ");
    EXPECT_EQ(s.W_DATOS, QString(50, 'N')); // the stored password gives no rights
    // The key is the user in five characters, the month in two and a counter of six digits. There
    // are no vouchers yet, so the counter starts at 200000.
    EXPECT_EQ(s.ZEP_MTV, "DEMO 07200000");
    EXPECT_EQ(s.XPGRAF.trimmed(), "SSNNN122111");
    EXPECT_EQ(s.RUTA, base + "/TANDO");
    EXPECT_TRUE(s.WTIT.startsWith(" Tandoril  integrado a VERAMIX EMPRESA UNO"));
    EXPECT_FALSE(s.WTIT.contains(QString(4, u' '))) << s.WTIT.toStdString(); // no run of blanks
    // Together with the line above this pins the gap before the month at exactly three blanks,
    // although the company name is stored padded.
    EXPECT_TRUE(s.WTIT.endsWith(QStringLiteral("   ") + s.MES.trimmed())) << s.WTIT.toStdString();
    EXPECT_TRUE(xbase::Workspace::instance().find("TMPFC"));
    EXPECT_TRUE(xbase::Workspace::instance().find("nopaso"));
    EXPECT_TRUE(xbase::Workspace::instance().find("emp"));
}

TEST_F(CompanyOpening, WrongPasswordAndUnknownUserKeepTheDialogOpen) {
    // All three attempts go to the same dialog. The first two must leave it open and usable, and
    // the third logs in, which is what lets SELEEMP return.
    whenLoginOpens([this](LoginDialog& d) {
        typeAndOk(d, "DEMO ", "NADA");
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.okButton()->isEnabled()); // the busy guard is released
        EXPECT_EQ(boxes.shown.last().text, "La clave no es correcta.");
        // The password would be right for DEMO, but the user is looked up first, so the message is
        // about the user and not the password.
        typeAndOk(d, "NADIE", "DEMO");
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(boxes.shown.last().text, "El usuario NADIE no existe.");
        EXPECT_FALSE(d.userIsValid());
        typeAndOk(d, "DEMO ", "DEMO");
    });
    ASSERT_TRUE(SELEEMP());
    EXPECT_EQ(appState().W_USER, "DEMO ");
}

TEST_F(CompanyOpening, AdministratorPasswordGrantsEveryRight) {
    {
        // The inner block lets go of this connection before SELEEMP opens the same file.
        const auto c = sql::open({sql::Kind::File, {}, base + "/ZEREZODU.mdb", {}, {}}).connection;
        // The password column is left out of the insert, so it is NULL for this user.
        ASSERT_TRUE(c->execute("insert into zep_acc1 (codigo, nombre) values ('NULO', 'SIN CLAVE')").ok);
    }
    installSettings().adminPasswordHash = hashAdminPassword("JEFE1");
    for (const char* user : {"DEMO ", "NULO "}) { // a stored password, and a NULL one
        SCOPED_TRACE(user);
        // The rights are taken away before each turn; otherwise the second user would pass with
        // the ones the first turn left behind.
        appState().W_DATOS = QString(50, 'N');
        whenLoginOpens([user](LoginDialog& d) { typeAndOk(d, user, "JEFE1"); });
        ASSERT_TRUE(SELEEMP()) << (boxes.shown.isEmpty() ? "" : boxes.shown.last().text.toStdString());
        EXPECT_EQ(appState().W_USER, user);
        EXPECT_EQ(appState().W_DATOS, QString(50, 'S'));
    }
}

// A person logs in at the keyboard: Tab or a click from "USUARIO:" to "CLAVE  :", the password, Enter. The
// user check on the way makes the dialog inert for a moment; the keyboard stays on the password field.
TEST_F(CompanyOpening, LoginTypedAtTheKeyboard) {
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "click" : "Tab");
        QString title, focused;
        whenLoginOpens([&title, &focused, click](LoginDialog& d) {
            title = d.windowTitle();
            QWindow* window = d.windowHandle();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            ASSERT_EQ(QApplication::focusWidget(), d.userField());
            if (click)
                QTest::mouseClick(d.passwordField(), Qt::LeftButton);
            else
                QTest::keyClick(window, Qt::Key_Tab);
            // Read right after the move, and kept as text because the dialog is gone by the time
            // it is compared.
            focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            // The keys go to the window and not to a field, so they land wherever the focus really
            // is; if the user check had moved it, the password would not arrive. Small letters are
            // typed on purpose: the log-in must accept them for DEMO.
            for (const char c : {'d', 'e', 'm', 'o'})
                QTest::keyClick(window, c);
            QTest::keyClick(window, Qt::Key_Return);
            if (d.isVisible())
                d.reject(); // refused: give the opening up rather than wait
        });
        EXPECT_TRUE(SELEEMP()) << (boxes.shown.isEmpty() ? "" : boxes.shown.last().text.toStdString());
        EXPECT_EQ(title, "Ingreso");
        EXPECT_EQ(focused, "password");
        EXPECT_EQ(appState().W_USER, "DEMO ");
    }
}

TEST_F(CompanyOpening, MissingTitleRowIsAddedAndTheUserSettingsTaken) {
    {
        const auto c = sql::open({sql::Kind::File, {}, base + "/ZEREZODU.mdb", {}, {}}).connection;
        // Both rows are taken out so that the opening has to add them again; the row count of 2
        // below shows that each came back once.
        ASSERT_TRUE(c->execute("delete from zep_af where acodigo in ('WXTITLEY','PERIODOANTERIOR')").ok);
        ASSERT_TRUE(c->execute("update zep_acc1 set varc01='255', varc02='abc', varL01='-20', origen='01' "
                               "where codigo='DEMO'")
                        .ok);
        // The key is written whole in mtv and in parts in umtv and cmtv. Its counter 200417 makes
        // the next key end in 200418.
        ASSERT_TRUE(c->execute("insert into zep_vou (mtv, mesv, umtv, cmtv) values ('DEMO 07200417','07',"
                               "'DEMO ','200417')")
                        .ok);
    }
    ASSERT_TRUE(openDefault());
    ASSERT_TRUE(data::CSQL("SELECT acodigo FROM zep_af where acodigo in ('WXTITLEY','PERIODOANTERIOR')"));
    EXPECT_EQ(appState().ODBF.rowCount(), 2);
    EXPECT_EQ(appState().XTITLEY, "TITULO  "); // a row just added has no title: the default serves
    EXPECT_EQ(appState().WCOLOR1, 255);
    EXPECT_EQ(appState().WCOLOR2, 12765820); // not a number: kept
    // One setting feeds two places: varL01 is kept as a number and also becomes the height of the
    // list font.
    EXPECT_EQ(appState().CVARL01, -20);
    EXPECT_EQ(appState().OFONTL.height, -20);
    EXPECT_EQ(appState().XORIGEN.left(2), "01");
    EXPECT_EQ(appState().ZEP_MTV, "DEMO 07200418");
}

TEST_F(CompanyOpening, ClosingTheLoginGivesTheOpeningUp) {
    whenLoginOpens([](LoginDialog& d) { d.reject(); });
    EXPECT_FALSE(SELEEMP());
    EXPECT_FALSE(appState().OCOMANDO);
    // A null name, not just an empty one: the values of the company are put in the application
    // state only once the log-in has succeeded. The work area TMPFC, present after a full opening,
    // is not there either.
    EXPECT_TRUE(appState().NOMCIA.isNull());
    EXPECT_FALSE(xbase::Workspace::instance().find("TMPFC"));
}

TEST_F(CompanyOpening, FailedSecondOpeningLeavesTheFirstCompanyUsable) {
    ASSERT_TRUE(openDefault());
    // Keeps the first connection, so that the comparison at the end can tell whether it is still
    // the same object and not another one to the same file.
    const auto first = appState().OCOMANDO;
    const QString firstTitle = appState().WTIT;

    // A file that is no company database.
    QFile bad(base + "/ROTA.mdb");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The file has to exist and be unreadable as a database. If it were missing, the opening would
    // offer to create the company instead.
    bad.write("Standard Jet DB garbage");
    bad.close();
    addRow("EMPRESA ROTA", base, "ROTA.mdb");
    const qsizetype before = boxes.shown.size();
    EXPECT_FALSE(SELEEMP({true, false, {}, {}}));
    ASSERT_EQ(boxes.shown.size(), before + 1);
    EXPECT_TRUE(boxes.shown.last().text.startsWith("No se puede abrir la empresa EMPRESA ROTA"));

    // A good database, but the log-in is given up.
    makeBooks(base + "/DOS.mdb", "EMPRESA DOS");
    addRow("EMPRESA DOS", base, "DOS.mdb");
    // This opening fails later than the one before: the database opens and the dialog appears, so
    // the new connection already exists when it is given up.
    whenLoginOpens([](LoginDialog& d) { d.reject(); });
    EXPECT_FALSE(SELEEMP({true, false, {}, {}}));

    EXPECT_EQ(appState().OCOMANDO, first);
    EXPECT_EQ(appState().NOMCIA.trimmed(), "EMPRESA UNO");
    EXPECT_EQ(appState().RUTATXT, base);
    EXPECT_EQ(appState().WTIT, firstTitle);
    EXPECT_TRUE(xbase::Workspace::instance().find("TMPFC"));
    // The query runs on the connection in the application state, so this shows that the first
    // company still answers, not only that its values were kept.
    ASSERT_TRUE(data::CSQL("SELECT var1 FROM zep_var"));
    EXPECT_EQ(appState().ODBF.Fields("var1").toString().trimmed(), "EMPRESA UNO");
}

TEST_F(CompanyOpening, MissingFileCompanyFromTheTemplate) {
    addRow("NUEVA", base, "NUEVA.mdb");
    const QString path = base + "/NUEVA.mdb";

    // W_DATOS holds the rights in force before the new company is opened. Without them the missing
    // file is refused with a message, and no question is asked.
    appState().W_DATOS = QString(50, 'N');
    EXPECT_FALSE(SELEEMP({true, false, {}, {}}));
    EXPECT_EQ(boxes.shown.last().text, "LA RUTA NO EXISTE, NO ESTA AUTORIZADO A CREAR EMPRESAS");
    EXPECT_FALSE(QFile::exists(path));

    appState().W_DATOS = QString(50, 'S');
    // Even with the rights the file is made only after a yes, so a no must leave the folder as it
    // was. No log-in is queued for these two calls, because the opening ends before the dialog.
    boxes.answers = {0}; // No
    EXPECT_FALSE(SELEEMP({true, false, {}, {}}));
    EXPECT_EQ(boxes.shown.last().text, "LA RUTA NO EXISTE SE PROCEDERA A CREARLA");
    EXPECT_FALSE(QFile::exists(path));

    boxes.answers = {1}; // Yes
    // After the yes the opening runs on to the log-in, so an answer must be waiting. The user DEMO
    // comes with the template from which the file is made.
    whenLoginOpens([](LoginDialog& d) { typeAndOk(d, "DEMO ", "DEMO"); });
    EXPECT_TRUE(SELEEMP({true, false, {}, {}}));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(appState().RUTATXT, base);
}

} // namespace
