// The account statement on small books written for the test, on MariaDB and on a file company: the
// selections and the running balance in the statement table. The demo books give the same statements on
// both kinds.

#include "analysis/carbooks.h"
#include "support/demobothkinds.h"

TEST_P(Statement, SelectionsAndRunningBalance) {
    const QString open = QStringLiteral("Saldo Ini.||0.00|0.00|0.00");
    struct Case {
        const char* what;
        EcarOptions options;
        QStringList rows;
    };
    EcarOptions receivableP1 = statement(kReceivable, 2, kP1);
    receivableP1.from = QDate(1970, 1, 1);
    receivableP1.to = QDate(2999, 1, 1);
    EcarOptions status1 = statement(kEveryPartner);
    status1.status = QStringLiteral("1");
    // The same statements from a later day: the lines before it open the balance.
    const auto since = [](EcarOptions o, const QDate& from, const QDate& to = QDate(2024, 6, 30)) {
        o.from = from;
        o.to = to;
        return o;
    };
    const Case cases[] = {
        // Exchange difference (rate 0), zero line and the line after the range are left out.
        {"bank account",
         statement(QStringLiteral("1041")),
         {open, "1041|DEPOSITO INICIAL|1000.00|0.00|1000.00", "1041|PAGO PROVEEDOR|0.00|250.50|749.50"}},
        // Due-date order across accounts; the dollar line at the day's rate.
        {"concept",
         statement(QStringLiteral("10"), 1, QStringLiteral("000")),
         {open, "1041|DEPOSITO INICIAL|1000.00|0.00|1000.00", "1042|DEPOSITO DOLARES|375.10|0.00|1375.10",
          "1041|PAGO PROVEEDOR|0.00|250.50|1124.60"}},
        // Partner lines show the partner's name; equal due dates keep the account order.
        {"every partner, historic",
         statement(kEveryPartner),
         {open, "1212|CLIENTE UNO SAC|300.00|0.00|300.00", "1212|CLIENTE UNO SAC|500.00|0.00|800.00",
          "4212|PROVEEDOR DOS SRL|0.00|800.00|0.00", "1212|CLIENTE UNO SAC|0.00|300.00|-300.00"}},
        {"every partner, pending",
         statement(kEveryPartner, 2),
         {open, "1212|CLIENTE UNO SAC|500.00|0.00|500.00", "4212|PROVEEDOR DOS SRL|0.00|800.00|-300.00"}},
        {"blank code in concept mode",
         statement(kEveryPartner, 2, QStringLiteral("000")),
         {open, "1212|CLIENTE UNO SAC|500.00|0.00|500.00", "4212|PROVEEDOR DOS SRL|0.00|800.00|-300.00"}},
        {"aging drill-down of P1", receivableP1, {open, "1212|CLIENTE UNO SAC|500.00|0.00|500.00"}},
        {"bill status 1",
         status1,
         {open, "1212|CLIENTE UNO SAC|500.00|0.00|500.00", "4212|PROVEEDOR DOS SRL|0.00|800.00|-300.00"}},
        {"banks",
         statement(kBanks, 2),
         {open, "1041|DEPOSITO INICIAL|1000.00|0.00|1000.00", "1042|DEPOSITO DOLARES|375.10|0.00|1375.10",
          "1041|PAGO PROVEEDOR|0.00|250.50|1124.60"}},
        {"payables", statement(kPayable), {open, "4212|PROVEEDOR DOS SRL|0.00|800.00|-800.00"}},
        {"bank account after its first line",
         since(statement(QStringLiteral("1041")), QDate(2024, 1, 10), QDate(2024, 12, 31)),
         {"Saldo Ini.||0.00|0.00|1000.00", "1041|PAGO PROVEEDOR|0.00|250.50|749.50",
          "1041|FUERA DE RANGO|50.00|0.00|799.50"}},
        {"concept with a dollar line before the range",
         since(statement(QStringLiteral("10"), 1, QStringLiteral("000")), QDate(2024, 1, 12)),
         {"Saldo Ini.||0.00|0.00|1375.10", "1041|PAGO PROVEEDOR|0.00|250.50|1124.60"}},
        // A settled document before the range opens the historic statement only.
        {"every partner, historic, later",
         since(statement(kEveryPartner), QDate(2024, 1, 8)),
         {"Saldo Ini.||0.00|0.00|300.00", "1212|CLIENTE UNO SAC|500.00|0.00|800.00",
          "4212|PROVEEDOR DOS SRL|0.00|800.00|0.00", "1212|CLIENTE UNO SAC|0.00|300.00|-300.00"}},
        {"every partner, pending, later",
         since(statement(kEveryPartner, 2), QDate(2024, 1, 8)),
         {open, "1212|CLIENTE UNO SAC|500.00|0.00|500.00", "4212|PROVEEDOR DOS SRL|0.00|800.00|-300.00"}},
        {"income account selects nothing", statement(QStringLiteral("7011")), {open}},
        {"missing account", statement(QStringLiteral("9999")), {open}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(compute(c.options), c.rows);
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(appState().CTEXTO2, QStringLiteral("ESTADO DE CUENTA PRUEBA "));
    EXPECT_EQ(appState().VTIPY, QStringList({"         1"})); // the last case: the opening row alone
    EXPECT_EQ(appState().WDATS, (QList<QList<double>>{{0.0}}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, Statement, ::testing::Values(Kind::MySql, Kind::File),
                         tandoril::testing::kindName);

// The demo company: the fixture's MariaDB books and a file company made with the same options.
using StatementDemoBooks = tandoril::testing::DemoBooksOnBothKinds;

TEST_F(StatementDemoBooks, GiveTheSameRowsOnBothKinds) {
    QTemporaryDir work;
    xbase::Workspace ws;
    const data::WindowTable table{QStringLiteral("TMPECAR"), work.filePath(QStringLiteral("tmpecar")),
                                  QStringLiteral("tmpecar")};
    ws.createTable(table.path, data::localTable(u"tmpecar")->fields);
    appState().WX_TC = Decimal::fromString("3.712");
    struct Case {
        const char* code;
        int mode;
        const char* partner; // null: 15 blanks
    };
    const Case cases[] = {
        {"1042", 1, nullptr}, {"Banco     ", 2, nullptr}, {"          ", 2, nullptr}, {"5001", 1, "000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EcarOptions options;
        options.code = QString::fromLatin1(c.code);
        options.mode = c.mode;
        options.partner = c.partner ? QString::fromLatin1(c.partner) : kAll15;
        options.from = QDate(2024, 1, 1);
        options.to = QDate(2024, 12, 31);
        QStringList rows[2];
        for (const Kind kind : {Kind::MySql, Kind::File}) {
            use(kind);
            ASSERT_TRUE(CALECAR(options, ws, table).ok);
            rows[kind == Kind::File] = tableRows(*ws.find(table.alias));
        }
        EXPECT_GT(rows[0].size(), 1);
        EXPECT_EQ(rows[0], rows[1]);
    }
    ws.closeAll();
    EXPECT_TRUE(boxes.shown.isEmpty());
}

using namespace Qt::StringLiterals;

namespace {

// Every field of every row of a statement table, in record order, as stored (blanks trimmed).
QStringList storedRows(xbase::WorkArea& area) {
    QStringList rows;
    const int fields = area.fieldCount();
    for (std::uint32_t recno = 1; recno <= area.recCount(); ++recno) {
        area.goTo(recno);
        QStringList values;
        for (int field = 1; field <= fields; ++field)
            values << area.text(field).trimmed();
        rows << values.join(u'|');
    }
    return rows;
}

// The statements of the demo books whose rows are kept in c_car_demo_rows.txt: one account, concepts and
// every group code, historic and pending, a partner and a bill status, from the year's start and from later.
std::vector<std::pair<QString, EcarOptions>> referenceStatements(const QString& supplier,
                                                                 const QString& customer) {
    const auto make = [](const char* code, int mode, const QDate& from, const QDate& to,
                         const QString& partner = kAll15, const char* status = "   ") {
        EcarOptions options;
        options.code = QString::fromLatin1(code).leftJustified(10, u' ');
        options.mode = mode;
        options.from = from;
        options.to = to;
        options.partner = partner;
        options.status = QString::fromLatin1(status);
        return options;
    };
    const QDate jan(2024, 1, 1), mar(2024, 3, 31), jun(2024, 6, 30), oct(2024, 10, 1), dec(2024, 12, 31);
    return {
        {"bank account, historic", make("1041", 1, jan, mar)},
        {"dollar bank account, pending, later", make("1042", 2, oct, dec)},
        {"receivable account, historic, later", make("1212", 1, oct, dec)},
        {"payable account of one partner", make("4212", 1, jan, dec, supplier)},
        {"concept, historic", make("5001", 1, jan, mar, QStringLiteral("000"))},
        {"concept, pending, later", make("6001", 2, oct, dec, QStringLiteral("000"))},
        {"every partner, pending", make("", 2, jan, jun)},
        {"banks, historic, later", make("Banco", 1, oct, dec)},
        {"receivables of one partner", make("x Cobrar", 1, jan, dec, customer)},
        {"payables, bill status 1", make("x Pagar", 2, jan, jun, kAll15, "1")},
    };
}

QString referenceFile() {
    return qEnvironmentVariable("TANDORIL_SOURCE_DIR") +
           QStringLiteral("/tests/analysis/c_car_demo_rows.txt");
}

} // namespace

// The statement tables of the demo books, every field of every row, as the computation wrote them before it
// read the lines in chunks; TANDORIL_WRITE_REFERENCE=1 writes the file again from the current computation.
TEST_F(StatementDemoBooks, GiveTheRowsTheyGaveBeforeOnBothKinds) {
    QTemporaryDir work;
    xbase::Workspace ws;
    const data::WindowTable table{QStringLiteral("TMPECAR"), work.filePath(QStringLiteral("tmpecar")),
                                  QStringLiteral("tmpecar")};
    ws.createTable(table.path, data::localTable(u"tmpecar")->fields);
    appState().WX_TC = Decimal::fromString("3.712");
    // A partner of each side with lines in the books.
    const auto partnerOf = [this](const char* account) {
        const sql::Result first = maria->execute(
            QStringLiteral("SELECT min(rut) FROM zep_vou WHERE cuenta=? AND rut>'0' AND tc<>0"),
            {QString::fromLatin1(account)});
        return first.ok ? first.rows.value(0, 0).textOr(QString()).leftJustified(15, u' ') : QString();
    };
    const QString supplier = partnerOf("4212"), customer = partnerOf("1212");
    ASSERT_FALSE(supplier.trimmed().isEmpty() || customer.trimmed().isEmpty());
    QStringList written;
    QFile file(referenceFile());
    const bool rewrite = qEnvironmentVariableIntValue("TANDORIL_WRITE_REFERENCE") == 1;
    QStringList reference;
    if (!rewrite) {
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << qPrintable(file.fileName());
        reference = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    for (const auto& [what, options] : referenceStatements(supplier, customer)) {
        for (const Kind kind : {Kind::MySql, Kind::File}) {
            SCOPED_TRACE(qPrintable(what + (kind == Kind::File ? u", file company"_s : u", MariaDB"_s)));
            use(kind);
            const EcarResult result = CALECAR(options, ws, table);
            ASSERT_TRUE(result.ok);
            QStringList rows{u"# "_s + what};
            rows += storedRows(*ws.find(table.alias));
            // The chart's balances, in due-date order.
            QStringList balances;
            for (const double balance : result.balances)
                balances << QString::number(balance, 'f', 2);
            rows << u"= "_s + balances.join(u' ');
            if (kind == Kind::MySql)
                written += rows;
            const qsizetype at = reference.indexOf(rows.front());
            if (rewrite)
                continue;
            ASSERT_GE(at, 0) << "no reference rows";
            EXPECT_GT(rows.size(), 3);
            for (qsizetype row = 1; row < rows.size(); ++row)
                ASSERT_EQ(rows[row], reference.value(at + row)) << "row " << row;
        }
    }
    ws.closeAll();
    EXPECT_TRUE(boxes.shown.isEmpty());
    if (rewrite) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
        file.write((written.join(u'\n') + u'\n').toUtf8());
    }
}
