// The open-document analysis without books or widgets: the selections' conditions and bound values, the
// month and date checks, the closing-rate query, the row arithmetic of a group (dollar lines at their own
// rate, the "*" of a group that does not close, the summary's exchange-difference row), the closing value's
// rate, the runner it reads through and the drill-down's statement.

#include "analysis/c_crd_compute.h"
#include "data/worktables.h"
#include "platform/sql/recordset.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"
#include "support/printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::analysis;
using text::Decimal;

namespace {

// Amounts are given as text so that a rate such as 3.7512345 reaches Decimal with exactly those
// digits; a double literal would pass through a binary approximation first.
Decimal dec(const char* text) {
    return Decimal::fromString(QString::fromLatin1(text));
}

// The tests write these values out again in their expectations: "05", 1 March and 15 June 2024
// come back as bound parameters and statement dates, so a change here has to be carried into them.
// Account and partner keep their defaults until a test sets them.
OpenDocumentOptions may(OpenDocumentMode mode) {
    OpenDocumentOptions options;
    options.mode = mode;
    options.month = QStringLiteral("05");
    options.from = QDate(2024, 3, 1);
    options.to = QDate(2024, 6, 15);
    return options;
}

// Filled by position from nested braces. The rate stands before the two amounts here, while the
// record set built from it has the rate after them, so the order matters when a case is added.
struct Line {
    const char *cuenta, *rut, *moneda, *tc, *debe, *haber;
};

// Builds the record set a lines query would return. Values are appended by position, so the 22
// append calls for a row must stay in the order of the 22 column names; a column added to one list
// needs its place in the other.
sql::RecordSet lines(std::initializer_list<Line> rows) {
    sql::RecordSetBuilder builder({"vou",   "mesv",   "t",      "cuenta", "moneda", "debe",   "haber", "tc",
                                   "fecha", "fechad", "fechav", "glosa",  "doc",    "numero", "rut",   "ecar",
                                   "mesc",  "cta",    "rs",     "nombre", "vend",   "zona"});
    int vou = 0;
    for (const Line& l : rows) {
        // The counter is both the voucher number and the day of the month, so the third line is
        // voucher 3 of 3 May, due 3 June. More than 30 lines would make a due date that June does
        // not have.
        builder.appendNumber(++vou);
        builder.appendText(std::string_view("05"));
        builder.appendText(std::string_view("02"));
        builder.appendText(std::string_view(l.cuenta));
        builder.appendText(std::string_view(l.moneda));
        builder.appendNumber(dec(l.debe));
        builder.appendNumber(dec(l.haber));
        builder.appendNumber(dec(l.tc));
        builder.appendDate(QDate(2024, 5, vou));
        builder.appendDate(QDate(2024, 5, vou));
        builder.appendDate(QDate(2024, 6, vou));
        builder.appendText(std::string_view("GLOSA"));
        builder.appendText(std::string_view("01"));
        builder.appendText(std::string_view("001-1"));
        builder.appendText(std::string_view(l.rut));
        builder.appendText(std::string_view("1"));
        // Two blanks, the value that the selections' conditions compare mesc with. The lines go
        // straight to the row arithmetic, so no SQL condition filters them here.
        builder.appendText(std::string_view("  "));
        builder.appendText(std::string_view("S"));
        builder.appendNull(); // a partner missing from zep_pc
        builder.appendText(std::string_view("FACTURAS"));
        builder.appendNull();
        builder.appendNull();
        builder.endRow();
    }
    return builder.finish();
}

// "debe|haber|debed|haberd|saldo|saldod|dif|glosa" per row.
QStringList rowTexts(const OpenDocuments& documents) {
    // One string per row lets a failed comparison print whole rows side by side. Amounts are
    // written with two decimals, so digits past the cent do not show up in these texts.
    QStringList texts;
    for (const OpenDocumentRow& r : documents.rows)
        texts << QStringList{r.debe.toString(2),
                             r.haber.toString(2),
                             r.debed.toString(2),
                             r.haberd.toString(2),
                             r.saldo.toString(2),
                             r.saldod.toString(2),
                             r.dif,
                             r.glosa}
                     .join(u'|');
    return texts;
}

} // namespace

// Each selection's condition on the joined account and the line, the working month and the dates bound,
// the filters ahead of it and the order the running balances need.
TEST(OpenDocumentQuery, SelectionsBindTheMonthDatesAndFilters) {
    // The values in params follow the order of the question marks in condition, since binding goes
    // by position.
    struct Case {
        OpenDocumentMode mode;
        const char* condition;
        QVariantList params;
    };
    // The partner is bound padded with blanks to 15 characters, so the six of "O'B%_1" get nine
    // more; the account is bound as typed. This is also the order in which the two filters stand
    // in the WHERE clause.
    const QVariantList filters{QStringLiteral("O'B%_1").leftJustified(15, u' '), QStringLiteral("1212")};
    // A month named twice in a condition is bound twice. Pending, for example, takes "05" for
    // mesc, "05" again for mesv and then the to date, while Monthly binds two months and no date
    // at all.
    const Case cases[] = {
        {OpenDocumentMode::Pending,
         "(zep_vou.mesc > ? or zep_vou.mesc='  ') and plan0.cta='S' and zep_vou.mesv <= ? and zep_vou.fecha "
         "<= ?",
         {"05", "05", QDate(2024, 6, 15)}},
        {OpenDocumentMode::Monthly,
         "plan0.cta='S' and (zep_vou.mesv = ? or (zep_vou.mesv < ? and zep_vou.mesc='  '))",
         {"05", "05"}},
        {OpenDocumentMode::Historic,
         "plan0.cta='S' and zep_vou.mesv <= ? and zep_vou.fecha >= ? and zep_vou.fecha <= ?",
         {"05", QDate(2024, 3, 1), QDate(2024, 6, 15)}},
        {OpenDocumentMode::Settled,
         "plan0.cta='S' and zep_vou.mesv <= ? and (zep_vou.mesc <> '  ' and zep_vou.mesc <= ?)",
         {"05", "05"}},
        {OpenDocumentMode::Summary,
         "(zep_vou.mesc > ? or zep_vou.mesc='  ') and plan0.cta='S' and zep_vou.mesv <= ? and zep_vou.fecha "
         "<= ?",
         {"05", "05", QDate(2024, 6, 15)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(openDocumentHeading(c.mode).toStdString());
        OpenDocumentOptions options = may(c.mode);
        sql::Statement query = openDocumentQuery(options);
        // With no filter set, the condition must follow WHERE directly and run straight into ORDER
        // BY. Checking them as one stretch of text would show a stray condition between them,
        // which separate checks would miss.
        EXPECT_TRUE(
            query.text.contains(QStringLiteral(" WHERE ") + QString::fromLatin1(c.condition) +
                                QStringLiteral(" ORDER BY zep_vou.cuenta,zep_vou.rut,zep_vou.doc,"
                                               "zep_vou.numero,zep_vou.fechav,zep_vou.fecha,zep_vou.mtv")))
            << query.text.toStdString();
        EXPECT_EQ(query.params, c.params);

        // A partner code with quotes and pattern characters only ever travels as a bound value.
        options.partner = QStringLiteral("O'B%_1");
        options.account = QStringLiteral("1212");
        // The same options are asked again, now with both filters, so whatever differs from the
        // first query comes from the filters.
        query = openDocumentQuery(options);
        EXPECT_TRUE(
            query.text.contains(QStringLiteral(" WHERE zep_vou.rut = ? and zep_vou.cuenta = ? and ")));
        EXPECT_FALSE(query.text.contains(QStringLiteral("O'B")));
        // The two filter values come first and the selection's own values follow unchanged. Were
        // the conditions and the values put in different orders, the month would be compared with
        // a partner code.
        EXPECT_EQ(query.params.mid(0, 2), filters);
        EXPECT_EQ(query.params.mid(2), c.params);
    }
    // Positions count from 1 to 5. The numbers just outside, 0 and 6, fall back to Pending instead
    // of giving a mode that does not exist.
    EXPECT_EQ(openDocumentMode(0), OpenDocumentMode::Pending);
    EXPECT_EQ(openDocumentMode(6), OpenDocumentMode::Pending);
    EXPECT_EQ(openDocumentMode(5), OpenDocumentMode::Summary);
}

// The month reaches SQL only as a column name checked to be "00".."13"; the closing month and reversed
// dates of the historic selection are refused with a message before anything is read.
TEST(OpenDocumentChecks, MonthAndDatesAreCheckedBeforeSql) {
    // This must be an ASSERT, because the next check dereferences the optional and may not do so
    // when it is empty.
    ASSERT_TRUE(closingRateQuery(QStringLiteral("05")));
    EXPECT_EQ(closingRateQuery(QStringLiteral("05"))->text,
              QStringLiteral("SELECT tcc05,tcv05 FROM  zep_var "));
    // These fail in different ways: "14" is past the last month, "5" has one digit, "0;" has the
    // right length but a character that would end a statement, "ab" has no digits and "" is empty.
    for (const char* bad : {"14", "5", "0;", "ab", ""})
        EXPECT_FALSE(closingRateQuery(QString::fromLatin1(bad))) << bad;

    struct Case {
        const char* month;
        OpenDocumentMode mode;
        QDate from;
        bool refused;
    };
    // The to date stays at 15 June from may(), so a from date of 1 July is reversed. That refuses
    // Historic, which binds both dates, and leaves Pending alone. Months "00" and "12" are the
    // outer ones accepted.
    const Case cases[] = {
        {"05", OpenDocumentMode::Pending, QDate(2024, 3, 1), false},
        {"00", OpenDocumentMode::Pending, QDate(2024, 3, 1), false},
        {"12", OpenDocumentMode::Pending, QDate(2024, 3, 1), false},
        {"13", OpenDocumentMode::Pending, QDate(2024, 3, 1), true},
        {"14", OpenDocumentMode::Pending, QDate(2024, 3, 1), true},
        {"x1", OpenDocumentMode::Pending, QDate(2024, 3, 1), true},
        {"05", OpenDocumentMode::Historic, QDate(2024, 7, 1), true},
        {"05", OpenDocumentMode::Pending, QDate(2024, 7, 1), false}, // reads only the to date
    };
    for (const Case& c : cases) {
        OpenDocumentOptions options = may(c.mode);
        options.month = QString::fromLatin1(c.month);
        options.from = c.from;
        EXPECT_EQ(openDocumentRefusal(options).has_value(), c.refused) << c.month;
    }
    // The loop checks just that a refusal exists; here its message has to name the month that
    // caused it.
    OpenDocumentOptions closing = may(OpenDocumentMode::Pending);
    closing.month = QStringLiteral("13");
    EXPECT_TRUE(openDocumentRefusal(closing)->contains(QStringLiteral("13")));

    // Both callbacks add to one counter and both report failure. The count is what proves that the
    // refusal came first, since a lines read that failed would leave the rows empty as well.
    int queries = 0;
    const OpenDocuments none = computeOpenDocuments(
        closing,
        [&](const sql::Statement&) -> const sql::RecordSet* {
            ++queries;
            return nullptr;
        },
        [&](const sql::Statement&, const sql::ChunkSink&) {
            ++queries;
            return false;
        });
    EXPECT_EQ(queries, 0);
    EXPECT_TRUE(none.rows.empty());
}

// A group's rows: dollar lines at their own rate, each side rounded to the cent; the running balances; the
// "*" on the last row of a group whose local balance is not zero, the last group included; in the summary
// the local lines at rate 0 become the group's "DIFERENCIA DE CAMBIO" row.
TEST(OpenDocumentRows, RunningBalancesMarksAndExchangeDifference) {
    // The lines are kept as a finished record set, so a case can be run again after the loop with
    // other rates. The two totals are text and go through dec() when compared.
    struct Case {
        const char* what;
        OpenDocumentMode mode;
        sql::RecordSet lines;
        QStringList rows;
        const char* local;
        const char* dollars;
    };
    // Worked figures: 100 dollars at 3.7512345 are 375.12345, kept as 375.12. In the summary case
    // 300 less 100 leaves 200.00 with the "*", and the 12.50 at rate 0, though read second, comes
    // last and brings the balance to 212.50. A million dollars at 3.7512345 are 3751234.50, where
    // five decimals (3.75123) would give 3751230.00.
    const Case cases[] = {
        {"a dollar invoice at its own rate",
         OpenDocumentMode::Pending,
         lines({{"1212", "C001", "D", "3.7512345", "100", "0"}}),
         {"375.12|0.00|100.00|0.00|375.12|100.00|*|GLOSA"},
         "375.12",
         "100"},
        {"a group that closes gets no mark",
         OpenDocumentMode::Pending,
         lines({{"1212", "C001", "S", "3.7", "300", "0"}, {"1212", "C001", "S", "3.7", "0", "300"}}),
         {"300.00|0.00|0.00|0.00|300.00|0.00||GLOSA", "0.00|300.00|0.00|0.00|0.00|0.00||GLOSA"},
         "0",
         "0"},
        {"open groups are marked on their last row, the last group too",
         OpenDocumentMode::Pending,
         lines({{"1212", "C001", "S", "3.7", "300", "0"},
                {"1212", "C001", "S", "3.7", "0", "100"},
                {"1212", "C002 ", "S", "3.7", "40", "0"}}),
         {"300.00|0.00|0.00|0.00|300.00|0.00||GLOSA", "0.00|100.00|0.00|0.00|200.00|0.00|*|GLOSA",
          "40.00|0.00|0.00|0.00|40.00|0.00|*|GLOSA"},
         "240",
         "0"},
        {"the summary turns the exchange line into the group's closing row",
         OpenDocumentMode::Summary,
         lines({{"1212", "C001", "S", "3.7", "300", "0"},
                {"1212", "C001", "S", "0", "12.50", "0"},
                {"1212", "C001", "S", "3.7", "0", "100"}}),
         {"300.00|0.00|0.00|0.00|300.00|0.00||GLOSA", "0.00|100.00|0.00|0.00|200.00|0.00|*|GLOSA",
          "12.50|0.00|0.00|0.00|212.50|0.00||DIFERENCIA DE CAMBIO"},
         "212.50",
         "0"},
        {"other selections list the exchange line like any other",
         OpenDocumentMode::Monthly,
         lines({{"1212", "C001", "S", "3.7", "300", "0"}, {"1212", "C001", "S", "0", "12.50", "0"}}),
         {"300.00|0.00|0.00|0.00|300.00|0.00||GLOSA", "12.50|0.00|0.00|0.00|312.50|0.00|*|GLOSA"},
         "312.50",
         "0"},
        {"a large dollar amount at the rate's seven decimals, not at its five",
         OpenDocumentMode::Pending,
         lines({{"1212", "C001", "D", "3.7512345", "1000000", "0"}}),
         {"3751234.50|0.00|1000000.00|0.00|3751234.50|1000000.00|*|GLOSA"},
         "3751234.50",
         "1000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The closing rates 3.7 and 3.8 differ from the invoice's 3.7512345 on purpose: a row
        // valued at one of them would read 370.00 or 380.00 and not 375.12.
        const OpenDocuments documents = openDocumentRows(c.lines, may(c.mode), {dec("3.7"), dec("3.8")});
        EXPECT_EQ(rowTexts(documents), c.rows);
        EXPECT_EQ(documents.totals.local, dec(c.local));
        EXPECT_EQ(documents.totals.dollars, dec(c.dollars));
    }
    // The index points at the summary case by its place in the array, so a case inserted ahead of
    // it would shift this check to other lines.
    const OpenDocuments summary = openDocumentRows(cases[3].lines, may(OpenDocumentMode::Summary), {});
    // The size is asserted first because back() and front() may not be called on an empty list.
    ASSERT_EQ(summary.rows.size(), 3u);
    const OpenDocumentRow& exchange = summary.rows.back();
    EXPECT_TRUE(exchange.exchangeDifference);
    EXPECT_EQ(exchange.moneda, QStringLiteral("S"));
    EXPECT_TRUE(exchange.tc.isZero());
    EXPECT_EQ(exchange.rut, QStringLiteral("C001"));
    // The added row carries the voucher number of the group's last line, 3, not the 2 of the line
    // that the 12.50 came from.
    EXPECT_EQ(exchange.vou, 3);
    EXPECT_EQ(summary.rows.front().rs, QString()); // a missing partner name is blank
}

// Read chunk by chunk, a group that goes on across chunks gives the rows, marks and totals of one read.
TEST(OpenDocumentRows, ChunksGiveTheRowsOfOneRead) {
    // The cut falls inside the group of C001: its debit of 300 ends the first chunk and its credit
    // of 100 opens the second, so balance and group have to be carried from one to the other.
    const sql::RecordSet first = lines({{"1212", "C001", "S", "1", "300", "0"}});
    const sql::RecordSet second =
        lines({{"1212", "C001", "S", "1", "0", "100"}, {"1212", "C002", "D", "3.5", "10", "0"}});
    const sql::RecordSet whole = lines({{"1212", "C001", "S", "1", "300", "0"},
                                        {"1212", "C001", "S", "1", "0", "100"},
                                        {"1212", "C002", "D", "3.5", "10", "0"}});
    // A null result stands for a failed rate query. It matches the empty rates given to
    // openDocumentRows below, without which the two totals could not be equal.
    const sql::Query noRates = [](const sql::Statement&) -> const sql::RecordSet* { return nullptr; };
    // The && passes the sink's answer on: if it refuses the first chunk, the second is not sent
    // and the read counts as failed.
    const sql::Stream twoChunks = [&](const sql::Statement&, const sql::ChunkSink& sink) {
        return sink(first) && sink(second);
    };
    const OpenDocumentOptions options = may(OpenDocumentMode::Pending);
    const OpenDocuments chunked = computeOpenDocuments(options, noRates, twoChunks);
    const OpenDocuments read = openDocumentRows(whole, options, {});
    EXPECT_EQ(rowTexts(chunked), rowTexts(read));
    // Both ways the totals are 235.00 in local money, that is 300 less 100 plus 10 dollars at 3.5,
    // and 10 dollars.
    EXPECT_EQ(chunked.totals, read.totals);
    ASSERT_EQ(chunked.rows.size(), 3u);
    // The first row ends a chunk with a balance of 300 but not its group, so it must stay
    // unmarked; the mark belongs to the next row, after which the partner changes.
    EXPECT_EQ(chunked.rows[0].dif, QString());
    EXPECT_EQ(chunked.rows[1].dif, QStringLiteral("*"));
    // A read that fails after its first chunk gives nothing.
    const sql::Stream failsMidway = [&](const sql::Statement&, const sql::ChunkSink& sink) {
        sink(first);
        return false;
    };
    // The row callback ignores what it receives, as the returned value is what tells a failed read
    // from a finished one.
    EXPECT_FALSE(streamOpenDocuments(options, noRates, failsMidway, [](const OpenDocumentRow&) {}));
}

// Filled in place (the table shared and locked whole, as a window fills it), a read that fails midway leaves
// no row shown; one that ends gives every row.
TEST(OpenDocumentRows, AReadFailingMidwayLeavesTheSharedTableWithoutRows) {
    const sql::RecordSet whole = lines({{"1212", "C001", "S", "1", "300", "0"},
                                        {"1212", "C001", "S", "1", "0", "100"},
                                        {"1212", "C002", "D", "3.5", "10", "0"}});
    const sql::Query noRates = [](const sql::Statement&) -> const sql::RecordSet* { return nullptr; };
    QTemporaryDir dir;
    xbase::Workspace ws;
    const QString path = dir.filePath(QStringLiteral("tmpadp"));
    // The table takes its fields from the program's own definition of tmpadp, so the fill is
    // tested against the layout that the window uses.
    ws.createTable(path, data::localTable(QStringLiteral("tmpadp"))->fields);
    xbase::WorkArea& table = ws.use(path, QStringLiteral("TMPadp"));
    // Opened without options the table is shared. The assertion keeps the test honest: on an
    // exclusive table the lock below would prove nothing about filling one that is shared.
    ASSERT_FALSE(table.isExclusive());
    ASSERT_TRUE(table.tryLockTable());
    // Counts by walking from the top to the end, which is how a reader of the table meets its
    // rows. The walk moves the record pointer and leaves it at the end.
    const auto shown = [&table] {
        int rows = 0;
        for (table.goTop(); !table.eof(); table.skip())
            ++rows;
        return rows;
    };
    // All three lines are delivered before the failure, so the rows have been through the fill by
    // then and the 0 below is not just the result of an empty read.
    const sql::Stream failsMidway = [&](const sql::Statement&, const sql::ChunkSink& sink) {
        sink(whole);
        return false;
    };
    EXPECT_FALSE(fillOpenDocuments(table, may(OpenDocumentMode::Pending), noRates, failsMidway));
    EXPECT_EQ(shown(), 0);
    // The same table is filled again after the failure. Anything left over from the first attempt
    // would show here as more than three rows.
    const sql::Stream reads = [&](const sql::Statement&, const sql::ChunkSink& sink) { return sink(whole); };
    EXPECT_TRUE(fillOpenDocuments(table, may(OpenDocumentMode::Pending), noRates, reads));
    EXPECT_EQ(shown(), 3);
    table.unlockAll();
}

// The fill reads the lines in the books' order and puts the table in the query's order: by account and
// partner as the books compare them (without case), then document and dates, lines that tie on all of
// them by their key mtv. Each group (its codes as they stand) takes its balances in that order.
TEST(OpenDocumentRows, TheFillPutsTheLinesInTheQuerysOrderTiesByTheirKey) {
    // The key mtv is part of the line here because the lines share document, number and dates,
    // which leaves it to settle their order within a partner.
    struct Keyed {
        const char *cuenta, *rut, *mtv, *debe, *haber;
    };
    // This set has 21 columns, with mtv last and without ecar and cta. The loops below append by
    // position: the number, four texts, three amounts, three dates and ten texts.
    sql::RecordSetBuilder builder({"vou", "mesv",  "t",      "cuenta", "moneda", "debe", "haber",
                                   "tc",  "fecha", "fechad", "fechav", "glosa",  "doc",  "numero",
                                   "rut", "mesc",  "rs",     "nombre", "vend",   "zona", "mtv"});
    int vou = 0;
    // The lines are shuffled on purpose: the lowest account comes third and the keys of C001
    // arrive as 0003, 0001, 0004. Rows left in the order read could not pass.
    for (const Keyed& l : std::initializer_list<Keyed>{{"1212", "c001", "0005", "40", "0"},
                                                       {"1212", "C001", "0003", "300", "0"},
                                                       {"1111", "C009", "0009", "10", "0"},
                                                       {"1212", "C001", "0001", "0", "100"},
                                                       {"1212", "C001", "0004", "0", "200"}}) {
        builder.appendNumber(++vou);
        for (const char* text : {"05", "02", l.cuenta, "S"})
            builder.appendText(std::string_view(text));
        builder.appendNumber(dec(l.debe));
        builder.appendNumber(dec(l.haber));
        builder.appendNumber(dec("1"));
        for (int date = 0; date < 3; ++date)
            builder.appendDate(QDate(2024, 5, 2));
        for (const char* text : {"GLOSA", "01", "001-1", l.rut, "  ", "RS", "FACTURAS", "V1", "Z1", l.mtv})
            builder.appendText(std::string_view(text));
        builder.endRow();
    }
    const sql::RecordSet booksOrder = builder.finish();
    const sql::Query noRates = [](const sql::Statement&) -> const sql::RecordSet* { return nullptr; };
    // Collects the statements given to the stream. The rate query goes through noRates and is not
    // recorded, so one entry is expected.
    QStringList asked;
    const sql::Stream stream = [&](const sql::Statement& statement, const sql::ChunkSink& sink) {
        asked << statement.text;
        return sink(booksOrder);
    };
    QTemporaryDir dir;
    xbase::Workspace ws;
    const QString path = dir.filePath(QStringLiteral("tmpadp"));
    ws.createTable(path, data::localTable(QStringLiteral("tmpadp"))->fields);
    xbase::WorkArea& table =
        ws.use(path, QStringLiteral("TMPadp"), xbase::OpenOptions(xbase::Share::Exclusive));
    const std::optional<OpenDocumentTotals> totals =
        fillOpenDocuments(table, may(OpenDocumentMode::Pending), noRates, stream);
    ASSERT_TRUE(totals);
    // The balance over the five lines: 40 + 300 + 10 - 100 - 200 = 50.
    EXPECT_EQ(totals->local, dec("50"));
    ASSERT_EQ(asked.size(), 1);
    // The statement carries no ORDER BY since the order is made in the table afterwards; for that
    // it has to select mtv, or ties could not be settled.
    EXPECT_FALSE(asked[0].contains(QStringLiteral("ORDER BY")));
    EXPECT_TRUE(asked[0].contains(QStringLiteral("zep_vou.mtv")));
    QStringList rows;
    for (table.goTop(); !table.eof(); table.skip())
        rows << QStringList{table.text("cuenta").trimmed(),    table.text("rut").trimmed(),
                            table.number("debe").toString(2),  table.number("haber").toString(2),
                            table.number("saldo").toString(2), table.text("dif").trimmed()}
                    .join(u'|');
    // C001 runs -100.00, 200.00, 0.00 and closes without a mark. The partner c001 sorts level with
    // C001 and comes after it by its key 0005, yet it is a group of its own: its balance starts
    // again at 40.00 and gets the "*".
    EXPECT_EQ(rows, (QStringList{"1111|C009|10.00|0.00|10.00|*", "1212|C001|0.00|100.00|-100.00|",
                                 "1212|C001|300.00|0.00|200.00|", "1212|C001|0.00|200.00|0.00|",
                                 "1212|c001|40.00|0.00|40.00|*"}));
}

// The dollar total at the closing rate: buy below "4" (a blank filter too), sell from "4" on.
TEST(OpenDocumentRows, ClosingValueTakesTheBuyOrSellRateByTheAccountFilter) {
    // The line's own rate of 3.6 would make 3600.00, a figure that appears in no expectation, so
    // the closing value cannot have come from it.
    const sql::RecordSet dollars = lines({{"1212", "C001", "D", "3.6", "1000", "0"}});
    const ClosingRates rates{dec("3.7012345"), dec("3.75")};
    // The filter is compared as text, so "1212" lies below "4" although the number is larger. 1000
    // dollars give 3701.2345, kept as 3701.23, at the buy rate and 3750.00 at the sell rate. The
    // line is on account 1212 throughout: the filter decides, not the line.
    for (const auto& [account, closing] : {std::pair{"", "3701.23"}, std::pair{"1212", "3701.23"},
                                           std::pair{"4212", "3750.00"}, std::pair{"9", "3750.00"}}) {
        OpenDocumentOptions options = may(OpenDocumentMode::Pending);
        options.account = QString::fromLatin1(account);
        EXPECT_EQ(openDocumentRows(dollars, options, rates).totals.closing, dec(closing)) << account;
    }
}

// The run reads the rates and then the lines through the runner it is given; a failed rate query values the
// dollars at 0, a failed lines query gives nothing.
TEST(OpenDocumentRun, ReadsThroughItsRunner) {
    sql::RecordSetBuilder rateRows({"tcc05", "tcv05"});
    rateRows.appendNumber(dec("3.7"));
    rateRows.appendNumber(dec("3.75"));
    rateRows.endRow();
    const sql::RecordSet rates = rateRows.finish();
    const sql::RecordSet dollar = lines({{"1212", "C001", "D", "3.6", "10", "0"}});
    QStringList asked;
    bool failRates = false;
    bool failLines = false;
    // One runner answers both statements, telling them apart by the table name zep_var, and the
    // two flags let each fail separately.
    const sql::Query runner = [&](const sql::Statement& statement) -> const sql::RecordSet* {
        // Twelve characters are enough to tell the queries apart: "SELECT tcc05" for the rates and
        // "SELECT zep_v" for the lines.
        asked << statement.text.left(12);
        if (statement.text.contains(QStringLiteral("zep_var")))
            return failRates ? nullptr : &rates;
        return failLines ? nullptr : &dollar;
    };
    // The stream goes through the same runner, so one list records both reads in the order they
    // happen. A null result becomes a failed read without calling the sink.
    const sql::Stream stream = [&](const sql::Statement& statement, const sql::ChunkSink& sink) {
        const sql::RecordSet* rows = runner(statement);
        return rows != nullptr && sink(*rows);
    };
    const OpenDocumentOptions options = may(OpenDocumentMode::Pending);
    // 10 dollars at the line's 3.6 are 36 in local money; at the buy rate of 3.7, taken because
    // the account filter is blank, they close at 37.
    EXPECT_EQ(computeOpenDocuments(options, runner, stream).totals,
              (OpenDocumentTotals{dec("36"), dec("10"), dec("37")}));
    // Checked before the next runs, which add to the same list.
    EXPECT_EQ(asked, (QStringList{"SELECT tcc05", "SELECT zep_v"}));
    failRates = true;
    EXPECT_EQ(computeOpenDocuments(options, runner, stream).totals.closing, Decimal());
    // The rates still fail here too, so this run has neither read; the result must be the empty
    // one and not the figures of an earlier run.
    failLines = true;
    const OpenDocuments failed = computeOpenDocuments(options, runner, stream);
    EXPECT_TRUE(failed.rows.empty());
    EXPECT_EQ(failed.totals, OpenDocumentTotals());
}

// The drill-down opens the account statement of the row's account and partner; a row without partner none.
TEST(OpenDocumentDrillDown, StatementOfTheRowsAccountAndPartner) {
    // The codes go out padded with blanks, the account to 10 characters and the partner to 15,
    // while the name loses its trailing blank. Dates are taken over from the analysis options.
    const EcarOptions statement =
        partnerStatementOptions(QStringLiteral("1212"), QStringLiteral("FACTURAS "), QStringLiteral("C001"),
                                may(OpenDocumentMode::Historic));
    EXPECT_EQ(statement.code, QStringLiteral("1212      "));
    EXPECT_EQ(statement.partner, QStringLiteral("C001           "));
    EXPECT_EQ(statement.name, QStringLiteral("FACTURAS"));
    EXPECT_EQ(statement.mode, 1);
    EXPECT_EQ(statement.from, QDate(2024, 3, 1));
    EXPECT_EQ(statement.to, QDate(2024, 6, 15));
    EXPECT_FALSE(statement.conceptMode());
    // The mode follows the selection: Historic gives 1 above, Pending gives 2. Account and name
    // may be empty for this.
    EXPECT_EQ(partnerStatementOptions({}, {}, QStringLiteral("C001"), may(OpenDocumentMode::Pending)).mode,
              2);
    EXPECT_TRUE(hasPartnerStatement(QStringLiteral("C001")));
    // A code of blanks counts as no partner, which is how an empty field of fixed width reads.
    EXPECT_FALSE(hasPartnerStatement(QStringLiteral("     ")));
}
