#pragma once

// The fixture of the operating result's window tests: the small books of unitresultbooks.h in a file
// company, an installation with the windows' templates and the business-unit mirror, the working month
// 03, and the print's preview caught and read back.

#include "appstate/appstate.h"
#include "platform/gui/reportwindow.h"
#include "platform/report/document.h"
#include "platform/report/previewdialog.h"
#include "platform/report/renderer.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"
#include "statements/unitresultbooks.h"
#include "support/application.h"
#include "support/appstatescope.h"
#include "support/bookcompany.h"
#include "support/printers.h"
#include "support/recordingpresenter.h"
#include "support/reportwindows.h"
#include "support/waitfor.h"
#include "support/windowinstallation.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace tandoril::testing {

class UnitResultWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        guiApp();
        QString failure;
        books = freshFileBooks(
            dir, QStringLiteral("CBALW.mdb"),
            [&failure](sql::Connection& c) { return writeUnitResultBooks(c, &failure); }, &failure);
        ASSERT_TRUE(books) << failure.toStdString();
        useCompany(books);
        AppState& state = appState();
        state.NOMCIA4 = QStringLiteral("2024");
        state.NOMCIA30 = QStringLiteral("COMERCIAL ANDINA S.A.C.");
        state.CMONEDAD = QStringLiteral("Soles");
        state.W_MMES = QStringLiteral("03");
        state.W_DATOS = QString(50, u'N');
        ASSERT_TRUE(installation.prepare(dir, templates().first()));
        for (const QString& name : templates().mid(1))
            ASSERT_TRUE(QFile::copy(qEnvironmentVariable("TANDORIL_SOURCE_DIR") + "/install/reportes/" +
                                        name + ".fr3",
                                    dir.filePath("inst/reportes/" + name + ".fr3")));
        // The business-unit mirror the unit lookup reads.
        xbase::WorkArea& units = xbase::Workspace::instance().use(
            state.TMPRUTA + QStringLiteral("/zep_cc"), QStringLiteral("mk_cc"),
            xbase::OpenOptions(xbase::Share::Exclusive));
        for (const auto& [code, name] :
             {std::pair{"01", "ADMINISTRACION"}, {"0101", "LIMA"}, {"0102", "CALLAO"}, {"02", "VENTAS"}}) {
            ASSERT_TRUE(units.tryAppend());
            units.setText("codigo", QString::fromLatin1(code));
            units.setText("nom", QString::fromLatin1(name));
        }
        xbase::Workspace::instance().close(u"mk_cc");
    }
    void TearDown() override {
        installation.release();
        useCompany(nullptr);
    }

    virtual QStringList templates() const = 0;

    // The window of exactly that title.
    static gui::ReportWindow* windowTitled(const QString& title) {
        for (gui::ReportWindow* window : openReportWindows(title))
            if (window->windowTitle() == title)
                return window;
        return nullptr;
    }

    // PROCESAR with the unit typed into the panel's code field.
    static void processUnit(gui::ReportWindow& window, const char* unit) {
        window.findChild<QLineEdit*>(QStringLiteral("W_CC"))->setText(QString::fromLatin1(unit));
        window.compute();
    }

    // "Reporte" of the window's bar through REPORTE: the preview's first page as text, and the document
    // written to a PDF (the template's print as an accountant gets it), read back with pdftotext.
    QString printed(gui::ReportWindow& window, const QString& pdfName) {
        report::Document shown;
        whenModal([&shown](QWidget* modal) {
            if (auto* preview = qobject_cast<report::PreviewDialog*>(modal))
                shown = preview->document();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
        window.buttonBar().findChild<QToolButton*>(QStringLiteral("REPORT"))->click();
        EXPECT_GE(shown.pageCount(), 1);
        EXPECT_TRUE(shown.warnings.isEmpty()) << qPrintable(shown.warnings.join(u'\n'));
        const QString pdf = dir.filePath(pdfName);
        EXPECT_TRUE(report::writePdf(shown, pdf));
        // A page to look at: pdftoppm -png -r 60 <build>/<name>.pdf
        const QString kept = qEnvironmentVariable("TANDORIL_BINARY_DIR") + u'/' + pdfName;
        QFile::remove(kept);
        QFile::copy(pdf, kept);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(text.waitForFinished(30000));
        return QString::fromUtf8(text.readAllStandardOutput());
    }

    QTemporaryDir dir;
    std::shared_ptr<sql::Connection> books;
    WindowInstallation installation;
    AppStateScope appStateScope;
    RecordingPresenter boxes;
    gui::ScopedPresenter presenter{boxes};
};

} // namespace tandoril::testing
