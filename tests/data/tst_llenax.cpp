// The mirror loaders: the log-in's five loaders over the demo books, on the fixture's MariaDB server and on
// a file company with the same books (the mirrors must come out identical), and the rules of the loaders on
// small books of a file company: concept groups, NULL values and text cut to width, a book table missing a
// column, a reload while a window has the mirror open, the accounts with movement and the accounts of the
// previous-period company.

#include "appstate/appstate.h"
#include "data/llenax.h"
#include "data/worktables.h"
#include "platform/xbase/workspace.h"
#include "schema/bookschema.h"
#include "support/application.h"
#include "support/bookcompany.h"
#include "support/democompany.h"
#include "support/recordingpresenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::data;
using sql::Kind;
using tandoril::testing::coreApp;
using tandoril::testing::useCompany;
using xbase::Workspace;

namespace {

// A mirror of the work folder opened with its index file, closed again when this goes.
class OpenedMirror {
public:
    // One path without extension names both the table and its index file. The workspace owns the
    // work area and this object only points to it, so the pointer is good until the alias is
    // closed. The default alias is the same for everyone: one mirror under "look" has to be gone
    // before the next is opened.
    explicit OpenedMirror(const QString& table, const QString& alias = QStringLiteral("look"))
        : m_alias(alias) {
        const QString path = QDir(appState().RUTA).filePath(table);
        m_area = &Workspace::instance().use(path, alias, xbase::OpenOptions::withIndexes({path}));
    }
    ~OpenedMirror() { Workspace::instance().close(m_alias); }
    xbase::WorkArea& operator*() { return *m_area; }
    xbase::WorkArea* operator->() { return m_area; }

    // Every visible row, all fields joined by "|", in the current order.
    QStringList rows() {
        // The walk ends with the table at its end, so a caller that wants a record afterwards has
        // to seek or go to one. Fields are numbered from 1.
        QStringList result;
        for (m_area->goTop(); !m_area->eof(); m_area->skip()) {
            QStringList fields;
            for (int field = 1; field <= m_area->fieldCount(); ++field)
                fields << m_area->text(field);
            result << fields.join(u'|');
        }
        return result;
    }
    // Gives each order as name and expression, such as "CC1:codigo"; orders too are numbered from
    // 1.
    QStringList tags() {
        QStringList result;
        for (int order = 1; order <= m_area->orderCount(); ++order)
            result << m_area->orderName(order) + u':' + m_area->orderExpression(order);
        return result;
    }

private:
    QString m_alias;
    xbase::WorkArea* m_area;
};

// The tables stand in the same order as the loaders that fill them in loadLoginMirrors.
const QStringList kLoginMirrors = {QStringLiteral("zep_cc"), QStringLiteral("zep_plan"),
                                   QStringLiteral("zep_icg"), QStringLiteral("zep_epg"),
                                   QStringLiteral("zep_td")};

// Runs all five loaders and tells whether every one succeeded. The call stands to the left of &&,
// so a loader still runs after an earlier one has failed.
bool loadLoginMirrors() {
    bool ok = true;
    for (bool (*loader)() : {LLENAXCC, LLENAXPLAN, LLENAXICG, LLENAXEPG, LLENAXTD})
        ok = loader() && ok;
    return ok;
}

// A work folder of its own for each test suite.
class WithWorkFolder {
protected:
    // Tables left open from an earlier folder are closed before the paths change. Both paths then
    // point to the same new folder. A failed ASSERT returns from this function only, and the
    // set-up that called it goes on.
    static void makeWorkFolder(QTemporaryDir& dir) {
        Workspace::instance().closeAll();
        appState().RUTA = appState().TMPRUTA = workFolder(dir.path());
        ASSERT_TRUE(CREATMP(appState().RUTA));
    }
};

// The demo books on the fixture's server and in a file company.
class DemoBooks : public ::testing::Test, protected WithWorkFolder {
protected:
    // DemoMirrors inherits this, so it runs once for each of the two suites; the tear-down
    // therefore has to release everything that is made here. The work folder is shared by the
    // tests of a suite, and each load writes over the mirrors of the one before.
    static void SetUpTestSuite() {
        coreApp();
        s_file = new tandoril::testing::DemoFileCompany();
        s_maria = sql::open(tandoril::testing::fixtureOptions()).connection;
        s_dir = new QTemporaryDir();
        makeWorkFolder(*s_dir);
    }
    // The company is let go and the mirrors are closed first, so no table is open in the folder
    // when it is deleted.
    static void TearDownTestSuite() {
        useCompany(nullptr);
        Workspace::instance().closeAll();
        delete s_file;
        delete s_dir;
        s_maria.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(s_maria);
        ASSERT_TRUE(s_file->connection) << qPrintable(s_file->error.report());
    }
    // Any kind other than MySql gives the file company.
    static std::shared_ptr<sql::Connection> connection(Kind kind) {
        return kind == Kind::MySql ? s_maria : s_file->connection;
    }

    // The boxes belong to the single test, though the books are shared, so a test sees only the
    // boxes it caused.
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};

    static inline tandoril::testing::DemoFileCompany* s_file = nullptr;
    static inline std::shared_ptr<sql::Connection> s_maria;
    static inline QTemporaryDir* s_dir = nullptr;
};

// Runs the same test on each kind of database: the parameter says which of the two connections
// becomes the company before the test begins.
class DemoMirrors : public DemoBooks, public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override {
        DemoBooks::SetUp();
        useCompany(connection(GetParam()));
    }
};

} // namespace

// Loads the five mirrors, compares their tags and number of records with the books, then checks
// the total of each account against a sum made here from the month columns.
TEST_P(DemoMirrors, LoginLoadersCopyEveryRowWithItsTags) {
    ASSERT_TRUE(loadLoginMirrors());
    EXPECT_TRUE(boxes.shown.isEmpty());
    // The loaders must leave no work area selected behind them.
    EXPECT_EQ(Workspace::instance().current(), nullptr);
    const std::map<QString, QStringList> tags = {
        {QStringLiteral("zep_cc"), {QStringLiteral("CC1:codigo")}},
        {QStringLiteral("zep_plan"), {QStringLiteral("PLAN1:cuenta"), QStringLiteral("PLAN2:bd")}},
        {QStringLiteral("zep_icg"), {QStringLiteral("ICG1:icg")}},
        {QStringLiteral("zep_epg"), {QStringLiteral("EPG:cuenta")}},
        {QStringLiteral("zep_td"), {QStringLiteral("TD1:td")}},
    };
    for (const QString& table : kLoginMirrors) {
        SCOPED_TRACE(table.toStdString());
        const sql::Result count =
            connection(GetParam())->execute(QStringLiteral("SELECT count(*) AS n FROM ") + table);
        ASSERT_TRUE(count.ok);
        OpenedMirror mirror(table);
        EXPECT_EQ(mirror.tags(), tags.at(table));
        // The count is asked of the books themselves, so a row lost or doubled in copying shows
        // here.
        EXPECT_EQ(mirror->recCount(), static_cast<std::uint32_t>(count.rows.value(0, 0).toLongLong()));
        EXPECT_GT(mirror->recCount(), 0u);
    }

    // Each account's total is its movement of months 01 to 12, debits and credits, added up here.
    const sql::Result chart = connection(GetParam())->execute(QStringLiteral("SELECT * FROM zep_plan"));
    ASSERT_TRUE(chart.ok);
    // The mirrors of the loop above are closed by now, so the default alias is free again.
    OpenedMirror plan(QStringLiteral("zep_plan"));
    for (qsizetype row = 0; row < chart.rows.rowCount(); ++row) {
        const int account = chart.rows.columnIndex(u"cuenta");
        // Debits and credits are both added, not set against each other: the total measures how
        // much an account moved, so it is 0 only for an account without amounts or with amounts
        // that cancel.
        text::Decimal movement;
        for (int month = 1; month <= 12; ++month) {
            for (const char* stem : {"debe", "haber"}) {
                const int column = chart.rows.columnIndex(
                    QString::fromLatin1(stem) + QStringLiteral("%1").arg(month, 2, 10, QChar(u'0')));
                // A month without a number counts as 0.
                movement += chart.rows.value(row, column).numberOr(0);
            }
        }
        const QString code = chart.rows.value(row, account).toString();
        // The seek goes by cuenta, the expression of the mirror's first tag.
        ASSERT_TRUE(plan->seek(xbase::FieldValue(code))) << qPrintable(code);
        EXPECT_EQ(plan->number("total"), movement.amount()) << qPrintable(code);
        // The month's own amount is not copied: debe05 reads 0 whatever the books hold, and the
        // movement is found in total.
        EXPECT_TRUE(plan->number("debe05").isZero());
    }
    EXPECT_TRUE(appState().ODBF.Eof()); // the record set read to its end
}

// The function names each run after its database, so a failure reads as MariaDB or FileCompany and
// not as a number.
INSTANTIATE_TEST_SUITE_P(Kinds, DemoMirrors, ::testing::Values(Kind::MySql, Kind::File),
                         [](const auto& info) {
                             return info.param == Kind::MySql ? "MariaDB" : "FileCompany";
                         });

// Loads the mirrors from one company and then from the other, and compares them row by row.
TEST_F(DemoBooks, MariaDbAndFileCompanyGiveTheSameMirrorRows) {
    // Both loads write the same files, so the rows of the first are kept here before the second
    // replaces them. Each mirror is opened only for the statement that reads it and is closed
    // again before the next load.
    std::map<QString, QStringList> rows[2];
    for (int i = 0; i < 2; ++i) {
        useCompany(connection(i == 0 ? Kind::MySql : Kind::File));
        ASSERT_TRUE(loadLoginMirrors());
        for (const QString& table : kLoginMirrors)
            rows[i][table] = OpenedMirror(table).rows(); // in the order of the first tag
    }
    for (const QString& table : kLoginMirrors) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(rows[0][table], rows[1][table]);
    }
}

namespace {

// Small books in a file company of their own, filled by each test.
class SmallBooks : public ::testing::Test, protected WithWorkFolder {
protected:
    // The books and the mirrors share one temporary folder, new for each test. The tables start
    // empty, so a test knows every row there is.
    void SetUp() override {
        coreApp();
        makeWorkFolder(dir);
        books = openBooks(dir.filePath(QStringLiteral("pequena.mdb")));
        ASSERT_TRUE(books);
        useCompany(books);
    }
    // The tables are closed before the members go, and with them the folder. OCON2 and OCOMANDO2
    // belong to appState(), which outlives the test, so what a loader left in them must be cleared
    // by hand.
    void TearDown() override {
        Workspace::instance().closeAll();
        useCompany(nullptr);
        appState().OCON2 = appState().OCOMANDO2 = nullptr;
    }

    // Makes an empty file, opens it and creates the tables without base rows. Any failure gives
    // nullptr, which the caller has to check.
    static std::shared_ptr<sql::Connection> openBooks(const QString& path) {
        QFile(path).open(QIODevice::WriteOnly);
        std::shared_ptr<sql::Connection> connection = sql::open({Kind::File, {}, path, {}, {}}).connection;
        if (!connection || !schema::createBooks(*connection, false))
            return nullptr;
        return connection;
    }
    // A refused statement fails the test, but the ASSERT leaves only this function, so the lines
    // after the call still run.
    void run(const QString& statement, const QVariantList& params = {}) {
        const sql::Result result = books->execute(statement, params);
        ASSERT_TRUE(result.ok) << qPrintable(result.error.report()) << qPrintable(statement);
    }
    // An account with every month column 0 but the ones given ("debe01" -> amount).
    static void addAccount(sql::Connection& books, const QString& code, const QString& name,
                           const QString& bd, const QString& rnf, const std::map<QString, double>& amounts,
                           bool nullConcept = false) {
        QStringList columns = {QStringLiteral("cuenta"), QStringLiteral("nombre"), QStringLiteral("bd"),
                               QStringLiteral("rnf")};
        QVariantList values = {code, name, bd, rnf};
        // For a NULL concept the column is left out of the INSERT altogether, rather than given an
        // empty text, which would be a value.
        if (!nullConcept) {
            columns << QStringLiteral("icg");
            values << QStringLiteral("7001");
        }
        // Four stems with suffixes 00 to 13 make 56 columns. Each is written out, so a month the
        // test does not name holds 0 and not NULL.
        for (const char* stem : {"debe", "haber", "debed", "haberd"}) {
            for (int month = 0; month <= 13; ++month) {
                const QString column =
                    QString::fromLatin1(stem) + QStringLiteral("%1").arg(month, 2, 10, QChar(u'0'));
                columns << column;
                values << (amounts.count(column) ? amounts.at(column) : 0.0);
            }
        }
        // One mark for each column; columns and values were filled side by side, so they are bound
        // in the same order.
        QStringList marks(columns.size(), QStringLiteral("?"));
        const sql::Result result = books.execute(
            QStringLiteral("INSERT INTO zep_plan (%1) VALUES (%2)").arg(columns.join(u','), marks.join(u',')),
            values);
        ASSERT_TRUE(result.ok) << qPrintable(result.error.report());
    }

    // dir comes before books, so the connection is destroyed before the folder that holds its
    // file.
    QTemporaryDir dir;
    std::shared_ptr<sql::Connection> books;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
};

} // namespace

TEST_F(SmallBooks, ConceptGroupByTheCodesFirstCharacter) {
    // The digits 1 to 7 each have a group of their own; 8, 9 and a blank all give "Gastos". The
    // names are padded to eight characters because text() returns the field at its full width.
    const std::vector<std::pair<QString, QString>> cases = {
        {"1001", "FondFijo"}, {"2001", "Bancos  "}, {"3001", "InvFinan"}, {"4001", "InvNoFin"},
        {"5001", "CxCobrar"}, {"6001", "CxPagar "}, {"7001", "Ingresos"}, {"8001", "Gastos  "},
        {"9001", "Gastos  "}, {" 001", "Gastos  "}};
    for (const auto& [code, group] : cases)
        run(QStringLiteral("INSERT INTO zep_icg (icg, nombre) VALUES (?, ?)"),
            {code, QStringLiteral("Concepto ") + code});
    ASSERT_TRUE(LLENAXICG());
    OpenedMirror mirror(QStringLiteral("zep_icg"));
    for (const auto& [code, group] : cases) {
        SCOPED_TRACE(code.toStdString());
        ASSERT_TRUE(mirror->seek(xbase::FieldValue(code)));
        EXPECT_EQ(mirror->text("ticg"), group);
    }
}

// The mirror is made with its index even when there is nothing to copy, so a window can open it
// and seek, and simply finds nothing.
TEST_F(SmallBooks, EmptyBookTableLeavesAnEmptyMirrorWithItsTag) {
    ASSERT_TRUE(LLENAXICG());
    OpenedMirror mirror(QStringLiteral("zep_icg"));
    EXPECT_EQ(mirror.tags(), QStringList{QStringLiteral("ICG1:icg")});
    EXPECT_EQ(mirror->recCount(), 0u);
    EXPECT_FALSE(mirror->seek(xbase::FieldValue(QStringLiteral("7001"))));
}

// The first account has an amount only in month 00 and no concept; the second has a name that is
// too long and amounts inside and outside the months that count.
TEST_F(SmallBooks, NullsAreEmptyTextIsCutAndOnlyMonthsOneToTwelveMakeTheTotal) {
    addAccount(*books, QStringLiteral("1011"), QStringLiteral("Caja"), QStringLiteral("3"),
               QStringLiteral("A"), {{"debe00", 100.0}}, true);
    addAccount(*books, QStringLiteral("4011"),
               QStringLiteral("Un nombre de cuenta que pasa de treinta letras"), QStringLiteral("3"),
               QStringLiteral("P"),
               {{"haber00", 7.0}, {"debe01", 10.25}, {"haber12", 5.5}, {"debe13", 99.0}, {"debed05", 3.0}});
    ASSERT_TRUE(LLENAXPLAN());
    EXPECT_TRUE(boxes.shown.isEmpty());
    OpenedMirror plan(QStringLiteral("zep_plan"));
    ASSERT_TRUE(plan->seek(xbase::FieldValue(QStringLiteral("1011"))));
    EXPECT_EQ(plan->text("icg"), QStringLiteral("    "));
    // addAccount does not fill cuenta2 either, so its NULL becomes ten blanks, the width of the
    // field.
    EXPECT_EQ(plan->text("cuenta2"), QString(10, u' '));
    EXPECT_TRUE(plan->number("total").isZero());
    ASSERT_TRUE(plan->seek(xbase::FieldValue(QStringLiteral("4011"))));
    // The name is cut after thirty characters, in the middle of a word.
    EXPECT_EQ(plan->text("nombre"), QStringLiteral("Un nombre de cuenta que pasa d"));
    // 10.25 of debe01 and 5.50 of haber12 make 15.75. The 7 of month 00, the 99 of month 13 and
    // the 3 in dollars stay out.
    EXPECT_EQ(plan->number("total"), text::Decimal::fromString(QStringLiteral("15.75")));
    EXPECT_EQ(plan->text("icg"), QStringLiteral("7001"));
}

TEST_F(SmallBooks, BookTableMissingAColumnGivesTheDatabasesWordsAndAnEmptyUsableMirror) {
    // The table is made again with only td, so the loader's statement fails on a column that is
    // not there, although the table has a row.
    run(QStringLiteral("DROP TABLE zep_td"));
    run(QStringLiteral("CREATE TABLE zep_td (td char(2))"));
    run(QStringLiteral("INSERT INTO zep_td (td) VALUES ('01')"));
    EXPECT_FALSE(LLENAXTD());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown.first().text.contains(QStringLiteral("doc")))
        << qPrintable(boxes.shown.first().text);
    // After the failure the mirror still exists with its tag, so a window that opens it finds an
    // empty table and not a missing file.
    OpenedMirror mirror(QStringLiteral("zep_td"));
    EXPECT_EQ(mirror->recCount(), 0u);
    EXPECT_EQ(mirror.tags(), QStringList{QStringLiteral("TD1:td")});
    EXPECT_FALSE(mirror->seek(xbase::FieldValue(QStringLiteral("01"))));
}

// Opens the mirror as a window would, adds a row to the books and reloads. The first pass uses the
// alias cc, the second another one, since the loader must cope with both.
TEST_F(SmallBooks, ReloadRefillsAMirrorThatAWindowHoldsOpen) {
    run(QStringLiteral("INSERT INTO zep_cc (codigo, nom) VALUES ('01', 'GERENCIA'), ('02', 'VENTAS')"));
    ASSERT_TRUE(LLENAXCC());
    Workspace& ws = Workspace::instance();
    for (const QString& alias : {QStringLiteral("cc"), QStringLiteral("unidades")}) {
        SCOPED_TRACE(alias.toStdString());
        OpenedMirror window(QStringLiteral("zep_cc"), alias);
        window->goTop();
        // The new code is the alias's first two letters in capitals: CC in the first pass, UN in
        // the second.
        run(QStringLiteral("INSERT INTO zep_cc (codigo, nom) VALUES (?, 'NUEVA')"),
            {alias.left(2).toUpper()});
        ASSERT_TRUE(LLENAXCC());
        EXPECT_TRUE(boxes.shown.isEmpty());
        // The very same work area must still be there: the reload refills the open table and does
        // not close it and open another.
        ASSERT_EQ(ws.find(alias), &*window); // still open under the window
        EXPECT_EQ(ws.current(), &*window);
        // Neither llenax nor, when the window has another alias, cc may stay open after the
        // reload.
        EXPECT_EQ(ws.find(u"llenax"), nullptr);
        if (alias != QLatin1String("cc")) {
            EXPECT_EQ(ws.find(u"cc"), nullptr);
        }
        const QStringList rows = window.rows();
        // Two rows at the start and one more in each pass: 3, then 4.
        EXPECT_EQ(rows.size(), alias == QLatin1String("cc") ? 3 : 4);
        // Finding the new code by seek shows that the index was refilled along with the records.
        EXPECT_TRUE(window->seek(xbase::FieldValue(alias.left(2).toUpper())));
        EXPECT_EQ(window->text("nom").trimmed(), QStringLiteral("NUEVA"));
    }
    // Closed again, the file holds the books' rows.
    EXPECT_EQ(OpenedMirror(QStringLiteral("zep_cc")).rows().size(), 4);
}

// Of four accounts only 1041 may reach the mirror. 10 has a bd of 1 and not 3, 1099 moved in
// dollars only, and the months of 1098 cancel out. The choice looks at the amounts in soles even
// when the balances are asked for in dollars.
TEST_F(SmallBooks, AccountsWithMovementAndTheirBalancesBeforeTheWorkingMonth) {
    addAccount(*books, QStringLiteral("1041"), QStringLiteral("Banco dolares"), QStringLiteral("3"),
               QStringLiteral("A"),
               {{"debe00", 300.0},
                {"debe01", 40.0},
                {"haber02", 15.0},
                {"debe03", 8.0},
                {"debed00", 100.0},
                {"haberd00", 1.0},
                {"debed01", 12.5},
                {"haberd01", 2.5}});
    addAccount(*books, QStringLiteral("10"), QStringLiteral("Caja y bancos"), QStringLiteral("1"),
               QStringLiteral("A"), {{"debe00", 300.0}});
    addAccount(*books, QStringLiteral("1099"), QStringLiteral("Sin movimiento"), QStringLiteral("3"),
               QStringLiteral("A"), {{"debed01", 5.0}});
    // Months that cancel out to the cent are no movement, though a file company's engine adds them up to
    // 0.00000000000000006.
    addAccount(*books, QStringLiteral("1098"), QStringLiteral("Se anulan"), QStringLiteral("3"),
               QStringLiteral("A"), {{"debe03", 0.10}, {"debe04", 0.20}, {"debe05", -0.30}});
    struct Case {
        const char* currency;
        const char* month;
        const char* opening[2];
        const char* monthly[2];
        const char* before[2];
    };
    // In soles for month 03, debeA is the 300 of month 00 plus the 40 of month 01, so 340, and
    // haberA is the 15 of month 02; the 8 of month 03 itself goes to debe. In dollars for month 01
    // no month lies between, so the balance before equals the opening.
    for (const Case& c : {Case{"D", "01", {"100", "1"}, {"12.5", "2.5"}, {"100", "1"}},
                          Case{"S", "03", {"300", "0"}, {"8", "0"}, {"340", "15"}}}) {
        SCOPED_TRACE(c.currency);
        // The loader is given only the currency; the working month comes from here and has to be
        // set first.
        appState().W_MMES = QString::fromLatin1(c.month);
        ASSERT_TRUE(LLENAXPLAN3(QString::fromLatin1(c.currency)));
        // Closed at the end of each pass, so the next load fills a mirror that nobody holds open.
        OpenedMirror plan3(QStringLiteral("zep_plan3"));
        ASSERT_EQ(plan3->recCount(), 1u); // only the posting account with movement in soles
        const auto number = [&](const char* field) { return plan3->number(field); };
        const auto dec = [](const char* text) {
            return text::Decimal::fromString(QString::fromLatin1(text));
        };
        EXPECT_EQ(plan3->text("cuenta").trimmed(), QStringLiteral("1041"));
        EXPECT_EQ(number("debe00"), dec(c.opening[0]));
        EXPECT_EQ(number("haber00"), dec(c.opening[1]));
        EXPECT_EQ(number("debe"), dec(c.monthly[0]));
        EXPECT_EQ(number("haber"), dec(c.monthly[1]));
        EXPECT_EQ(number("debeA"), dec(c.before[0]));
        EXPECT_EQ(number("haberA"), dec(c.before[1]));
    }
}

// The loader finds the company named in CRUTAP2 in the list of companies, opens its books and
// copies the accounts that pass the choice. Of five, 1211 and 4211 remain: an amount in month 00
// is enough, as 4211 shows. 7011 falls out by its rnf G, 1212 because it has only month 13, and
// 4212 because its months cancel out.
TEST_F(SmallBooks, AccountsOfThePreviousPeriodCompany) {
    const std::shared_ptr<sql::Connection> previous = openBooks(dir.filePath(QStringLiteral("anterior.mdb")));
    ASSERT_TRUE(previous);
    addAccount(*previous, QStringLiteral("1211"), QStringLiteral("Clientes"), QStringLiteral("3"),
               QStringLiteral("A"), {{"debe04", 10.0}});
    addAccount(*previous, QStringLiteral("4211"), QStringLiteral("Proveedores"), QStringLiteral("3"),
               QStringLiteral("P"), {{"haber00", 10.0}});
    addAccount(*previous, QStringLiteral("7011"), QStringLiteral("Ventas"), QStringLiteral("3"),
               QStringLiteral("G"), {{"haber04", 10.0}});
    addAccount(*previous, QStringLiteral("1212"), QStringLiteral("Cierre"), QStringLiteral("3"),
               QStringLiteral("A"), {{"debe13", 10.0}});
    addAccount(*previous, QStringLiteral("4212"), QStringLiteral("Se anulan"), QStringLiteral("3"),
               QStringLiteral("P"), {{"haber01", 0.10}, {"haber02", 0.20}, {"haber03", -0.30}});

    Workspace& ws = Workspace::instance();
    const QString list = dir.filePath(QStringLiteral("empresa.zep"));
    ws.createTable(list, {{QStringLiteral("primera"), xbase::FieldType::Character, 1, 0},
                          {QStringLiteral("des"), xbase::FieldType::Character, 30, 0},
                          {QStringLiteral("servidor"), xbase::FieldType::Character, 50, 0},
                          {QStringLiteral("datos"), xbase::FieldType::Character, 20, 0},
                          {QStringLiteral("usuario"), xbase::FieldType::Character, 30, 0},
                          {QStringLiteral("clave"), xbase::FieldType::Character, 20, 0},
                          {QStringLiteral("rutap2"), xbase::FieldType::Character, 50, 0}});
    xbase::WorkArea& emp = ws.use(list, QStringLiteral("emp"));
    // Both companies lead to the same file, the folder in servidor and the file name in datos;
    // they differ only in des, the name the search goes by.
    for (const char* name : {"ACTUAL", "ANTERIOR 2023"}) {
        emp.tryAppend();
        emp.setText("des", QString::fromLatin1(name));
        emp.setText("servidor", dir.path());
        emp.setText("datos", QStringLiteral("anterior.mdb"));
    }
    // The list stands on the first company while the second is wanted. The loader has to move to
    // find it, and record 1 must be current again afterwards.
    emp.goTo(1);
    appState().CRUTAP2 = QStringLiteral("ANTERIOR 2023");
    ASSERT_TRUE(LLENAXPLAN5());
    EXPECT_EQ(emp.recNo(), 1u);
    EXPECT_TRUE(boxes.shown.isEmpty());
    {
        // The block closes the mirror before the loader writes it again below.
        OpenedMirror plan5(QStringLiteral("zep_plan5"));
        QStringList codes;
        for (plan5->goTop(); !plan5->eof(); plan5->skip())
            codes << plan5->text("cuenta").trimmed() + u'|' + plan5->text("nombre").trimmed();
        EXPECT_EQ(codes, (QStringList{QStringLiteral("1211|Clientes"), QStringLiteral("4211|Proveedores")}));
    }

    // With a name that is not in the list the loader says so in a box and leaves the mirror empty,
    // so the accounts of the earlier load cannot be taken for those of this company.
    appState().CRUTAP2 = QStringLiteral("OTRA");
    EXPECT_FALSE(LLENAXPLAN5());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().text, QStringLiteral("No esta la empresa"));
    EXPECT_EQ(OpenedMirror(QStringLiteral("zep_plan5")).rows().size(), 0);
}
