#pragma once

// The sales report "INFORME DE VENTAS" (menu "Gestión Comercial", "&Informe de Ventas"), the twin of the
// purchases report on the sales register: documents sorted by type, series and number, "NO EXISTE" for a
// missing customer, the print "kvtvta", and the workbook "ventas".

#include "output/brwbtnbar.h"
#include "registers/registerreport_compute.h"

#include <QString>
#include <optional>

class QWidget;

namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::gui {
class GridView;
class ReportWindow;
} // namespace tandoril::gui

namespace tandoril::registers {

gui::ReportWindow* R_LV2(QWidget* mainFrame = nullptr);

RegisterSummary CALLV2(gui::ReportWindow& window, gui::GridView& grid, const RegisterOptions& options);

// Prints the grid's table through "kvtvta".
void IMPLV2(gui::GridView& grid, const output::ReportRunner& runner = output::reporteRunner());

// Writes the sales work table, in its current order from its first row, as the workbook "ventas.xlsx" in
// the folder (the current folder by default) and opens it through the desktop. The reason when the
// workbook could not be written (nothing is opened then).
std::optional<QString> XLS_LV2(xbase::WorkArea& table, const QString& folder = {});

} // namespace tandoril::registers
