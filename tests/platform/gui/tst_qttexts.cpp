// Qt's own dialogs in Spanish: every text the print, page set-up, print preview, file and message
// dialogs ask a translation for has a Spanish one (a recording translator, asked last, hears of any
// that has none).
#include "platform/gui/qttexts.h"
#include "support/application.h"
#include "support/printers.h"
#include "support/printserver.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

namespace tandoril::gui {
namespace {

class Untranslated : public QTranslator {
public:
    mutable QSet<QString> asked;
    QString translate(const char* context, const char* source, const char*, int) const override {
        asked << QStringLiteral("%1: %2").arg(QString::fromUtf8(context), QString::fromUtf8(source));
        return {};
    }
    bool isEmpty() const override { return false; }
};

TEST(QtTexts, QtsDialogsAreAllInSpanish) {
    ASSERT_TRUE(tandoril::testing::useTestPrintServer()) << "the fixture \"cups\" has no print server";
    tandoril::testing::TestPrinter printer(QStringLiteral("textos"));
    QApplication& application = tandoril::testing::guiApp();
    Untranslated untranslated;
    QCoreApplication::installTranslator(&untranslated);
    untranslated.asked.clear(); // what Qt asked before the Spanish texts were there
    ASSERT_TRUE(installSpanishQtTexts());

    QPrinter device(QPrinter::HighResolution);
    device.setPrinterName(printer.name());
    {
        QPrintDialog dialog(&device);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.show();
        application.processEvents();
        EXPECT_EQ(dialog.findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"))->text(),
                  QStringLiteral("Páginas"));
        // The printer's properties (the page and its advanced options) and every printer of the list.
        auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
        for (int i = 0; i < printers->count(); ++i) {
            printers->setCurrentIndex(i);
            application.processEvents();
        }
    }
    {
        QPrinter setUp(QPrinter::HighResolution);
        setUp.setPrinterName(printer.name());
        QPageSetupDialog dialog(&setUp);
        dialog.show();
        application.processEvents();
    }
    {
        QPrintPreviewDialog dialog(&device);
        dialog.show();
        application.processEvents();
    }
    {
        // A folder, a PDF, a file of no known type and a link to nothing: each gets its type in the list.
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("informes")));
        for (const char* name : {"reporte.pdf", "datos"}) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("\x01\x02\x03");
        }
        ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("borrado")),
                                folder.filePath(QStringLiteral("enlace"))));
        QFileDialog dialog(nullptr, QStringLiteral("Exportar a PDF"), folder.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setViewMode(QFileDialog::Detail);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.show();
        application.processEvents();
    }
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Tandoril"), QStringLiteral("¿Continuar?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
        box.show();
        application.processEvents();
    }
    QCoreApplication::removeTranslator(&untranslated);
    EXPECT_TRUE(untranslated.asked.isEmpty()) << untranslated.asked.values().join(u'\n').toStdString();
    EXPECT_EQ(QCoreApplication::translate("QPrintPropertiesWidget", "Advanced"), QStringLiteral("Avanzado"));
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "&Print"), QStringLiteral("Im&primir"));
}

} // namespace
} // namespace tandoril::gui
