// Printing a report on the private print server: what the user is told is what the print system did with
// the job; the print dialog opens on the printer chosen last; a landscape report on a portrait page
// prints whole.
#include "reporttest.h"

#include "platform/report/layout.h"
#include "platform/report/previewdialog.h"
#include "platform/report/printing.h"
#include "platform/report/renderer.h"
#include "support/printserver.h"
#include "support/recordingpresenter.h"
#include "support/smalldisk.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace tandoril::report::testing {
namespace {

using tandoril::testing::RecordingPresenter;
using tandoril::testing::TestPrinter;
using tandoril::testing::whenModal;

constexpr char kLedger[] = R"(<report version="1" name="Libro">
  <detail height="5"><text x="0" w="120">[data.glosa]</text></detail>
  <page-footer height="8"><text x="0" w="60">Página [page] de [pages]</text></page-footer>
</report>)";

std::shared_ptr<const Document> ledger() {
    return std::make_shared<const Document>(layoutReport(parsed(kLedger), {ledgerSet(1, 3), varSet()}));
}

QComboBox* printerList(QWidget* dialog) {
    return dialog->findChild<QComboBox*>(QStringLiteral("printers"));
}

class ReportPrint : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tandoril::testing::useTestPrintServer()) << "the fixture \"cups\" has no print server";
        guiApp();
    }
    RecordingPresenter presenter;
    gui::ScopedPresenter scope{presenter};
    QTemporaryDir dir;
};

struct PrintCase {
    const char* name;
    TestPrinter::State state;
    const char* reason;
    bool removedWhileOpen;
    PrintOutcome::Kind kind;
    const char* told; // with %1 for the printer's name
    int jobs;
};

const PrintCase kCases[] = {
    {"lista", TestPrinter::State::Ready, "", false, PrintOutcome::Kind::Printed,
     "El reporte se envió a la impresora \"%1\".", 1},
    {"rechaza", TestPrinter::State::Refusing, "en mantenimiento", false, PrintOutcome::Kind::Failed,
     "No se pudo imprimir el reporte en \"%1\": la impresora no acepta trabajos (en mantenimiento).", 0},
    {"quitada", TestPrinter::State::Ready, "", true, PrintOutcome::Kind::Failed,
     "No se pudo imprimir el reporte en \"%1\": la impresora no existe en el sistema de impresión.", 0},
    {"detenida", TestPrinter::State::Stopped, "papel atascado", false, PrintOutcome::Kind::Queued,
     "El reporte quedó en la cola de la impresora \"%1\", pero la impresora está detenida y no imprimirá "
     "hasta que la reanuden (papel atascado).",
     1},
    // Stopped or closed with no reason given, as the desktop's printer settings do: the print system's own
    // English words for that are no reason.
    {"pausada", TestPrinter::State::Stopped, "", false, PrintOutcome::Kind::Queued,
     "El reporte quedó en la cola de la impresora \"%1\", pero la impresora está detenida y no imprimirá "
     "hasta que la reanuden (en pausa, sin motivo indicado).",
     1},
    {"cerrada", TestPrinter::State::Refusing, "", false, PrintOutcome::Kind::Failed,
     "No se pudo imprimir el reporte en \"%1\": la impresora no acepta trabajos (sin motivo indicado).", 0},
    // The words the print system gives a printer it stopped itself.
    {"averiada", TestPrinter::State::Stopped,
     "Printer stopped due to backend errors; please consult the error_log file for details.", false,
     PrintOutcome::Kind::Queued,
     "El reporte quedó en la cola de la impresora \"%1\", pero la impresora está detenida y no imprimirá "
     "hasta que la reanuden (se detuvo por errores al enviarle trabajos; el detalle está en el registro de "
     "errores del sistema de impresión).",
     1},
};

TEST_F(ReportPrint, IsToldAsThePrintSystemTookIt) {
    for (const PrintCase& c : kCases) {
        SCOPED_TRACE(c.name);
        presenter.shown.clear();
        TestPrinter printer(QString::fromLatin1(c.name), c.state, QString::fromUtf8(c.reason));
        PreviewDialog preview(ledger());
        preview.setPrinterChoice({printer.name(), QString()});
        QString offered;
        whenModal([&](QWidget* dialog) {
            offered = printerList(dialog)->currentText();
            if (c.removedWhileOpen)
                printer.remove();
            static_cast<QDialog*>(dialog)->accept();
        });
        preview.print();

        EXPECT_EQ(offered, printer.name());
        const QString told = QString::fromUtf8(c.told).arg(printer.name());
        switch (c.kind) {
        case PrintOutcome::Kind::Printed:
            EXPECT_TRUE(presenter.shown.empty());
            EXPECT_EQ(preview.statusText(), told);
            break;
        case PrintOutcome::Kind::Failed:
            ASSERT_EQ(presenter.shown.size(), 1);
            EXPECT_EQ(presenter.shown[0].kind, gui::BoxKind::Stop);
            EXPECT_EQ(presenter.shown[0].text, told);
            EXPECT_EQ(preview.statusText(), QString());
            break;
        case PrintOutcome::Kind::Queued:
            ASSERT_EQ(presenter.shown.size(), 1);
            EXPECT_EQ(presenter.shown[0].kind, gui::BoxKind::Alert);
            EXPECT_EQ(presenter.shown[0].text, told);
            break;
        case PrintOutcome::Kind::SavedToFile:
        case PrintOutcome::Kind::Cancelled:
            break;
        }
        if (!c.removedWhileOpen) {
            EXPECT_EQ(printer.jobs(), c.jobs);
        }
    }
}

// With the print service itself stopped, no printer can be known: that is what the user is told, not that
// the printer does not exist; before painting and after it.
TEST_F(ReportPrint, APrintServiceThatIsDownIsToldSo) {
    tandoril::testing::PrivatePrintServer server;
    ASSERT_TRUE(server.running());
    const QString name = QStringLiteral("sinServicio_%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(tandoril::testing::printAdmin(QStringLiteral("lpadmin"),
                                              {QStringLiteral("-p"), name, QStringLiteral("-E"),
                                               QStringLiteral("-v"), QStringLiteral("file:///dev/null"),
                                               QStringLiteral("-m"), QStringLiteral("raw")}));
    QPrinter printer;
    printer.setPrinterName(name);
    const PrintJob painted(QStringLiteral("el reporte"));
    PreviewDialog preview(ledger());
    preview.setPrinterChoice({name, QString()});
    QString offered;
    whenModal([&](QWidget* dialog) {
        offered = printerList(dialog)->currentText();
        server.stop();
        static_cast<QDialog*>(dialog)->accept();
    });
    preview.print();
    EXPECT_EQ(offered, name);
    const QString unreachable =
        QStringLiteral("No se pudo imprimir el reporte en \"%1\": no se puede conectar con el servicio de "
                       "impresión.")
            .arg(name);
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_EQ(presenter.shown[0].kind, gui::BoxKind::Stop);
    EXPECT_EQ(presenter.shown[0].text, unreachable);
    // A job painted while the service still answered.
    const PrintOutcome after = painted.finish(printer, true);
    EXPECT_EQ(after.kind, PrintOutcome::Kind::Failed);
    EXPECT_EQ(after.message, unreachable);
}

// The painter may end well without the print system holding a job: that is a failure, not a print.
TEST_F(ReportPrint, APaintedJobThatNeverArrivedIsAFailure) {
    TestPrinter ready(QStringLiteral("sinTrabajo"));
    QPrinter printer;
    printer.setPrinterName(ready.name());
    const PrintJob job(QStringLiteral("el reporte"));
    PrintOutcome outcome;
    EXPECT_FALSE(job.refused(printer, &outcome));
    outcome = job.finish(printer, true);
    EXPECT_EQ(outcome.kind, PrintOutcome::Kind::Failed);
    EXPECT_EQ(
        outcome.message,
        QStringLiteral("No se pudo imprimir el reporte en \"%1\": el sistema de impresión no recibió el "
                       "trabajo.")
            .arg(ready.name()));
}

TEST_F(ReportPrint, TheDialogOpensOnThePrinterUsedLast) {
    TestPrinter first(QStringLiteral("primera"));
    TestPrinter second(QStringLiteral("segunda"));
    PreviewDialog preview(ledger());
    preview.setPrinterChoice({first.name(), QString()});
    QStringList offered;
    whenModal([&](QWidget* dialog) {
        QComboBox* printers = printerList(dialog);
        offered << printers->currentText();
        printers->setCurrentIndex(printers->findText(second.name()));
        static_cast<QDialog*>(dialog)->accept();
    });
    preview.print();
    EXPECT_EQ(preview.printerChoice().printer, second.name());
    whenModal([&](QWidget* dialog) {
        offered << printerList(dialog)->currentText();
        static_cast<QDialog*>(dialog)->reject();
    });
    preview.print();
    EXPECT_EQ(offered, QStringList({first.name(), second.name()}));
    EXPECT_EQ(second.jobs(), 1);
    // A printer that is no longer there leaves the system's choice.
    QPrinter printer;
    const QString before = printer.printerName();
    preselectPrinter(printer,
                     {QStringLiteral("no_existe_%1").arg(QCoreApplication::applicationPid()), QString()});
    EXPECT_EQ(printer.printerName(), before);
}

// Printing to a file from the dialog (the only choice without printers) says where the file is.
TEST_F(ReportPrint, APrintToAFileSaysWhereTheFileIs) {
    const QString pdf = dir.filePath(QStringLiteral("impreso.pdf"));
    PreviewDialog preview(ledger());
    whenModal([&](QWidget* dialog) {
        QComboBox* printers = printerList(dialog);
        printers->setCurrentIndex(printers->count() - 1); // the dialog's own PDF printer, listed last
        dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(pdf);
        static_cast<QDialog*>(dialog)->accept();
    });
    preview.print();
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_EQ(
        preview.statusText(),
        QStringLiteral("El reporte se guardó en el archivo PDF \"%1\"; no se envió a ninguna impresora.")
            .arg(pdf));
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("Página 1 de 1")));
}

// A PDF file chosen before ("Selección de Impresora", the last print) is where the print dialog opens, on
// its own PDF entry; printed there, it stays the choice until a printer is chosen.
TEST_F(ReportPrint, APdfFileChosenBeforeIsWhereTheDialogOpens) {
    TestPrinter ready(QStringLiteral("despues"));
    const QString pdf = dir.filePath(QStringLiteral("elegido.pdf"));
    PreviewDialog preview(ledger());
    preview.setPrinterChoice({QString(), pdf});
    QString offered;
    QString file;
    whenModal([&](QWidget* dialog) {
        offered = printerList(dialog)->currentText();
        file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->text();
        static_cast<QDialog*>(dialog)->accept();
    });
    preview.print();
    EXPECT_EQ(offered, QCoreApplication::translate("QPrintDialog", "Print to File (PDF)"));
    EXPECT_EQ(file, pdf);
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("Página 1 de 1")));
    EXPECT_EQ(preview.printerChoice().pdfFile, pdf);

    whenModal([&](QWidget* dialog) {
        QComboBox* printers = printerList(dialog);
        offered = printers->currentText();
        printers->setCurrentIndex(printers->findText(ready.name()));
        static_cast<QDialog*>(dialog)->accept();
    });
    preview.print();
    EXPECT_EQ(offered, QCoreApplication::translate("QPrintDialog", "Print to File (PDF)"));
    EXPECT_EQ(preview.printerChoice().printer, ready.name());
    EXPECT_EQ(preview.printerChoice().pdfFile, QString());
    EXPECT_EQ(ready.jobs(), 1);
}

// A print to a file on a full disk is told as a failure, with the reason; the earlier file of that name stays
// as it was and nothing is left beside it.
TEST_F(ReportPrint, APrintToAFileOnAFullDiskKeepsTheEarlierFile) {
    tandoril::testing::SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.error.toStdString();
    const QString pdf = disk.filePath(QStringLiteral("impreso.pdf"));
    const QByteArray earlier("el impreso de ayer");
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(earlier);
    file.close();
    ASSERT_TRUE(disk.fill());
    PreviewDialog preview(ledger());
    whenModal([&](QWidget* dialog) {
        QComboBox* printers = printerList(dialog);
        printers->setCurrentIndex(printers->count() - 1);
        dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(pdf);
        whenModal([](QWidget* question) { // "... ya existe. ¿Desea sobrescribirlo?"
            if (auto* box = qobject_cast<QMessageBox*>(question))
                box->button(QMessageBox::Yes)->click();
        });
        static_cast<QDialog*>(dialog)->accept();
    });
    preview.print();
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_EQ(presenter.shown[0].kind, gui::BoxKind::Stop);
    EXPECT_EQ(presenter.shown[0].text,
              QStringLiteral("No se pudo escribir el archivo %1: no queda espacio en el disco.").arg(pdf));
    EXPECT_EQ(preview.statusText(), QString());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), earlier);
    EXPECT_EQ(disk.entries(), QStringList({QStringLiteral("impreso.pdf"), QStringLiteral("relleno")}));
}

// The page range of a list ("1,5"), which the installed Qt refuses whatever it is given, is not offered;
// the range "from ... to" is.
TEST_F(ReportPrint, ThePrintDialogOffersOnlyTheRangesItTakes) {
    fitEveryPrintDialog();
    QPrinter printer;
    QPrintDialog dialog(&printer);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, 6);
    dialog.show();
    EXPECT_TRUE(dialog.findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"))->isHidden());
    EXPECT_TRUE(dialog.findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"))->isHidden());
    auto* range = dialog.findChild<QRadioButton*>(QStringLiteral("printRange"));
    EXPECT_FALSE(range->isHidden());
    EXPECT_TRUE(range->isEnabled());
    dialog.reject();
}

// The monthly cash flow is landscape; on the portrait page the user chose it prints whole, scaled to the
// page's width.
TEST_F(ReportPrint, ALandscapeReportOnAPortraitPagePrintsWhole) {
    const TemplateResult loaded = loadTemplate(qEnvironmentVariable("TANDORIL_SOURCE_DIR") +
                                               QStringLiteral("/install/reportes/kvtfc.fr3"));
    ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();
    DataSet data;
    data.name = QStringLiteral("data");
    std::vector<Value> row;
    for (const char* name : {"icgnom", "s1", "s2", "s3", "s4", "s5", "s6"}) {
        data.fields.push_back({QString::fromLatin1(name), FieldKind::Text, 30, 0});
        row.push_back(QString());
    }
    row[0] = QStringLiteral("VENTAS AL CONTADO");
    const QStringList months = {"01/01/2024", "01/02/2024", "01/03/2024",
                                "01/04/2024", "01/05/2024", "01/06/2024"};
    for (int i = 0; i < 6; ++i)
        row[static_cast<std::size_t>(i) + 1] = months[i];
    for (int i = 1; i <= 6; ++i) {
        data.fields.push_back({QStringLiteral("p%1").arg(i), FieldKind::Number, 17, 2});
        row.push_back(dec("1000") * text::Decimal(i * 111));
    }
    data.rows = {row};
    const Document document = layoutReport(*loaded.report, {data, varSet()});
    ASSERT_TRUE(document.landscape);

    const QString pdf = dir.filePath(QStringLiteral("vertical.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    setUpDevice(printer, document);
    printer.setFullPage(true);
    printer.setPageOrientation(QPageLayout::Portrait); // "Vertical" in the dialog's properties
    ASSERT_TRUE(paintDocument(document, printer));

    const QString printed = pdfText(pdf);
    for (const QString& shown : {QStringLiteral("01/06/2024"), QStringLiteral("666,000"),
                                 QStringLiteral("Ejercicio 2024"), QStringLiteral("Página 1 de 1")})
        EXPECT_TRUE(printed.contains(shown)) << shown.toStdString() << " is cut:\n" << printed.toStdString();
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished();
    const QString pages = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(pages.contains(QStringLiteral("(A4)"))) << pages.toStdString();
    EXPECT_TRUE(pages.contains(QStringLiteral("595 x 842 pts (A4)"))) << pages.toStdString();
}

} // namespace
} // namespace tandoril::report::testing
