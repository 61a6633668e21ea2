// The open-document analysis on real books: the five selections as one table over the hand-computed books
// of crdbooks.h, on MariaDB and on a file company alike (a dollar line valued at its own rate, the closing
// value at May's rates), filters with awkward partner codes, the demo books giving the same figures on
// both kinds, and the work table filled straight from the lines holding the very bytes of the rows written
// one by one.

#include "analysis/c_crd_compute.h"
#include "analysis/crdbooks.h"
#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/worktables.h"
#include "platform/xbase/workspace.h"
#include "support/application.h"
#include "support/chunkedstream.h"
#include "support/demobothkinds.h"
#include "support/mariadbfixture.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"

#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::analysis;
using sql::Kind;
using tandoril::testing::useCompany;
using text::Decimal;

namespace {

Decimal dec(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

OpenDocumentOptions may(OpenDocumentMode mode) {
    OpenDocumentOptions options;
    options.mode = mode;
    options.month = QStringLiteral("05");
    options.from = QDate(2024, 3, 1);
    options.to = QDate(2024, 6, 15);
    return options;
}

// The work table's rows as "cuenta|rut|numero|debe|haber|debed|haberd|saldo|saldod|dif|glosa".
QStringList tableRows(xbase::WorkArea& table) {
    QStringList rows;
    for (table.goTop(); !table.eof(); table.skip())
        rows << QStringList{table.text("cuenta").trimmed(),     table.text("rut").trimmed(),
                            table.text("numero").trimmed(),     table.number("debe").toString(2),
                            table.number("haber").toString(2),  table.number("debed").toString(2),
                            table.number("haberd").toString(2), table.number("saldo").toString(2),
                            table.number("saldod").toString(2), table.text("dif").trimmed(),
                            table.text("glosa").trimmed()}
                    .join(u'|');
    return rows;
}

const QString kNoPartner = "1212||SN-1|50.00|0.00|0.00|0.00|50.00|0.00|*|GLOSA L10";
const QString kL01 = "1212|C001|001-1|300.00|0.00|0.00|0.00|300.00|0.00||GLOSA L01";
const QString kL02Open = "1212|C001|001-1|0.00|100.00|0.00|0.00|200.00|0.00|*|GLOSA L02";
const QString kL02 = "1212|C001|001-1|0.00|100.00|0.00|0.00|200.00|0.00||GLOSA L02";
const QString kL05 = "1212|C002|001-3|375.12|0.00|100.00|0.00|375.12|100.00||GLOSA L05";
const QString kL06Open = "1212|C002|001-3|12.50|0.00|0.00|0.00|387.62|100.00|*|GLOSA L06";
const QString kL12 = "4212|P001|F01-10|0.00|186.00|0.00|50.00|-186.00|-50.00||GLOSA L12";
const QString kL07Open = "4212|P001|F01-9|0.00|1000.00|0.00|0.00|-1186.00|-50.00|*|GLOSA L07";

} // namespace

class OpenDocumentBooks : public ::testing::TestWithParam<Kind> {
protected:
    static void SetUpTestSuite() {
        tandoril::testing::guiApp();
        s_books = std::make_unique<tandoril::testing::BooksOnBothKinds>(
            QStringLiteral("tandoril_crd"), QStringLiteral("DOCUMENTOS.mdb"),
            [](sql::Connection& books, Kind, QString* failure) {
                sql::Error error;
                const bool written = tandoril::testing::writeCrdBooks(books, &error);
                if (!written)
                    *failure = error.report();
                return written;
            });
    }
    static void TearDownTestSuite() {
        useCompany(nullptr);
        s_books.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(s_books->made());
        s_books->use(GetParam());
        ws.createTable(dir.filePath(QStringLiteral("tmpadp")), data::localTable(u"tmpadp")->fields);
    }
    void TearDown() override { ws.closeAll(); }

    QStringList written(const OpenDocuments& documents) {
        xbase::WorkArea* table = ws.find(u"TMPadp");
        if (table == nullptr)
            table = &ws.use(dir.filePath(QStringLiteral("tmpadp")), QStringLiteral("TMPadp"),
                            xbase::OpenOptions(xbase::Share::Exclusive));
        writeOpenDocuments(*table, documents);
        return tableRows(*table);
    }

    QTemporaryDir dir;
    xbase::Workspace ws;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};

    static inline std::unique_ptr<tandoril::testing::BooksOnBothKinds> s_books;
};

// The five selections over the same books, working month 05: rows in the stated order with their running
// balances and marks, and the three footers (the dollar total of 50.00 at the buy rate 3.70).
TEST_P(OpenDocumentBooks, TheFiveSelections) {
    struct Case {
        OpenDocumentMode mode;
        QStringList rows;
        OpenDocumentTotals totals;
    };
    const Case cases[] = {
        {OpenDocumentMode::Pending,
         {kNoPartner, kL01, kL02Open, kL05, kL06Open, kL12, kL07Open},
         {dec("-548.38"), dec("50"), dec("185")}},
        {OpenDocumentMode::Monthly,
         {kNoPartner, kL01, kL02, "1212|C001|001-4|80.00|0.00|0.00|0.00|280.00|0.00|*|GLOSA L11", kL05,
          kL06Open, kL12, kL07Open},
         {dec("-468.38"), dec("50"), dec("185")}},
        {OpenDocumentMode::Historic,
         {kNoPartner, kL01, kL02, "1212|C001|001-2|0.00|500.00|0.00|0.00|-300.00|0.00|*|GLOSA L04", kL05,
          kL06Open, kL12, kL07Open},
         {dec("-1048.38"), dec("50"), dec("185")}},
        {OpenDocumentMode::Settled,
         {"1212|C001|001-2|500.00|0.00|0.00|0.00|500.00|0.00||GLOSA L03",
          "1212|C001|001-2|0.00|500.00|0.00|0.00|0.00|0.00||GLOSA L04"},
         {}},
        {OpenDocumentMode::Summary,
         {kNoPartner, kL01, kL02Open, "1212|C002|001-3|375.12|0.00|100.00|0.00|375.12|100.00|*|GLOSA L05",
          "1212|C002||12.50|0.00|0.00|0.00|387.62|0.00||DIFERENCIA DE CAMBIO", kL12, kL07Open},
         {dec("-548.38"), dec("50"), dec("185")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(openDocumentHeading(c.mode).toStdString());
        const OpenDocuments documents =
            computeOpenDocuments(may(c.mode), data::companyQuery(), data::companyStream());
        EXPECT_EQ(written(documents), c.rows);
        EXPECT_EQ(documents.totals, c.totals);
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// The account and partner filters: the payables at the sell rate 3.75; a partner code with quotes and
// pattern characters, and a partner without lines, give an empty report without a message.
TEST_P(OpenDocumentBooks, FiltersAndAwkwardPartnerCodes) {
    OpenDocumentOptions options = may(OpenDocumentMode::Pending);
    options.account = QStringLiteral("4212");
    OpenDocuments documents = computeOpenDocuments(options, data::companyQuery(), data::companyStream());
    EXPECT_EQ(written(documents), (QStringList{kL12, kL07Open}));
    EXPECT_EQ(documents.totals, (OpenDocumentTotals{dec("-1186"), dec("-50"), dec("-187.50")}));

    options.account.clear();
    options.partner = QStringLiteral("C002");
    documents = computeOpenDocuments(options, data::companyQuery(), data::companyStream());
    EXPECT_EQ(written(documents), (QStringList{kL05, kL06Open}));

    for (const char* partner : {"O'B\"R", "C00%", "C_01", "P999"}) {
        options.partner = QString::fromLatin1(partner);
        documents = computeOpenDocuments(options, data::companyQuery(), data::companyStream());
        EXPECT_TRUE(documents.rows.empty()) << partner;
        EXPECT_EQ(documents.totals, OpenDocumentTotals()) << partner;
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// A large dollar line is valued at its rate as the books hold it (seven decimals), whether the rows are
// written one by one or the work table is filled straight from the lines; the table keeps the rate's five.
TEST_P(OpenDocumentBooks, DollarLineAtTheBooksRate) {
    const std::shared_ptr<sql::Connection>& books = s_books->books(GetParam());
    ASSERT_TRUE(books
                    ->execute(QStringLiteral("INSERT INTO zep_vou (mtv, vou, t, mesv, cuenta, debe, haber, "
                                             "moneda, tc, fecha, fechad, fechav, glosa, doc, numero, rut, "
                                             "ecar, mesc) VALUES ('L99', 99, '02', '05', '1212', ?, 0, 'D', "
                                             "?, ?, ?, ?, 'GLOSA L99', '01', 'M-1', 'C009', '1', '  ')"),
                              {QVariant::fromValue(dec("1000000")), QVariant::fromValue(dec("3.7512345")),
                               QDate(2024, 5, 10), QDate(2024, 5, 10), QDate(2024, 6, 9)})
                    .ok);
    OpenDocumentOptions options = may(OpenDocumentMode::Pending);
    options.partner = QStringLiteral("C009");
    const QString row = "1212|C009|M-1|3751234.50|0.00|1000000.00|0.00|3751234.50|1000000.00|*|GLOSA L99";
    const OpenDocuments documents =
        computeOpenDocuments(options, data::companyQuery(), data::companyStream());
    EXPECT_EQ(written(documents), QStringList{row});
    EXPECT_EQ(documents.totals.local, dec("3751234.50"));

    options.mode = OpenDocumentMode::Monthly; // filled straight from the lines
    xbase::WorkArea& table = *ws.find(u"TMPadp");
    const std::optional<OpenDocumentTotals> filled =
        fillOpenDocuments(table, options, data::companyQuery(), data::companyStream());
    EXPECT_EQ(tableRows(table), QStringList{row});
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->local, dec("3751234.50"));
    table.goTop();
    EXPECT_EQ(table.number("tc"), dec("3.75123"));
    EXPECT_TRUE(books->execute(QStringLiteral("DELETE FROM zep_vou WHERE mtv = 'L99'"), {}).ok);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(BothKinds, OpenDocumentBooks, ::testing::Values(Kind::MySql, Kind::File),
                         tandoril::testing::kindName);

// The demo company: every selection gives the same rows and totals on both kinds, and the pending one
// lists documents.
using OpenDocumentDemoBooks = tandoril::testing::DemoBooksOnBothKinds;

TEST_F(OpenDocumentDemoBooks, GiveTheSameFiguresOnBothKinds) {
    for (int position = 1; position <= 5; ++position) {
        OpenDocumentOptions options;
        options.mode = openDocumentMode(position);
        options.month = QStringLiteral("12");
        options.from = QDate(tandoril::testing::kFixtureYear, 1, 1);
        options.to = QDate(tandoril::testing::kFixtureYear, 12, 31);
        SCOPED_TRACE(openDocumentHeading(options.mode).toStdString());
        use(Kind::MySql);
        const OpenDocuments onMaria =
            computeOpenDocuments(options, data::companyQuery(), data::companyStream());
        use(Kind::File);
        const OpenDocuments onFile =
            computeOpenDocuments(options, data::companyQuery(), data::companyStream());
        if (options.mode == OpenDocumentMode::Pending) {
            EXPECT_GT(onMaria.rows.size(), 10u);
            EXPECT_FALSE(onMaria.totals.closing.isZero());
        }
        EXPECT_EQ(onMaria.rows, onFile.rows);
        EXPECT_EQ(onMaria.totals, onFile.totals);
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// The work table filled straight from the lines (fillOpenDocuments, the lines in chunks of a few rows) is,
// byte for byte, the table of the rows written one by one (computeOpenDocuments, writeOpenDocuments), in
// every selection on both kinds.
TEST_F(OpenDocumentDemoBooks, FillingFromTheLinesWritesTheTableOfTheRows) {
    QTemporaryDir dir;
    const auto fileBytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    for (const Kind kind : {Kind::MySql, Kind::File}) {
        use(kind);
        for (int position = 1; position <= 5; ++position) {
            const OpenDocumentOptions options{.account = {},
                                              .partner = {},
                                              .mode = openDocumentMode(position),
                                              .from = QDate(tandoril::testing::kFixtureYear, 1, 1),
                                              .to = QDate(tandoril::testing::kFixtureYear, 12, 31),
                                              .month = QStringLiteral("12")};
            SCOPED_TRACE((kind == Kind::MySql ? "MariaDB " : "file ") +
                         openDocumentHeading(options.mode).toStdString());
            const QString rowsPath = dir.filePath(QStringLiteral("rows%1.dbf").arg(position));
            const QString filledPath = dir.filePath(QStringLiteral("filled%1.dbf").arg(position));
            xbase::Workspace ws;
            for (const QString& path : {rowsPath, filledPath})
                ws.createTable(path, data::localTable(u"tmpadp")->fields);
            const xbase::OpenOptions exclusive(xbase::Share::Exclusive);
            const OpenDocuments documents =
                computeOpenDocuments(options, data::companyQuery(), data::companyStream());
            writeOpenDocuments(ws.use(rowsPath, QStringLiteral("ROWS"), exclusive), documents);
            xbase::WorkArea& filled = ws.use(filledPath, QStringLiteral("FILLED"), exclusive);
            EXPECT_EQ(
                fillOpenDocuments(filled, options, data::companyQuery(), tandoril::testing::inChunksOf(7)),
                documents.totals);
            EXPECT_EQ(filled.recCount(), documents.rows.size());
            ws.closeAll();
            EXPECT_EQ(fileBytes(filledPath), fileBytes(rowsPath));
        }
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}
