#pragma once

#include "platform/report/printing.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolBar;
class QTreeWidget;

namespace tandoril::report {

class PageView;
struct Document;

// The report preview, modal, titled "Diseñador Veramix": print, export to PDF, zoom, find, the outline of
// the report's groups and the page navigator. Its controls carry object names ("imprimir", "exportarPdf",
// "zoom", "buscar", "indice", "pagina", ...) so that tests can drive it offscreen. Closed, it gives the
// focus back to the control that had it when the preview was made.
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    // Prints the document and says how it went. The default asks for a printer with the print dialog,
    // opened on the preview's printer.
    using PrintHandler = std::function<PrintOutcome(const Document&, QWidget* parent)>;
    // The file to export to, or empty to cancel. The default asks with a save dialog.
    using PdfFileChooser = std::function<QString(QWidget* parent, const QString& suggested)>;

    explicit PreviewDialog(std::shared_ptr<const Document> document, QWidget* parent = nullptr);

    const Document& document() const { return *m_document; }
    PageView& pageView() const { return *m_view; }
    void setPrintHandler(PrintHandler handler) { m_print = std::move(handler); }
    void setPdfFileChooser(PdfFileChooser chooser) { m_choosePdf = std::move(chooser); }
    // The printer or PDF file the print dialog opens on; after a print, the one used.
    void setPrinterChoice(PrinterChoice choice) { m_printerChoice = std::move(choice); }
    const PrinterChoice& printerChoice() const { return m_printerChoice; }

    // The toolbar's actions, as the buttons do them.
    void print();
    void exportPdf();
    // Finds the next text that contains `text` (without case) after the last hit, from the current page
    // on, wrapping around; shows its page and shades it. False when the report does not contain it.
    bool findNext(const QString& text);
    QString statusText() const;

    // Asks for the printer with the print dialog, opened on `choice`, which becomes the printer or PDF file
    // used.
    static PrintOutcome printWithDialog(const Document& document, QWidget* parent, PrinterChoice& choice);

    void done(int result) override;

private:
    void buildToolBar(QToolBar& bar);
    void buildOutline();
    void showPage(int page);
    void setZoomFromCombo(int index);
    void showZoom(double zoom);

    std::shared_ptr<const Document> m_document;
    PageView* m_view;
    QTreeWidget* m_outline;
    QComboBox* m_zoom = nullptr;
    QLineEdit* m_find = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageCount = nullptr;
    QLabel* m_status;
    PrintHandler m_print;
    PrinterChoice m_printerChoice;
    PdfFileChooser m_choosePdf;
    int m_hitPage = -1;
    int m_hitElement = -1;
    QString m_lastFind;
    QPointer<QWidget> m_opener;
};

} // namespace tandoril::report
