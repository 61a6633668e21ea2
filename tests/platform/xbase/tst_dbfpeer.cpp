// Other programs read the tables we write and write tables we read: python3-dbf stands in for them.
#include "xbasetest.h"

#include <QProcess>

using namespace tandoril::xbase;
using namespace tandoril::xbase::testing;

namespace {

// Runs the peer script; its output lines, or a failure with what it wrote to stderr.
QStringList peer(const char* command, const QString& file) {
    QProcess process;
    process.start(QStringLiteral(PYTHON3), {QStringLiteral(DBFPEER), QString::fromLatin1(command), file});
    // Waits up to two minutes; a script that never started also gives false here, and the exit
    // status is then not consulted.
    const bool finished = process.waitForFinished(120000);
    // The ASSERT macros need a function returning void, so a failure is recorded here and the
    // caller goes on with whatever output there was.
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class DbfPeer : public XbaseTest {};

TEST_F(DbfPeer, AnotherProgramReadsOurTextAsWindows1252) {
    createAccounts();
    WorkArea& t = ws.use(path("cuentas"), QStringLiteral("c"));
    addRows(t, {{"101", "Año", "1234.5"}, {"102", "Ñandú", "-0.25"}, {"103", "borrada", "0"}});
    t.goTo(1);
    t.setDate("fecha", QDate(2024, 12, 31));
    t.setLogical("activo", true);
    t.goTo(2);
    t.setLogical("activo", false);
    t.goTo(3);
    t.deleteRow();
    ws.close("c");
    // The script marks a deleted row with an asterisk. The third row's date and logical were never
    // set and come out empty, whereas the second row's logical, set to false, prints F.
    EXPECT_EQ(peer("dump", path("cuentas.dbf")),
              (QStringList{QStringLiteral("101|Año|1234.50|2024-12-31|T"),
                           QStringLiteral("102|Ñandú|-0.25||F"), QStringLiteral("*103|borrada|0.00||")}));
}

TEST_F(DbfPeer, MemoTablesOfAnotherProgramAreReadAndRewrittenWithTheirMemos) {
    peer("memo", path("notas.dbf"));
    ASSERT_EQ(readFile(path("notas.dbf")).at(0), '\x83');
    // Kept to prove later that rewriting the table leaves the memo file untouched, byte for byte.
    const QByteArray memos = readFile(path("notas.dbt"));
    ASSERT_FALSE(memos.isEmpty());
    WorkArea& t = ws.use(path("notas"), QStringLiteral("n"));
    // The memo column, which the script prints second, is not among the fields, so callers cannot
    // see it or set it.
    EXPECT_EQ(t.fields(), (std::vector<FieldSpec>{{QStringLiteral("CODIGO"), FieldType::Character, 5, 0},
                                                  {QStringLiteral("NOMBRE"), FieldType::Character, 12, 0},
                                                  {QStringLiteral("MONTO"), FieldType::Numeric, 8, 2},
                                                  {QStringLiteral("FECHA"), FieldType::Date, 8, 0}}));
    EXPECT_EQ(codes(t),
              (QStringList{QStringLiteral("A0001"), QStringLiteral("B0002"), QStringLiteral("C0003")}));
    t.goTo(2);
    EXPECT_EQ(t.text("nombre"), QStringLiteral("Ñandú       "));
    EXPECT_EQ(t.number("monto"), dec("-3"));
    t.goTo(3);
    EXPECT_EQ(t.date("fecha"), QDate(1999, 12, 31));

    t.goTo(1);
    // The edited row must keep its link to the memo, although fields() does not list that column.
    t.setText("nombre", QStringLiteral("Peña Ruiz"));
    ASSERT_TRUE(t.tryAppend());
    t.setText("codigo", QStringLiteral("D0004"));
    t.setText("nombre", QStringLiteral("Año nuevo"));
    ws.close("n");
    EXPECT_EQ(readFile(path("notas.dbf")).at(0), '\x83');
    EXPECT_EQ(readFile(path("notas.dbt")), memos);
    // The first row shows the new name beside its old memo, and the appended row has an empty
    // memo.
    EXPECT_EQ(peer("dump", path("notas.dbf")),
              (QStringList{QStringLiteral("A0001|Primera nota del año|Peña Ruiz|12.50|2024-01-31"),
                           QStringLiteral("B0002||Ñandú|-3.00|"),
                           QStringLiteral("C0003|Otra nota|Zeta|0.00|1999-12-31"),
                           QStringLiteral("D0004||Año nuevo||")}));
}
