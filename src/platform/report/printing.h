#pragma once

#include <QString>
#include <functional>
#include <optional>

class QPrintDialog;
class QPrinter;

namespace tandoril::report {

// What the print system says of one printer.
struct PrinterStatus {
    bool exists = false;
    bool accepting = false;
    bool stopped = false;
    QString message; // the printer's reason as its administrator or driver gave it ("papel atascado")
};

PrinterStatus printerStatus(const QString& printer);

// Sets the printer to `name` when the print system has such a printer; an empty or unknown name leaves
// the system's default. Every print dialog opens on the printer chosen last.
void preselectPrinter(QPrinter& printer, const QString& name);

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
