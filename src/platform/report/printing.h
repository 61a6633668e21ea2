#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QPrintDialog;
class QPrinter;

namespace tandoril::report {

// What the print system says of one printer.
struct PrinterStatus {
    bool reachable = true; // false: the print system itself does not answer, so nothing is known
    bool exists = false;
    bool accepting = false;
    bool stopped = false;
    // The printer's reason as its administrator or driver gave it ("papel atascado"); empty when the print
    // system gives only its own words for the state ("Paused", "Rejecting Jobs").
    QString message;
};

PrinterStatus printerStatus(const QString& printer);

// Where every print dialog opens: on a printer of the print system (`printer`; empty: its default) or,
// when `pdfFile` is not empty, on writing that PDF file. "Selección de Impresora" sets it, and so does every
// print dialog accepted afterwards.
struct PrinterChoice {
    QString printer;
    QString pdfFile;
};

// Sets the printer to the choice: a printer the print system has (an empty or unknown name leaves the
// system's default), or the PDF file.
void preselectPrinter(QPrinter& printer, const PrinterChoice& choice);

// Sets `printer` to `choice` (as preselectPrinter does) and, while it lives, has every print dialog that
// opens on `printer` (also a print preview's own, opened by its print button) open on `choice`. A print
// dialog opens on a printer of its list even when its printer was set to a PDF file; this puts it on its own
// PDF entry, with the file, as it shows.
class PrintDialogsOpenOn : public QObject {
public:
    PrintDialogsOpenOn(QPrinter& printer, PrinterChoice choice);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const QPrinter* m_printer;
    PrinterChoice m_choice;
};

// The choice a print dialog was accepted with: its printer, or the PDF file it writes.
PrinterChoice printerChoice(const QPrinter& printer);

// Fits a print dialog to what this program prints: the "pages" field of a list of ranges, which the
// installed Qt refuses whatever it is given, is not offered; the page range "from ... to" is.
void fitPrintDialog(QPrintDialog& dialog);

// Every print dialog of the application, also those that Qt's print preview opens, fitted as above.
void fitEveryPrintDialog();

// How a print ended, told to the user in one sentence.
struct PrintOutcome {
    enum class Kind {
        Printed,     // the print system took the job
        Queued,      // taken, but the printer is stopped: it waits
        SavedToFile, // the dialog printed to a PDF file
        Failed,      // nothing was printed
        Cancelled,   // the user left the print dialog: nothing to tell
    };
    Kind kind = Kind::Failed;
    QString message;
};

// One print to the printer chosen in a print dialog, judged by what the print system did with it, not by
// the painter's end. Made before painting (before the dialog, where the dialog paints itself); `what`
// names the print in the messages ("el reporte").
class PrintJob {
public:
    explicit PrintJob(QString what);

    // Before painting on the printer the dialog left: a failed outcome when the printer does not exist or
    // does not accept jobs.
    bool refused(const QPrinter& printer, PrintOutcome* outcome) const;
    // After painting (`painted`: the painter ended well): whether the print system took a new job.
    PrintOutcome finish(const QPrinter& printer, bool painted) const;

private:
    // The failed outcome for a printer of that status that cannot take the job; none when it can.
    std::optional<PrintOutcome> refusal(const QString& name, const PrinterStatus& status) const;

    QString m_what;
    int m_newestJob = 0; // this user's newest job on any printer before the print
};

// Whether `printer` is about to write a PDF file: printing to a file, not painting a print preview's page.
bool printsToPdfFile(QPrinter& printer);

// Paints with `paint` on a printer that prints to a PDF file so that the file appears whole or not at all:
// the printer writes a new file beside it, which takes the file's place only once it was written to its
// end. Nothing when written; else the reason in Spanish, naming the file, and an earlier file of that name
// stays as it was.
std::optional<QString> printPdfFileWhole(QPrinter& printer, const std::function<void(QPrinter&)>& paint);

// Tells the outcome with a message box; a print that went to the printer is not told.
void tellPrintOutcome(const PrintOutcome& outcome, const QString& title);

} // namespace tandoril::report
