// The sales report's entry functions over the register window, and the workbook "ventas".

#include "registers/r_lv2.h"

#include "platform/gui/msgbox.h"
#include "platform/sheet/xlsxsheet.h"
#include "platform/shell/opener.h"
#include "platform/xbase/workarea.h"
#include "registers/registerreport.h"

#include <QDir>

namespace tandoril::registers {

gui::ReportWindow* R_LV2(QWidget* /*mainFrame*/) {
    return openRegisterReport(Register::Sales);
}

RegisterSummary CALLV2(gui::ReportWindow& window, gui::GridView& grid, const RegisterOptions& options) {
    // Works on a copy, so a kind left at another register in the caller's options has no effect
    // here.
    RegisterOptions sales = options;
    sales.kind = Register::Sales;
    return computeRegisterReport(window, grid, sales);
}

void IMPLV2(gui::GridView& grid, const output::ReportRunner& runner) {
    printRegisterReport(grid, Register::Sales, runner);
}

std::optional<QString> XLS_LV2(xbase::WorkArea& table, const QString& folder) {
    const QString path =
        QDir(folder.isEmpty() ? QDir::currentPath() : folder).filePath(QStringLiteral("ventas.xlsx"));
    sheet::XlsxSheet workbook(path, ventasColumns(), QStringLiteral("ventas"));
    // The walk moves the table's own cursor, because ventasRow reads the current record; its cells
    // must match ventasColumns in number and order.
    for (table.goTop(); !table.eof(); table.skip())
        workbook.addRow(ventasRow(table));
    // The cursor goes back to the first row before the outcome is known, so success and failure
    // leave the table at the same place.
    table.goTop();
    if (std::optional<QString> failure = workbook.finish()) {
        gui::MsgAlert(*failure, QStringLiteral("Atención"));
        return failure;
    }
    // Reached only after finish() reported no failure, so the desktop gets a completed workbook.
    shell::opener().openDocument(path);
    return std::nullopt;
}

} // namespace tandoril::registers
