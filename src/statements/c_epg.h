#pragma once

// The monthly income statement window ("BALANCE", menu "Gestión de Negocio" > "&Balance mensual"): the
// format of zep_epg with the year's months, computed by CALEPG into the work table tmpepg.

#include "output/brwbtnbar.h"
#include "statements/c_epg_compute.h"

#include <QString>
#include <vector>

namespace tandoril::xbase {
class Workspace;
}
namespace tandoril::gui {
class ReportWindow;
}

namespace tandoril::statements {

// The work table's alias and the template of its print.
inline const QString kEpgAlias = QStringLiteral("tmpepg");
inline const QString kEpgTemplate = QStringLiteral("kvtgyp");

// The menu entry: opens the window in month mode without unit rows, for the working month W_MMES as it is
// now, and returns at once.
void C_EPG();
// The same window for the given working month, its filter panel set to the given period mode and level
// (the business unit starts blank: all units). Each PROCESAR computes with the panel's period mode, level
// and unit; "Reporte" titles the print with the unit of the last run, its code and name.
gui::ReportWindow* openEpgWindow(xbase::Workspace& workspace, const EpgOptions& options,
                                 output::ReportRunner runner = output::reporteRunner());

// Reads the format (a failed query gives none) and fills tmpepg with its lines and zero amounts.
std::vector<EpgRow> loadEpgFormat(xbase::Workspace& workspace);

// Computes the statement (the amounts through CSQL, then each unit-kept account's lines streamed from the
// company connection) and replaces tmpepg's rows with it, the table left open shared on its first row. A
// working month other than "00" to "13" is refused with a message and leaves the format's lines at zero.
// Returns the rows written.
std::vector<EpgRow> CALEPG(xbase::Workspace& workspace, const std::vector<EpgRow>& format,
                           const EpgOptions& options);

// Replaces tmpepg's rows (opened exclusively for the change, shared after it).
void writeEpgTable(xbase::Workspace& workspace, const std::vector<EpgRow>& rows);

} // namespace tandoril::statements
