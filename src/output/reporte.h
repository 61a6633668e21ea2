#pragma once

#include "platform/report/printing.h"

#include <QString>

namespace tandoril::output {

// The printer or PDF file chosen in "Selección de Impresora" or used last, which every print dialog opens
// on; and keeping the one a print dialog was accepted with, for the rest of the program's run.
report::PrinterChoice keptPrinterChoice();
void keepPrinterChoice(const report::PrinterChoice& choice);

// Prints a local table through the report template "reportes/<template>.fr3" of the current folder, with
// the one-row header table `var` of the work folder as second data set. The user's right 24 chooses the
// template designer instead of the preview. A table that cannot be opened prints nothing and says nothing.
// `indexFile`: an index file to open with the table; with `order` > 0 it is a compound file and that tag
// is selected.
void REPORTE(const QString& templateName, const QString& tablePath, const QString& title1,
             const QString& title2, const QString& title3, const QString& indexFile = QString(),
             int order = 0);

} // namespace tandoril::output
