// The register reports on real books, MariaDB and a file company alike: a supplier and a customer whose
// partner key differs from their tax number, each with a paid and an open document, checked in both
// registers with the pending filter and without; the work-table rows as text; the demo books giving
// the same figures on both kinds; and the work table filled as the lines are read, in its order character
// for character the one written from the rows of computeRegister, on the demo books and on lines of
// awkward texts.

#include "registers/registerreport_compute.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/fechasql.h"
#include "data/worktables.h"
#include "platform/xbase/workspace.h"
#include "registers/registerbooks.h"
#include "schema/bookschema.h"
#include "support/application.h"
#include "support/bookcompany.h"
#include "support/demobothkinds.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::registers;
using sql::Kind;
using tandoril::testing::runOnBooks;
using text::Decimal;

namespace {

// The work table's rows as "doc|fechad|numero|rut|rs|tc|neto1|iva1|iva2|total|t", texts trimmed.
QStringList tableRows(xbase::WorkArea& table) {
    QStringList rows;
    // The walk moves the table's own record pointer and leaves it past the last row, so a caller
    // that needs a current record has to position the table again.
    for (table.goTop(); !table.eof(); table.skip())
        rows << QStringList{table.text("doc").trimmed(),
                            table.date("fechad").toString(QStringLiteral("dd/MM/yyyy")),
                            table.text("numero").trimmed(),
                            table.text("rut").trimmed(),
                            table.text("rs").trimmed(),
                            table.number("tc").toString(7),
                            table.number("neto1").toString(2),
                            table.number("iva1").toString(2),
                            table.number("iva2").toString(2),
                            table.number("total").toString(2),
                            table.text("t").trimmed()}
                    .join(u'|');
    // Amounts are written with two decimals and the rate with seven, so the expected texts in the
    // tests pin the stored scale as well as the value; 3.7123456 cut to fewer digits would show
    // here.
    return rows;
}

// Handed as a function to both computeRegister and fillRegister, so the two ways of building a
// register put their dates into the queries in the same form.
QString condition(const QDate& date) {
    return data::FECHASQL2(date);
}

// The tax account follows the kind: 40112 for sales, 40111 for purchases. The range is the
// calendar year 2024 and the partner keeps its default; tests that need another range or one
// customer overwrite those members on the returned copy.
RegisterOptions optionsFor(Register kind, bool pending) {
    RegisterOptions options;
    options.kind = kind;
    options.taxAccount = kind == Register::Sales ? QStringLiteral("40112") : QStringLiteral("40111");
    options.from = QDate(2024, 1, 1);
    options.to = QDate(2024, 12, 31);
    options.pending = pending;
    return options;
}

// Every row of a work table of the register's layout written by `write`, in the order `orderKey` gives
// (none: the natural order), as the stored characters of all its fields.
QStringList writtenRows(const QString& path, Register kind,
                        const std::function<void(xbase::WorkArea&)>& write, const QString& orderKey = {}) {
    // A workspace of its own keeps the alias REG here apart from one a test may have open in its
    // own workspace.
    xbase::Workspace ws;
    ws.createTable(path, data::localTable(registerBook(kind).layout)->fields);
    xbase::WorkArea& table = ws.use(path, QStringLiteral("REG"), xbase::OpenOptions(xbase::Share::Exclusive));
    // The index is made while the table is still empty and before `write` runs, so rows appended
    // in reading order come back in key order in the walk below. With no key the walk follows the
    // order of writing.
    if (!orderKey.isEmpty())
        table.createIndex(path + QStringLiteral(".ntx"), orderKey);
    write(table);
    QStringList rows;
    for (table.goTop(); !table.eof(); table.skip()) {
        QString row;
        // Fields count from 1, hence the inclusive bound. The texts are not trimmed, so a
        // difference in padding or in a trailing blank makes two rows unequal.
        for (int field = 1; field <= table.fieldCount(); ++field)
            row += table.text(field) + u'|';
        rows << row;
    }
    // Closed before returning because callers come back with the same path: expectSameTables,
    // called in loops on one folder, creates its "rows" and "lines" tables anew on each call.
    ws.close(QStringLiteral("REG"));
    return rows;
}

// Both ways of writing one computation's work table, and what each shows beside it.
void expectSameTables(const RegisterOptions& options, const sql::Stream& stream, const QString& folder) {
    // The reference side: the whole report is computed in memory and its rows are written in the
    // order computeRegister gave them, with no index.
    const RegisterReport report = computeRegister(options, stream, condition);
    const QStringList fromRows =
        writtenRows(folder + QStringLiteral("/rows"), options.kind,
                    [&](xbase::WorkArea& t) { writeRegisterRows(t, report, options.kind); });
    // Declared outside the lambda because writtenRows hands back just the texts; the summary and
    // chart values of the same run are compared further down.
    RegisterFill fill;
    // The other side appends while the lines are streamed, so its order rests on registerOrderKey
    // alone. If the key and the sort of computeRegister disagree, even on two rows with equal
    // keys, the lists differ.
    const QStringList fromLines = writtenRows(
        folder + QStringLiteral("/lines"), options.kind,
        [&](xbase::WorkArea& t) { fill = fillRegister(options, stream, condition, t); },
        registerOrderKey(options.kind));
    // Two empty tables would compare equal and prove nothing, so the report must have rows.
    EXPECT_FALSE(report.rows.empty());
    EXPECT_EQ(fromLines, fromRows);
    // The cast is needed since size() is unsigned and brace initialization refuses a narrowing
    // conversion to the signed row count.
    EXPECT_EQ(fill.summary,
              (RegisterSummary{static_cast<qsizetype>(report.rows.size()), report.totals, report.fault}));
    EXPECT_EQ(fill.chartValues, registerChartValues(report));
}

} // namespace

// The books are built once for the suite and shared by its tests, which read them under the kind
// given as parameter; each test gets its own folder, workspace and message recorder.
class RegisterBooks : public ::testing::TestWithParam<Kind> {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        // A failure to build is not reported here; SetUp asks made() before each test and stops it
        // there.
        s_books = std::make_unique<tandoril::testing::BooksOnBothKinds>(
            QStringLiteral("tandoril_registers"), QStringLiteral("REGISTROS.mdb"),
            [](sql::Connection& books, Kind, QString* failure) {
                return tandoril::testing::writeRegisterBooks(books, failure);
            });
    }
    static void TearDownTestSuite() {
        // The company in use is cleared first, so that nothing current still refers to the books
        // when reset() destroys them.
        tandoril::testing::useCompany(nullptr);
        s_books.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(s_books->made());
        s_books->use(GetParam());
    }
    // Covers a test that ended before its own close, leaving a work table open in the shared
    // member workspace.
    void TearDown() override { ws.closeAll(); }

    // The computation's rows written into a work table of the register's layout, read back.
    QStringList rowsOf(const RegisterReport& report, Register kind) {
        // The layout name serves as file name too. A test calling this twice for one kind creates
        // the same file again, which is why the table is closed before the rows are returned.
        const QString layout = registerBook(kind).layout;
        const QString path = dir.filePath(layout);
        ws.createTable(path, data::localTable(layout)->fields);
        xbase::WorkArea& table =
            ws.use(path, QStringLiteral("REG"), xbase::OpenOptions(xbase::Share::Exclusive));
        writeRegisterRows(table, report, kind);
        const QStringList rows = tableRows(table);
        ws.close(QStringLiteral("REG"));
        return rows;
    }

    // Declared before the workspace and so destroyed after it: the tables are let go before their
    // folder is removed.
    QTemporaryDir dir;
    xbase::Workspace ws;
    // Declared before the presenter that refers to it, so it outlives that reference. Tests check
    // that it stayed empty, meaning that no message box was asked for.
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};

    // Static because SetUpTestSuite runs before any fixture object exists; inline lets it be
    // defined inside the class.
    static inline std::unique_ptr<tandoril::testing::BooksOnBothKinds> s_books;
};

TEST_P(RegisterBooks, PurchasesWithAndWithoutThePendingFilter) {
    const RegisterReport all =
        computeRegister(optionsFor(Register::Purchases, false), data::companyStream(), condition);
    // F001-200 takes two rows, as its two bases bear different taxes: 66.82 on 371.23 goes to iva1
    // and 18.56 on 185.62 to iva2. The 07 document enters with negative amounts and so lowers the
    // totals. The last column is blank without the filter.
    EXPECT_EQ(
        rowsOf(all, Register::Purchases),
        (QStringList{
            "01|05/03/2024|F001-100|20512345678|DISTRIBUIDORA NORTE "
            "SAC|0.0000000|1000.00|180.00|0.00|1180.00|",
            "01|10/04/2024|F001-200|20512345678|DISTRIBUIDORA NORTE SAC|3.7123456|371.23|66.82|0.00|438.05|",
            "01|10/04/2024|F001-200|20512345678|DISTRIBUIDORA NORTE SAC|3.7123456|185.62|0.00|18.56|204.18|",
            "07|02/05/2024|F001-300|20512345678|DISTRIBUIDORA NORTE "
            "SAC|0.0000000|-100.00|-18.00|0.00|-118.00|",
        }));
    // The net is 1000.00 + 371.23 + 185.62 - 100.00 = 1456.85 and the tax adds both tax columns,
    // 180.00 + 66.82 + 18.56 - 18.00 = 247.38; together they make 1704.23.
    EXPECT_EQ(all.totals.valorNeto(), Decimal::fromString(QStringLiteral("1456.85")));
    EXPECT_EQ(all.totals.impuestos(), Decimal::fromString(QStringLiteral("247.38")));
    EXPECT_EQ(all.totals.total, Decimal::fromString(QStringLiteral("1704.23")));

    const RegisterReport open =
        computeRegister(optionsFor(Register::Purchases, true), data::companyStream(), condition);
    // The filter drops the paid F001-100 and marks the remaining rows with P. Both rows of
    // F001-200 stay, since the document is open as a whole.
    EXPECT_EQ(
        rowsOf(open, Register::Purchases),
        (QStringList{
            "01|10/04/2024|F001-200|20512345678|DISTRIBUIDORA NORTE SAC|3.7123456|371.23|66.82|0.00|438.05|P",
            "01|10/04/2024|F001-200|20512345678|DISTRIBUIDORA NORTE SAC|3.7123456|185.62|0.00|18.56|204.18|P",
            "07|02/05/2024|F001-300|20512345678|DISTRIBUIDORA NORTE "
            "SAC|0.0000000|-100.00|-18.00|0.00|-118.00|P",
        }));
    // Exactly the paid document is gone from the footers: 1456.85 - 1000.00 = 456.85 and 247.38 -
    // 180.00 = 67.38.
    EXPECT_EQ(open.totals.valorNeto(), Decimal::fromString(QStringLiteral("456.85")));
    EXPECT_EQ(open.totals.impuestos(), Decimal::fromString(QStringLiteral("67.38")));
    EXPECT_EQ(open.totals.total, Decimal::fromString(QStringLiteral("524.23")));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_P(RegisterBooks, SalesWithAndWithoutThePendingFilter) {
    const RegisterReport all =
        computeRegister(optionsFor(Register::Sales, false), data::companyStream(), condition);
    // The expected order follows the document number, B001 before F001 and 00020 before 00100,
    // although the dates run backwards from March to 1 February. The first row covers a range of
    // numbers and shows NO EXISTE in place of both tax number and name.
    EXPECT_EQ(
        rowsOf(all, Register::Sales),
        (QStringList{
            "01|01/03/2024|B001-0001 AL 0005|NO EXISTE|NO EXISTE|0.0000000|100.00|18.00|0.00|118.00|",
            "01|15/02/2024|F001-00020|10456789012|COMERCIAL SUR EIRL|0.0000000|200.00|36.00|0.00|236.00|",
            "01|01/02/2024|F001-00100|10456789012|COMERCIAL SUR EIRL|0.0000000|500.00|90.00|0.00|590.00|",
        }));
    EXPECT_EQ(all.totals.total, Decimal(944));

    RegisterOptions customer = optionsFor(Register::Sales, true);
    const RegisterReport open = computeRegister(customer, data::companyStream(), condition);
    // The paid F001-00100 of 590.00 falls out, leaving 118.00 + 236.00 = 354.00.
    EXPECT_EQ(open.rows.size(), 2u);
    EXPECT_EQ(open.totals.total, Decimal(354));

    // The filter takes the partner key, here padded with blanks, and not the tax number
    // 10456789012 that the register prints for this customer. Of the two open documents it leaves
    // the one of 236.00.
    customer.partner = QStringLiteral("CLI01          ");
    const RegisterReport one = computeRegister(customer, data::companyStream(), condition);
    ASSERT_EQ(one.rows.size(), 1u);
    EXPECT_EQ(one.rows[0].numero.trimmed(), QStringLiteral("F001-00020"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// An empty range and a reversed one give no rows and no message.
TEST_P(RegisterBooks, EmptyRangeGivesAnEmptyReport) {
    RegisterOptions options = optionsFor(Register::Purchases, true);
    options.from = QDate(2024, 6, 1);
    options.to = QDate(2024, 6, 30);
    EXPECT_TRUE(computeRegister(options, data::companyStream(), condition).rows.empty());
    // After the swap the range runs from 30 June back to 1 June, which no date can satisfy.
    std::swap(options.from, options.to);
    const RegisterReport reversed = computeRegister(options, data::companyStream(), condition);
    EXPECT_TRUE(reversed.rows.empty());
    // An empty result has to stay distinguishable from a failed read, which reports QueryFailed
    // with no rows as well.
    EXPECT_EQ(reversed.fault, RegisterFault::None);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(BothKinds, RegisterBooks, ::testing::Values(Kind::MySql, Kind::File),
                         tandoril::testing::kindName);

using RegisterDemoBooks = tandoril::testing::DemoBooksOnBothKinds;

// The demo company's registers: the same rows on both kinds, fewer with the pending filter, footers equal
// to the column sums.
TEST_F(RegisterDemoBooks, GiveTheSameFiguresOnBothKinds) {
    for (const Register kind : {Register::Purchases, Register::Sales}) {
        for (const bool pending : {false, true}) {
            SCOPED_TRACE(registerBook(kind).title.toStdString() + (pending ? " pending" : ""));
            RegisterOptions options = optionsFor(kind, pending);
            options.from = QDate(tandoril::testing::kFixtureYear, 1, 1);
            options.to = QDate(tandoril::testing::kFixtureYear, 12, 31);
            use(Kind::MySql);
            const RegisterReport onMaria = computeRegister(options, data::companyStream(), condition);
            use(Kind::File);
            const RegisterReport onFile = computeRegister(options, data::companyStream(), condition);
            // Stops here on too few rows, since equal but nearly empty reports would make the
            // comparisons below worthless.
            ASSERT_GT(onMaria.rows.size(), 10u);
            EXPECT_EQ(onMaria.rows, onFile.rows);
            // The totals kept by the computation must equal those added up again from its rows.
            EXPECT_EQ(onMaria.totals, registerTotals(onMaria.rows));
            EXPECT_FALSE(onMaria.totals.total.isZero());
            if (pending) {
                // The file company is in use at this point; comparing its count with the MariaDB
                // rows is fair because the two sets were just checked to be equal.
                const RegisterReport all =
                    computeRegister(optionsFor(kind, false), data::companyStream(), condition);
                EXPECT_LT(onMaria.rows.size(), all.rows.size());
            }
        }
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// The demo company's registers filled into the work table as read and written from the rows: the same
// rows in the table's order, on both kinds, with the pending filter and without.
TEST_F(RegisterDemoBooks, WriteTheSameWorkTableFromTheLinesAsFromTheRows) {
    QTemporaryDir dir;
    for (const Kind books : {Kind::MySql, Kind::File}) {
        use(books);
        for (const Register kind : {Register::Purchases, Register::Sales}) {
            for (const bool pending : {false, true}) {
                SCOPED_TRACE(registerBook(kind).title.toStdString() + (pending ? " pending" : "") +
                             (books == Kind::File ? " file" : " MariaDB"));
                RegisterOptions options = optionsFor(kind, pending);
                options.from = QDate(tandoril::testing::kFixtureYear, 1, 1);
                options.to = QDate(tandoril::testing::kFixtureYear, 12, 31);
                expectSameTables(options, data::companyStream(), dir.path());
            }
        }
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// Lines whose texts take the slow roads: accents, a character outside Windows-1252, NULLs, blanks around
// codes, numbers longer than their fields, ranges, equal keys; amounts in fractions of a cent and a large
// one; and open lines matching some of them.
TEST(RegisterFill, WritesTheSameWorkTableForAwkwardTexts) {
    // Texts are UTF-8, and a null pointer stands for a database NULL, which differs from the empty
    // strings that some cases use.
    struct Line {
        const char *doc, *numero, *moneda, *rut, *codigo, *rs, *pnj, *nomdoc, *glosa;
        QDate fechad;
    };
    const QDate march(2024, 3, 5);
    // Position matters: the sixth case gets the large amount below. The two IGUAL lines share
    // document, number, partner and date, so they show whether ties keep their order. ALFA-AL
    // contains the AL of a range without being one, and the fifth case has neither document,
    // number nor date.
    const std::vector<Line> cases = {
        {"01", "F001-00012", "S", "P01", "20100000001", "PEÑA & CÍA", "6", "FACTURA", "ÁREA", march},
        {"03", "B001-0001 AL 0005", "S", "ZZZ", nullptr, nullptr, nullptr, nullptr, "BOLETAS", march},
        {"01", "FÑ01-0042", "D", "P01", "20100000001", "PEÑA & CÍA", "6", "FACTURA", "DÓLARES", march},
        {"NC", "F001-77", " D ", " P01 ", "20100000001", "R", "6", "NOTA", "NOTA", QDate(2024, 1, 9)},
        {nullptr, nullptr, nullptr, nullptr, "20100000002", "SIN DATOS", "", "", nullptr, QDate()},
        {"01", "ABCDEFGHIJKLMNOPQRSTUVWXYZ-1234567890123456789012345", "S", "P02", "2", "LARGO", "1", "F",
         "L", march},
        {"01", "  F001-7", "S", "P02", "2", "BLANCOS", "1", "F", "B", march},
        {"01", "F001-7", "S", "P02", "2", "IGUAL UNO", "1", "F", "1", march},
        {"01", "F001-7", "S", "P02", "2", "IGUAL DOS", "1", "F", "2", march},
        {"Ñ1", "F001-😀9", "S", "P😀", "3", "😀 EMOJI", "😀", "😀", "😀", march},
        {"01", "F001-\t12-3", "S", "P03", "4", "TAB", "\t", "F", "T", march},
        {"01", "ALFA-AL", "S", "P03", "4", "AL", "1", "F", "A", march},
    };
    // Values are appended by position, so the calls in the loop below must follow this list of
    // columns exactly, one call for each column.
    sql::RecordSetBuilder builder({"vou",   "moneda",  "tc",     "fechad", "mpago",  "numero", "doc",
                                   "rtdoc", "rnumero", "rmonto", "rut",    "codigo", "rs",     "glosa",
                                   "pnj",   "nomdoc",  "rfecha", "fechav", "igv",    "neto",   "neto2",
                                   "neto3", "neto4",   "neto5",  "neto6",  "neto7",  "neto8",  "neto9"});
    int vou = 0;
    for (const Line& l : cases) {
        const auto text = [&builder](const char* value) {
            value ? builder.appendText(QString::fromUtf8(value)) : builder.appendNull();
        };
        // The increment happens here, so later uses of `vou` in this pass see the line's own
        // number, from 1 to 12.
        builder.appendNumber(Decimal(++vou));
        text(l.moneda);
        builder.appendNumber(Decimal::fromString(QStringLiteral("3.7123456")));
        builder.appendDate(l.fechad);
        text("001");
        text(l.numero);
        text(l.doc);
        text("01");
        text("F001-1");
        builder.appendNumber(Decimal(vou * 10));
        text(l.rut);
        text(l.codigo);
        text(l.rs);
        text(l.glosa);
        text(l.pnj);
        text(l.nomdoc);
        builder.appendDate(QDate(1970, 1, 1));
        builder.appendDate(vou % 2 == 0 ? QDate(1970, 1, 1) : QDate(2024, 4, 30));
        // The added 0.005 leaves half a cent: the first line has a tax of 1.805 and a net of
        // 10.005, so rounding at a different step in the two ways would show. Going through text
        // with three decimals gives the Decimal exactly these digits.
        builder.appendNumber(Decimal::fromString(QString::number(vou * 1.8 + 0.005, 'f', 3)));
        // One amount large enough that the running total leaves the doubles' exact units.
        builder.appendNumber(vou == 6 ? Decimal::fromString(QStringLiteral("1234567.891"))
                                      : Decimal::fromString(QString::number(vou * 10 + 0.005, 'f', 3)));
        for (int i = 2; i <= 9; ++i)
            builder.appendNumber(Decimal(i));
        builder.endRow();
    }
    const sql::RecordSet lines = builder.finish();
    // The open lines to match against. The NC entry has its blanks in other places than its line,
    // "NC " and " F001-77" against " P01 ", and the F001-7 entry meets two lines with the same
    // key.
    sql::RecordSetBuilder openBuilder({"tc", "doc", "numero", "rut", "cta"});
    for (const auto& [doc, numero, rut] : {std::tuple{"01", "F001-00012", "P01"},
                                           {"NC ", " F001-77", "P01"},
                                           {"03", "B001-0001 AL 0005", "ZZZ"},
                                           {"01", "F001-7", "P02"},
                                           {"Ñ1", "F001-😀9", "P😀"},
                                           {"01", "ALFA-AL", "P03"}}) {
        openBuilder.appendNumber(Decimal(1));
        openBuilder.appendText(QString::fromUtf8(doc));
        openBuilder.appendText(QString::fromUtf8(numero));
        openBuilder.appendText(QString::fromUtf8(rut));
        openBuilder.appendText(QStringLiteral("S"));
        openBuilder.endRow();
    }
    const sql::RecordSet open = openBuilder.finish();
    // Stands in for the database: the query for the register's lines is recognised by a piece of
    // its text, and any other statement gets the open lines. Account and dates in the statement
    // are ignored, so both kinds of register work on the same data, delivered in one chunk.
    const sql::Stream stream = [&](const sql::Statement& statement, const sql::ChunkSink& sink) {
        sink(statement.text.contains(QStringLiteral("zep_vou.tl=")) ? lines : open);
        return true;
    };
    QTemporaryDir dir;
    for (const Register kind : {Register::Purchases, Register::Sales}) {
        for (const bool pending : {false, true}) {
            SCOPED_TRACE(registerBook(kind).title.toStdString() + (pending ? " pending" : ""));
            expectSameTables(optionsFor(kind, pending), stream, dir.path());
        }
    }

    // A failed read of the open lines, read first, or of the lines, also after their first chunk, gives
    // nothing but the fault.
    const sql::Stream openFails = [&](const sql::Statement& statement, const sql::ChunkSink& sink) {
        // For the open lines the left side is false, so nothing is sent and the read fails; for
        // the register's lines the comma expression sends them and yields true.
        return statement.text.contains(QStringLiteral("zep_vou.tl=")) && (sink(lines), true);
    };
    const sql::Stream allFail = [](const sql::Statement&, const sql::ChunkSink&) { return false; };
    // Sends data for both queries but reports failure for the register's lines once their chunk
    // has already been delivered.
    const sql::Stream linesFailHalfway = [&](const sql::Statement& statement, const sql::ChunkSink& sink) {
        sink(statement.text.contains(QStringLiteral("zep_vou.tl=")) ? lines : open);
        return !statement.text.contains(QStringLiteral("zep_vou.tl="));
    };
    for (const sql::Stream& failing : {openFails, allFail, linesFailHalfway}) {
        RegisterFill none;
        const QStringList rows =
            writtenRows(dir.filePath(QStringLiteral("failed")), Register::Sales, [&](xbase::WorkArea& t) {
                // The pending filter is on because the failure of the open lines can matter only
                // if they are read.
                none = fillRegister(optionsFor(Register::Sales, true), failing, condition, t);
            });
        EXPECT_EQ(none.summary, (RegisterSummary{0, {}, RegisterFault::QueryFailed}));
        EXPECT_TRUE(none.chartValues.isEmpty());
        // In the halfway case lines had already reached the fill before the failure, so this also
        // checks that none of them is left in the work table.
        EXPECT_TRUE(rows.isEmpty());
    }
}
