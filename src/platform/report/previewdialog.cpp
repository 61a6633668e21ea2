/*
 * Builds a modal window around a PageView and connects a toolbar, an outline tree and a status
 * line to it. The view owns the current page and zoom: controls ask it for a change, and its
 * pageChanged and zoomChanged signals bring the page box and zoom list back in step, whichever
 * control started it. Printing and PDF export go through replaceable handlers, whose defaults open
 * dialogs. Searching remembers its last hit as a page and element index, so that repeated calls
 * walk through the document and wrap around.
 */
#include "platform/report/previewdialog.h"

#include "platform/gui/keyboard.h"
#include "platform/gui/msgbox.h"
#include "platform/report/pageview.h"
#include "platform/report/printing.h"
#include "platform/report/renderer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tandoril::report {
namespace {

const QString kTitle = QStringLiteral("Diseñador Veramix");

struct ZoomChoice {
    const char* label;
    double zoom; // 0: fit the width, -1: the whole page
};
// The first two entries must stay in this order, because showZoom selects them by index 0 and 1.
// The factors are stored as item data, which setZoomFromCombo reads back.
constexpr ZoomChoice kZoomChoices[] = {
    {"Ancho de página", 0}, {"Página entera", -1}, {"50%", 0.5}, {"75%", 0.75}, {"100%", 1},
    {"125%", 1.25},         {"150%", 1.5},         {"200%", 2}};

// Turns the title into a file name in the home directory. Each character other than a letter,
// digit, hyphen or underscore becomes a space, and runs of spaces then shrink to one: "Ventas:
// 01/2024" gives "Ventas 01 2024.pdf". A title with nothing usable gives "reporte.pdf".
QString suggestedPdfName(const Document& document) {
    QString name = document.title.trimmed();
    for (QChar& c : name) {
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_')
            c = u' ';
    }
    name = name.simplified();
    return QDir::home().filePath((name.isEmpty() ? QStringLiteral("reporte") : name) +
                                 QStringLiteral(".pdf"));
}

QString askPdfFile(QWidget* parent, const QString& suggested) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Exportar a PDF"), suggested,
                                        QStringLiteral("Documentos PDF (*.pdf)"));
}

} // namespace

PreviewDialog::PreviewDialog(std::shared_ptr<const Document> document, QWidget* parent)
    : QDialog(parent), m_document(std::move(document)), m_view(new PageView(this)),
      m_outline(new QTreeWidget(this)), m_status(new QLabel(this)),
      m_print([this](const Document& document, QWidget* parent) {
          // The choice is read when printing starts, so one set after construction still counts,
          // and the dialog's answer is written back for the next print.
          return printWithDialog(document, parent, m_printerChoice);
      }),
      m_choosePdf(askPdfFile), m_opener(QApplication::focusWidget()) {
    // An empty document stands in for null, so the rest of the class can dereference m_document
    // without checking.
    if (!m_document)
        m_document = std::make_shared<const Document>();
    setObjectName(QStringLiteral("vistaPrevia"));
    setWindowTitle(kTitle);
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1000, 760);

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Runs before the signals are connected below, since their handlers use the page box and zoom
    // list created here.
    buildToolBar(*bar);

    m_view->setObjectName(QStringLiteral("paginaVista"));
    m_view->setDocument(m_document);
    buildOutline();
    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_outline);
    splitter->addWidget(m_view);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 780});

    m_status->setObjectName(QStringLiteral("estado"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(bar);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_status);

    connect(m_view, &PageView::pageChanged, this, [this](int page) {
        // Keeps the box from sending the page it has just been given back to the view as a new
        // request.
        const QSignalBlocker blocker(m_pageBox);
        m_pageBox->setValue(page + 1);
    });
    connect(m_view, &PageView::zoomChanged, this, &PreviewDialog::showZoom);
    // Comes after the connections, so that the zoomChanged it emits puts the zoom list on the
    // width entry.
    m_view->setFit(PageView::Fit::Width);
}

void PreviewDialog::buildToolBar(QToolBar& bar) {
    const auto addAction = [this, &bar](const char* name, const QString& text, QStyle::StandardPixmap icon,
                                        const QKeySequence& key, auto slot) {
        QAction* action = bar.addAction(style()->standardIcon(icon), text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        // Beside print, export and the outline, the buttons show their icon and say their name as a tip.
        const bool named = qstrcmp(name, "imprimir") == 0 || qstrcmp(name, "exportarPdf") == 0 ||
                           qstrcmp(name, "indice") == 0 || qstrcmp(name, "cerrar") == 0;
        action->setPriority(named ? QAction::NormalPriority : QAction::LowPriority);
        return action;
    };
    addAction("imprimir", QStringLiteral("Imprimir"), QStyle::SP_DialogOkButton, QKeySequence::Print,
              [this] { print(); });
    addAction("exportarPdf", QStringLiteral("Exportar a PDF"), QStyle::SP_DialogSaveButton,
              QKeySequence::Save, [this] { exportPdf(); });
    bar.addSeparator();

    // Steps start from the zoom in effect, also a fitted one, and setZoom then ends the fit: a
    // page fitted at 0.8 goes to 0.64.
    addAction("alejar", QStringLiteral("Alejar"), QStyle::SP_ArrowDown, QKeySequence::ZoomOut,
              [this] { m_view->setZoom(m_view->zoom() / 1.25); });
    m_zoom = new QComboBox(&bar);
    m_zoom->setObjectName(QStringLiteral("zoom"));
    m_zoom->setEditable(false);
    for (const ZoomChoice& choice : kZoomChoices)
        m_zoom->addItem(QString::fromUtf8(choice.label), choice.zoom);
    m_zoom->setToolTip(QStringLiteral("Zoom"));
    bar.addWidget(m_zoom);
    // The activated signal comes only from the user's choice, so entries selected by showZoom do
    // not set the zoom again.
    connect(m_zoom, &QComboBox::activated, this, &PreviewDialog::setZoomFromCombo);
    addAction("acercar", QStringLiteral("Acercar"), QStyle::SP_ArrowUp, QKeySequence::ZoomIn,
              [this] { m_view->setZoom(m_view->zoom() * 1.25); });
    bar.addSeparator();

    m_find = new QLineEdit(&bar);
    m_find->setObjectName(QStringLiteral("buscar"));
    m_find->setPlaceholderText(QStringLiteral("Buscar"));
    m_find->setClearButtonEnabled(true);
    m_find->setMaximumWidth(180);
    bar.addWidget(m_find);
    connect(m_find, &QLineEdit::returnPressed, this, [this] { findNext(m_find->text()); });
    addAction("buscarSiguiente", QStringLiteral("Buscar"), QStyle::SP_FileDialogContentsView,
              QKeySequence::FindNext, [this] { findNext(m_find->text()); });
    auto* focusFind = new QAction(this);
    focusFind->setShortcut(QKeySequence::Find);
    connect(focusFind, &QAction::triggered, m_find, [this] {
        m_find->setFocus();
        m_find->selectAll();
    });
    QWidget::addAction(focusFind);
    bar.addSeparator();

    QAction* outline = addAction("indice", QStringLiteral("Índice"), QStyle::SP_FileDialogListView,
                                 QKeySequence(), [this](bool on) { m_outline->setVisible(on); });
    // The slot hangs on triggered, which setChecked does not emit. The initial check mark
    // therefore does not show or hide the tree; buildOutline does that from the same condition,
    // and the two must agree.
    outline->setCheckable(true);
    bar.addSeparator();

    addAction("primeraPagina", QStringLiteral("Primera"), QStyle::SP_MediaSkipBackward,
              QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { showPage(0); });
    addAction("paginaAnterior", QStringLiteral("Anterior"), QStyle::SP_MediaSeekBackward,
              QKeySequence(Qt::Key_PageUp), [this] { showPage(m_view->page() - 1); });
    m_pageBox = new QSpinBox(&bar);
    m_pageBox->setObjectName(QStringLiteral("pagina"));
    // The box counts from 1 and the view from 0. An empty document still gets the range 1 to 1.
    m_pageBox->setRange(1, std::max(m_document->pageCount(), 1));
    // Without this, typing 12 would first jump to page 1.
    m_pageBox->setKeyboardTracking(false);
    bar.addWidget(m_pageBox);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int value) { showPage(value - 1); });
    m_pageCount = new QLabel(QStringLiteral(" de %1 ").arg(std::max(m_document->pageCount(), 1)), &bar);
    m_pageCount->setObjectName(QStringLiteral("paginas"));
    bar.addWidget(m_pageCount);
    addAction("paginaSiguiente", QStringLiteral("Siguiente"), QStyle::SP_MediaSeekForward,
              QKeySequence(Qt::Key_PageDown), [this] { showPage(m_view->page() + 1); });
    // For an empty document this asks for page -1, which setPage clamps to 0. The previous and
    // next buttons rely on the same clamping at both ends.
    addAction("ultimaPagina", QStringLiteral("Última"), QStyle::SP_MediaSkipForward,
              QKeySequence(Qt::CTRL | Qt::Key_End), [this] { showPage(m_document->pageCount() - 1); });
    bar.addSeparator();
    addAction("cerrar", QStringLiteral("Cerrar"), QStyle::SP_DialogCloseButton, QKeySequence(),
              [this] { reject(); });

    // The outline starts shown when the report has groups.
    outline->setChecked(!m_document->outline.empty());
}

void PreviewDialog::buildOutline() {
    m_outline->setObjectName(QStringLiteral("esquema"));
    m_outline->setHeaderLabels({QStringLiteral("Índice"), QStringLiteral("Pág.")});
    m_outline->header()->setStretchLastSection(false);
    m_outline->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_outline->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    std::vector<QTreeWidgetItem*> parents;
    for (std::size_t i = 0; i < m_document->outline.size(); ++i) {
        const OutlineEntry& entry = m_document->outline[i];
        // parents holds the path to the latest item, one per level, and is cut to the new entry's
        // level so that its back is the parent. Levels 0, 1, 1 put both later items under the
        // first. After a jump from 0 to 2 the missing level is null, and the item goes to the top
        // of the tree. Levels must not be negative.
        parents.resize(static_cast<std::size_t>(entry.level));
        QTreeWidgetItem* item = parents.empty() || parents.back() == nullptr
                                    ? new QTreeWidgetItem(m_outline)
                                    : new QTreeWidgetItem(parents.back());
        item->setText(0, entry.text.isEmpty() ? QStringLiteral("(vacío)") : entry.text);
        item->setText(1, QString::number(entry.page + 1));
        // Entries store their outline index, zero or more. The page list below stores -1 - page
        // instead, so page 0 is -1 and page 2 is -3, and the activation handler tells the two
        // apart by sign.
        item->setData(0, Qt::UserRole, static_cast<int>(i));
        parents.push_back(item);
    }
    if (m_document->outline.empty()) {
        // Without groups the outline lists the pages.
        for (int page = 0; page < m_document->pageCount(); ++page) {
            auto* item = new QTreeWidgetItem(
                m_outline, {QStringLiteral("Página %1").arg(page + 1), QString::number(page + 1)});
            item->setData(0, Qt::UserRole, -1 - page);
        }
    }
    m_outline->setVisible(!m_document->outline.empty());
    connect(m_outline, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        const int index = item->data(0, Qt::UserRole).toInt();
        if (index < 0) {
            showPage(-1 - index);
            return;
        }
        const OutlineEntry& entry = m_document->outline[static_cast<std::size_t>(index)];
        showPage(entry.page);
        // Must follow showPage, because a change of page scrolls back to the top.
        m_view->scrollToMm(entry.y);
    });
    // A single click thus does what activating the item does.
    connect(m_outline, &QTreeWidget::itemClicked, m_outline, &QTreeWidget::itemActivated);
}

void PreviewDialog::showPage(int page) {
    m_view->setPage(page);
}

void PreviewDialog::setZoomFromCombo(int index) {
    const double zoom = m_zoom->itemData(index).toDouble();
    if (zoom == 0)
        m_view->setFit(PageView::Fit::Width);
    else if (zoom < 0)
        m_view->setFit(PageView::Fit::Page);
    else
        m_view->setZoom(zoom);
}

void PreviewDialog::showZoom(double zoom) {
    const QSignalBlocker blocker(m_zoom);
    if (m_view->fit() == PageView::Fit::Width) {
        m_zoom->setCurrentIndex(0);
    } else if (m_view->fit() == PageView::Fit::Page) {
        m_zoom->setCurrentIndex(1);
    } else {
        // Zooms outside the fixed list get an entry of their own, matched by rounded percentage:
        // two steps in from 100% reach 1.5625, shown as "156%". Coming back to that percentage
        // finds the entry again instead of adding another.
        const QString label = QStringLiteral("%1%").arg(qRound(zoom * 100));
        int index = m_zoom->findText(label);
        if (index < 0) {
            m_zoom->addItem(label, zoom);
            index = m_zoom->count() - 1;
        }
        m_zoom->setCurrentIndex(index);
    }
}

void PreviewDialog::done(int result) {
    // The base class closes the dialog first, so the focus goes back once the modal window is out
    // of the way. m_opener is a QPointer and becomes null if that control was destroyed meanwhile.
    QDialog::done(result);
    const gui::FocusReturn back(m_opener);
}

void PreviewDialog::print() {
    if (!m_print)
        return;
    const PrintOutcome outcome = m_print(*m_document, this);
    if (outcome.kind == PrintOutcome::Kind::Cancelled)
        return;
    // A failure clears the line and is told in a message box. A queued job appears in both places,
    // while a printed or saved one only changes this line. Cancelling leaves the earlier text
    // alone.
    m_status->setText(outcome.kind == PrintOutcome::Kind::Failed ? QString() : outcome.message);
    if (outcome.kind == PrintOutcome::Kind::Failed || outcome.kind == PrintOutcome::Kind::Queued)
        tellPrintOutcome(outcome, kTitle);
}

PrintOutcome PreviewDialog::printWithDialog(const Document& document, QWidget* parent,
                                            PrinterChoice& choice) {
    QPrinter printer(QPrinter::HighResolution);
    // Selects the printer or PDF file at once and filters the application's events while it lives,
    // so it has to outlast the dialog's exec().
    const PrintDialogsOpenOn openOn(printer, choice);
    setUpDevice(printer, document);
    printer.setFullPage(true);
    printer.setDocName(document.title);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    dialog.setMinMax(1, std::max(document.pageCount(), 1));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    fitPrintDialog(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {PrintOutcome::Kind::Cancelled, QString()};
    // Stored once the dialog is accepted, even if the job is then refused, so the next dialog
    // opens on the same printer.
    choice = report::printerChoice(printer);
    // Must exist before painting: it notes the newest job number, and finish() takes only a higher
    // number as proof that the print system received this job.
    const PrintJob job(QStringLiteral("el reporte"));
    PrintOutcome outcome;
    if (job.refused(printer, &outcome))
        return outcome;
    // The dialog counts pages from 1 and painting from 0, so pages 2 to 4 become 1 and 3. Without
    // a range, last is -1.
    const bool range = printer.printRange() == QPrinter::PageRange;
    const int first = range ? printer.fromPage() - 1 : 0;
    const int last = range ? printer.toPage() - 1 : -1;
    bool painted = false;
    const auto paint = [&](QPrinter& target) { painted = paintDocument(document, target, first, last); };
    if (printsToPdfFile(printer)) {
        // The painting is directed to a temporary file here, and a returned text is the reason the
        // PDF could not be written. Otherwise finish() words the result from painted, as it does
        // for a real printer.
        if (const std::optional<QString> unwritten = printPdfFileWhole(printer, paint))
            return {PrintOutcome::Kind::Failed, *unwritten};
    } else {
        paint(printer);
    }
    return job.finish(printer, painted);
}

void PreviewDialog::exportPdf() {
    // A missing chooser counts as cancelling, just like an empty path.
    QString path = m_choosePdf ? m_choosePdf(this, suggestedPdfName(*m_document)) : QString();
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    QString error;
    if (!writePdf(*m_document, path, &error)) {
        gui::MsgStop(error, kTitle);
        return;
    }
    m_status->setText(QStringLiteral("Reporte guardado en \"%1\".").arg(QDir::toNativeSeparators(path)));
}

bool PreviewDialog::findNext(const QString& text) {
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return false;
    // Another text, or a page turned since the last hit, restarts the search at the top of the
    // page on view. The first search also comes through here, since m_hitPage starts at -1, and so
    // the modulo below never sees a negative page.
    if (wanted.compare(m_lastFind, Qt::CaseInsensitive) != 0 || m_hitPage != m_view->page()) {
        m_lastFind = wanted;
        m_hitPage = m_view->page();
        m_hitElement = -1;
    }
    const int pages = m_document->pageCount();
    if (pages == 0)
        return false;
    // From just after the last hit to the end, then around from the first page to the last hit.
    for (int step = 0; step <= pages; ++step) {
        // With 3 pages and the last hit at page 1, element 4, the steps cover page 1 from element
        // 5, page 2, page 0, then page 1 up to element 4. The last hit is included, so a sole
        // match is found again. After a restart m_hitElement is -1, which makes the extra step
        // empty.
        const int page = (m_hitPage + step) % pages;
        const auto& elements = m_document->pages[static_cast<std::size_t>(page)].elements;
        const int start = step == 0 ? m_hitElement + 1 : 0;
        const int end = step == pages ? std::min(m_hitElement + 1, static_cast<int>(elements.size()))
                                      : static_cast<int>(elements.size());
        for (int i = start; i < end; ++i) {
            const Element& element = elements[static_cast<std::size_t>(i)];
            if (element.kind != Element::Kind::Text || !element.text.contains(wanted, Qt::CaseInsensitive))
                continue;
            m_hitPage = page;
            m_hitElement = i;
            m_view->setPage(page);
            // Set after setPage, which drops the highlights when the page changes.
            m_view->setHighlights({element.rect});
            m_view->scrollToMm(element.rect.top());
            m_status->setText(QString());
            return true;
        }
    }
    m_status->setText(QStringLiteral("No se encontró \"%1\".").arg(wanted));
    return false;
}

QString PreviewDialog::statusText() const {
    return m_status->text();
}

} // namespace tandoril::report
