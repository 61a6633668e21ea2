#pragma once

// The dashboard " Panel de Control " inside the main window: the cash flow of tmpfc in six periods, the
// income and expense pies by concept, the monthly chart against the previous year and the "DATOS" panel of
// tax figures, computed once when it opens.

#include "registers/c_todo_compute.h"

#include <QWidget>

namespace tandoril::registers {

// The dashboard widget; one at a time lives in the main frame, under the object name "C_TODO".
class DashboardWindow;

// C_TODO: closes the dashboard the main frame shows, opens a new one on it (the frame's central widget
// when the frame is a main window) and computes it with the wait cursor, the frame painting meanwhile. The
// options, dates and figures are those of the moment it opens. Called when the main window is first shown
// and again after a change of company. Returns the new dashboard.
QWidget* C_TODO(QWidget* mainFrame);

// Closes the dashboard the frame shows, if any: before the company's tables close under it.
void closeDashboards(const QWidget* mainFrame);

// The dashboard the frame shows now, or none.
QWidget* openDashboard(const QWidget* mainFrame);

// The due-date table of the installation folder's data file (empty when the file is missing).
DueDateTable installedDueDates(const QString& installationFolder);

// What the dashboard reads from the application state when it opens.
DashboardInputs dashboardInputs(const QString& installationFolder);

} // namespace tandoril::registers
