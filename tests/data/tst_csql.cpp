// The statement runners, existence checks and record-set search on the company connection, on the fixture's
// MariaDB books and on a file company with the same books.

#include "appstate/appstate.h"
#include "data/andaal.h"
#include "data/csql.h"
#include "data/f_busca.h"
#include "data/fechasql.h"
#include "platform/gui/busyguard.h"
#include "support/democompany.h"
#include "support/recordingpresenter.h"

#include "support/application.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::data;
using sql::Kind;

namespace {

// A connection that lets a test look at the world while a statement runs.
class ObservingConnection final : public sql::Connection {
public:
    // Called inside execute() before the result is built, so a test sees the dialog exactly as it
    // stands in mid-statement. Left empty, it is skipped.
    std::function<void()> during;
    // When set, execute() returns a result whose ok stays false, with a description and no rows.
    bool fails = false;
    Kind kind() const override { return Kind::File; }
    // Statement and parameters are ignored. Each success answers with the same single row, codigo
    // "DEMO ", whose trailing blank the caller's comparison has to cope with.
    sql::Result execute(const QString&, const QVariantList&) override {
        if (during)
            during();
        sql::Result result;
        if (fails) {
            result.error.description = QStringLiteral("conexión perdida");
            return result;
        }
        result.ok = result.isQuery = true;
        sql::RecordSetBuilder builder({QStringLiteral("codigo")});
        builder.appendText(QStringLiteral("DEMO "));
        builder.endRow();
        result.rows = builder.finish();
        return result;
    }
    bool begin(sql::Error*) override { return true; }
    bool commit(sql::Error*) override { return true; }
    bool rollback(sql::Error*) override { return true; }
};

// Runs each test once per company kind. The two connections are opened once for the suite and
// shared, while the global application state is reset before each test, so no test may rely on
// rows left by an earlier one.
class CompanyStatements : public ::testing::TestWithParam<Kind> {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        s_file = new tandoril::testing::DemoFileCompany();
        s_maria = sql::open(tandoril::testing::fixtureOptions()).connection;
    }
    static void TearDownTestSuite() {
        AppState& state = appState();
        // The global state still refers to the connections used by the last test, so it lets go of
        // them before they are destroyed.
        state.OCON = state.OCOMANDO = state.OCONEXION = nullptr;
        delete s_file;
        s_maria.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(s_maria);
        ASSERT_TRUE(s_file->connection) << qPrintable(s_file->error.report());
        AppState& state = appState();
        state.OCON = state.OCOMANDO = state.OCONEXION = nullptr;
        // The record sets are global too. Emptying them keeps a test from passing on rows that an
        // earlier one fetched.
        state.ODBF = state.ODBF3 = state.ODBF4 = sql::RecordSet();
        // The kind decides which slots are filled: MariaDB uses OCONEXION alone, the file company
        // uses OCON and OCOMANDO together. The other slots stay null, which the tests of missing
        // connections and commands depend on.
        mysql = GetParam() == Kind::MySql;
        state.W_MYSQL = mysql;
        state.W_ACCESS2 = !mysql;
        if (mysql)
            state.OCONEXION = s_maria;
        else
            state.OCON = state.OCOMANDO = s_file->connection;
    }

    bool mysql = false;
    tandoril::testing::RecordingPresenter boxes;
    // Declared after boxes because it refers to it. Members are destroyed in reverse order, so the
    // presenter is withdrawn while the recorder still exists.
    gui::ScopedPresenter presenter{boxes};

    static inline tandoril::testing::DemoFileCompany* s_file = nullptr;
    static inline std::shared_ptr<sql::Connection> s_maria;
};

} // namespace

TEST_P(CompanyStatements, QueryInAnyCaseLeavesItsRowsOnTheFirstRow) {
    // The lower-case "select" must still be recognised as a query; taken for a command, it would
    // leave ODBF empty.
    ASSERT_TRUE(CSQL(QStringLiteral("select codigo, nom from zep_cc where codigo like ? order by codigo"),
                     {QStringLiteral("02%")}));
    const sql::RecordSet& rows = appState().ODBF;
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.cursor(), 0);
    // Texts come back padded with blanks to the column's width, so "02" is compared with its eight
    // trailing blanks.
    EXPECT_EQ(rows.Fields(u"codigo").toString(), QStringLiteral("02        "));
    EXPECT_EQ(rows.Fields(u"nom").toString(), QStringLiteral("COMERCIAL           "));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_P(CompanyStatements, TextBeginningWithABlankIsACommandThatKeepsTheSlot) {
    ASSERT_TRUE(CSQL(QStringLiteral("SELECT codigo FROM zep_cc")));
    const qsizetype before = appState().ODBF.rowCount();
    // The leading blank makes CSQL run the text without storing its rows. This statement asks for
    // nom and a single code, so a replaced slot would show in both the row count and the column
    // name below.
    EXPECT_TRUE(CSQL(QStringLiteral(" SELECT nom FROM zep_cc WHERE codigo='01'")));
    EXPECT_EQ(appState().ODBF.rowCount(), before);
    EXPECT_EQ(appState().ODBF.columnName(0), QStringLiteral("codigo"));
}

TEST_P(CompanyStatements, QueryWithoutRowsIsAtBothEnds) {
    ASSERT_TRUE(CSQL(QStringLiteral("SELECT codigo FROM zep_cc WHERE codigo=?"), {QStringLiteral("ZZ")}));
    EXPECT_TRUE(appState().ODBF.Eof());
    EXPECT_TRUE(appState().ODBF.Bof());
}

TEST_P(CompanyStatements, FailedQueryShowsTheDatabaseWordsOnceAndEmptiesTheSlot) {
    // Fills the slot first, so that finding it empty afterwards proves the failed query cleared
    // it, columns included, and did not leave the older rows to be read as its answer.
    ASSERT_TRUE(CSQL(QStringLiteral("SELECT codigo FROM zep_cc")));
    EXPECT_FALSE(CSQL(QStringLiteral("SELECT nocol FROM zep_cc")));
    EXPECT_TRUE(appState().ODBF.Eof() && appState().ODBF.Bof());
    EXPECT_EQ(appState().ODBF.columnCount(), 0);
    ASSERT_EQ(boxes.shown.size(), 1);
    const gui::MessageRequest& box = boxes.shown.first();
    EXPECT_TRUE(box.text.contains(QStringLiteral("nocol"))) << qPrintable(box.text);
    // The two kinds report differently. MariaDB's box carries the server's own codes, 1054 and
    // 42S22 for an unknown column; the file company's is a plain information box.
    if (mysql) {
        EXPECT_EQ(box.kind, gui::BoxKind::Alert);
        EXPECT_TRUE(box.text.contains(QStringLiteral("Origen: MariaDB")));
        EXPECT_TRUE(box.text.contains(QStringLiteral("Error nativo: 1054")));
        EXPECT_TRUE(box.text.contains(QStringLiteral("Estado SQL: 42S22")));
    } else {
        EXPECT_EQ(box.kind, gui::BoxKind::Information);
    }
}

TEST_P(CompanyStatements, SecondCursorLeavesTheFirstWhereItWas) {
    ASSERT_TRUE(CSQL(QStringLiteral("SELECT codigo FROM zep_cc ORDER BY codigo")));
    // Moves off the first row, so that a second query which reset or replaced the first record set
    // would be noticed: the cursor must still be 1 afterwards.
    appState().ODBF.MoveNext();
    ASSERT_TRUE(CSQL3(QStringLiteral("SELECT nom FROM zep_cc WHERE codigo=?"),
                      {appState().ODBF.Fields(u"codigo").toString()}));
    EXPECT_EQ(appState().ODBF.cursor(), 1);
    EXPECT_EQ(appState().ODBF3.Fields(u"nom").toString().trimmed(), QStringLiteral("GERENCIA"));
}

TEST_P(CompanyStatements, QuietMembersAndProbesShowWhatTheirKindShows) {
    sql::RecordSet probe;
    // A probe's failure is an expected answer, so it returns false and shows no box on either
    // kind.
    EXPECT_FALSE(probeSql(probe, QStringLiteral("SELECT umtv_missing FROM zep_vou")));
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_FALSE(CSQL4(QStringLiteral("insert into zep_nada (a) values (1)")));
    // CSQL4 reports its failure on MariaDB only. On a file company the return value is the only
    // sign of it.
    EXPECT_EQ(boxes.shown.size(), mysql ? 1 : 0);
    // Cleared so that the counts below belong to CSQL_SP alone.
    boxes.shown.clear();
    // CSQL5 and CSQL_SP work on the command of a SQL Server or file company only.
    EXPECT_FALSE(CSQL_SP(QStringLiteral("update zep_nada set a=1")));
    if (mysql) {
        ASSERT_EQ(boxes.shown.size(), 2); // no command object: the description, then the statement
    } else {
        ASSERT_EQ(boxes.shown.size(), 2);
        EXPECT_EQ(boxes.shown[0].kind, gui::BoxKind::Information);
    }
    // On both kinds the second box is the text of the failed statement.
    EXPECT_EQ(boxes.shown[1].text, QStringLiteral("update zep_nada set a=1"));
}

TEST_P(CompanyStatements, NoOpenCompanyIsAFailureNotACrash) {
    AppState& state = appState();
    state.OCON = state.OCOMANDO = state.OCONEXION = nullptr;
    EXPECT_FALSE(CSQL(QStringLiteral("SELECT 1")));
    // The null connection is reported in one box and by the return value, so callers need not
    // check for an open company first.
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_FALSE(F_BUSCA(QStringLiteral("zep_acc1"), QStringLiteral("codigo"), QStringLiteral("DEMO")));
}

TEST_P(CompanyStatements, ExistenceCheckComparesWithCaseAfterTheDatabaseFoundTheRow) {
    // The blank at the end of "DEMO " does not stop the match.
    EXPECT_TRUE(F_BUSCA(QStringLiteral("zep_acc1"), QStringLiteral("codigo"), QStringLiteral("DEMO ")));
    EXPECT_EQ(appState().ODBF4.rowCount(), 1);
    // The database matches "demo" without regard to case and returns the row, then the check's own
    // comparison refuses it. A false result therefore does not mean that ODBF4 is empty.
    EXPECT_FALSE(F_BUSCA(QStringLiteral("zep_acc1"), QStringLiteral("codigo"), QStringLiteral("demo")));
    EXPECT_EQ(appState().ODBF4.rowCount(), 1); // the database found it
    EXPECT_FALSE(F_BUSCA(QStringLiteral("zep_acc1"), QStringLiteral("codigo"), QStringLiteral("NADIE")));
    // A table argument that is more than a plain name gives false, and quietly: the last line of
    // the test expects no box.
    EXPECT_FALSE(F_BUSCA(QStringLiteral("zep_acc1; drop table zep_cc"), QStringLiteral("codigo"),
                         QStringLiteral("x")));
    // Rates are looked up by a date literal of the company's kind.
    EXPECT_TRUE(F_BUSCA(QStringLiteral("zep_tc"), QStringLiteral("fecha"), FECHASQL2(QDate(2024, 2, 29))));
    EXPECT_FALSE(F_BUSCA(QStringLiteral("zep_tc"), QStringLiteral("fecha"), FECHASQL2(QDate(2023, 2, 28))));
    // The whole code 1041 is accepted, but 10, its first two digits, is not.
    EXPECT_TRUE(F_BUSCAP(QStringLiteral("1041")));
    EXPECT_FALSE(F_BUSCAP(QStringLiteral("10")));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_P(CompanyStatements, RegisterLineCheckAndWantedColumn) {
    ASSERT_TRUE(
        CSQL(QStringLiteral("SELECT cuenta, rut, doc, numero FROM zep_vou WHERE tl='C' ORDER BY mtv")));
    // A copy, not a reference: the CSQL call further down replaces ODBF, and field() must go on
    // reading this line.
    const sql::RecordSet line = appState().ODBF;
    ASSERT_FALSE(line.Eof());
    const auto field = [&](const char16_t* name) { return line.Fields(name).toString(); };
    // Four column names followed by their four values in the same order. All are strings, so the
    // compiler would not notice two of them swapped.
    EXPECT_TRUE(F_BUSCA4(QStringLiteral("zep_vou"), QStringLiteral("cuenta"), QStringLiteral("rut"),
                         QStringLiteral("doc"), QStringLiteral("numero"), field(u"cuenta"), field(u"rut"),
                         field(u"doc"), field(u"numero")));
    // The supplier's line of the same document has a blank register code.
    ASSERT_TRUE(
        CSQL(QStringLiteral(
                 "SELECT cuenta FROM zep_vou WHERE rut=? and numero=? and tl=' ' and cuenta like '42%'"),
             {field(u"rut"), field(u"numero")}));
    const QString payable = appState().ODBF.Fields(u"cuenta").toString();
    // Same supplier and number as above, but with the account of the line whose tl is blank. The
    // check must say no although such a line exists in zep_vou.
    EXPECT_FALSE(F_BUSCA4(QStringLiteral("zep_vou"), QStringLiteral("cuenta"), QStringLiteral("rut"),
                          QStringLiteral("doc"), QStringLiteral("numero"), payable, field(u"rut"),
                          field(u"doc"), field(u"numero")));

    // The key may be given without padding, while the wanted column comes back with its blanks, so
    // callers trim it themselves.
    EXPECT_EQ(F_BUSCADX(QStringLiteral("zep_cc"), QStringLiteral("codigo"), QStringLiteral("0101"),
                        QStringLiteral("nom")),
              sql::Value::text(QStringLiteral("GERENCIA            ")));
    // An unknown key gives an empty text value and no error.
    EXPECT_EQ(F_BUSCADX(QStringLiteral("zep_cc"), QStringLiteral("codigo"), QStringLiteral("77"),
                        QStringLiteral("nom")),
              sql::Value::text(QString()));
    // The result can also be null, so a caller has to allow for that as well as for empty text.
    EXPECT_TRUE(F_BUSCADX(QStringLiteral("zep_af"), QStringLiteral("acodigo"), QStringLiteral("WXPGRAF"),
                          QStringLiteral("adep01"))
                    .isNull());
}

TEST_P(CompanyStatements, AndaalStopsOnTheFirstMatchingKeyOrAtTheEnd) {
    ASSERT_TRUE(CSQL(QStringLiteral("SELECT mtv, cuenta FROM zep_vou WHERE mesv='04' ORDER BY mtv")));
    sql::RecordSet& rows = appState().ODBF;
    ASSERT_GT(rows.rowCount(), 5);
    // Rows count from 0, so index 4 is the fifth row, the position expected after the first
    // search.
    const QString fifth = rows.value(4, 0).toString();
    // Starts the search away from the first row, so the cursor has to travel from 1 to 4.
    rows.MoveNext();
    ANDAAL(fifth);
    EXPECT_EQ(rows.cursor(), 4);
    // Three characters are enough, as the key is matched by its beginning. The cursor goes back
    // from 4 to 0, so the search starts at the top and not at the current row.
    ANDAAL(fifth.left(3));
    EXPECT_EQ(rows.cursor(), 0);
    // An empty key matches the first row, whereas a key found nowhere leaves the set at its end.
    // Callers must test Eof() before reading a row.
    ANDAAL(QString());
    EXPECT_EQ(rows.cursor(), 0);
    ANDAAL(QStringLiteral("NADIE"));
    EXPECT_TRUE(rows.Eof());
}

INSTANTIATE_TEST_SUITE_P(Kinds, CompanyStatements, ::testing::Values(Kind::MySql, Kind::File),
                         [](const auto& info) {
                             // The returned text becomes the end of each test's name, so it must
                             // be unique per kind and hold only letters, digits or underscores.
                             return info.param == Kind::MySql ? "MariaDB" : "FileCompany";
                         });

TEST(ExistenceCheck, DialogIsInertWhileTheCheckRunsAndComesBackWhateverHappens) {
    tandoril::testing::guiApp();
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter(boxes);
    // The test keeps its own pointer beside the one in the state, so it can change during and
    // fails between calls.
    auto connection = std::make_shared<ObservingConnection>();
    AppState& state = appState();
    state.W_MYSQL = false;
    state.OCON = state.OCOMANDO = connection;
    QDialog dialog;
    auto* field = new QLineEdit(&dialog);
    bool inert = false;
    // Evaluated while execute() runs, the only moment when the dialog should be inert. It captures
    // locals of this test by reference, so the connection must not be used after the test ends.
    connection->during = [&] { inert = !field->isEnabled() && gui::isBlocked(&dialog); };
    EXPECT_TRUE(
        F_BUSCA(QStringLiteral("zep_acc1"), QStringLiteral("codigo"), QStringLiteral("DEMO"), &dialog));
    EXPECT_TRUE(inert);
    EXPECT_TRUE(field->isEnabled());
    connection->fails = true;
    // Reset so that a true value below can only come from the second, failing run.
    inert = false;
    EXPECT_FALSE(
        F_BUSCA(QStringLiteral("zep_acc1"), QStringLiteral("codigo"), QStringLiteral("DEMO"), &dialog));
    EXPECT_TRUE(inert);
    EXPECT_TRUE(field->isEnabled());
    EXPECT_FALSE(gui::isBlocked(&dialog));
    // One box for two runs: the successful check showed nothing, the failed one the connection's
    // description.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().text, QStringLiteral("conexión perdida"));
    // Takes the connection out of the global state before the locals its callback refers to are
    // gone.
    state.OCON = state.OCOMANDO = nullptr;
}
