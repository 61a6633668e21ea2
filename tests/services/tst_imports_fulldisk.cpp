// The imports on a full disk (a small file system of the test's own): the fee-receipt import stops at the
// first receipt the books cannot take for want of room, saying how many were posted and which was the first
// not posted, instead of trying every receipt after it; the XML import says it could not write its table and
// leaves the table as it was.

#include "appstate/appstate.h"
#include "data/worktables.h"
#include "platform/xbase/workspace.h"
#include "services/feebooks.h"
#include "services/u_leexml.h"
#include "services/u_rhsunat.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/bookcompany.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"
#include "support/smalldisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tandoril;
using tandoril::testing::SmallDisk;
using tandoril::testing::writeFeeBooks;

namespace {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class FullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        tandoril::testing::guiApp();
        xbase::Workspace::instance().closeAll();
        if (!disk.mounted())
            GTEST_SKIP() << "mounting a small file system needs root";
        m_previous = QDir::currentPath();
    }
    void TearDown() override {
        xbase::Workspace::instance().closeAll();
        tandoril::testing::useCompany(nullptr);
        if (!m_previous.isEmpty())
            QDir::setCurrent(m_previous);
    }

    SmallDisk disk{4 * 1024};
    QTemporaryDir local; // the installation and work folders, on a disk with room
    tandoril::testing::AppStateScope scope;
    tandoril::testing::RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
    QString m_previous;
};

} // namespace

TEST_F(FullDisk, FeeReceiptImportStopsAtTheFirstReceiptThatFindsNoRoom) {
    const QString path = disk.filePath(QStringLiteral("RH.mdb"));
    QFile(path).open(QIODevice::WriteOnly);
    const std::shared_ptr<sql::Connection> books = sql::open({sql::Kind::File, {}, path, {}, {}}).connection;
    ASSERT_TRUE(books);
    ASSERT_TRUE(writeFeeBooks(*books));
    tandoril::testing::useCompany(books);
    AppState& state = appState();
    state.RUTA = state.TMPRUTA = data::workFolder(local.path());
    ASSERT_TRUE(data::CREATMP(state.RUTA));
    state.W_USER = QStringLiteral("ANA  ");
    state.W_MMES = QStringLiteral("03");
    state.VALIH = QStringLiteral("40172");
    QDir::setCurrent(local.path());

    constexpr int kReceipts = 400;
    QByteArray file = "Fecha de Emision|Tipo|Nro|Estado|...\r\n";
    for (int n = 1; n <= kReceipts; ++n)
        file += "05/03/2026|RH|E001-" + QByteArray::number(n) +
                "|CANCELADO|RUC|10203040|PEREZ LOPEZ JUAN|||Asesoria||SOLES|100|8|92|0.00|6321|\r\n";
    writeFile(local.filePath(QStringLiteral("rh.txt")), file);
    // Room for some receipts, not for all of them.
    ASSERT_TRUE(disk.fill(96));

    const services::FeeReceiptImport result =
        services::importFeeReceipts(local.filePath(QStringLiteral("rh.txt")));
    const auto posted = static_cast<int>(result.vouchers.size());
    EXPECT_TRUE(result.stopped);
    // The room takes several receipts and leaves several untried (the words below are those of many).
    ASSERT_GT(posted, 2);
    EXPECT_LT(posted, kReceipts - 1);
    ASSERT_TRUE(QFile::remove(disk.filePath(QStringLiteral("relleno"))));
    const sql::Result vouchers = books->execute(QStringLiteral("SELECT COUNT(DISTINCT vou) FROM zep_vou"));
    ASSERT_TRUE(vouchers.ok);
    EXPECT_EQ(vouchers.rows.value(0, 0).toDecimal(), text::Decimal(posted));

    // One message for the receipt that found no room, then the end of the import: none for the receipts
    // after it.
    QStringList stops;
    for (const gui::MessageRequest& box : boxes.shown)
        if (box.kind == gui::BoxKind::Stop)
            stops << box.text;
    ASSERT_EQ(stops.size(), 1) << qPrintable(stops.join(u"\n---\n"));
    EXPECT_TRUE(stops[0].startsWith(sql::advice(sql::ErrorKind::Full))) << qPrintable(stops[0]);
    EXPECT_TRUE(
        stops[0].contains(QStringLiteral("Se registraron %1 recibos por honorarios (vouchers 42 al %2); el "
                                         "primero no registrado es el RH E001-%3 (línea %4), y los %5 "
                                         "recibos siguientes no se intentaron.")
                              .arg(posted)
                              .arg(41 + posted)
                              .arg(posted + 1)
                              .arg(posted + 2)
                              .arg(kReceipts - posted - 1)))
        << qPrintable(stops[0]);
    EXPECT_EQ(boxes.shown.size(), 3); // the stop, "Proceso terminado" and the summary
    EXPECT_EQ(result.untried, kReceipts - posted - 1);
    ASSERT_EQ(result.notPosted.size(), 1);
    EXPECT_TRUE(result.notPosted[0].startsWith(
        QStringLiteral("Línea %1, RH E001-%2: no se pudo registrar: ").arg(posted + 2).arg(posted + 1)));
}

TEST_F(FullDisk, XmlImportThatCannotWriteItsTableLeavesItAsItWas) {
    QDir::setCurrent(disk.path()); // the table xml is made in the current folder
    writeFile(local.filePath(QStringLiteral("small.xml")), "<root><a>1</a><b>2</b></root>");
    QByteArray many = "<r>";
    for (int n = 0; n < 5000; ++n)
        many += "<item>" + QByteArray::number(n) + "</item>";
    writeFile(local.filePath(QStringLiteral("many.xml")), many + "</r>");
    ASSERT_TRUE(services::U_LEEXML({QStringLiteral("small.xml")}, local.path()));
    xbase::Workspace::instance().closeAll();
    const QString table = disk.filePath(QStringLiteral("xml.dbf"));
    const QByteArray before = contentOf(table);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(disk.fill(16)); // room for a new table, not for its rows

    EXPECT_FALSE(services::U_LEEXML({QStringLiteral("many.xml")}, local.path()));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].kind, gui::BoxKind::Stop);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(
        QStringLiteral("No se pudo grabar la tabla %1: ").arg(table.chopped(4))))
        << qPrintable(boxes.shown[0].text);
    EXPECT_TRUE(boxes.shown[0].text.endsWith(QStringLiteral("La tabla quedó como estaba.")));
    EXPECT_EQ(xbase::Workspace::instance().find(u"xml"), nullptr);
    EXPECT_EQ(contentOf(table), before);
    EXPECT_EQ(QDir(disk.path()).entryList({QStringLiteral("xml*")}, QDir::Files), QStringList{"xml.dbf"});

    // With room again the same import goes through.
    ASSERT_TRUE(QFile::remove(disk.filePath(QStringLiteral("relleno"))));
    EXPECT_TRUE(services::U_LEEXML({QStringLiteral("many.xml")}, local.path()));
    EXPECT_EQ(xbase::Workspace::instance().find(u"xml")->recCount(), 5001u);
}
