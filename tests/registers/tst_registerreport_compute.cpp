// The register reports' computation without a database: the amounts of a line (sign, conversion, VAT
// split), the sales sort key, the SQL text and its bound values, the pending match by the line's partner
// key and document, and the totals of what is kept.

#include "registers/registerreport_compute.h"

#include "platform/sql/recordset.h"
#include "support/printers.h"

#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::registers;
using text::Decimal;

namespace {

Decimal dec(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

// One register line as the query gives it; the partner's tax number and name null when it is missing.
struct Line {
    const char* rut = "P01";
    const char* codigo = "20100000001";
    const char* doc = "01";
    const char* numero = "F001-100";
    const char* moneda = "S";
    const char* tc = "3.7";
    const char* neto = "100";
    const char* igv = "18";
    const char* neto2 = "0";
    const char* neto9 = "0";
    QDate fechad = QDate(2024, 3, 5);
};

const QStringList kLineColumns = {
    "mtv",     "mesv",   "vou",   "moneda", "tc",    "fechad", "mpago", "numero", "doc",    "rdoc",   "rtdoc",
    "rnumero", "rmonto", "rut",   "codigo", "rs",    "glosa",  "pnj",   "nomdoc", "rfecha", "fechav", "igv",
    "neto",    "neto2",  "neto3", "neto4",  "neto5", "neto6",  "neto7", "neto8",  "neto9"};

sql::RecordSet lines(const std::vector<Line>& rows) {
    sql::RecordSetBuilder builder(kLineColumns);
    for (const Line& l : rows) {
        const auto text = [&builder](const char* value) {
            value ? builder.append(sql::Value::text(QString::fromLatin1(value))) : builder.appendNull();
        };
        text("S01");
        text("03");
        builder.appendNumber(Decimal(7));
        text(l.moneda);
        builder.appendNumber(dec(l.tc));
        builder.appendDate(l.fechad);
        text("001");
        text(l.numero);
        text(l.doc);
        text("  ");
        text("  ");
        text("");
        builder.appendNumber(Decimal());
        text(l.rut);
        text(l.codigo);
        text(l.codigo ? "PROVEEDOR UNO" : nullptr);
        text("COMPRA");
        text(l.codigo ? "6" : nullptr);
        text("FACTURA");
        builder.appendDate(QDate(1970, 1, 1));
        builder.appendDate(QDate(1970, 1, 1));
        builder.appendNumber(dec(l.igv));
        builder.appendNumber(dec(l.neto));
        builder.appendNumber(dec(l.neto2));
        for (int i = 3; i <= 8; ++i)
            builder.appendNumber(Decimal());
        builder.appendNumber(dec(l.neto9));
        builder.endRow();
    }
    return builder.finish();
}

sql::RecordSet openLines(const std::vector<std::array<const char*, 4>>& rows) {
    sql::RecordSetBuilder builder({"tc", "doc", "numero", "rut", "cta"});
    for (const auto& [tc, doc, numero, rut] : rows) {
        builder.appendNumber(dec(tc));
        builder.appendText(QString::fromLatin1(doc));
        builder.appendText(QString::fromLatin1(numero));
        builder.appendText(QString::fromLatin1(rut));
        builder.appendText(QStringLiteral("S"));
        builder.endRow();
    }
    return builder.finish();
}

// A stream over fixed answers that records what it was asked.
struct FakeBooks {
    sql::RecordSet registerLines, open;
    QList<sql::Statement> asked;
    bool fails = false;

    sql::Stream stream() {
        return [this](const sql::Statement& statement, const sql::ChunkSink& sink) {
            asked << statement;
            if (fails)
                return false;
            const sql::RecordSet& rows =
                statement.text.contains(QStringLiteral("zep_vou.tl=")) ? registerLines : open;
            if (!rows.isEmpty())
                sink(rows);
            return true;
        };
    }
};

QString literal(const QDate& date) {
    return QLatin1Char('\'') + date.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('\'');
}

RegisterOptions purchases(bool pending = false) {
    RegisterOptions options;
    options.kind = Register::Purchases;
    options.taxAccount = QStringLiteral("40111     ");
    options.from = QDate(2024, 1, 1);
    options.to = QDate(2024, 12, 31);
    options.pending = pending;
    return options;
}

} // namespace

// The amounts of a purchase line: credit notes negative, dollars at the line's own rate rounded to the cent,
// the VAT on the standard or reduced rate by the tenth-of-the-base rule with its tolerance.
TEST(RegisterRow, AmountsSignsConversionAndVatSplit) {
    struct Case {
        const char* name;
        Line line;
        const char *neto1, *iva1, *iva2, *total, *tc;
    };
    const std::vector<Case> cases = {
        {"credit note in soles", {.doc = "07"}, "-100", "-18", "0", "-118", "0"},
        {"NC counts as credit note", {.doc = "NC"}, "-100", "-18", "0", "-118", "0"},
        {"dollar invoice", {.moneda = "D", .tc = "3.755"}, "375.50", "67.59", "0", "443.09", "3.755"},
        {"dollar credit note",
         {.doc = "97", .moneda = "D", .tc = "3.755"},
         "-375.50",
         "-67.59",
         "0",
         "-443.09",
         "3.755"},
        {"a tenth less the tolerance is the reduced rate", {.igv = "10"}, "100", "0", "10", "110", "0"},
        {"above a tenth with the tolerance", {.igv = "10.04"}, "100", "10.04", "0", "110.04", "0"},
        {"no tolerance under one sol", {.neto = "0.50", .igv = "0.06"}, "0.50", "0.06", "0", "0.56", "0"},
        {"no tolerance: exactly a tenth", {.neto = "0.50", .igv = "0.05"}, "0.50", "0", "0.05", "0.55", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RegisterRow row = registerRow(lines({c.line}), 0, Register::Purchases);
        EXPECT_EQ(row.neto[0], dec(c.neto1));
        EXPECT_EQ(row.iva1, dec(c.iva1));
        EXPECT_EQ(row.iva2, dec(c.iva2));
        EXPECT_EQ(row.total, dec(c.total));
        EXPECT_EQ(row.tc, dec(c.tc));
    }
}

// The sales twin: the rate kept for any currency but soles, neto3 and neto4 never read, "NO EXISTE" for a
// missing customer with "N" as its identity-document type; the purchases leave them blank.
TEST(RegisterRow, SalesDifferencesAndMissingPartner) {
    Line dollars{.moneda = "D", .tc = "3.8"};
    Line missing{.codigo = nullptr};
    const sql::RecordSet rows = lines({dollars, missing});
    const RegisterRow sale = registerRow(rows, 0, Register::Sales);
    EXPECT_EQ(sale.tc, dec("3.8"));
    EXPECT_EQ(sale.rut, QStringLiteral("20100000001"));
    EXPECT_EQ(sale.tdoc, QStringLiteral("6"));
    EXPECT_EQ(sale.fechav, QDate(1970, 1, 1)); // as stored

    const RegisterRow lost = registerRow(rows, 1, Register::Sales);
    EXPECT_EQ(lost.rut, QStringLiteral("NO EXISTE"));
    EXPECT_EQ(lost.rs, QStringLiteral("NO EXISTE"));
    EXPECT_EQ(lost.tdoc, QStringLiteral("N"));
    EXPECT_EQ(lost.partnerKey, QStringLiteral("P01")); // the match still knows the line's partner
    EXPECT_EQ(lost.tc, Decimal());                     // soles

    const RegisterRow purchase = registerRow(rows, 1, Register::Purchases);
    EXPECT_EQ(purchase.rut, QStringLiteral(" "));
    EXPECT_EQ(purchase.rs, QStringLiteral(" "));
    EXPECT_FALSE(purchase.fechav.isValid()); // the book's empty date shows blank
}

// The sales sort key of a document number, the bad numbers included.
TEST(DocumentKey, SeriesAndNumberKey) {
    const auto zeros = [](const char* digits) {
        return QString::fromLatin1(digits).rightJustified(20, u'0');
    };
    struct Case {
        const char* numero;
        const char* serie;
        QString numerox;
    };
    const std::vector<Case> cases = {
        {"F001-00012", "F001", zeros("00012")},
        {"B001-0001 AL 0005", "B001", zeros("0005")},
        {"123", " ", zeros("123")},
        {"000123", " ", zeros("123")},
        {"F001-0001-0009", "F001", zeros("0009")},
        {"F001-SALDO", "F001", zeros("O")},                                // "AL" inside a word
        {"", " ", zeros("")},                                              // no number
        {"F001-123456789012345678901234", "F001", "12345678901234567890"}, // longer than the key
        {"F001-00012345678901234567890123456789012345", "F001",
         "00012345678901234567"}, // longer than the field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numero);
        EXPECT_EQ(documentKey(QString::fromLatin1(c.numero)),
                  (DocumentKey{QString::fromLatin1(c.serie), c.numerox}));
    }
}

// Sales rows sort by type, series and number key: F001-00020 before F001-00100, F002 after both; 000123 and
// 123 side by side.
TEST(DocumentKey, SalesOrder) {
    std::vector<RegisterRow> rows;
    for (const char* numero : {"F002-00001", "F001-00100", "000123", "F001-00020", "123"}) {
        RegisterRow row;
        row.doc = QStringLiteral("01");
        row.numero = QString::fromLatin1(numero);
        const DocumentKey key = documentKey(row.numero);
        row.serie = key.serie;
        row.numerox = key.numerox;
        rows.push_back(row);
    }
    sortRegisterRows(rows, Register::Sales);
    QStringList order;
    for (const RegisterRow& row : rows)
        order << row.numero;
    EXPECT_EQ(order, (QStringList{"000123", "123", "F001-00020", "F001-00100", "F002-00001"}));
}

// The query: every column qualified by its table, the tax account's prefix, the partner and the account as
// bound values, the dates through the kind's literal; a blank tax account gives no query at all.
TEST(RegisterQuery, QualifiedColumnsAndBoundValues) {
    RegisterOptions options = purchases();
    options.partner = QStringLiteral("P01'; DROP   ");
    const std::optional<sql::Statement> query = registerQuery(options, literal);
    ASSERT_TRUE(query);
    const QString select = query->text.section(QStringLiteral(" FROM "), 0, 0).mid(7);
    for (const QString& column : select.split(u','))
        EXPECT_TRUE(column.contains(u'.')) << column.toStdString();
    EXPECT_TRUE(query->text.contains(
        QStringLiteral("zep_vou.tl='C' and zep_vou.fechad>='20240101' and zep_vou.fechad<='20241231'"
                       " and left(zep_vou.cuenta,5)=? and zep_vou.rut=?")));
    EXPECT_FALSE(query->text.contains(QStringLiteral("DROP")));
    EXPECT_EQ(query->params, (QVariantList{QStringLiteral("40111"), QStringLiteral("P01'; DROP")}));

    RegisterOptions sales = options;
    sales.kind = Register::Sales;
    sales.taxAccount = QStringLiteral("40112");
    sales.partner.clear();
    sales.account = QStringLiteral("401121");
    const std::optional<sql::Statement> salesQuery = registerQuery(sales, literal);
    ASSERT_TRUE(salesQuery);
    EXPECT_TRUE(salesQuery->text.contains(QStringLiteral("zep_vou.tl='V'")));
    EXPECT_TRUE(salesQuery->text.endsWith(QStringLiteral(" and zep_vou.cuenta=?")));
    EXPECT_EQ(salesQuery->params, (QVariantList{QStringLiteral("40112"), QStringLiteral("401121")}));
    EXPECT_TRUE(openLinesQuery(Register::Sales).text.contains(QStringLiteral("plan0.rnf='A'")));
    EXPECT_TRUE(openLinesQuery(Register::Purchases).text.contains(QStringLiteral("plan0.rnf='P'")));

    options.taxAccount = QStringLiteral("          ");
    EXPECT_FALSE(registerQuery(options, literal));
    FakeBooks books;
    books.registerLines = lines({Line{}});
    const RegisterReport report = computeRegister(options, books.stream(), literal);
    EXPECT_EQ(report.fault, RegisterFault::NoTaxAccount);
    EXPECT_TRUE(report.rows.empty());
    EXPECT_TRUE(books.asked.isEmpty()); // never the whole register
}

// The pending filter matches by the line's partner key (not the partner's tax number), type and number;
// keeps every row of an open document; a row or open line without partner or number matches nothing; an
// open line at rate 0 (exchange difference) does not count. The totals are those of the rows kept.
TEST(PendingFilter, MatchesByPartnerKeyAndDocument) {
    FakeBooks books;
    books.registerLines = lines({
        {.numero = "F001-100"},              // paid
        {.numero = "F001-200", .igv = "10"}, // open: two lines of one document
        {.numero = "F001-200", .neto = "50", .igv = "9"},
        {.rut = "", .numero = "F001-300"}, // no partner
        {.numero = ""},                    // no number
        {.numero = "F001-400"},            // open only through an exchange difference
        {.rut = "P02", .codigo = "20100000001", .numero = "F001-500"}, // same tax number, other partner
    });
    books.open = openLines({{"3.7", "01", "F001-200", "P01"},
                            {"3.7", "01", "F001-300", ""},
                            {"3.7", "01", "", "P01"},
                            {"0", "01", "F001-400", "P01"},
                            {"3.7", "01", "F001-500", "20100000001"}});
    const RegisterReport all = computeRegister(purchases(false), books.stream(), literal);
    EXPECT_EQ(all.rows.size(), 7u);
    EXPECT_EQ(books.asked.size(), 1); // no open lines without the filter

    const RegisterReport open = computeRegister(purchases(true), books.stream(), literal);
    ASSERT_EQ(open.rows.size(), 2u);
    for (const RegisterRow& row : open.rows) {
        EXPECT_EQ(row.numero, QStringLiteral("F001-200"));
        EXPECT_TRUE(row.pending);
    }
    EXPECT_EQ(open.totals, registerTotals(open.rows));
    EXPECT_EQ(open.totals.valorNeto(), dec("150"));
    EXPECT_EQ(open.totals.impuestos(), dec("19"));
    EXPECT_EQ(open.totals.iva2, dec("10"));
    EXPECT_EQ(open.totals.iva1, dec("9"));
    EXPECT_EQ(open.totals.total, dec("169"));
}

// A failed query gives no rows and zero totals, with the filter or without; the chart is the running sum.
TEST(RegisterRun, FailedQueryAndRunningChart) {
    FakeBooks books;
    books.fails = true;
    for (const bool pending : {false, true}) {
        const RegisterReport report = computeRegister(purchases(pending), books.stream(), literal);
        EXPECT_EQ(report.fault, RegisterFault::QueryFailed);
        EXPECT_TRUE(report.rows.empty());
        EXPECT_EQ(report.totals, RegisterTotals());
    }

    books.fails = false;
    books.registerLines = lines({{.numero = "F001-2", .fechad = QDate(2024, 2, 1)},
                                 {.doc = "07", .numero = "F001-9", .neto = "50", .igv = "9"},
                                 {.numero = "F001-1", .fechad = QDate(2024, 2, 1)}});
    const RegisterReport report = computeRegister(purchases(), books.stream(), literal);
    QStringList order;
    for (const RegisterRow& row : report.rows)
        order << row.doc + QLatin1Char(' ') + row.numero;
    EXPECT_EQ(order, (QStringList{"01 F001-1", "01 F001-2", "07 F001-9"}));
    EXPECT_EQ(registerChartValues(report), (QList<double>{118, 236, 177}));
    EXPECT_EQ(registerChartLabels(report), (QStringList{"", "", ""}));
}
