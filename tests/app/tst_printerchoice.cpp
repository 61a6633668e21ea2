// "Selección de Impresora" on the private print server: the printer chosen there is the one every print
// dialog opens on afterwards, and the set-up dialog itself opens on it the next time.
#include "app/menupp.h"

#include "appstate/appstate.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/printserver.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

using tandoril::MainWindow;
using tandoril::testing::TestPrinter;
using tandoril::testing::whenModal;

TEST(PrinterChoice, TheChosenPrinterIsEveryPrintsAndTheDialogsNextTime) {
    ASSERT_TRUE(tandoril::testing::useTestPrintServer()) << "the fixture \"cups\" has no print server";
    tandoril::testing::guiApp();
    const tandoril::testing::AppStateScope state;
    TestPrinter first(QStringLiteral("uno"));
    TestPrinter second(QStringLiteral("dos"));
    tandoril::appState().printerName = first.name();
    const std::unique_ptr<MainWindow> window = tandoril::createMainWindow();
    QAction* printerButton =
        window->findChild<QToolBar*>()->findChild<QAction*>(QLatin1String(MainWindow::kPrinter));

    QStringList offered;
    bool pagesOffered = true;
    whenModal([&](QWidget* dialog) {
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        offered << printers->currentText();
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

} // namespace
