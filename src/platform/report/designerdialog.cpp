/*
 * Edits a report template as text beside a live layout of it. The path runs from the editor
 * through a single-shot timer to refresh, which parses the text, lays it out over the report's
 * data and hands the document to the page view. Saving and the full preview call refresh first, so
 * they do not depend on the timer. A text that fails to parse leaves the last good document in
 * place, and m_textValid tells save about it. The editor's modified flag decides whether closing
 * asks.
 */
#include "platform/report/designerdialog.h"

#include "platform/gui/msgbox.h"
#include "platform/report/layout.h"
#include "platform/report/pageview.h"
#include "platform/report/previewdialog.h"
#include "platform/report/templateparser.h"
#include "platform/shell/wholefile.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tandoril::report {
namespace {

const QString kTitle = QStringLiteral("Diseñador Veramix");
// Counted from the last change, as each one restarts the timer: keys at 0, 200 and 350 ms lead to
// one layout at 750 ms.
constexpr int kRelayoutDelayMs = 400;

// The short type shown beside a field: a number of width 10 with 2 decimals reads "N 10.2",
// without decimals "N 10", and a text of width 30 "C 30".
QString kindText(const FieldInfo& field) {
    switch (field.kind) {
    case FieldKind::Number:
        return field.decimals > 0 ? QStringLiteral("N %1.%2").arg(field.width).arg(field.decimals)
                                  : QStringLiteral("N %1").arg(field.width);
    case FieldKind::Date:
        return QStringLiteral("D");
    case FieldKind::Logical:
        return QStringLiteral("L");
    case FieldKind::Text:
        break;
    }
    return QStringLiteral("C %1").arg(field.width);
}

} // namespace

DesignerDialog::DesignerDialog(QString templatePath, QString shownName, std::shared_ptr<const DataSets> data,
                               QWidget* parent)
    : QDialog(parent), m_path(std::move(templatePath)), m_shownName(std::move(shownName)),
      m_data(std::move(data)), m_editor(new QPlainTextEdit(this)), m_status(new QLabel(this)),
      m_relayout(new QTimer(this)) {
    // buildFieldList and refresh dereference m_data without a test, so a null pointer is replaced
    // by empty sets here, before either runs.
    if (!m_data)
        m_data = std::make_shared<const DataSets>();
    if (m_shownName.isEmpty())
        m_shownName = m_path;
    setObjectName(QStringLiteral("disenador"));
    setWindowTitle(kTitle);
    setModal(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1200, 800);

    m_editor->setObjectName(QStringLiteral("plantilla"));
    m_editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab types a tab into the template instead of moving to the next widget.
    m_editor->setTabChangesFocus(false);

    auto* splitter = new QSplitter(this);
    // The order matters: the stretch factors below address the editor as 1 and the preview as 2.
    // The field list has no factor and so keeps its width when the window grows.
    splitter->addWidget(buildFieldList());
    splitter->addWidget(m_editor);
    splitter->addWidget(buildPreview());
    splitter->setStretchFactor(1, 3);
    splitter->setStretchFactor(2, 2);
    splitter->setSizes({200, 560, 440});

    auto* name = new QLabel(QStringLiteral("Plantilla: %1").arg(QDir::toNativeSeparators(m_shownName)), this);
    name->setObjectName(QStringLiteral("nombrePlantilla"));
    m_status->setObjectName(QStringLiteral("estado"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* saveButton = buttons->addButton(QStringLiteral("&Guardar"), QDialogButtonBox::ActionRole);
    saveButton->setObjectName(QStringLiteral("guardar"));
    QPushButton* previewButton =
        buttons->addButton(QStringLiteral("&Vista previa"), QDialogButtonBox::ActionRole);
    previewButton->setObjectName(QStringLiteral("vistaPrevia"));
    QPushButton* closeButton = buttons->addButton(QStringLiteral("&Cerrar"), QDialogButtonBox::RejectRole);
    closeButton->setObjectName(QStringLiteral("cerrar"));
    // The role of the first two buttons does not close a dialog, so it stays open after saving.
    // Closing goes through reject, where unsaved changes are asked about.
    connect(saveButton, &QPushButton::clicked, this, &DesignerDialog::save);
    connect(previewButton, &QPushButton::clicked, this, &DesignerDialog::openPreview);
    connect(closeButton, &QPushButton::clicked, this, &DesignerDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_status);
    layout->addWidget(buttons);

    m_relayout->setSingleShot(true);
    m_relayout->setInterval(kRelayoutDelayMs);
    connect(m_relayout, &QTimer::timeout, this, &DesignerDialog::refresh);

    // The starting text when no template file exists yet.
    QString text = newTemplateText();
    if (QFileInfo::exists(m_path)) {
        QFile file(m_path);
        if (file.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(file.readAll());
    }
    // This runs refresh, which writes to the page view, the page label and the status line, so it
    // has to come after they are built.
    setTemplateText(text);
    // Connected after the first text is set, so that loading does not start the timer for a layout
    // already done. qOverload picks the start() without an argument, which keeps the interval set
    // above.
    connect(m_editor, &QPlainTextEdit::textChanged, m_relayout, qOverload<>(&QTimer::start));
}

QWidget* DesignerDialog::buildFieldList() {
    m_fields = new QTreeWidget(this);
    m_fields->setObjectName(QStringLiteral("campos"));
    m_fields->setHeaderLabels({QStringLiteral("Campo"), QStringLiteral("Tipo")});
    m_fields->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_fields->setToolTip(QStringLiteral("Doble clic: pone el campo en la plantilla"));
    // The set's name is chosen by comparing addresses, since it must be the literal "data" or
    // "var" used in placeholders and not DataSet::name.
    for (const DataSet* set : {&m_data->data, &m_data->var}) {
        const QString setName = set == &m_data->data ? QStringLiteral("data") : QStringLiteral("var");
        auto* top = new QTreeWidgetItem(m_fields, {setName});
        top->setFlags(top->flags() & ~Qt::ItemIsSelectable);
        for (const FieldInfo& field : set->fields) {
            auto* item = new QTreeWidgetItem(top, {field.name, kindText(field)});
            // The item carries its finished placeholder: a field TOTAL of the first set is stored
            // as "[data.TOTAL]".
            item->setData(0, Qt::UserRole, QStringLiteral("[%1.%2]").arg(setName, field.name));
        }
        top->setExpanded(true);
    }
    connect(m_fields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // The two heading items hold no placeholder, so a double click on them inserts nothing.
        const QString placeholder = item->data(0, Qt::UserRole).toString();
        if (!placeholder.isEmpty())
            insertField(placeholder);
    });
    return m_fields;
}

QWidget* DesignerDialog::buildPreview() {
    auto* box = new QWidget(this);
    m_view = new PageView(box);
    m_view->setObjectName(QStringLiteral("vistaViva"));
    m_view->setFit(PageView::Fit::Width);
    m_pageLabel = new QLabel(box);
    m_pageLabel->setObjectName(QStringLiteral("paginaViva"));
    auto* previous = new QToolButton(box);
    previous->setArrowType(Qt::LeftArrow);
    previous->setToolTip(QStringLiteral("Página anterior"));
    auto* next = new QToolButton(box);
    next->setArrowType(Qt::RightArrow);
    next->setToolTip(QStringLiteral("Página siguiente"));
    connect(previous, &QToolButton::clicked, this, [this] { m_view->setPage(m_view->page() - 1); });
    connect(next, &QToolButton::clicked, this, [this] { m_view->setPage(m_view->page() + 1); });
    // The label follows the view's signal and not the buttons, so page changes that start in the
    // view itself show as well.
    connect(m_view, &PageView::pageChanged, this, &DesignerDialog::updatePageLabel);

    auto* navigation = new QHBoxLayout;
    navigation->addWidget(previous);
    navigation->addWidget(m_pageLabel, 1, Qt::AlignCenter);
    navigation->addWidget(next);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(navigation);
    layout->addWidget(m_view, 1);
    return box;
}

// The view counts pages from 0: page 0 of 3 reads "Página 1 de 3". With no document or no pages
// the label is emptied.
void DesignerDialog::updatePageLabel() {
    const int pages = m_document ? m_document->pageCount() : 0;
    m_pageLabel->setText(pages > 0 ? QStringLiteral("Página %1 de %2").arg(m_view->page() + 1).arg(pages)
                                   : QString());
}

QString DesignerDialog::templateText() const {
    return m_editor->toPlainText();
}

void DesignerDialog::setTemplateText(const QString& text) {
    m_editor->setPlainText(text);
    // A text set by the program counts as unchanged, so closing right after it asks nothing.
    m_editor->document()->setModified(false);
    refresh();
}

// Parses and lays out at once, in the calling thread. On a parse error the status line shows the
// fault, while m_document and the view keep the last good layout.
void DesignerDialog::refresh() {
    // A pending timer would only repeat the same layout a moment later.
    m_relayout->stop();
    const TemplateResult result = parseTemplate(templateText().toUtf8(), m_shownName);
    m_textValid = result.ok();
    if (!result.ok()) {
        m_status->setText(result.error);
        return;
    }
    m_document = std::make_shared<const Document>(layoutReport(*result.report, *m_data));
    // The view gets the document before the label is updated, because the label combines the
    // view's page with the document's page count.
    m_view->setDocument(m_document);
    QStringList lines{QStringLiteral("Plantilla correcta: %1 página(s).").arg(m_document->pageCount())};
    // The layout's warnings follow the success message, one to a line.
    lines << m_document->warnings;
    m_status->setText(lines.join(u'\n'));
    // Called here as well as from pageChanged, since a new layout can alter the page count while
    // the current page stays the same.
    updatePageLabel();
}

QString DesignerDialog::statusText() const {
    return m_status->text();
}

bool DesignerDialog::isModified() const {
    return m_editor->document()->isModified();
}

void DesignerDialog::insertField(const QString& placeholder) {
    // Replaces a selection if there is one. The change fires textChanged, so the preview follows
    // after the usual delay.
    m_editor->insertPlainText(placeholder);
    // The double click left the focus in the field list; this lets typing go on behind the
    // inserted field.
    m_editor->setFocus();
}

// Returns true when the file is written. False means the user declined to save a faulty template
// or the write failed; in both cases the modified flag stays as it was.
bool DesignerDialog::save() {
    // Brings m_textValid and the status text up to date, as the last keys may still be waiting for
    // the timer.
    refresh();
    if (!m_textValid &&
        !gui::MsgNoYes(QStringLiteral("%1\n\n¿Guardar la plantilla de todos modos?").arg(m_status->text()),
                       kTitle))
        return false;
    const QFileInfo target(m_path);
    // Written whole: on a full disk the template stays as it was, never emptied.
    const std::optional<QString> failed =
        QDir().mkpath(target.absolutePath())
            ? shell::writeWholeFile(m_path, templateText().toUtf8())
            : shell::unwritableFile(m_path, QStringLiteral("no se pudo crear la carpeta"));
    if (failed) {
        gui::MsgStop(QStringLiteral("No se puede guardar la plantilla \"%1\". %2")
                         .arg(QDir::toNativeSeparators(m_shownName), *failed),
                     kTitle);
        return false;
    }
    // Cleared after the write has succeeded, so that a failed save still makes closing ask.
    m_editor->document()->setModified(false);
    return true;
}

// With a faulty text this opens the last layout that worked, and does nothing if there has been
// none.
void DesignerDialog::openPreview() {
    refresh();
    if (!m_document)
        return;
    PreviewDialog preview(m_document, this);
    preview.exec();
}

// Escape and the window's close button arrive here too, as QDialog routes both through reject.
void DesignerDialog::reject() {
    if (isModified()) {
        if (gui::MsgYesNo(QStringLiteral("La plantilla \"%1\" tiene cambios sin guardar. ¿Guardarlos?")
                              .arg(QDir::toNativeSeparators(m_shownName)),
                          kTitle)) {
            // A save that fails or is declined keeps the dialog open, so the text is not lost.
            // Answering no to the question above discards the changes.
            if (!save())
                return;
        }
    }
    QDialog::reject();
}

} // namespace tandoril::report
