// The day's rate and the update check against real loopback servers (plain http for the rate, https with a
// certificate made for the test for the update check), the local rate table, the other rate services and
// the month fill of zep_tc on a file company.
#include "startup/tcdia.h"

#include "appstate/appstate.h"
#include "data/llenax.h"
#include "data/worktables.h"
#include "platform/net/loopbackserver.h"
#include "platform/shell/clock.h"
#include "platform/sql/connection.h"
#include "platform/xbase/workspace.h"
#include "schema/bookschema.h"
#include "startup/settings.h"
#include "startup/tcdia_parse.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/bookcompany.h"
#include "support/recordingpresenter.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace tandoril;
using tandoril::testing::answerOf;
using tandoril::testing::HttpAnswer;
using tandoril::testing::LoopbackServer;
using tandoril::testing::queryValue;
using tandoril::testing::TestCertificate;

// Rates are built from their text, so an expected 3.745 is the exact decimal; a double literal
// would carry the nearest binary fraction instead and could miss the equality checks.
Decimal dec(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

// The settings and the clock are shared by the whole process, so the fixture sets them before each
// test and puts them back after it. Message boxes go to the recording presenter, which lets a test
// run without anyone to press a button. A derived fixture has to call both SetUp and TearDown of
// this one.
class Services : public ::testing::Test {
protected:
    void SetUp() override {
        tandoril::testing::guiApp();
        ASSERT_TRUE(TestCertificate::instance().ok());
        // The expected values hang on this day: rows dated 2024-03-05 are today's, the rate
        // request asks for 03/2024, and the month fill stops after 5 March.
        shell::setClock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        // The copy is taken before the changes below, because TearDown writes it back as a whole.
        m_settings = installSettings();
        installSettings().requestTimeoutSeconds =
            3; // a TLS answer on a loaded machine may take over a second
        // The loopback https servers present this certificate, so without this setting their
        // answers would be refused. The "certificate not trusted" case clears it on purpose.
        installSettings().trustedCertificate = TestCertificate::instance().certificatePath();
    }
    void TearDown() override {
        shell::setClock({});
        installSettings() = m_settings;
    }

    // Gives the texts in the order shown, so comparing the list checks the wording, the number and
    // the order of the boxes at once. Nothing is cleared here: a loop over cases must empty
    // presenter.shown itself.
    QStringList boxTexts() const {
        QStringList texts;
        for (const gui::MessageRequest& box : presenter.shown)
            texts << box.text;
        return texts;
    }

    // Declared before the scope that refers to it: members are destroyed in reverse order, so the
    // presenter outlives its registration.
    tandoril::testing::RecordingPresenter presenter;
    gui::ScopedPresenter scoped{presenter};

private:
    InstallSettings m_settings;
    // The tests write to appState() freely and do not undo it themselves; this scope lives exactly
    // as long as one test.
    tandoril::testing::AppStateScope m_state;
};

TEST_F(Services, DayRateAnswers) {
    // The server's handler holds this by reference, so one server serves the whole table:
    // assigning current changes the next answer. It is declared first and therefore outlives the
    // server.
    HttpAnswer current;
    LoopbackServer server(LoopbackServer::Scheme::Http, [&](const QUrl&) { return current; });
    ASSERT_TRUE(server.listening());
    appState().WWEB = server.host();

    // The wanted day stands between two others and its buying rate differs from its selling rate.
    // Taking the first row, the last row or "compra" would give 3.710, 3.760 or 3.738 instead of
    // the expected 3.745.
    const QByteArray month = R"([{"fecha":"2024-03-04","compra":"3.700","venta":"3.710"},
                                 {"fecha":"2024-03-05","compra":"3.738","venta":"3.745"},
                                 {"fecha":"2024-03-06","compra":"3.750","venta":"3.760"}])";
    HttpAnswer silent;
    silent.silent = true;
    // An empty JSON array blown up with 10,485,760 blanks. It holds no rate however much of it is
    // read, so the case expects 1 and no box.
    HttpAnswer huge = answerOf("[" + QByteArray(10 * 1024 * 1024, ' ') + "]");
    // A rate of 1 in this table stands for "no rate". The "no data" case has a usable 3.745 in its
    // second object and still expects 1: an "estado" in the first object decides for the whole
    // answer, and it is the one case that brings up a box. Every other failure stays silent.
    const struct {
        const char* name;
        HttpAnswer answer;
        Decimal rate;
        QStringList boxes;
    } cases[] = {
        {"today's object", answerOf(month), dec("3.745"), {}},
        {"month without today",
         answerOf(R"([{"fecha":"2024-03-04","compra":"3.700","venta":"3.710"}])"),
         1,
         {}},
        {"no data",
         answerOf(R"([{"estado":"0 sin datos"},{"fecha":"2024-03-05","venta":"3.745"}])"),
         1,
         {QStringLiteral("No se encontraron datos")}},
        {"two objects, the first without estado",
         answerOf(R"([{"fecha":"2024-03-04","venta":"3.710"},{"fecha":"2024-03-05","venta":"3.745"}])"),
         dec("3.745"),
         {}},
        {"the last object of the day counts",
         answerOf(R"([{"fecha":"2024-03-05","venta":"3.700"},{"fecha":"2024-03-05","venta":"3.745"}])"),
         dec("3.745"),
         {}},
        {"venta zero", answerOf(R"([{"fecha":"2024-03-05","compra":"0","venta":"0"}])"), 1, {}},
        {"venta not a number", answerOf(R"([{"fecha":"2024-03-05","venta":"n/d"}])"), 1, {}},
        {"garbage", answerOf("<html><body>Service Unavailable</body></html>"), 1, {}},
        {"empty body", answerOf(""), 1, {}},
        {"an object instead of an array", answerOf(R"({"fecha":"2024-03-05","venta":"3.745"})"), 1, {}},
        {"10 MB body", huge, 1, {}},
        {"nothing within the time-out", silent, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        presenter.shown.clear();
        current = c.answer;
        // The optional keeps "no rate" apart from a rate. value_or turns an empty result into the
        // table's 1, and the has_value check then fails if the function returned an actual 1 where
        // it should have returned nothing.
        const std::optional<Decimal> rate = serviceDayRate(shell::today());
        EXPECT_EQ(rate.value_or(Decimal(1)), c.rate);
        EXPECT_EQ(rate.has_value(), c.rate != Decimal(1)); // only a rate of the day counts as the service's
        EXPECT_EQ(boxTexts(), c.boxes);
    }

    // Every request asked for the month of the day, with a fresh number against caches.
    ASSERT_EQ(server.requests.size(), std::size(cases));
    for (const QUrl& request : server.requests) {
        EXPECT_EQ(request.path(), QStringLiteral("/wslz/tcambio/wstcambio.php"));
        // The day itself is not sent: 5 March 2024 becomes 03/2024, and the row of the day is
        // picked from the month's answer.
        EXPECT_EQ(queryValue(request, QStringLiteral("fecha")), QStringLiteral("03/2024"));
        // The number is right-aligned in ten places, so 12345 goes out as five blanks and five
        // digits. The pattern allows blanks only in front, and it is checked before toInt, which
        // would turn an unreadable text into 0 and pass the upper limit.
        const QString number = queryValue(request, QStringLiteral("dato2"));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^ *[0-9]+$")).match(number).hasMatch())
            << number.toStdString();
        EXPECT_EQ(number.size(), 10);
        EXPECT_LE(number.trimmed().toInt(), 65535);
    }

    // Without a host nothing is sent and nothing is said.
    presenter.shown.clear();
    appState().WWEB.clear();
    // Unlike serviceDayRate, TCDIA returns a plain number, so here the missing rate is already 1.
    // The request count below must still be that of the loop above.
    EXPECT_EQ(TCDIA(shell::today()), Decimal(1));
    EXPECT_TRUE(presenter.shown.isEmpty());
    EXPECT_EQ(server.requests.size(), std::size(cases));
}

// NVERSION returns true when the program has to end. That happens in two situations: the download
// of a newer version was opened, or the server answered with something that cannot be a version.
// No connection, a declined offer and a download that did not open all let the program go on.
TEST_F(Services, VersionOutcomes) {
    const QString version = QStringLiteral("22.12.22.12");
    HttpAnswer current;
    LoopbackServer server(LoopbackServer::Scheme::Https, [&](const QUrl&) { return current; });
    ASSERT_TRUE(server.listening());
    const QString noInternet = QStringLiteral("No hay conexión a Internet");
    const QString noServer = QStringLiteral("No hay conexión al servidor de Veramix");
    // The two blanks at the end belong to the text; the boxes are compared exactly.
    const QString offer = QStringLiteral("Tenemos una nueva actualización  ");
    const QString notOpened = QStringLiteral("No se pudo abrir la descarga de la nueva versión.");
    // The page is 48 characters long, so it is over the 30 characters accepted as a version as
    // well as carrying status 404.
    HttpAnswer errorPage = answerOf("<html><body><h1>404 Not Found</h1></body></html>");
    errorPage.status = 404;

    // Refusing and None change the host the program is given. Untrusted uses the same running
    // server as Serving and differs only in the certificate setting.
    enum class Host { Serving, Refusing, Untrusted, None };
    const struct {
        const char* name;
        HttpAnswer answer;
        Host host;
        // 1 is Descargar, 2 is Cancelar and 0 is the box closed without a button, which counts as
        // Cancelar. In cases without an offer the value plays no part.
        int pressed; // ALERT's answer
        // Only empty or not matters: the loop puts the real test host in place of "d".
        QString downloadHost;
        bool openerWorks;
        bool ends;
        QStringList boxes;
        // Tells whether the opener was called, not whether it succeeded. "newer, no browser"
        // expects the call and yet no end of the program, because the opener returned false.
        bool opened;
    } cases[] = {
        {"current", answerOf("22.12.22.12"), Host::Serving, 0, "d", true, false, {}, false},
        {"contains the version",
         answerOf("version=22.12.22.12"),
         Host::Serving,
         0,
         "d",
         true,
         false,
         {},
         false},
        {"leading part", answerOf("22.12"), Host::Serving, 0, "d", true, false, {}, false},
        {"empty", answerOf(""), Host::Serving, 0, "d", true, false, {}, false},
        {"30 characters", answerOf(QByteArray(30, 'x')), Host::Serving, 2, "d", true, false, {offer}, false},
        {"31 characters",
         answerOf(QByteArray(31, 'x')),
         Host::Serving,
         0,
         "d",
         true,
         true,
         {noServer},
         false},
        {"error page", errorPage, Host::Serving, 0, "d", true, true, {noServer}, false},
        {"10 MB",
         answerOf(QByteArray(10 * 1024 * 1024, 'x')),
         Host::Serving,
         0,
         "d",
         true,
         true,
         {noServer},
         false},
        {"newer, Descargar", answerOf("22.12.22.13"), Host::Serving, 1, "d", true, true, {offer}, true},
        {"newer, Cancelar", answerOf("22.12.22.13"), Host::Serving, 2, "d", true, false, {offer}, false},
        {"newer, closed", answerOf("22.12.22.13"), Host::Serving, 0, "d", true, false, {offer}, false},
        {"newer, no download host",
         answerOf("22.12.22.13"),
         Host::Serving,
         1,
         "",
         true,
         false,
         {offer, notOpened},
         false},
        {"newer, no browser",
         answerOf("22.12.22.13"),
         Host::Serving,
         1,
         "d",
         false,
         false,
         {offer, notOpened},
         true},
        {"no connection", {}, Host::Refusing, 0, "d", true, false, {noInternet}, false},
        {"no host set", answerOf("22.12.22.13"), Host::None, 1, "d", true, false, {}, false},
        {"certificate not trusted",
         answerOf("22.12.22.12"),
         Host::Untrusted,
         0,
         "d",
         true,
         false,
         {noInternet},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        presenter.shown.clear();
        // The list is replaced, not extended, so an answer left over from a case without a box
        // cannot press a button in the next one.
        presenter.answers = {c.pressed};
        current = c.answer;
        appState().WWEB = c.host == Host::Refusing ? LoopbackServer::refusingHost()
                          : c.host == Host::None   ? QString()
                                                   : server.host();
        appState().WWEB2 = c.downloadHost.isEmpty() ? QString() : QStringLiteral("descargas.example:8443");
        // Set on every pass, for the trusted cases too, so the untrusted case leaves nothing
        // behind. With an empty path the server's certificate is refused, and the user is told
        // there is no Internet connection, not that the server failed.
        installSettings().trustedCertificate =
            c.host == Host::Untrusted ? QString() : TestCertificate::instance().certificatePath();
        QList<QUrl> opened;
        // Stands in for the browser: it notes the address and reports success or failure as the
        // case asks. The list is new on each pass, so a second call within one case would show up
        // as an extra entry.
        const UrlOpener opener = [&](const QUrl& url) {
            opened << url;
            return c.openerWorks;
        };

        EXPECT_EQ(NVERSION(version, opener), c.ends);
        EXPECT_EQ(boxTexts(), c.boxes);
        for (const gui::MessageRequest& box : presenter.shown) {
            // Only the offer has named buttons; the plain messages have no such buttons or version
            // title to check.
            if (box.kind != gui::BoxKind::Named)
                continue;
            EXPECT_EQ(box.title, version);
            EXPECT_EQ(box.buttons, QStringList({QStringLiteral("Descargar"), QStringLiteral("Cancelar")}));
            EXPECT_EQ(box.defaultButton, 1);
        }
        // The port of the download host must survive in the address, and the opener must be called
        // once or not at all.
        EXPECT_EQ(opened, c.opened ? QList<QUrl>{QUrl(QStringLiteral(
                                         "https://descargas.example:8443/programa/tandorial_i.exe"))}
                                   : QList<QUrl>{});
    }
    // The number of requests is not the number of cases, since the refusing host and the empty
    // host never lead to this server. Only the path is common to all that arrive.
    for (const QUrl& request : server.requests)
        EXPECT_EQ(request.path(), QStringLiteral("/api/programa/version23.php"));
}

// Two folders hold the same zep_tc, one with an index and one without, so a difference in the
// result can only come from the index.
class LocalRates : public Services {
protected:
    void SetUp() override {
        Services::SetUp();
        makeRateTable(m_indexed.path(), true);
        makeRateTable(m_plain.path(), false);
    }
    // The tables are closed before the temporary folders go, which happens when the members are
    // destroyed after TearDown.
    void TearDown() override {
        xbase::Workspace::instance().closeAll();
        Services::TearDown();
    }

    // Builds the table, fills it under the alias "fill", adds the index when asked and closes it
    // again. The close matters: the table is held exclusively here, and the tests open it anew.
    static void makeRateTable(const QString& folder, bool withIndex) {
        xbase::Workspace& workspace = xbase::Workspace::instance();
        const QString path = folder + QStringLiteral("/zep_tc");
        workspace.createTable(path, {{QStringLiteral("fecha"), xbase::FieldType::Date, 8, 0},
                                     {QStringLiteral("tc"), xbase::FieldType::Numeric, 12, 7},
                                     {QStringLiteral("tv"), xbase::FieldType::Numeric, 12, 7}});
        xbase::WorkArea& table = workspace.use(path, QStringLiteral("fill"), {xbase::Share::Exclusive});
        // The rows are not in date order: record 1 is 5 March and record 2 is 4 March. A lookup
        // that took the position in the file for the order of the dates would give a wrong rate.
        const struct {
            QDate day;
            const char* buying;
            const char* selling;
        } rows[] = {{QDate(2024, 3, 5), "3.738", "3.745"},
                    {QDate(2024, 3, 4), "3.700", "3.710"},
                    {QDate(2024, 3, 7), "0", "0"}}; // a damaged row: read as no rate
        for (const auto& row : rows) {
            ASSERT_TRUE(table.tryAppend());
            table.setDate("fecha", row.day);
            table.setNumber("tc", dec(row.buying));
            table.setNumber("tv", dec(row.selling));
        }
        // The index is made after the rows are in, over the date alone, which is what TCDIAC
        // seeks.
        if (withIndex)
            table.createTag(path + QStringLiteral(".cdx"), QStringLiteral("fecha"), QStringLiteral("fecha"));
        workspace.close(QStringLiteral("fill"));
    }

    QTemporaryDir m_indexed, m_plain;
};

TEST_F(LocalRates, TCDIACSeeksTheDateThroughTheIndex) {
    // Another table is selected on its second row; it stays so.
    xbase::Workspace& workspace = xbase::Workspace::instance();
    // This table belongs to the caller. TCDIAC opens its own and must leave this one selected and
    // on its row, as the checks at the end of the loop require.
    xbase::WorkArea& other = workspace.use(m_plain.path() + QStringLiteral("/zep_tc"), QStringLiteral("otro"),
                                           {xbase::Share::Shared});
    other.goTo(2);

    // Kind "V" returns the selling rate and "C" the buying rate, but the state gets both whichever
    // is asked. For 4 March with "C" the result is 3.700, while MTC1 and NTC become 3.710 and MTC2
    // becomes 3.700. The folder without an index does hold 3.745 for 5 March, yet the result is 1:
    // the rows are not searched one by one instead.
    const struct {
        const char* name;
        QString folder;
        QDate day;
        QString kind;
        Decimal rate, selling, buying;
    } cases[] = {
        {"selling", m_indexed.path(), QDate(2024, 3, 5), QStringLiteral("V"), dec("3.745"), dec("3.745"),
         dec("3.738")},
        {"buying", m_indexed.path(), QDate(2024, 3, 4), QStringLiteral("C"), dec("3.700"), dec("3.710"),
         dec("3.700")},
        {"absent date", m_indexed.path(), QDate(2024, 3, 6), QStringLiteral("V"), 1, 1, 1},
        {"no index to seek in", m_plain.path(), QDate(2024, 3, 5), QStringLiteral("V"), 1, 1, 1},
        {"no table", m_plain.path() + QStringLiteral("/nada"), QDate(2024, 3, 5), QStringLiteral("V"), 1, 1,
         1},
        {"a rate of 0 is no rate", m_indexed.path(), QDate(2024, 3, 7), QStringLiteral("C"), 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        appState().RUTA = c.folder;
        // No case expects 7, so a field that TCDIAC failed to write is noticed. Without a rate all
        // three must be overwritten with 1.
        appState().MTC1 = 7;
        appState().MTC2 = 7;
        appState().NTC = 7;
        EXPECT_EQ(TCDIAC(c.day, c.kind), c.rate);
        EXPECT_EQ(appState().MTC1, c.selling);
        EXPECT_EQ(appState().MTC2, c.buying);
        EXPECT_EQ(appState().NTC, c.selling);
        // The area used for the lookup must not stay open, whether the date was found, absent or
        // the table missing.
        EXPECT_EQ(workspace.find(QStringLiteral("tc")), nullptr);
        ASSERT_NE(workspace.current(), nullptr);
        EXPECT_EQ(workspace.current()->alias(), QStringLiteral("otro"));
        EXPECT_EQ(workspace.current()->recNo(), 2u);
    }
}

// Without a rate from the service, the day's rate comes from the local rate table, or is 1 and says so.
TEST_F(LocalRates, DayRateFallsBackOnTheLocalTable) {
    // The first case asks for a day the table knows as 3.745 and still expects 3.8, since a rate
    // of the service is not looked up again. The last one starts as LocalTable and must fall back
    // to None: the source is taken back together with the rate.
    const struct {
        const char* name;
        DayRateSource before;
        QDate day;
        Decimal rate;
        DayRateSource source;
    } cases[] = {
        {"the service's rate stays", DayRateSource::Service, QDate(2024, 3, 5), dec("3.8"),
         DayRateSource::Service},
        {"the table's selling rate", DayRateSource::None, QDate(2024, 3, 5), dec("3.745"),
         DayRateSource::LocalTable},
        {"no rate of that day", DayRateSource::None, QDate(2024, 3, 6), 1, DayRateSource::None},
        {"a rate of 0 is no rate", DayRateSource::LocalTable, QDate(2024, 3, 7), 1, DayRateSource::None},
    };
    // The folder with the index is needed, as without it no date is found and each lookup would
    // end in 1.
    appState().RUTA = m_indexed.path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        appState().WX_TC = dec("3.8");
        appState().WX_TC_SOURCE = c.before;
        takeDayRateFromBooks(c.day);
        EXPECT_EQ(appState().WX_TC, c.rate);
        EXPECT_EQ(appState().WX_TC_SOURCE, c.source);
    }
    // The list is not cleared between the cases, so this covers all four: a missing rate brings up
    // no box.
    EXPECT_TRUE(presenter.shown.isEmpty());
}

// The books' rate table damaged: a rate of 0 (either kind) or a text that is no number (a file company) is
// no rate of the day, and the status bar says none is available; the damaged column is named once, however
// often it is read.
class DamagedRateBooks : public ::testing::TestWithParam<sql::Kind> {
protected:
    // The order counts: the damaged row is written before the company is put in use, and the work
    // tables are made before RUTA points to them. A test then only has to call LLENAXTC to load
    // the row.
    void SetUp() override {
        tandoril::testing::guiApp();
        const bool file = GetParam() == sql::Kind::File;
        // Returns false when either the schema or the row could not be written, so a failed
        // preparation stops the test at the check of books below.
        const auto write = [file](sql::Connection& books) {
            if (!schema::createBooks(books, false))
                return false;
            return tandoril::testing::runOnBooks(
                books,
                file ? QStringLiteral("INSERT INTO zep_tc (fecha, tc, tv) VALUES ('2024-03-05', '3,71', "
                                      "'tres')")
                     : QStringLiteral("INSERT INTO zep_tc (fecha, tc, tv) VALUES ('2024-03-05', 0, 0)"));
        };
        QString failure;
        books = file ? tandoril::testing::freshFileBooks(dir, QStringLiteral("TC.mdb"), write, &failure)
                     : tandoril::testing::freshMariaBooks(QStringLiteral("tandoril_tcdia"), write, &failure);
        ASSERT_TRUE(books) << qPrintable(failure);
        tandoril::testing::useCompany(books);
        const QString work = data::workFolder(dir.filePath(QStringLiteral("veramix")));
        ASSERT_TRUE(data::CREATMP(work));
        // Both paths name one folder: LLENAXTC fills zep_tc there, and the rate lookups read it
        // through RUTA.
        appState().RUTA = appState().TMPRUTA = work;
    }
    void TearDown() override {
        xbase::Workspace::instance().closeAll();
        tandoril::testing::useCompany(nullptr);
    }

    // The file company lies in this folder, so the folder is declared before the connection and
    // removed after it.
    QTemporaryDir dir;
    std::shared_ptr<sql::Connection> books;
    tandoril::testing::AppStateScope state;
    tandoril::testing::RecordingPresenter presenter;
    gui::ScopedPresenter scoped{presenter};
};

TEST_P(DamagedRateBooks, IsNoRateAndIsNamedOnce) {
    // The list of boxes is not cleared between the two loads. Two loads with two damaged columns
    // would give four boxes if each load named them again; two are expected.
    for (int load = 0; load < 2; ++load) {
        ASSERT_TRUE(data::LLENAXTC());
        appState().WX_TC = 1;
        // Starting from LocalTable shows that the source is really taken back to None.
        appState().WX_TC_SOURCE = DayRateSource::LocalTable;
        takeDayRateFromBooks(QDate(2024, 3, 5));
        EXPECT_EQ(appState().WX_TC, Decimal(1));
        EXPECT_EQ(appState().WX_TC_SOURCE, DayRateSource::None);
        EXPECT_EQ(TCDIAC(QDate(2024, 3, 5), QStringLiteral("C")), Decimal(1));
    }
    EXPECT_EQ(dayRateStatus(appState().WX_TC, appState().WX_TC_SOURCE),
              QStringLiteral(" T.C. del día no disponible: se usa 1 "));
    // A stored 0 is still a number, so with this kind no column is damaged and nothing is named;
    // it is merely no rate.
    if (GetParam() == sql::Kind::MySql) {
        EXPECT_TRUE(presenter.shown.isEmpty());
        return;
    }
    ASSERT_EQ(presenter.shown.size(), 2) << "tc and tv, each once";
    EXPECT_TRUE(presenter.shown[0].text.contains(QStringLiteral("columna tc de la tabla zep_tc")))
        << qPrintable(presenter.shown[0].text);
    EXPECT_TRUE(presenter.shown[1].text.contains(QStringLiteral("columna tv de la tabla zep_tc")));
}

// The local rate table damaged after it was loaded (written by another program): a rate field holding a
// text that is no number is no rate of the day, and is named once, as a damaged column of the books is.
TEST_P(DamagedRateBooks, DamagedLocalTableIsNamedOnce) {
    ASSERT_TRUE(data::LLENAXTC());
    // The table is closed so that its file can be changed on disk and the next lookup opens it
    // afresh.
    xbase::Workspace::instance().closeAll();
    const QString mirror = QDir(appState().RUTA).filePath(QStringLiteral("zep_tc.dbf"));
    QFile file(mirror);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray header = file.read(12);
    // Bytes 8 and 9 of a DBF header hold its length, low byte first: 0x88 and 0x01 give 136 + 256
    // = 392. The casts are needed because a plain char may be signed, and 0x88 would then become
    // negative and spoil the sum.
    const auto headerLength = static_cast<quint8>(header[8]) | static_cast<quint8>(header[9]) << 8;
    // The tv field starts 21 bytes after the header: 1 + 8 + 12.
    ASSERT_TRUE(file.seek(headerLength + 1 + 8 + 12)); // the first row's tv, after the flag, fecha and tc
    // Eight blanks and four letters fill the twelve places of the field exactly, so no
    // neighbouring field or row is touched.
    file.write("        tres");
    file.close();
    // The load of a file company has already named its damaged columns; from here on only messages
    // about the local table count.
    presenter.shown.clear();

    for (int read = 0; read < 2; ++read) {
        takeDayRateFromBooks(QDate(2024, 3, 5));
        EXPECT_EQ(appState().WX_TC, Decimal(1));
        EXPECT_EQ(appState().WX_TC_SOURCE, DayRateSource::None);
    }
    ASSERT_EQ(presenter.shown.size(), 1);
    // The message names the table by its path without the extension. Only tv is named, since the
    // day's rate is the selling one.
    EXPECT_TRUE(presenter.shown[0].text.startsWith(
        QStringLiteral(
            "La columna tv de la tabla local de tipos de cambio %1 tiene un valor que no es un número")
            .arg(QDir(appState().RUTA).filePath(QStringLiteral("zep_tc")))))
        << qPrintable(presenter.shown[0].text);
}

// Each TEST_P above runs once for either kind, and kindName supplies the ending of the test's
// name.
INSTANTIATE_TEST_SUITE_P(BothKinds, DamagedRateBooks, ::testing::Values(sql::Kind::MySql, sql::Kind::File),
                         tandoril::testing::kindName);

TEST_F(Services, SecondRateService) {
    HttpAnswer current;
    LoopbackServer server(LoopbackServer::Scheme::Https, [&](const QUrl&) { return current; });
    ASSERT_TRUE(server.listening());
    installSettings().secondRateHost = server.host();

    // A date before 2020 is refused with a box, and an unreadable answer is passed over silently;
    // both return 1 and leave WX_TC at 3.5 and CTC at 1. An answer that could be read writes both:
    // CTC becomes 0, and WX_TC becomes the selling rate, or 1 when the service has none.
    const struct {
        const char* name;
        QDate day;
        QByteArray answer;
        Decimal result, wxTc, ctc;
        QStringList boxes;
    } cases[] = {
        {"before 2020",
         QDate(2019, 12, 31),
         "",
         1,
         dec("3.5"),
         1,
         {QStringLiteral("No se puede buscar datos para esta fecha")}},
        {"rate",
         QDate(2024, 3, 5),
         R"({"mensaje":"OK","fecha":"04/03/2024","compra":"3.738","venta":"3.745"})",
         dec("3.745"),
         dec("3.745"),
         0,
         {}},
        {"no rate",
         QDate(2024, 3, 5),
         R"({"mensaje":"ERROR NO HAY TIPO DE CAMBIO PARA ESA FECHA"})",
         1,
         1,
         0,
         {QStringLiteral("No hay datos para esta fecha")}},
        {"garbage", QDate(2024, 3, 5), "<html>", 1, dec("3.5"), 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        presenter.shown.clear();
        current = answerOf(c.answer);
        // 3.5 is no result of any answer, so finding it afterwards proves that WX_TC was left
        // alone; likewise CTC is only ever set to 0.
        appState().WX_TC = dec("3.5");
        appState().CTC = 1;
        EXPECT_EQ(TCAMBIOSBS(c.day), c.result);
        EXPECT_EQ(appState().WX_TC, c.wxTc);
        EXPECT_EQ(appState().CTC, c.ctc);
        EXPECT_EQ(boxTexts(), c.boxes);
    }
    // The service is asked for the day before.
    ASSERT_EQ(server.requests.size(), 3);
    // Four cases made three requests, because the 2019 date is refused before anything is sent.
    // The first request is therefore that of 5 March 2024, and it asks for 04/03/2024.
    EXPECT_EQ(server.requests.first().path(), QStringLiteral("/api/tc2/tipo-cambio.php"));
    EXPECT_EQ(queryValue(server.requests.first(), QStringLiteral("fecha")), QStringLiteral("04/03/2024"));
}

TEST(RatePages, MonthPageAndRegulatorPage) {
    using rates::RatePair;
    // Without an expected pair the page must give nothing at all; otherwise both rates must match.
    // The test of got comes first, so an empty result is never read.
    const auto same = [](const std::optional<RatePair>& got,
                         std::optional<std::pair<const char*, const char*>> want) {
        if (!want)
            return !got.has_value();
        return got && got->buying == dec(want->first) && got->selling == dec(want->second);
    };
    const QDate day(2024, 3, 5);
    // The reader looks for the date and takes the next two numbers after it. In the second page
    // 3.700 and 3.710 stand before 05/03/2024 and are skipped. Fewer than two numbers after the
    // date give no rate, not half a pair.
    const struct {
        const char* name;
        QString page;
        std::optional<std::pair<const char*, const char*>> rates;
    } month[] = {
        {"rates", QStringLiteral("<p>05/03/2024</p><td>3.738</td><td>3.745</td>"), {{"3.738", "3.745"}}},
        {"from the date on",
         QStringLiteral("04/03/2024 3.700 3.710 05/03/2024 3.738 3.745"),
         {{"3.738", "3.745"}}},
        {"number read as far as it goes", QStringLiteral("05/03/2024 3.7<b> 3.745"), {{"3.7", "3.745"}}},
        {"date absent", QStringLiteral("04/03/2024 3.700 3.710"), std::nullopt},
        {"one rate only", QStringLiteral("05/03/2024 3.738"), std::nullopt},
    };
    for (const auto& c : month) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(same(rates::readMonthRatePage(c.page, day), c.rates));
    }

    // The first arg fills %1 with the day, and the two-text arg then fills %2 and %3 together.
    const QString row = QStringLiteral("<tr><td><strong>%1</strong></td><td class=\"tne10\">    %2</td>"
                                       "<td class=\"tne10\">    %3</td></tr>");
    // The page shows 5 March as "5", not "05". Day 15 stands first on purpose: a search for
    // "5</strong>" alone would stop at it and return 3.801 and 3.812.
    const struct {
        const char* name;
        QString page;
        std::optional<std::pair<const char*, const char*>> rates;
    } regulator[] = {
        {"the day without leading zero",
         row.arg(15).arg(QStringLiteral("3.801"), QStringLiteral("3.812")) +
             row.arg(5).arg(QStringLiteral("3.738"), QStringLiteral("3.745")),
         {{"3.738", "3.745"}}},
        {"day absent", row.arg(15).arg(QStringLiteral("3.801"), QStringLiteral("3.812")), std::nullopt},
        {"no second rate", QStringLiteral("<strong>5</strong><td class=\"tne10\">    3.738</td>"),
         std::nullopt},
    };
    for (const auto& c : regulator) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(same(rates::readRegulatorPage(c.page, day), c.rates));
    }
}

TEST_F(Services, RegulatorPage) {
    LoopbackServer server(LoopbackServer::Scheme::Https, [](const QUrl&) {
        return answerOf(
            "<strong>5</strong><td class=\"tne10\">    3.738</td><td class=\"tne10\">    3.745</td>");
    });
    ASSERT_TRUE(server.listening());
    installSettings().regulatorHost = server.host();
    // TCMES2 returns nothing: the buying rate goes to CTC and the selling rate to CTV.
    TCMES2(QDate(2024, 3, 5));
    EXPECT_EQ(appState().CTC, dec("3.738"));
    EXPECT_EQ(appState().CTV, dec("3.745"));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests.first().path(),
              QStringLiteral("/app/pp/SISTIP_PORTAL/Paginas/Publicacion/TipoCambioPromedio.aspx"));

    // Without a host the rates of the call before must not remain: 3.738 and 3.745 are replaced by
    // 1. The box list spans both calls, so it also shows that the successful one said nothing.
    installSettings().regulatorHost.clear();
    TCMES2(QDate(2024, 3, 5));
    EXPECT_EQ(appState().CTC, Decimal(1));
    EXPECT_EQ(appState().CTV, Decimal(1));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("No hay conexión a Internet ")});
}

// The month fill asks the month-rate page for each day up to today, seeded with the last rate before the
// month, and replaces each day's row; days without a rate carry the last one.
TEST_F(Services, MonthFillStoresEveryDayUpToToday) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("books.mdb"));
    // Leaves an empty file behind, for the connection to open and createBooks to fill.
    QFile(file).open(QIODevice::WriteOnly);
    sql::OpenResult opened = sql::open({sql::Kind::File, {}, file, {}, {}});
    ASSERT_TRUE(opened.connection) << opened.error.description.toStdString();
    ASSERT_TRUE(schema::createBooks(*opened.connection, false));
    // A row of 1 March with rates of 9 is already there. It has to be replaced by the fetched
    // 3.720 and 3.731, neither kept nor doubled.
    ASSERT_TRUE(opened.connection
                    ->execute(QStringLiteral("insert into zep_tc(fecha,tc,tv) values(?,?,?)"),
                              {QDate(2024, 3, 1), 9, 9})
                    .ok);
    AppState& state = appState();
    state.OCON = state.OCOMANDO = opened.connection;
    state.OCONEXION.reset();
    state.W_MYSQL = false;
    state.W_ACCESS2 = true;
    // Month and year are given as text and together mean March 2024; the fixed clock limits the
    // fill to its first five days.
    state.W_MMES = QStringLiteral("03");
    state.NOMCIA4 = QStringLiteral("2024");
    state.CTC = 1;
    state.CTV = 1;

    // 29 February has no rate, so the search for the starting rate goes one more day back, to the
    // 28th. The 2nd and 3rd of March are missing here and get the page "feriado", which has no
    // date in it and so no rate.
    const QMap<QString, QString> pages = {
        {QStringLiteral("29/02/2024"), QStringLiteral("sin datos")},
        {QStringLiteral("28/02/2024"), QStringLiteral("28/02/2024 3.701 3.712")},
        {QStringLiteral("01/03/2024"), QStringLiteral("01/03/2024 3.720 3.731")},
        {QStringLiteral("04/03/2024"), QStringLiteral("04/03/2024 3.740 3.751")},
        {QStringLiteral("05/03/2024"), QStringLiteral("05/03/2024 3.738 3.745")},
    };
    LoopbackServer server(LoopbackServer::Scheme::Https, [&](const QUrl& target) {
        return answerOf(
            pages.value(queryValue(target, QStringLiteral("fecha")), QStringLiteral("feriado")).toUtf8());
    });
    ASSERT_TRUE(server.listening());
    installSettings().monthRateHost = server.host();

    TCMENSUAL_OLD();

    // One box for each day asked: two to find the starting rate, five for the month, then the
    // closing message.
    EXPECT_EQ(boxTexts(), QStringList({"29/02/2024", "28/02/2024", "01/03/2024", "02/03/2024", "03/03/2024",
                                       "04/03/2024", "05/03/2024", "Proceso terminado"}));
    for (const QUrl& request : server.requests) {
        EXPECT_EQ(request.path(), QStringLiteral("/api/tcambio2.php"));
        EXPECT_EQ(queryValue(request, QStringLiteral("otro")).size(), 10);
    }
    const sql::Result rows =
        opened.connection->execute(QStringLiteral("select fecha, tc, tv from zep_tc order by fecha"));
    ASSERT_TRUE(rows.ok);
    QStringList stored;
    for (qsizetype i = 0; i < rows.rows.rowCount(); ++i) {
        // Four decimals are forced, so 3.720 is compared as 3.7200 however the file kept it.
        stored << rows.rows.value(i, 0).toDate().toString(QStringLiteral("dd/MM")) + u' ' +
                      rows.rows.value(i, 1).toDecimal().toString(4) + u' ' +
                      rows.rows.value(i, 2).toDecimal().toString(4);
    }
    // 2 and 3 March repeat the rate of 1 March. The two February days were only asked for, not
    // stored, and 1 March appears once.
    EXPECT_EQ(stored, QStringList({"01/03 3.7200 3.7310", "02/03 3.7200 3.7310", "03/03 3.7200 3.7310",
                                   "04/03 3.7400 3.7510", "05/03 3.7380 3.7450"}));
}

TEST(InstallSettingsHosts, OtherRateServiceHostsAreRead) {
    QTemporaryDir dir;
    QFile conf(dir.filePath(QStringLiteral("tandoril.conf")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("[services]\nsecond_rate_host=tc2.example\nmonth_rate_host=tcm.example:8443\n"
               "regulator_host=regulador.example\n");
    // Closed before the load, so that the buffered text is in the file when it is read.
    conf.close();
    // load gets the folder and finds tandoril.conf in it; a port written after a host stays part
    // of the host.
    const InstallSettings settings = InstallSettings::load(dir.path());
    EXPECT_EQ(settings.secondRateHost, QStringLiteral("tc2.example"));
    EXPECT_EQ(settings.monthRateHost, QStringLiteral("tcm.example:8443"));
    EXPECT_EQ(settings.regulatorHost, QStringLiteral("regulador.example"));
}

} // namespace
