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

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QPainter>
#include <QPrinter>
#include <gtest/gtest.h>

namespace tandoril::output {
namespace {

using tandoril::testing::TestPrinter;
using tandoril::testing::whenModal;

// Prints from the preview's own print button on the printer the print dialog offers; returns that
// printer's name.
QString printFromPreview(QPrinter& printer, std::function<void(QComboBox&)> choose = {}) {
    QString offered;
    whenModal([&offered, choose](QWidget* preview) {
        whenModal([&offered, choose](QWidget* dialog) {
            auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
            offered = printers->currentText();
            if (choose)
                choose(*printers);
            static_cast<QDialog*>(dialog)->accept();
        });
        for (QAction* action : preview->findChildren<QAction*>()) {
            if (action->text() == QLatin1String("Print")) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "the preview has no print button";
        static_cast<QDialog*>(preview)->reject();
    });
    showChartPreview(printer, [](QPrinter& target) {
        QPainter painter(&target);
        painter.drawText(100, 100, QStringLiteral("GASTOS POR UNIDADES DE NEGOCIO"));
    });
    return offered;
}

class PrintPreview : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tandoril::testing::useTestPrintServer()) << "the fixture \"cups\" has no print server";
        tandoril::testing::guiApp();
    }
    tandoril::testing::AppStateScope state;
    tandoril::testing::RecordingPresenter presenter;
    gui::ScopedPresenter scope{presenter};
};

TEST_F(PrintPreview, OpensOnTheChosenPrinterAndTellsAStoppedOne) {
    TestPrinter stopped(QStringLiteral("graficos"), TestPrinter::State::Stopped,
                        QStringLiteral("papel atascado"));
    appState().printerName = stopped.name();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Impresión de gráficos"));
    printer.setPageOrientation(QPageLayout::Landscape);
    EXPECT_EQ(printFromPreview(printer), stopped.name());
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_EQ(presenter.shown[0].kind, gui::BoxKind::Alert);
    EXPECT_EQ(
        presenter.shown[0].text,
        QStringLiteral("\"Impresión de gráficos\" quedó en la cola de la impresora \"%1\", pero la impresora "
                       "está detenida y no imprimirá hasta que la reanuden (papel atascado).")
            .arg(stopped.name()));
    EXPECT_EQ(stopped.jobs(), 1);
}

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
    EXPECT_EQ(appState().printerName, refusing.name());

    // On a printer that takes the job nothing needs saying.
    presenter.shown.clear();
    QPrinter again(QPrinter::HighResolution);
    again.setDocName(QStringLiteral("INFORME DE VENTAS"));
    EXPECT_EQ(
        printFromPreview(
            again, [&](QComboBox& printers) { printers.setCurrentIndex(printers.findText(ready.name())); }),
        refusing.name());
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_EQ(ready.jobs(), 1);
}

} // namespace
} // namespace tandoril::output
