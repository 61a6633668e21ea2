// The utilities that write or read the books, on MariaDB and a file company alike: the one-year shift of
// the voucher dates (as dates, empty dates kept, asked first, all six columns or none) and the month's
// purchase register into TMPLC.

#include "services/calcomp.h"
#include "services/u_fecha33.h"
#include "services/utilities.h"

#include "appstate/appstate.h"
#include "data/worktables.h"
#include "platform/xbase/workspace.h"
#include "schema/bookschema.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/bookcompany.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tandoril;
using sql::Kind;
using tandoril::testing::runOnBooks;
using text::Decimal;

namespace {

// One voucher line, its members in the same order as the columns of the INSERT below. Amounts stay
// as decimal text until Decimal::fromString reads them, so 1.80 never passes through a binary
// fraction.
struct Line {
    const char *mtv, *mesv, *cuenta, *tl, *doc, *numero, *rut;
    QDate fecha, fechad, fechav, afecha, sfecha, rfecha;
    const char *neto, *neto2, *igv;
};

// The books hold this date where a voucher has none. A shift that treated it as an ordinary date
// would turn it into 01/01/1971.
const QDate kEmpty(1970, 1, 1);

// March purchases under 40111: an invoice with two bases, a credit note, a line of a missing partner
// without dash; a line of April, a line of another account and a sales line that the register leaves out.
// The dates cross the leap day of 2024 and hold empty dates.
const std::vector<Line> kLines = {
    {"C1", "03", "40111", "C", "01", "F001-100", "PROV01", QDate(2024, 3, 5), QDate(2024, 2, 28),
     QDate(2024, 3, 31), QDate(2024, 3, 6), kEmpty, kEmpty, "1000", "50", "189"},
    {"C2", "03", "401111", "C", "07", "F001-300", "PROV01", QDate(2024, 3, 20), QDate(2024, 3, 18), kEmpty,
     kEmpty, QDate(1970, 10, 2), QDate(2023, 12, 31), "100", "0", "18"},
    {"C3", "03", "40111", "C", "01", "778899", "NADIE", QDate(2024, 3, 25), QDate(2024, 3, 25), kEmpty,
     kEmpty, kEmpty, kEmpty, "10", "0", "1.80"},
    {"C4", "04", "40111", "C", "01", "F001-400", "PROV01", QDate(2024, 4, 2), QDate(2024, 4, 2), kEmpty,
     kEmpty, kEmpty, kEmpty, "5", "0", "0.90"},
    {"C5", "03", "42121", "C", "01", "F001-500", "PROV01", QDate(2024, 3, 2), QDate(2024, 3, 2), kEmpty,
     kEmpty, kEmpty, kEmpty, "7", "0", "1.26"},
    {"V1", "03", "40111", "V", "01", "F001-600", "PROV01", QDate(2024, 3, 2), QDate(2024, 3, 2), kEmpty,
     kEmpty, kEmpty, kEmpty, "8", "0", "1.44"},
};

// Builds the same books for both kinds, so the tests can expect equal rows from each. False tells
// the caller that the tables could not be created or that an insert was refused.
bool writeBooks(sql::Connection& books, QString* failure) {
    sql::Error error;
    if (!schema::createBooks(books, false, &error)) {
        *failure = error.report();
        return false;
    }
    // PROV01 is the only partner. The register has to show its codigo, 20512345678, in place of
    // PROV01, and nothing for NADIE, which has no row here.
    bool ok =
        runOnBooks(books, QStringLiteral("INSERT INTO zep_pc (rut, codigo, rs) VALUES (?, ?, ?)"),
                   {QStringLiteral("PROV01"), QStringLiteral("20512345678"), QStringLiteral("NORTE SAC")});
    // ok stands first in the &&, so after one refused insert the later lines are not tried and the
    // false result is kept.
    for (const Line& l : kLines)
        ok = ok &&
             runOnBooks(books,
                        QStringLiteral("INSERT INTO zep_vou (mtv, mesv, cuenta, tl, doc, numero, rut, fecha, "
                                       "fechad, fechav, afecha, sfecha, rfecha, neto, neto2, igv) VALUES "
                                       "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {QString::fromLatin1(l.mtv), QString::fromLatin1(l.mesv),
                         QString::fromLatin1(l.cuenta), QString::fromLatin1(l.tl), QString::fromLatin1(l.doc),
                         QString::fromLatin1(l.numero), QString::fromLatin1(l.rut), l.fecha, l.fechad,
                         l.fechav, l.afecha, l.sfecha, l.rfecha,
                         QVariant::fromValue(Decimal::fromString(QString::fromLatin1(l.neto))),
                         QVariant::fromValue(Decimal::fromString(QString::fromLatin1(l.neto2))),
                         QVariant::fromValue(Decimal::fromString(QString::fromLatin1(l.igv)))});
    return ok;
}

// The six dates of every line as "mtv dd/mm/yyyy ...", in voucher order.
QStringList dates(sql::Connection& books) {
    // Ordered by mtv because the tests read rows by position: 0 is C1, 1 is C2 and 2 is C3,
    // whatever order an update leaves the table in.
    const sql::Result result = books.execute(QStringLiteral(
        "SELECT mtv, fecha, fechad, fechav, afecha, sfecha, rfecha FROM zep_vou ORDER BY mtv"));
    // EXPECT and not ASSERT, whose bare return does not compile in a function that returns a
    // value.
    EXPECT_TRUE(result.ok) << qPrintable(result.error.report());
    QStringList rows;
    for (qsizetype row = 0; row < result.rows.rowCount(); ++row) {
        // Trimmed so that padding of the column cannot make the two kinds of books give different
        // text.
        QStringList fields{result.rows.value(row, 0).toString().trimmed()};
        for (int column = 1; column <= 6; ++column)
            fields << result.rows.value(row, column).toDate().toString(QStringLiteral("dd/MM/yyyy"));
        rows << fields.join(u' ');
    }
    return rows;
}

} // namespace

// Each test runs once per kind, GetParam() choosing the books. The presenter is built from boxes,
// so boxes has to stay declared before it; members are then destroyed in the reverse order.
class ServicesBooks : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        tandoril::testing::guiApp();
        // The lambda drops the kind because writeBooks uses the same statements for both.
        books = std::make_unique<tandoril::testing::BooksOnBothKinds>(
            QStringLiteral("tandoril_services"), QStringLiteral("SERVICIOS.mdb"),
            [](sql::Connection& b, Kind, QString* failure) { return writeBooks(b, failure); });
        // A fatal failure in SetUp makes GoogleTest skip the test body, so connection() is not
        // reached when the books were not made. TearDown still runs.
        ASSERT_TRUE(books->made());
        books->use(GetParam());
        // The services find their work folder through TMPRUTA; here it is a folder of this test
        // alone, removed with the fixture.
        appState().TMPRUTA = work.path();
    }
    void TearDown() override {
        // The work areas are closed before the members are destroyed, since `work` deletes its
        // folder then and a table still open there could keep its file from being removed.
        xbase::Workspace::instance().closeAll();
        tandoril::testing::useCompany(nullptr);
    }
    // Valid only after SetUp has passed its assertion, as it dereferences without a test.
    sql::Connection& connection() { return *books->books(GetParam()); }

    tandoril::testing::AppStateScope scope;
    QTemporaryDir work;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
    std::unique_ptr<tandoril::testing::BooksOnBothKinds> books;
};

// The shift adds 365 days rather than one to the year. 28/02/2024 therefore becomes 27/02/2025,
// with 29/02/2024 in between, while 05/03/2024, after the leap day, keeps its day and month.
TEST_P(ServicesBooks, YearShiftAddsDaysAsDatesAndKeepsTheEmptyOnes) {
    const QStringList before = dates(connection());
    // The recorded answer 0 declines the question: the call returns false and no date may differ
    // from the list read before it.
    boxes.answers = {0};
    EXPECT_FALSE(services::U_FECHA33());
    EXPECT_EQ(dates(connection()), before);
    // ASSERT, because the next line indexes the first box and must not run on an empty list.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].kind, gui::BoxKind::NoYes);

    boxes.answers = {1};
    EXPECT_TRUE(services::U_FECHA33());
    const QStringList after = dates(connection());
    EXPECT_EQ(after.value(0), "C1 05/03/2025 27/02/2025 31/03/2025 06/03/2025 01/01/1970 01/01/1970");
    // C2 shows that only 01/01/1970 itself counts as empty: 02/10/1970 moves to 02/10/1971.
    // 31/12/2023 plus 365 days is 30/12/2024, as 2024 has 366.
    EXPECT_EQ(after.value(1), "C2 20/03/2025 18/03/2025 01/01/1970 01/01/1970 02/10/1971 30/12/2024");
    EXPECT_EQ(after.value(2), "C3 25/03/2025 25/03/2025 01/01/1970 01/01/1970 01/01/1970 01/01/1970");
    // Two boxes over two calls, so a shift that succeeds shows its question and no closing
    // message.
    EXPECT_EQ(boxes.shown.size(), 2);
}

// A column the database refuses to update leaves every date as it was.
TEST_P(ServicesBooks, YearShiftMovesAllColumnsOrNone) {
    const QStringList before = dates(connection());
    // With rfecha renamed, an update naming it fails while the other five columns could still be
    // updated. That is what tells a shift done as a whole from one done column by column.
    ASSERT_TRUE(
        runOnBooks(connection(), QStringLiteral("ALTER TABLE zep_vou RENAME COLUMN rfecha TO rfecha2")));
    boxes.answers = {1};
    EXPECT_FALSE(services::U_FECHA33());
    // The name has to be back before dates() runs, because its SELECT reads rfecha too.
    ASSERT_TRUE(
        runOnBooks(connection(), QStringLiteral("ALTER TABLE zep_vou RENAME COLUMN rfecha2 TO rfecha")));
    EXPECT_EQ(dates(connection()), before);
    // The question and at least one message about the failure; how many follow is left open.
    EXPECT_GE(boxes.shown.size(), 2);
}

// Of the six lines C1, C2 and C3 remain: C4 is of month 04, C5 of account 42121 and V1 has tl V.
// The month is taken from mesv, since C1 is listed although its fechad lies in February.
TEST_P(ServicesBooks, MonthPurchaseRegisterFillsTmplc) {
    appState().W_MMES = QStringLiteral("03");
    // Padded as a fixed-width field would be. The account works as a prefix once the blanks are
    // off: 401111 of C2 is taken with 40111.
    appState().VALIVAC = QStringLiteral("40111     ");
    xbase::WorkArea* table = services::CALCOMP();
    ASSERT_NE(table, nullptr);
    QStringList rows;
    for (table->goTop(); !table->eof(); table->skip())
        rows << QStringList{table->text("doc"),
                            table->date("fechad").toString(QStringLiteral("dd/MM/yyyy")),
                            table->text("serie").trimmed(),
                            table->text("numero").trimmed(),
                            table->text("rut").trimmed(),
                            table->number("neto1").toString(2),
                            table->number("neto2").toString(2),
                            table->number("iva1").toString(2),
                            table->number("total").toString(2)}
                    .join(u'|');
    // The total is neto1 + neto2 + iva1: 1000 + 50 + 189 = 1239. Document 07 gets its amounts
    // negated, so 100 and 18 give -118. F001-100 is split at the dash into serie and numero;
    // 778899 has no dash and leaves serie empty.
    EXPECT_EQ(rows, (QStringList{
                        "01|28/02/2024|F001|100|20512345678|1000.00|50.00|189.00|1239.00",
                        "01|25/03/2024||778899||10.00|0.00|1.80|11.80",
                        "07|18/03/2024|F001|300|20512345678|-100.00|0.00|-18.00|-118.00",
                    }));
    // The table is handed back open in shared mode.
    EXPECT_FALSE(table->isExclusive());
    EXPECT_TRUE(boxes.shown.isEmpty());

    // An account of blanks alone would be an empty prefix that matches any account; the call
    // answers with one message and no table.
    appState().VALIVAC = QStringLiteral("   ");
    EXPECT_EQ(services::CALCOMP(), nullptr);
    EXPECT_EQ(boxes.shown.size(), 1);
}

// The lists of the books: their entries, and the local copies emptied and left open.
TEST_P(ServicesBooks, ComboListsOfTheBooks) {
    ASSERT_TRUE(runOnBooks(connection(),
                           QStringLiteral("INSERT INTO zep_fb (cuenta, nombre) VALUES ('A1', 'ACTIVO')")));
    ASSERT_TRUE(runOnBooks(
        connection(), QStringLiteral("INSERT INTO zep_acc1 (codigo, nombre) VALUES ('ANA', 'ANA TORRES')")));
    xbase::Workspace& workspace = xbase::Workspace::instance();
    // The local copies are made beforehand with the fields of their own definitions, as the lists
    // expect to find them in the work folder.
    for (const char* table : {"zep_fb", "zep_acc1"})
        workspace.createTable(work.filePath(QString::fromLatin1(table)),
                              data::localTable(QString::fromLatin1(table))->fields);

    services::LLENABG();
    // One row in the books gives two entries, because the list starts with a "Sin Datos" line.
    ASSERT_EQ(appState().X_FB.size(), 2);
    EXPECT_EQ(appState().X_FB[0], QStringLiteral("        Sin Datos"));
    // The code is padded to 5 characters before the name here, and to 6 in the user list below, so
    // the compared beginnings are 5 + 6 = 11 and 6 + 10 = 16 long.
    EXPECT_EQ(appState().X_FB[1].left(11), QStringLiteral("A1   ACTIVO"));
    const QStringList users = services::LLENAUSER();
    ASSERT_EQ(users.size(), 2);
    EXPECT_EQ(users[1].left(16), QStringLiteral("ANA   ANA TORRES"));
    for (const char* table : {"zep_fb", "zep_acc1"}) {
        SCOPED_TRACE(table);
        xbase::WorkArea* copy = workspace.find(QString::fromLatin1(table));
        ASSERT_NE(copy, nullptr);
        // No record in the copies although the books hold one row each: the entries above were
        // read from the books.
        EXPECT_EQ(copy->recCount(), 0u);
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(BothKinds, ServicesBooks, ::testing::Values(Kind::MySql, Kind::File),
                         tandoril::testing::kindName);
