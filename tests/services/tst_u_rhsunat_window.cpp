// The fee-receipt import's file dialog offscreen: its title and filter, the chosen file imported (a file of
// the header only ends with "Proceso terminado"), and a dialog left with Esc imports nothing. A file too
// large or of too many lines is refused before its lines are read or kept.

#include "appstate/appstate.h"
#include "schema/bookschema.h"
#include "services/u_rhsunat.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/bookcompany.h"
#include "support/recordingpresenter.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tandoril;

namespace {

// Each test gets fresh books and a small rh.txt in its own temporary folder, which SetUp also
// makes the working directory. The application state points at those books, and the message boxes
// are recorded in m_boxes, where the tests read what the import reported.
class FeeImportDialog : public ::testing::Test {
protected:
    void SetUp() override {
        tandoril::testing::guiApp();
        ASSERT_TRUE(m_dir.isValid());
        // The lambda creates the tables first because the INSERT needs zep_var to exist. The &&
        // stops at the first step that fails.
        m_books =
            tandoril::testing::freshFileBooks(m_dir, QStringLiteral("RH.mdb"), [](sql::Connection& books) {
                sql::Error error;
                return schema::createBooks(books, false, &error) &&
                       tandoril::testing::runOnBooks(
                           books, QStringLiteral("INSERT INTO zep_var (var0, cta16, cta17, "
                                                 "origen3) VALUES ('001', '4241', '4242', '03')"));
            });
        ASSERT_NE(m_books, nullptr);
        tandoril::testing::useCompany(m_books);
        appState().W_MMES = QStringLiteral("03");
        // Kept before the change of directory so that TearDown can go back to it.
        m_previous = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        // The QFile goes out of scope at the end of SetUp, which closes it and puts the header
        // line on disk before a test body runs.
        QFile header(m_dir.filePath(QStringLiteral("rh.txt")));
        ASSERT_TRUE(header.open(QIODevice::WriteOnly));
        header.write("Fecha de Emision|Tipo|Nro|Estado\r\n");
    }
    // Runs before the members are destroyed, so the process has left m_dir by the time
    // QTemporaryDir deletes it.
    void TearDown() override { QDir::setCurrent(m_previous); }

    QTemporaryDir m_dir;
    tandoril::testing::AppStateScope m_scope;
    tandoril::testing::RecordingPresenter m_boxes;
    // Built on m_boxes and therefore declared after it: members are destroyed in reverse order, so
    // the presenter goes first.
    gui::ScopedPresenter m_presenter{m_boxes};
    std::shared_ptr<sql::Connection> m_books;
    QString m_previous;
};

} // namespace

TEST_F(FeeImportDialog, TheChosenFileIsImported) {
    QString title;
    QStringList filters;
    // Has to be set up before U_RHSUNAT, which does not return until its dialog is closed.
    tandoril::testing::whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        dialog->selectFile(m_dir.filePath(QStringLiteral("rh.txt")));
        // Called by name because accept is protected in QFileDialog, and queued so that it runs
        // from the event loop, not inside this callback.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    services::U_RHSUNAT();
    EXPECT_EQ(title, QStringLiteral("Seleccionar el Archivo"));
    EXPECT_EQ(filters, QStringList{"Archivo (*.txt *.TXT)"});
    EXPECT_EQ(appState().CRUTA, m_dir.filePath(QStringLiteral("rh.txt")));
    ASSERT_FALSE(m_boxes.shown.isEmpty());
    EXPECT_EQ(m_boxes.shown.first().text, QStringLiteral("Proceso terminado"));
    // The table is created even though the file holds no receipt.
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("rhsunat.dbf"))));
}

TEST_F(FeeImportDialog, LeftWithoutAFile) {
    tandoril::testing::whenModal([](QWidget* modal) { modal->close(); });
    services::U_RHSUNAT();
    EXPECT_TRUE(m_boxes.shown.isEmpty());
}

TEST_F(FeeImportDialog, AFileTooLargeIsNotRead) {
    const QString path = m_dir.filePath(QStringLiteral("big.txt"));
    // The resize fixes the exact length after the text: "h\n" with size 1001 gives 2 bytes of text
    // and 999 zero bytes.
    const auto write = [&](const QByteArray& bytes, qint64 size) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        ASSERT_TRUE(out.resize(size)); // a sparse file: large, cheap
    };
    // Bytes first, then lines. The first case breaks only the size with 1001 bytes, the second
    // only the lines, with 11 in 22 bytes.
    const services::FeeReceiptLimits low{1000, 10};
    const struct {
        const char* name;
        QByteArray bytes;
        qint64 size;
        services::FeeReceiptLimits limits;
        const char* reason;
    } cases[] = {
        {"bound set low, size", "h\n", 1001, low, "tiene 1001 bytes"},
        {"bound set low, lines", QByteArray("h\n").repeated(11), 22, low, "tiene 11 líneas"},
        {"200 MB", "h\n", 200LL * 1000 * 1000, {}, "tiene 200000000 bytes"},
        {"1 MiB of line ends", QByteArray(1 << 20, '\n'), 1 << 20, {}, "tiene 1048576 líneas"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before each case, so the last check shows that this refused import did not
        // create it.
        QFile::remove(m_dir.filePath(QStringLiteral("rhsunat.dbf")));
        m_boxes.shown.clear();
        write(c.bytes, c.size);
        const services::FeeReceiptImport result = services::importFeeReceipts(path, c.limits);
        EXPECT_TRUE(result.refused);
        ASSERT_EQ(m_boxes.shown.size(), 1);
        EXPECT_TRUE(m_boxes.shown[0].text.startsWith(path + QStringLiteral(": El archivo ")))
            << qPrintable(m_boxes.shown[0].text);
        EXPECT_TRUE(m_boxes.shown[0].text.contains(QString::fromUtf8(c.reason)))
            << qPrintable(m_boxes.shown[0].text);
        EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("rhsunat.dbf"))));
    }
    // Within the low bound it is read.
    write(QByteArray("h\n").repeated(10), 20);
    m_boxes.shown.clear();
    // Ten lines are exactly the line bound of low, so the bound itself is still accepted.
    EXPECT_FALSE(services::importFeeReceipts(path, low).refused);
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("rhsunat.dbf"))));
}
