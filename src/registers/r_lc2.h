#pragma once

// The purchases report "INFORME DE COMPRAS" (menu "Gestión Comercial", "&Informe de Compras"): the
// documents of the purchase register of a date range, of one supplier or all, optionally only those still
// open, with net value, taxes and total in local currency, footers, a running-total chart, the print
// "kvtcom" and the export.

#include "output/brwbtnbar.h"
#include "registers/registerreport_compute.h"

class QWidget;

namespace tandoril::gui {
class GridView;
class ReportWindow;
} // namespace tandoril::gui

namespace tandoril::registers {

// Opens the window and returns at once; the frame argument is not used. Null when the work table cannot
// be opened.
gui::ReportWindow* R_LC2(QWidget* mainFrame = nullptr);

// Computes with the window's options and shows the rows, footers and chart.
RegisterSummary CALLC(gui::ReportWindow& window, gui::GridView& grid, const RegisterOptions& options);

// Prints the grid's table through "kvtcom".
void LISTLC(gui::GridView& grid, const output::ReportRunner& runner = output::reporteRunner());

} // namespace tandoril::registers
