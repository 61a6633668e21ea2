#pragma once

// The company list's edits as the company window makes them, on the list table `emp` ("empresa.zep"): the
// row's entry, its deletion, the default company, the search by description and the rows a print shows.
// Each works on the table's current row under a row lock and writes nothing when it found no row to write.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

namespace tandoril::xbase {
class WorkArea;
}
namespace tandoril::gui {
class GridView;
class ReportWindow;
} // namespace tandoril::gui

namespace tandoril {

class ClaveProtector;

namespace companylist {

// The values of the entry dialog "DatosRuta"; `clave` in clear.
struct CompanyEntry {
    QString des, servidor, datos, usuario, clave, rutap2;
};

// The current row's values, its password opened (blank when this installation's key cannot open it).
CompanyEntry entryOf(const xbase::WorkArea& emp, const ClaveProtector& protector);

// Saves the entry: adding appends a row with every value (the password protected); modifying writes only
// `rutap2` and `servidor`, the rest being fixed once the row exists. The table stands on the saved row.
// Empty when saved, else the message that says why nothing was written.
QString saveEntry(xbase::WorkArea& emp, const CompanyEntry& entry, bool adding,
                  const ClaveProtector& protector);

// Deletes the current row; false when the table stands on no row or the lock was not had.
bool deleteCurrent(xbase::WorkArea& emp);

// PONP: the current row becomes the default company, the "*" leaving the row that had it. False, and
// nothing written, when the table stands on no row.
bool makeDefault(xbase::WorkArea& emp);

// SEEKEMP: goes to the first row whose description begins with the typed text (upper-cased, its trailing
// blanks aside; an empty text finds the first row). When none does the table stays on the row it stood on
// and the answer is false.
bool seekDescription(xbase::WorkArea& emp, const QString& typed);

// The rows a print of the list shows, in the list's order: every field but the password.
inline const QStringList kPrintedFields{"primera", "des", "servidor", "datos", "usuario", "rutap2"};
std::vector<QStringList> printedRows(xbase::WorkArea& emp);

// LISTEMP: prints the list through the template "utsce" from a copy of the printed fields in the work
// folder ("tmpemp"), so that the password never reaches the report. The table stays on its row.
void printList(xbase::WorkArea& emp, const QString& workFolder);

// What opening another company from the window does to the program's frame; the frame gives it (it
// knows the menu and the dashboard). Each may be empty: at start there is no main window yet.
struct CompanyWindowHost {
    std::function<void()> setMenu;        // BUILDMENUPP onto the main window
    std::function<void()> closeDashboard; // the dashboard of the company in force goes
    std::function<void()> openDashboard;  // C_TODO on the main window
    std::function<void()> opened;         // a company has been opened from the window
};

// U_RUTA22: the company window "SELECCION DE EMPRESAS" over the open list `emp` on the maintenance frame,
// or the open one brought to the front. `fromMainWindow`: an opening sets the main window's title and menu.
gui::ReportWindow* U_RUTA22(CompanyWindowHost host, bool fromMainWindow = true);

// Enter on the window's grid: opens the company of the current row. The report windows of the company in
// force are closed first (the user is asked when any is open), and its dashboard; a failed opening leaves
// the company in force with its windows and dashboard, and the company window open. True when opened.
bool openCurrentCompany(gui::GridView& grid);

// The window's title.
inline const QString kWindowTitle = QStringLiteral("SELECCION DE EMPRESAS");

// The message of a blank description.
inline const QString kBlankDescription =
    QStringLiteral("Debe ingresar una Código para que el registro se valide");

} // namespace companylist
} // namespace tandoril
