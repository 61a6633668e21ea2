#include "platform/report/printing.h"

#include "platform/gui/msgbox.h"
#include "platform/shell/wholefile.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QStorageInfo>
#include <cerrno>
#include <cups/cups.h>
#include <memory>

namespace tandoril::report {
namespace {

// Less room than this left on a disk after a write was cut short: the disk filled up.
constexpr qint64 kFullDiskRoom = 64 * 1024;

QString destOption(const cups_dest_t& dest, const char* name) {
    return QString::fromUtf8(cupsGetOption(name, dest.num_options, dest.options));
}

// A printer's state message as the printer's own reason. The print system writes its own English words
// when a printer is stopped or closed with no reason given ("Paused", "Rejecting Jobs"): those are no reason
// and give none; its words for a printer it stopped itself are told in Spanish.
QString ownReason(const QString& message) {
    if (message == QLatin1String("Paused") || message == QLatin1String("Rejecting Jobs"))
        return {};
    if (message.startsWith(QLatin1String("Printer stopped due to backend errors")))
        return QStringLiteral("se detuvo por errores al enviarle trabajos; el detalle está en el registro de "
                              "errores del sistema de impresión");
    return message;
}

// The printer's own answer on its state; the destination list holds only what it cached.
void askPrinter(const QString& uri, PrinterStatus& status) {
    if (uri.isEmpty())
        return;
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.toUtf8().constData());
    static const char* const attributes[] = {"printer-is-accepting-jobs", "printer-state",
                                             "printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr,
                  attributes);
    const std::unique_ptr<ipp_t, decltype(&ippDelete)> response(
        cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"), ippDelete);
    if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_CONFLICTING)
        return;
    if (ipp_attribute_t* accepting =
            ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        status.accepting = ippGetBoolean(accepting, 0) != 0;
    if (ipp_attribute_t* state = ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM))
        status.stopped = ippGetInteger(state, 0) == IPP_PSTATE_STOPPED;
    if (ipp_attribute_t* message = ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_TEXT))
        status.message = ownReason(QString::fromUtf8(ippGetString(message, 0, nullptr)).trimmed());
}

// Whether the print system answers at all. Asked for a printer it cannot find, libcups says there is no
// such printer also when it could not reach the print system; asked for the list of printers, it says
// which.
bool printSystemAnswers() {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    const bool answered = cupsLastError() != IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    cupsFreeDests(count, dests);
    return answered;
}

struct Job {
    int id = 0;
    ipp_jstate_t state = IPP_JSTATE_PENDING;
};

// This user's newest job on the printer, or on any printer for an empty name (id 0: none). Job numbers
// grow across all printers of the print system.
Job newestJob(const QString& printer) {
    cups_job_t* jobs = nullptr;
    const QByteArray name = printer.toUtf8();
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer.isEmpty() ? nullptr : name.constData(),
                                   1, CUPS_WHICHJOBS_ALL);
    Job newest;
    for (int i = 0; i < count; ++i) {
        if (jobs[i].id > newest.id)
            newest = {jobs[i].id, jobs[i].state};
    }
    cupsFreeJobs(count, jobs);
    return newest;
}

QString capitalized(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// A print of `what` that the printer `name` did not take, and why.
PrintOutcome failedOn(const QString& what, const QString& name, const QString& why) {
    return {PrintOutcome::Kind::Failed,
            QStringLiteral("No se pudo imprimir %1 en \"%2\": %3.").arg(what, name, why)};
}

// `what` with the printer's reason, or, when it has none of its own, the print system's state in Spanish.
QString withReason(const QString& what, const PrinterStatus& status) {
    QString reason = status.message;
    if (reason.isEmpty())
        reason = status.stopped ? QStringLiteral("en pausa, sin motivo indicado")
                                : QStringLiteral("sin motivo indicado");
    return QStringLiteral("%1 (%2)").arg(what, reason);
}

// Puts a print dialog that is showing on its own entry for a PDF file (its list's last, which the dialog
// adds as it shows), with the file.
void showPdfFile(QPrintDialog& dialog, const QString& pdfFile) {
    auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (printers == nullptr || file == nullptr)
        return;
    const int last = printers->count() - 1;
    if (last < 0 ||
        printers->itemText(last) != QCoreApplication::translate("QPrintDialog", "Print to File (PDF)"))
        return;
    printers->setCurrentIndex(last);
    file->setText(QDir::toNativeSeparators(pdfFile));
}

// Hides the list-of-ranges field of every print dialog when it is first shown.
class PrintDialogFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QPrintDialog*>(watched))
                fitPrintDialog(*dialog);
        }
        return false;
    }
};

} // namespace

PrinterStatus printerStatus(const QString& printer) {
    PrinterStatus status;
    if (printer.isEmpty())
        return status;
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(), nullptr);
    if (dest == nullptr) {
        status.reachable = printSystemAnswers();
        return status;
    }
    status.exists = true;
    status.accepting = destOption(*dest, "printer-is-accepting-jobs") != QLatin1String("false");
    status.stopped = destOption(*dest, "printer-state").toInt() == IPP_PSTATE_STOPPED;
    askPrinter(destOption(*dest, "printer-uri-supported"), status);
    cupsFreeDests(1, dest);
    return status;
}

void preselectPrinter(QPrinter& printer, const PrinterChoice& choice) {
    if (!choice.pdfFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(choice.pdfFile);
    } else if (!choice.printer.isEmpty() && QPrinterInfo::availablePrinterNames().contains(choice.printer)) {
        printer.setPrinterName(choice.printer);
    }
}

PrintDialogsOpenOn::PrintDialogsOpenOn(QPrinter& printer, PrinterChoice choice)
    : m_printer(&printer), m_choice(std::move(choice)) {
    preselectPrinter(printer, m_choice);
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

bool PrintDialogsOpenOn::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QPrintDialog*>(watched);
        if (dialog != nullptr && dialog->printer() == m_printer && !m_choice.pdfFile.isEmpty())
            showPdfFile(*dialog, m_choice.pdfFile);
    }
    return false;
}

PrinterChoice printerChoice(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return {QString(), printer.outputFileName()};
    return {printer.printerName(), QString()};
}

void fitPrintDialog(QPrintDialog& dialog) {
    for (const char* name : {"pagesRadioButton", "pagesLineEdit"}) {
        if (QWidget* widget = dialog.findChild<QWidget*>(QLatin1String(name))) {
            if (auto* radio = qobject_cast<QRadioButton*>(widget); radio != nullptr && radio->isChecked()) {
                if (auto* all = dialog.findChild<QRadioButton*>(QStringLiteral("printAll")))
                    all->setChecked(true);
            }
            widget->setVisible(false);
            widget->setEnabled(false);
        }
    }
}

void fitEveryPrintDialog() {
    QCoreApplication* application = QCoreApplication::instance();
    const QString name = QStringLiteral("printDialogFitter");
    if (application == nullptr ||
        application->findChild<QObject*>(name, Qt::FindDirectChildrenOnly) != nullptr)
        return;
    auto* fitter = new PrintDialogFitter(application);
    fitter->setObjectName(name);
    application->installEventFilter(fitter);
}

PrintJob::PrintJob(QString what) : m_what(std::move(what)), m_newestJob(newestJob(QString()).id) {}

std::optional<PrintOutcome> PrintJob::refusal(const QString& name, const PrinterStatus& status) const {
    const auto fail = [&](const QString& why) { return failedOn(m_what, name, why); };
    if (name.isEmpty())
        return PrintOutcome{
            PrintOutcome::Kind::Failed,
            QStringLiteral("No se pudo imprimir %1: no hay ninguna impresora instalada.").arg(m_what)};
    if (!status.reachable)
        return fail(QStringLiteral("no se puede conectar con el servicio de impresión"));
    if (!status.exists)
        return fail(QStringLiteral("la impresora no existe en el sistema de impresión"));
    if (!status.accepting)
        return fail(withReason(QStringLiteral("la impresora no acepta trabajos"), status));
    return std::nullopt;
}

bool PrintJob::refused(const QPrinter& printer, PrintOutcome* outcome) const {
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return false;
    const QString name = printer.printerName();
    const std::optional<PrintOutcome> refused = refusal(name, printerStatus(name));
    if (refused && outcome != nullptr)
        *outcome = *refused;
    return refused.has_value();
}

PrintOutcome PrintJob::finish(const QPrinter& printer, bool painted) const {
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        const QString file = QDir::toNativeSeparators(printer.outputFileName());
        if (!painted || file.isEmpty())
            return {PrintOutcome::Kind::Failed,
                    QStringLiteral("No se pudo escribir %1 en el archivo PDF \"%2\".").arg(m_what, file)};
        return {PrintOutcome::Kind::SavedToFile,
                QStringLiteral("%1 se guardó en el archivo PDF \"%2\"; no se envió a ninguna impresora.")
                    .arg(capitalized(m_what), file)};
    }
    // The printer as the print system holds it now: it may have gone or closed while the job was painted.
    const QString name = printer.printerName();
    const PrinterStatus status = printerStatus(name);
    if (std::optional<PrintOutcome> refused = refusal(name, status))
        return *refused;
    const Job job = newestJob(name);
    const auto fail = [&](const QString& why) { return failedOn(m_what, name, why); };
    if (!painted || job.id <= m_newestJob)
        return fail(QStringLiteral("el sistema de impresión no recibió el trabajo"));
    if (job.state == IPP_JSTATE_CANCELED || job.state == IPP_JSTATE_ABORTED)
        return fail(QStringLiteral("el sistema de impresión anuló el trabajo"));
    if (status.stopped)
        return {
            PrintOutcome::Kind::Queued,
            withReason(QStringLiteral("%1 quedó en la cola de la impresora \"%2\", pero la impresora está "
                                      "detenida y no imprimirá hasta que la reanuden")
                           .arg(capitalized(m_what), name),
                       status) +
                QLatin1Char('.')};
    return {PrintOutcome::Kind::Printed,
            QStringLiteral("%1 se envió a la impresora \"%2\".").arg(capitalized(m_what), name)};
}

bool printsToPdfFile(QPrinter& printer) {
    // A print preview paints its pages through an engine of its own.
    const QPaintEngine* engine = printer.paintEngine();
    return printer.outputFormat() == QPrinter::PdfFormat && engine != nullptr &&
           engine->type() == QPaintEngine::Pdf && !printer.outputFileName().isEmpty();
}

std::optional<QString> printPdfFileWhole(QPrinter& printer, const std::function<void(QPrinter&)>& paint) {
    const QString path = printer.outputFileName();
    shell::WholeFile file(path);
    if (file.temporaryPath().isEmpty())
        return file.commit();
    printer.setOutputFileName(file.temporaryPath());
    paint(printer);
    printer.setOutputFileName(path);
    // The printer does not say when a write failed: a file it wrote whole ends with the PDF trailer.
    QFile written(file.temporaryPath());
    const bool whole = written.open(QIODevice::ReadOnly) && written.size() > 6 &&
                       written.seek(written.size() - 6) && written.read(6) == QByteArrayLiteral("%%EOF\n");
    written.close();
    if (!whole) {
        // What is left of the disk says whether it filled up while the file was written.
        const QStorageInfo disk(QFileInfo(path).absolutePath());
        file.fail(disk.isValid() && disk.bytesAvailable() < kFullDiskRoom
                      ? shell::fileSystemError(ENOSPC)
                      : QStringLiteral("no se escribió entero"));
    }
    return file.commit();
}

void tellPrintOutcome(const PrintOutcome& outcome, const QString& title) {
    switch (outcome.kind) {
    case PrintOutcome::Kind::Printed:
    case PrintOutcome::Kind::Cancelled:
        break;
    case PrintOutcome::Kind::Queued:
        gui::MsgAlert(outcome.message, title);
        break;
    case PrintOutcome::Kind::SavedToFile:
        gui::MsgInfo(outcome.message, title);
        break;
    case PrintOutcome::Kind::Failed:
        gui::MsgStop(outcome.message, title);
        break;
    }
}

} // namespace tandoril::report
