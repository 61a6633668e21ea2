// "Selección de Impresora" on the private print server: the printer or PDF file chosen there is the one
// every print dialog opens on afterwards, and the set-up dialog itself opens on it the next time.
#include "app/menupp.h"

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
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

using tandoril::MainWindow;
using tandoril::testing::TestPrinter;
using tandoril::testing::whenModal;

// Presses the printer button of a real main window and works the dialog from handlers queued with
// whenModal, because the press does not return until the dialog closes. Accepting stores the
// choice in the application state, as a printer name or a PDF file, and the next dialog is checked
// to open on it; cancelling must leave it alone. Both tests need the private print server and stop
// at once without it. The state scope is created before anything changes the choice, so that it
// does not reach other tests.
TEST(PrinterChoice, TheChosenPrinterIsEveryPrintsAndTheDialogsNextTime) {
    ASSERT_TRUE(tandoril::testing::useTestPrintServer()) << "the fixture \"cups\" has no print server";
    tandoril::testing::guiApp();
    const tandoril::testing::AppStateScope state;
    TestPrinter first(QStringLiteral("uno"));
    TestPrinter second(QStringLiteral("dos"));
    // Set before the dialog opens, so that its first reading can be compared with "uno".
    tandoril::appState().printerName = first.name();
    const std::unique_ptr<MainWindow> window = tandoril::createMainWindow();
    QAction* printerButton =
        window->findChild<QToolBar*>()->findChild<QAction*>(QLatin1String(MainWindow::kPrinter));

    QStringList offered;
    // Starts as true so that a handler that never ran fails the check below instead of passing it.
    bool pagesOffered = true;
    whenModal([&](QWidget* dialog) {
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        // Read before the selection changes: this is the printer the dialog opened on. The list
        // grows over both openings and must end as "uno", then "dos".
        offered << printers->currentText();
        // The set-up has no document, so the choice of a page range must be hidden in it.
        pagesOffered = !dialog->findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"))->isHidden();
        printers->setCurrentIndex(printers->findText(second.name()));
        static_cast<QDialog*>(dialog)->accept();
    });
    printerButton->trigger();
    EXPECT_EQ(tandoril::appState().printerName, second.name());
    EXPECT_FALSE(pagesOffered);

    // Cancelled, the dialog keeps the choice.
    whenModal([&](QWidget* dialog) {
        offered << dialog->findChild<QComboBox*>(QStringLiteral("printers"))->currentText();
        static_cast<QDialog*>(dialog)->reject();
    });
    printerButton->trigger();
    EXPECT_EQ(offered, QStringList({first.name(), second.name()}));
    EXPECT_EQ(tandoril::appState().printerName, second.name());
}

// "Imprimir a archivo (PDF)" with its file is kept as a printer is: the set-up dialog and the next print
// open on it (here the chart's print, through its preview's own print dialog), and that print writes it.
TEST(PrinterChoice, APdfFileChosenThereIsTheNextPrints) {
    ASSERT_TRUE(tandoril::testing::useTestPrintServer()) << "the fixture \"cups\" has no print server";
    tandoril::testing::guiApp();
    const tandoril::testing::AppStateScope state;
    tandoril::testing::RecordingPresenter presenter;
    const tandoril::gui::ScopedPresenter scope{presenter};
    TestPrinter first(QStringLiteral("antes"));
    tandoril::appState().printerName = first.name();
    const QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("elegido.pdf"));
    // Taken from Qt's own translation, so it matches the entry in the list whichever language is
    // loaded.
    const QString toFile = QCoreApplication::translate("QPrintDialog", "Print to File (PDF)");
    const std::unique_ptr<MainWindow> window = tandoril::createMainWindow();
    QAction* printerButton =
        window->findChild<QToolBar*>()->findChild<QAction*>(QLatin1String(MainWindow::kPrinter));

    whenModal([&](QWidget* dialog) {
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        printers->setCurrentIndex(printers->findText(toFile));
        dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(pdf);
        static_cast<QDialog*>(dialog)->accept();
    });
    printerButton->trigger();
    // Accepting stores the path only; the file must not exist yet, which lets the check at the end
    // show that the chart's print wrote it.
    EXPECT_EQ(tandoril::appState().printerPdfFile, pdf);
    EXPECT_FALSE(QFile::exists(pdf)); // chosen, not printed

    // The set-up dialog opens on it again; cancelled, it keeps it.
    const auto shownIn = [](QWidget* dialog) {
        // Gives the selected entry and the file name as a pair, to be compared with the stored
        // choice.
        return QStringList{dialog->findChild<QComboBox*>(QStringLiteral("printers"))->currentText(),
                           dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->text()};
    };
    QStringList shown;
    whenModal([&](QWidget* dialog) {
        shown = shownIn(dialog);
        static_cast<QDialog*>(dialog)->reject();
    });
    printerButton->trigger();
    EXPECT_EQ(shown, QStringList({toFile, pdf}));
    EXPECT_EQ(tandoril::appState().printerPdfFile, pdf);

    // Emptied so that the values left by the set-up dialog cannot pass for those of the chart's
    // print dialog.
    shown.clear();
    // Two modal windows, one inside the other: the handler for the print dialog is queued from
    // within the preview's, before the Print action opens that dialog and blocks in turn.
    whenModal([&](QWidget* preview) {
        whenModal([&](QWidget* dialog) {
            shown = shownIn(dialog);
            static_cast<QDialog*>(dialog)->accept();
        });
        for (QAction* action : preview->findChildren<QAction*>()) {
            if (action->text() == QLatin1String("Print")) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "the preview has no print button";
        // Without a Print action nothing else would close the preview, and showChartPreview would
        // not return.
        static_cast<QDialog*>(preview)->reject();
    });
    QPrinter printer(QPrinter::HighResolution);
    // The document name is what the message at the end quotes.
    printer.setDocName(QStringLiteral("Impresión de gráficos"));
    tandoril::output::showChartPreview(printer, [](QPrinter& target) {
        // The painter is local, so painting ends as the function returns, before the printer is
        // used further.
        QPainter painter(&target);
        painter.drawText(100, 100, QStringLiteral("GASTOS POR UNIDADES DE NEGOCIO"));
    });
    EXPECT_EQ(shown, QStringList({toFile, pdf}));
    // The recorder covers the whole test, so this also shows that neither visit to the set-up
    // raised a box.
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_EQ(presenter.shown[0].text,
              QStringLiteral("\"Impresión de gráficos\" se guardó en el archivo PDF \"%1\"; no se envió a "
                             "ninguna impresora.")
                  .arg(pdf));
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // A PDF file begins with these characters, so an empty file or another format would fail.
    EXPECT_TRUE(written.readAll().startsWith("%PDF"));
    // Printing does not use up the choice; the next print would open on the same file.
    EXPECT_EQ(tandoril::appState().printerPdfFile, pdf);
}

} // namespace
