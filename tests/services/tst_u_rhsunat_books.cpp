// The fee-receipt import into small books of the fixture's MariaDB and of a file company alike: three paid
// receipts of the month after a counter of 41 become vouchers 42 to 44 of three lines each at the rate of
// each receipt's date, the month totals move by hand-worked amounts, a new issuer becomes a partner (or,
// when the books refuse its row, its receipt is posted without it and the summary says so); each check made
// before posting (a file already imported, an account that takes no postings, a business unit that does not
// exist, a date without rate, a missing file) posts nothing; and a receipt whose commit's answer was lost is
// told as the books hold it, or as perhaps posted.

#include "appstate/appstate.h"
#include "data/worktables.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/workspace.h"
#include "schema/bookschema.h"
#include "services/feebooks.h"
#include "services/u_rhsunat.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/bookcompany.h"
#include "support/lostcommit.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tandoril;
using namespace tandoril::services;
using tandoril::testing::runOnBooks;
using tandoril::testing::writeFeeBooks;

namespace {

// Columns 1 to 16 of a receipt line and what follows.
QString receipt(const QString& date, const QString& numero, const QString& rut, const QString& name,
                const QString& currency, const QString& amounts, const QString& tail) {
    return QStringList{date, "RH", numero, "CANCELADO",          "RUC", rut,
                       name, "",   "",     "Asesoria " + numero, "",    currency}
               .join(u'|') +
           u'|' + amounts + tail;
}

class FeeImportBooks : public ::testing::TestWithParam<sql::Kind> {
protected:
    void SetUp() override {
        tandoril::testing::coreApp();
        ASSERT_TRUE(m_dir.isValid());
        xbase::Workspace::instance().closeAll();
        QString failure;
        m_books =
            GetParam() == sql::Kind::MySql
                ? tandoril::testing::freshMariaBooks(QStringLiteral("tandoril_rhsunat"), writeFeeBooks,
                                                     &failure)
                : tandoril::testing::freshFileBooks(m_dir, QStringLiteral("RH.mdb"), writeFeeBooks, &failure);
        ASSERT_NE(m_books, nullptr) << failure.toStdString();
        tandoril::testing::useCompany(m_books);
        AppState& state = appState();
        state.RUTA = state.TMPRUTA = data::workFolder(m_dir.path());
        ASSERT_TRUE(data::CREATMP(state.RUTA));
        state.W_USER = QStringLiteral("ANA  ");
        state.W_MMES = QStringLiteral("03");
        state.VALIH = QStringLiteral("40172");
        m_previous = QDir::currentPath();
        QDir::setCurrent(m_dir.path()); // rhsunat is made in the current folder
    }
    void TearDown() override {
        QDir::setCurrent(m_previous);
        xbase::Workspace::instance().closeAll();
    }

    // A file of the header and these lines, in Windows-1252 (or UTF-8 without a mark) with CR LF.
    QString file(const QStringList& lines, const QString& name = QStringLiteral("rh.txt"),
                 bool utf8 = false) {
        QByteArray bytes = "Fecha de Emision|Tipo|Nro|Estado|...\r\n";
        for (const QString& line : lines)
            bytes += (utf8 ? line.toUtf8() : text::toCp1252(line)) + "\r\n";
        const QString path = m_dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    QStringList rows(const QString& statement) {
        const sql::Result result = m_books->execute(statement);
        EXPECT_TRUE(result.ok) << result.error.report().toStdString();
        QStringList out;
        for (qsizetype row = 0; row < result.rows.rowCount(); ++row) {
            QStringList values;
            for (int column = 0; column < result.rows.columnCount(); ++column) {
                const sql::Value value = result.rows.value(row, column);
                values << (value.isNull() ? QStringLiteral("NULL") : value.toString().trimmed());
            }
            out << values.join(u'|');
        }
        return out;
    }
    QString counter() { return rows(QStringLiteral("SELECT numero03 FROM zep_to WHERE tov='03'")).value(0); }
    QString lineCount() { return rows(QStringLiteral("SELECT COUNT(*) FROM zep_vou")).value(0); }

    const QStringList m_good = {
        receipt("05/03/2026", "E001-1", "10203040", "PEREZ LOPEZ JUAN", "SOLES", "1000|80|920|0.00",
                "|6321|0101"),
        receipt("05/03/2026", "E001-2", "10203040", "PEREZ LOPEZ JUAN", "SOLES", "500|40|460|0.00", "|6321|"),
        receipt("11/03/2026", "E001-9", "10999999", "GARCIA RUIZ ANA MARIA", "DOLARES AMERICANOS",
                "1000|80|920|0.00", "|6321|0101"),
        receipt("12/03/2026", "E001-4", "10203040", "PEREZ LOPEZ JUAN", "SOLES", "200|16|184|0", "|"),
        receipt("12/03/2026", "E001-3", "10203040", "PEREZ LOPEZ JUAN", "SOLES", "200|16|184|50.00", "|6321"),
    };
    QTemporaryDir m_dir;
    tandoril::testing::AppStateScope m_scope;
    tandoril::testing::RecordingPresenter m_boxes;
    gui::ScopedPresenter m_presenter{m_boxes};
    std::shared_ptr<sql::Connection> m_books;
    QString m_previous;
};

QStringList texts(const QList<gui::MessageRequest>& boxes) {
    QStringList out;
    for (const gui::MessageRequest& box : boxes)
        out << box.text;
    return out;
}

} // namespace

TEST_P(FeeImportBooks, PaidReceiptsOfTheMonthBecomeVouchers) {
    const FeeReceiptImport result = importFeeReceipts(file(m_good));
    EXPECT_FALSE(result.refused);
    EXPECT_EQ(result.vouchers, (QList<int>{42, 43, 44}));
    EXPECT_EQ(counter(), QStringLiteral("44"));
    EXPECT_EQ(result.notPosted, (QStringList{"Línea 5, RH E001-4: falta la cuenta de gasto",
                                             "Línea 6, RH E001-3: RH pendiente de pago"}));

    EXPECT_EQ(
        rows(QStringLiteral("SELECT vou, t, mesv, cuenta, debe, haber, moneda, tc, tl, doc, ecar, numero, "
                            "rut, cc, neto, neto3, glosa, fechad, fechav FROM zep_vou ORDER BY vou, mtv")),
        (QStringList{
            "42|03|03|6321|1000|0|S|3.5||02|1|E001-1|10203040|0101|0|0|Asesoria "
            "E001-1|05/03/2026|05/03/2026",
            "42|03|03|40172|0|80|S|3.5|H|02|1|E001-1|10203040||920|80|Asesoria "
            "E001-1|05/03/2026|05/03/2026",
            "42|03|03|4241|0|920|S|3.5||02|1|E001-1|10203040||0|0|Asesoria "
            "E001-1|05/03/2026|05/03/2026",
            "43|03|03|6321|500|0|S|3.5||02|1|E001-2|10203040||0|0|Asesoria "
            "E001-2|05/03/2026|05/03/2026",
            "43|03|03|40172|0|40|S|3.5|H|02|1|E001-2|10203040||460|40|Asesoria "
            "E001-2|05/03/2026|05/03/2026",
            "43|03|03|4241|0|460|S|3.5||02|1|E001-2|10203040||0|0|Asesoria "
            "E001-2|05/03/2026|05/03/2026",
            "44|03|03|6321|1000|0|D|3.6||02|1|E001-9|10999999|0101|0|0|Asesoria "
            "E001-9|11/03/2026|11/03/2026",
            "44|03|03|40172|0|80|D|3.6|H|02|1|E001-9|10999999||920|80|Asesoria "
            "E001-9|11/03/2026|11/03/2026",
            "44|03|03|4242|0|920|D|3.6||02|1|E001-9|10999999||0|0|Asesoria "
            "E001-9|11/03/2026|11/03/2026",
        }));
    // Local amounts: 1000 + 500 + 1000 dollars at 3.6; withheld 80 + 40 + 80 x 3.6.
    EXPECT_EQ(rows(QStringLiteral("SELECT cuenta, debe03, haber03 FROM zep_plan WHERE cuenta IN "
                                  "('6321','40172','4241','4242') ORDER BY cuenta")),
              (QStringList{"40172|0|408", "4241|0|1380", "4242|0|3312", "6321|5100|0"}));
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT rut, codigo, rs, ape1, ape2, nom1, nom2, tipo, pnj FROM zep_pc ORDER BY rut")),
              (QStringList{"10203040|10203040|PEREZ LOPEZ JUAN|NULL|NULL|NULL|NULL|NULL|NULL",
                           "10999999|10999999|GARCIA RUIZ ANA MARIA|GARCIA|RUIZ|ANA|MARIA|6|6"}));
    // The new issuer's balance moves as the existing one's: both are partners before their vouchers post.
    EXPECT_EQ(rows(QStringLiteral("SELECT rut, saldos, saldod FROM zep_pc ORDER BY rut")),
              (QStringList{"10203040|-1380|NULL", "10999999|NULL|-920"}));
    EXPECT_EQ(texts(m_boxes.shown),
              (QStringList{
                  "Falta cuenta de gasto al RH E001-4", "Proceso terminado",
                  "Recibos por honorarios registrados: 3 (vouchers 42 al 44).\nNo registrados:\n"
                  "Línea 5, RH E001-4: falta la cuenta de gasto\nLínea 6, RH E001-3: RH pendiente de pago"}));

    // The same file again: every receipt is in the books already, nothing more is posted.
    m_boxes.shown.clear();
    const FeeReceiptImport again = importFeeReceipts(file(m_good));
    EXPECT_TRUE(again.refused);
    EXPECT_TRUE(again.vouchers.isEmpty());
    EXPECT_EQ(counter(), QStringLiteral("44"));
    EXPECT_EQ(lineCount(), QStringLiteral("9"));
    EXPECT_EQ(
        texts(m_boxes.shown),
        QStringList{"No se importó ningún recibo por honorarios:\nEl RH E001-1 de 10203040 ya está en los "
                    "libros\nEl RH E001-2 de 10203040 ya está en los libros\nEl RH E001-9 de 10999999 ya "
                    "está en los libros"});
}

TEST_P(FeeImportBooks, RefusedBeforeAnythingIsPosted) {
    const std::pair<QString, const char*> cases[] = {
        {receipt("05/03/2026", "E001-5", "10203040", "PEREZ LOPEZ JUAN", "SOLES", "100|8|92|0", "|63"),
         "La cuenta 63 no existe o no acepta movimientos (RH E001-5)"},
        {receipt("05/03/2026", "E001-5", "10203040", "PEREZ LOPEZ JUAN", "SOLES", "100|8|92|0", "|6399"),
         "La cuenta 6399 no existe o no acepta movimientos (RH E001-5)"},
        {receipt("05/03/2026", "E001-5", "10203040", "PEREZ LOPEZ JUAN", "SOLES", "100|8|92|0", "|6321|0999"),
         "La unidad de negocio 0999 no existe (RH E001-5)"},
        {receipt("06/03/2026", "E001-5", "10203040", "PEREZ LOPEZ JUAN", "SOLES", "100|8|92|0", "|6321"),
         "No hay tipo de cambio de venta del 06/03/2026 (RH E001-5)"},
        {receipt("05/03/2026", "E001-1", "10203040", "PEREZ LOPEZ JUAN", "SOLES", "100|8|92|0", "|6321"),
         "El RH E001-1 de 10203040 está más de una vez en el archivo"},
        // Receipts that cannot be posted as written, a new issuer's among them.
        {receipt("05/03/2026", "E001-5", "10777777", "ROJAS DIAZ EVA", "SOLES", "1000|80|800|0", "|6321"),
         "Línea 7 del archivo, RH E001-5: el importe neto 800.00 no es el bruto 1000.00 menos la retención "
         "80.00"},
        {receipt("05/03/2026", "E001-5", "10777777", "ROJAS DIAZ EVA", "SOLES", "0|0|0|0", "|6321"),
         "Línea 7 del archivo, RH E001-5: el importe bruto 0.00 no es mayor que cero"},
        {receipt("05/03/2026", "E001-5", "10777777", "ROJAS DIAZ EVA", "SOLES", "|||0", "|6321"),
         "Línea 7 del archivo, RH E001-5: falta el importe bruto"},
        {receipt("05/03/2026", "E001-5", "10777777", "ROJAS DIAZ EVA", "SOLES", "100.005|0|100.005|0",
                 "|6321"),
         "Línea 7 del archivo, RH E001-5: el importe bruto \"100.005\" tiene más de dos decimales"},
        {receipt("05/03/2026", "E001-5", "10777777",
                 "ROJAS\x01"
                 "DIAZ EVA",
                 "SOLES", "100|8|92|0", "|6321"),
         "Línea 7 del archivo, RH E001-5: el nombre del emisor tiene caracteres de control"},
    };
    for (const auto& [bad, refusal] : cases) {
        SCOPED_TRACE(refusal);
        m_boxes.shown.clear();
        // The good receipts come first: none of them is posted either.
        const FeeReceiptImport result = importFeeReceipts(file(m_good + QStringList{bad}));
        EXPECT_TRUE(result.refused);
        EXPECT_EQ(result.notPosted, QStringList{QString::fromUtf8(refusal)});
        EXPECT_EQ(texts(m_boxes.shown),
                  QStringList{QStringLiteral("No se importó ningún recibo por honorarios:\n") +
                              QString::fromUtf8(refusal)});
        EXPECT_EQ(counter(), QStringLiteral("41"));
        EXPECT_EQ(lineCount(), QStringLiteral("0"));
        EXPECT_EQ(rows(QStringLiteral("SELECT rut FROM zep_pc")), QStringList{"10203040"});
    }

    m_boxes.shown.clear();
    EXPECT_TRUE(importFeeReceipts(m_dir.filePath(QStringLiteral("missing.txt"))).refused);
    EXPECT_EQ(texts(m_boxes.shown), QStringList{"No esta el archivo"});
}

// A voucher the books then refuse (a trigger here) leaves no partner row made for it.
TEST_P(FeeImportBooks, ARefusedVoucherLeavesNoNewPartner) {
    const QString trigger =
        GetParam() == sql::Kind::MySql
            ? QStringLiteral("CREATE TRIGGER refuse_e0019 BEFORE INSERT ON zep_vou FOR EACH ROW BEGIN IF "
                             "rtrim(NEW.numero) = 'E001-9' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                             "'refused'; END IF; END")
            : QStringLiteral("CREATE TRIGGER refuse_e0019 BEFORE INSERT ON zep_vou WHEN rtrim(NEW.numero) = "
                             "'E001-9' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ASSERT_TRUE(runOnBooks(*m_books, trigger));
    const FeeReceiptImport result = importFeeReceipts(file(m_good));
    EXPECT_EQ(result.vouchers, (QList<int>{42, 43}));
    ASSERT_EQ(result.notPosted.size(), 3) << qPrintable(result.notPosted.join(u"\n"));
    EXPECT_TRUE(result.notPosted[0].startsWith(QStringLiteral("Línea 4, RH E001-9: no se pudo registrar")))
        << qPrintable(result.notPosted.join(u"\n"));
    EXPECT_EQ(rows(QStringLiteral("SELECT rut, saldos FROM zep_pc ORDER BY rut")),
              QStringList{"10203040|-1380"});
}

// The connection lost at a voucher's commit, on MariaDB: whatever the books then hold, the new issuer's
// partner row is there exactly when its voucher is.
class FeeImportLostCommit : public FeeImportBooks {};

TEST_P(FeeImportLostCommit, TheNewPartnerIsInTheBooksExactlyWhenItsVoucherIs) {
    using Loss = tandoril::testing::CommitLosingConnection::Loss;
    const auto books = std::make_shared<tandoril::testing::CommitLosingConnection>(m_books);
    tandoril::testing::useCompany(books);
    const struct {
        const char* rut;
        Loss loss;
        int unreachable;
        QList<int> vouchers;
        const char* told; // the end of the words on the receipt
        const char* lines;
        const char* partner; // its row with its dollar balance
    } cases[] = {
        {"10000001",
         Loss::AfterTheCommit,
         0,
         {42},
         "Revisados los libros, quedó registrado.",
         "3",
         "10000001|-920"},
        // The books cannot be read back at once: not known, and the voucher is in them with its partner.
        {"10000002", Loss::AfterTheCommit, 1, {}, "antes de volver a intentarlo.", "3", "10000002|-920"},
        {"10000003", Loss::BeforeTheCommit, 0, {}, "no quedó registrado: no se grabó nada.", "0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rut);
        m_boxes.shown.clear();
        const QString rut = QString::fromLatin1(c.rut);
        books->loseConnectionAfterNextCommit(c.loss, c.unreachable);
        const FeeReceiptImport result = importFeeReceipts(file({receipt(
            "11/03/2026", "E" + rut, rut, "GARCIA RUIZ ANA MARIA", "DOLARES", "1000|80|920|0.00", "|6321")}));
        EXPECT_EQ(result.vouchers, c.vouchers);
        const QString told = texts(m_boxes.shown).value(0).section(QStringLiteral("\n\n"), 0, 0);
        EXPECT_TRUE(told.endsWith(QString::fromUtf8(c.told))) << qPrintable(told);
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM zep_vou WHERE rut='%1'").arg(rut)),
                  QStringList{c.lines});
        EXPECT_EQ(rows(QStringLiteral("SELECT rut, saldod FROM zep_pc WHERE rut='%1'").arg(rut)).join(u'\n'),
                  QString::fromLatin1(c.partner));
    }
}

// The second of three receipts loses the answer to its commit and the books cannot be read back at once:
// the server has done it, so it is named as perhaps posted (never as not posted), with what to look at
// before importing again, which would refuse the file whole.
TEST_P(FeeImportLostCommit, AReceiptThatMayBeInTheBooksIsNamedAsSuch) {
    const auto books = std::make_shared<tandoril::testing::CommitLosingConnection>(m_books);
    tandoril::testing::useCompany(books);
    books->loseConnectionAfterNextCommit(tandoril::testing::CommitLosingConnection::Loss::AfterTheCommit, 1,
                                         1);
    const FeeReceiptImport result = importFeeReceipts(file(m_good));
    EXPECT_EQ(result.vouchers, QList<int>{42});
    EXPECT_TRUE(result.stopped);
    EXPECT_TRUE(result.notPosted.isEmpty()) << qPrintable(result.notPosted.join(u'\n'));
    EXPECT_EQ(
        texts(m_boxes.shown),
        (QStringList{
            "Se perdió la conexión con la base de datos al confirmar la grabación del voucher 43 del "
            "origen 03 en el mes 03 y no se pudo volver a leer los libros: no se sabe si quedó "
            "registrado. Revise en los libros el voucher 43 del origen 03 en el mes 03 (claves ANA  "
            "03200003 a ANA  03200005) antes de volver a intentarlo.\n\nLa importación se detuvo: el "
            "mismo error se repetiría en los recibos siguientes. Se registró 1 recibo por honorarios "
            "(voucher 42); no se sabe si quedó registrado el RH E001-2 (línea 3, voucher 43), y el "
            "recibo siguiente no se intentó. Revise en los libros si está el voucher 43 antes de volver "
            "a importar, e importe solo los recibos que faltan: los registrados ya están en los libros.",
            "Proceso terminado",
            "Recibos por honorarios registrados: 1 (voucher 42).\nNo se sabe si quedó registrado "
            "(revíselo en los libros antes de volver a importar):\nLínea 3, RH E001-2: voucher 43\nLa "
            "importación se detuvo: el recibo siguiente no se intentó."}));
    // The books, read again: the receipt is in them whole.
    EXPECT_EQ(rows(QStringLiteral("SELECT vou, COUNT(*) FROM zep_vou GROUP BY vou ORDER BY vou")),
              (QStringList{"42|3", "43|3"}));
    EXPECT_EQ(counter(), QStringLiteral("43"));
}

INSTANTIATE_TEST_SUITE_P(OnMariaDb, FeeImportLostCommit, ::testing::Values(sql::Kind::MySql),
                         tandoril::testing::kindName);

// The books refuse a new issuer's partner row (a trigger here): its receipt is posted all the same, without
// the row, and the summary names the issuer.
TEST_P(FeeImportBooks, ARefusedIssuerRowLeavesItsReceiptPosted) {
    const bool maria = GetParam() == sql::Kind::MySql;
    ASSERT_TRUE(runOnBooks(
        *m_books,
        maria ? QStringLiteral("CREATE TRIGGER refuse_issuer BEFORE INSERT ON zep_pc FOR EACH ROW BEGIN "
                               "IF rtrim(NEW.rut) = '10999999' THEN SIGNAL SQLSTATE '45000' SET "
                               "MESSAGE_TEXT = 'refused'; END IF; END")
              : QStringLiteral("CREATE TRIGGER refuse_issuer BEFORE INSERT ON zep_pc WHEN rtrim(NEW.rut) "
                               "= '10999999' BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    const FeeReceiptImport result = importFeeReceipts(file(m_good));
    EXPECT_EQ(result.vouchers, (QList<int>{42, 43, 44}));
    EXPECT_EQ(rows(QStringLiteral("SELECT vou, COUNT(*) FROM zep_vou GROUP BY vou ORDER BY vou")),
              (QStringList{"42|3", "43|3", "44|3"}));
    EXPECT_EQ(counter(), QStringLiteral("44"));
    EXPECT_EQ(rows(QStringLiteral("SELECT rut, saldos FROM zep_pc ORDER BY rut")),
              QStringList{"10203040|-1380"});
    EXPECT_EQ(
        texts(m_boxes.shown),
        (QStringList{"Falta cuenta de gasto al RH E001-4", "Proceso terminado",
                     "Recibos por honorarios registrados: 3 (vouchers 42 al 44).\nLínea 4, RH E001-9 "
                     "(voucher 44): no se pudo agregar el emisor 10999999 a los clientes y proveedores.\nNo "
                     "registrados:\nLínea 5, RH E001-4: falta la cuenta de gasto\nLínea 6, RH E001-3: RH "
                     "pendiente de pago"}));
}

// A refusal of the issuer's row that the receipt cannot go on from refuses the receipt whole: on MariaDB one
// that would repeat (a full table, as a trigger says it), which stops the import there; on a file company
// one that ends the transaction (a trigger's ROLLBACK), after which nothing of the receipt may be written.
TEST_P(FeeImportBooks, AnIssuerRowRefusalThatEndsTheReceipt) {
    const bool maria = GetParam() == sql::Kind::MySql;
    ASSERT_TRUE(runOnBooks(
        *m_books, maria ? QStringLiteral("CREATE TRIGGER full_partners BEFORE INSERT ON zep_pc FOR EACH ROW "
                                         "SIGNAL SQLSTATE 'HY000' SET MYSQL_ERRNO = 1114, MESSAGE_TEXT = "
                                         "'The table ''zep_pc'' is full'")
                        : QStringLiteral("CREATE TRIGGER end_partners BEFORE INSERT ON zep_pc BEGIN SELECT "
                                         "RAISE(ROLLBACK, 'refused'); END")));
    const FeeReceiptImport result = importFeeReceipts(file(m_good));
    EXPECT_EQ(result.vouchers, (QList<int>{42, 43}));
    EXPECT_EQ(result.stopped, maria);
    EXPECT_TRUE(result.issuersNotAdded.isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT vou, COUNT(*) FROM zep_vou GROUP BY vou ORDER BY vou")),
              (QStringList{"42|3", "43|3"}));
    EXPECT_EQ(counter(), QStringLiteral("43"));
    EXPECT_EQ(rows(QStringLiteral("SELECT rut, saldos, saldod FROM zep_pc")),
              QStringList{"10203040|-1380|NULL"});
    ASSERT_FALSE(result.notPosted.isEmpty());
    EXPECT_TRUE(result.notPosted[0].startsWith(QStringLiteral("Línea 4, RH E001-9: no se pudo registrar: ")))
        << qPrintable(result.notPosted[0]);
    if (maria) {
        EXPECT_EQ(texts(m_boxes.shown).value(0),
                  sql::advice(sql::ErrorKind::Full) +
                      QStringLiteral("\nThe table 'zep_pc' is full\n\nSe registraron 2 recibos por "
                                     "honorarios (vouchers 42 y 43); el RH E001-9 (línea 4) no se pudo "
                                     "registrar. Corrija la causa e importe solo los recibos que faltan: los "
                                     "registrados ya están en los libros."));
    }
}

TEST_P(FeeImportBooks, AFileInUtf8WithoutAMark) {
    const FeeReceiptImport result =
        importFeeReceipts(file({receipt("05/03/2026", "E001-1", "10888888", "PEÑA ROJAS LUIS ÁNGEL", "SOLES",
                                        "100|8|92|0", "|6321")},
                               QStringLiteral("rh.txt"), true));
    EXPECT_EQ(result.vouchers, QList<int>{42});
    EXPECT_EQ(rows(QStringLiteral("SELECT rs, ape1, nom2, saldos FROM zep_pc WHERE rut='10888888'")),
              QStringList{"PEÑA ROJAS LUIS ÁNGEL|PEÑA|ÁNGEL|-92"});
}

TEST_P(FeeImportBooks, OnlyTheHeaderWritesTheCounterUnchanged) {
    const FeeReceiptImport result = importFeeReceipts(file({}));
    EXPECT_FALSE(result.refused);
    EXPECT_TRUE(result.vouchers.isEmpty());
    EXPECT_EQ(counter(), QStringLiteral("41"));
    EXPECT_EQ(texts(m_boxes.shown),
              (QStringList{"Proceso terminado", "No se registró ningún recibo por honorarios."}));
}

INSTANTIATE_TEST_SUITE_P(BothKinds, FeeImportBooks, ::testing::Values(sql::Kind::MySql, sql::Kind::File),
                         tandoril::testing::kindName);
