/*
 * Prints one table through a report template by way of memory: the rows and a freshly written
 * one-row header table are read into a shared data set, both tables are closed, and a modal
 * designer or preview then works from that data. The order matters, since a trial open comes first
 * and ends the call before anything is written. Company texts, the user's rights, the work folder
 * and the kept printer choice come from the application state. Tables are opened under fixed
 * aliases, and scope guards close the two that are read, on errors too.
 */
#include "output/reporte.h"

#include "appstate/appstate.h"
#include "data/worktables.h"
#include "platform/gui/msgbox.h"
#include "platform/report/designerdialog.h"
#include "platform/report/layout.h"
#include "platform/report/previewdialog.h"
#include "platform/report/tabledata.h"
#include "platform/report/templateparser.h"
#include "platform/xbase/workspace.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace tandoril::output {
namespace {

const QString kEngineTitle = QStringLiteral("Diseñador Veramix");
constexpr int kDesignerRight = 24; // position in W_DATOS

// The header table's layout, as the work folder's tables are made.
std::vector<xbase::FieldSpec> headerFields() {
    return data::localTable(u"var")->fields;
}

// Closes an alias of the report when the call ends, however it ends.
class AliasGuard {
public:
    // Made before the table is opened, so the alias is also closed when opening or reading throws.
    AliasGuard(xbase::Workspace& workspace, QString alias)
        : m_workspace(workspace), m_alias(std::move(alias)) {}
    // A copy would close the same alias a second time, perhaps after another table had taken the
    // name.
    AliasGuard(const AliasGuard&) = delete;
    AliasGuard& operator=(const AliasGuard&) = delete;
    // A destructor must not let an exception out: during unwinding, or simply by being noexcept,
    // that would end the program.
    ~AliasGuard() {
        try {
            m_workspace.close(m_alias);
        } catch (const xbase::Error&) {
            // The header table could not be written back; the report itself has been shown.
        }
    }

private:
    // A reference, so the workspace must outlive the guard; REPORTE passes the program-wide
    // instance.
    xbase::Workspace& m_workspace;
    QString m_alias;
};

// Step 1: whether the table opens at all (missing, held exclusively elsewhere, damaged).
bool tableOpens(xbase::Workspace& workspace, const QString& path) {
    // An alias of its own keeps the trial apart from "vou2", under which the table is opened for
    // reading.
    const QString scratch = QStringLiteral("REPORTE_PRUEBA");
    try {
        workspace.use(path, scratch, xbase::OpenOptions(xbase::Share::Shared));
        workspace.close(scratch);
        return true;
    } catch (const xbase::Error&) {
        workspace.close(scratch);
        return false;
    }
}

// Needs the header table open exclusively, because emptying it with zap takes sole use. Starting
// from an empty table leaves the one row of this run and none of an earlier report.
void writeHeader(xbase::WorkArea& header, const QString& title1, const QString& title2,
                 const QString& title3) {
    const AppState& app = appState();
    header.zap();
    header.tryAppend();
    header.setText("var5", app.NOMCIA4);
    header.setText("var30", app.NOMCIA30);
    header.setText("var31", app.NOMCIA31);
    header.setText("var32", app.NOMCIA32);
    header.setText("var33", QStringLiteral("R.U.C.: ") + app.NOMCIA33.trimmed());
    header.setText("varmes", QStringLiteral(" AL MES DE ") + app.MES);
    header.setText("titulo1", title1);
    header.setText("titulo2", title2);
    header.setText("titulo3", title3);
}

// The data table, in the order asked for: a compound index file with its tag, a single-key index file, or
// the natural order.
xbase::WorkArea& openData(xbase::Workspace& workspace, const QString& path, const QString& indexFile,
                          int order) {
    xbase::OpenOptions options(xbase::Share::Shared);
    if (!indexFile.trimmed().isEmpty()) {
        QString index = indexFile.trimmed();
        // The suffix is looked for on a copy with forward slashes, so that a dot in a folder name
        // is not taken for one: "d.1\vou" has none. "vou" becomes "vou.cdx" with order 2 and
        // "vou.ntx" with order 0, while "vou.idx" stays as given.
        if (QFileInfo(QString(index).replace(u'\\', u'/')).suffix().isEmpty())
            index += order > 0 ? QStringLiteral(".cdx") : QStringLiteral(".ntx");
        options.indexes = {index};
    }
    xbase::WorkArea& data = workspace.use(path, QStringLiteral("vou2"), options);
    // A missing tag is raised as an error, which REPORTE shows, rather than printing the rows in
    // another order.
    if (order > 0 && !data.setOrder(order))
        throw xbase::Error(QStringLiteral("El índice %1 no tiene el orden %2.").arg(indexFile).arg(order));
    data.goTop();
    return data;
}

// "reportes/<name>.fr3" under the current folder, the file's name matched without case.
QString templatePath(const QString& name) {
    const QString wanted = name + QStringLiteral(".fr3");
    const QDir folder(QDir::current().filePath(QStringLiteral("reportes")));
    // Listing the folder finds "Ventas.FR3" for "ventas" on file systems that tell case apart too.
    // A missing folder gives an empty list.
    for (const QString& file : folder.entryList(QDir::Files)) {
        if (file.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder.filePath(file);
    }
    // Without a match the expected path is still returned; REPORTE then finds no file there and
    // lays out an empty report, and the designer gets the path as it is.
    return folder.filePath(wanted);
}

// Position 24 counts from 1, so mid starts at 23. A rights string shorter than that yields an
// empty piece and no right, and a small "s" does not count either.
bool designerRight() {
    return appState().W_DATOS.mid(kDesignerRight - 1, 1) == QLatin1String("S");
}

} // namespace

void REPORTE(const QString& templateName, const QString& tablePath, const QString& title1,
             const QString& title2, const QString& title3, const QString& indexFile, int order) {
    xbase::Workspace& workspace = xbase::Workspace::instance();
    const xbase::SavedArea saved(workspace);
    if (!tableOpens(workspace, tablePath.trimmed()))
        return;

    const QString name = templateName.trimmed();
    const QString shownName = QStringLiteral("reportes/%1.fr3").arg(name);
    auto data = std::make_shared<report::DataSets>();
    {
        // The guards live in this block, so both tables are closed before a dialog opens and are
        // not held while the user reads the preview. They are destroyed in reverse order, the data
        // table first.
        const AliasGuard headerGuard(workspace, QStringLiteral("VAR2"));
        const AliasGuard dataGuard(workspace, QStringLiteral("vou2"));
        try {
            const QString headerPath = appState().TMPRUTA + QStringLiteral("\\var");
            if (!workspace.tableExists(headerPath))
                workspace.createTable(headerPath, headerFields());
            // Exclusive because writeHeader empties the table; a copy in use elsewhere ends the
            // report with the message below.
            xbase::WorkArea& header = workspace.use(headerPath, QStringLiteral("VAR2"),
                                                    xbase::OpenOptions(xbase::Share::Exclusive));
            writeHeader(header, title1.trimmed(), title2.trimmed(), title3.trimmed());
            xbase::WorkArea& rows = openData(workspace, tablePath.trimmed(), indexFile, order);
            data->data = report::readTable(rows, QStringLiteral("data"));
            data->var = report::readTable(header, QStringLiteral("var"));
        } catch (const xbase::Error& error) {
            gui::MsgStop(error.message(), kEngineTitle);
            return;
        }
    }

    const QString path = templatePath(name);
    QWidget* parent = QApplication::activeWindow();
    if (designerRight()) {
        report::DesignerDialog designer(path, shownName, data, parent);
        designer.setWindowState(Qt::WindowMaximized);
        designer.exec();
        return;
    }

    report::ReportTemplate layout; // a missing template is an empty report
    if (QFileInfo::exists(path)) {
        report::TemplateResult loaded = report::loadTemplate(path, shownName);
        // A template that exists but cannot be loaded stops the report with its reason, unlike a
        // missing one.
        if (!loaded.ok()) {
            gui::MsgStop(loaded.error, kEngineTitle);
            return;
        }
        layout = std::move(*loaded.report);
    }
    if (layout.name.isEmpty())
        layout.name = name;
    auto document = std::make_shared<const report::Document>(report::layoutReport(layout, *data));
    report::PreviewDialog preview(document, parent);
    preview.setPrinterChoice(keptPrinterChoice());
    preview.setWindowState(Qt::WindowMaximized);
    preview.exec();
    // Taken back however the preview was closed, as the result of exec is not looked at.
    keepPrinterChoice(preview.printerChoice());
}

report::PrinterChoice keptPrinterChoice() {
    return {appState().printerName, appState().printerPdfFile};
}

// Printer and PDF file are replaced together, so the next dialog never opens on one from this
// choice and one from an earlier one.
void keepPrinterChoice(const report::PrinterChoice& choice) {
    appState().printerName = choice.printer;
    appState().printerPdfFile = choice.pdfFile;
}

} // namespace tandoril::output
