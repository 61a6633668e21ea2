// The print preview of the chart, of "Imp.Pant." and of the grid's own listing on the private print
// server: it opens on the printer chosen last, keeps the one used, and tells what the print system did
// with the job.
#include "appstate/appstate.h"
#include "output/grafico.h"
#include "platform/gui/msgbox.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/printserver.h"
#include "support/recordingpresenter.h"
#include "support/smalldisk.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tandoril::output {
namespace {

using tandoril::testing::TestPrinter;
using tandoril::testing::whenModal;

// Prints from the preview's own print button on the printer the print dialog offers; returns that
// printer's name.
QString printFromPreview(QPrinter& printer, std::function<void(QComboBox&)> choose = {}) {
    // Filled from inside the nested handlers while showChartPreview runs; it is still null at the
    // return if the print dialog did not come up.
    QString offered;
    whenModal([&offered, choose](QWidget* preview) {
        // The handler for the print dialog has to be in place before the action below is
        // triggered, since a modal dialog keeps its caller waiting until it is closed.
        whenModal([&offered, choose](QWidget* dialog) {
            auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
            // Read before `choose` changes the selection, so the result is the printer the dialog
            // opened on and not the one the test picks.
            offered = printers->currentText();
            if (choose)
                choose(*printers);
            static_cast<QDialog*>(dialog)->accept();
        });
        for (QAction* action : preview->findChildren<QAction*>()) {
            if (action->text() == QLatin1String("Print")) {
                action->trigger();
                // Leaves the handler after the first match, which also skips the failure below.
                return;
            }
        }
        // Without a match the preview is rejected as well, so that its modal loop ends and the
        // test fails instead of hanging.
        ADD_FAILURE() << "the preview has no print button";
        static_cast<QDialog*>(preview)->reject();
    });
    showChartPreview(printer, [](QPrinter& target) {
        // The painter lives inside the callback: its destructor ends the painting, which completes
        // the document on the printer before control goes back to the preview.
        QPainter painter(&target);
        painter.drawText(100, 100, QStringLiteral("GASTOS POR UNIDADES DE NEGOCIO"));
    });
    return offered;
}

class PrintPreview : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test here goes on
        // without the private server.
        ASSERT_TRUE(tandoril::testing::useTestPrintServer()) << "the fixture \"cups\" has no print server";
        tandoril::testing::guiApp();
    }
    tandoril::testing::AppStateScope state;
    tandoril::testing::RecordingPresenter presenter;
    // Declared after `presenter`, so it is destroyed first and the presenter outlives its use as
    // the receiver of message boxes.
    gui::ScopedPresenter scope{presenter};
};

// A stopped queue still takes the job, so the user gets an Alert with the reason and not the Stop
// box of a failed print. No `choose` is passed: the dialog is accepted just as it opens.
TEST_F(PrintPreview, OpensOnTheChosenPrinterAndTellsAStoppedOne) {
    TestPrinter stopped(QStringLiteral("graficos"), TestPrinter::State::Stopped,
                        QStringLiteral("papel atascado"));
    appState().printerName = stopped.name();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Impresión de gráficos"));
    printer.setPageOrientation(QPageLayout::Landscape);
    EXPECT_EQ(printFromPreview(printer), stopped.name());
    // The orientation set before the preview has to survive the trip through the print dialog.
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_EQ(presenter.shown[0].kind, gui::BoxKind::Alert);
    // The text joins three sources: the document name set on the QPrinter, the name the test
    // printer reports and, in parentheses, the reason given when it was created.
    EXPECT_EQ(
        presenter.shown[0].text,
        QStringLiteral("\"Impresión de gráficos\" quedó en la cola de la impresora \"%1\", pero la impresora "
                       "está detenida y no imprimirá hasta que la reanuden (papel atascado).")
            .arg(stopped.name()));
    EXPECT_EQ(stopped.jobs(), 1);
}

// The first print starts on `ready` and is switched to `refusing` in the dialog; the second starts
// on `refusing` and is switched back. That shows both what is remembered and where the jobs go.
TEST_F(PrintPreview, TellsARefusedPrintAndKeepsThePrinterUsed) {
    TestPrinter ready(QStringLiteral("pantalla"));
    TestPrinter refusing(QStringLiteral("cerrada"), TestPrinter::State::Refusing,
                         QStringLiteral("sin tóner"));
    appState().printerName = ready.name();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("INFORME DE VENTAS"));
    printFromPreview(
        printer, [&](QComboBox& printers) { printers.setCurrentIndex(printers.findText(refusing.name())); });
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_EQ(presenter.shown[0].kind, gui::BoxKind::Stop);
    EXPECT_EQ(
        presenter.shown[0].text,
        QStringLiteral("No se pudo imprimir \"INFORME DE VENTAS\" en \"%1\": la impresora no acepta trabajos "
                       "(sin tóner).")
            .arg(refusing.name()));
    // The printer picked in the dialog is remembered although it refused the job.
    EXPECT_EQ(appState().printerName, refusing.name());

    // On a printer that takes the job nothing needs saying.
    presenter.shown.clear();
    QPrinter again(QPrinter::HighResolution);
    again.setDocName(QStringLiteral("INFORME DE VENTAS"));
    // The value compared is the printer offered on opening, so it is the refusing one kept from
    // the first print, while the job itself goes to `ready`.
    EXPECT_EQ(
        printFromPreview(
            again, [&](QComboBox& printers) { printers.setCurrentIndex(printers.findText(ready.name())); }),
        refusing.name());
    EXPECT_TRUE(presenter.shown.empty());
    // Exactly one job: the second print's. The first must have left nothing in this queue.
    EXPECT_EQ(ready.jobs(), 1);
}

// A print to a PDF file on a full disk is told as a failure; the earlier file of that name stays as it was
// and nothing is left beside it. With room, the file is written whole and said so.
TEST_F(PrintPreview, APrintToAFileIsWrittenWholeOrNotAtAll) {
    tandoril::testing::SmallDisk disk;
    // Where the small disk cannot be mounted the test is skipped with the reason, not failed.
    if (!disk.mounted())
        GTEST_SKIP() << disk.error.toStdString();
    const QString pdf = disk.filePath(QStringLiteral("grafico.pdf"));
    const QByteArray earlier("el gráfico de ayer");
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(earlier);
    file.close();
    // Used by both prints. It runs inside the print dialog before printFromPreview accepts it, so
    // the handler for the overwrite question is waiting when the accept brings that question up.
    const auto toTheFile = [&pdf](QComboBox& printers) {
        printers.setCurrentIndex(printers.count() - 1); // the dialog's own PDF printer, listed last
        printers.window()->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(pdf);
        whenModal([](QWidget* question) { // "... ya existe. ¿Desea sobrescribirlo?"
            if (auto* box = qobject_cast<QMessageBox*>(question))
                box->button(QMessageBox::Yes)->click();
        });
    };
    // Filled after the earlier file is written, so that file has its contents and just the new
    // print runs out of room.
    ASSERT_TRUE(disk.fill());
    QPrinter full(QPrinter::HighResolution);
    full.setDocName(QStringLiteral("Impresión de gráficos"));
    printFromPreview(full, toTheFile);
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_EQ(presenter.shown[0].kind, gui::BoxKind::Stop);
    // The comparison stops at the colon; the reason that follows is left open and printed if the
    // check fails.
    EXPECT_TRUE(
        presenter.shown[0].text.startsWith(QStringLiteral("No se pudo escribir el archivo %1: ").arg(pdf)))
        << presenter.shown[0].text.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), earlier);
    file.close();
    // An exact list: the old PDF and the filler, so a partial or temporary file left behind would
    // fail here.
    EXPECT_EQ(disk.entries(), QStringList({QStringLiteral("grafico.pdf"), QStringLiteral("relleno")}));

    // Removing the filler gives the room back. The old grafico.pdf is still there, so the second
    // print has to overwrite it too.
    QFile::remove(disk.filePath(QStringLiteral("relleno")));
    presenter.shown.clear();
    QPrinter roomy(QPrinter::HighResolution);
    roomy.setDocName(QStringLiteral("Impresión de gráficos"));
    printFromPreview(roomy, toTheFile);
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_EQ(presenter.shown[0].text,
              QStringLiteral("\"Impresión de gráficos\" se guardó en el archivo PDF \"%1\"; no se envió a "
                             "ninguna impresora.")
                  .arg(pdf));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF begins with this marker, so the old text can no longer be the content.
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
    EXPECT_EQ(disk.entries(), QStringList({QStringLiteral("grafico.pdf")}));
}

} // namespace
} // namespace tandoril::output
