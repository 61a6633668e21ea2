#pragma once

#include "output/grafico.h"
#include "output/reporte.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <span>

class QMenu;
class QToolButton;

namespace tandoril::gui {
class GridView;
class ReportWindow;
struct WindowStyle;
} // namespace tandoril::gui

namespace tandoril::output {

// The frame's colours and fonts from the user's settings of the application state: WCOLOR1 and WCOLOR2
// for the window, WCOLOR1, WCOLOR4 to WCOLOR7 and the list font OFONTL for the grid, OFONTT for "FILTRO".
gui::WindowStyle windowStyle();

// The buttons of the grid windows' bars, in the order they always stand.
enum class BarButton { Reporte, Excel, Agregar, Modificar, Borrar, Buscar, Grafico, ImpPant, Salir };

enum class BarKind {
    Main,   // BRWBTNBAR: report, maintenance and posting windows
    Detail, // BRWBTNBAR2: drill-down windows
};

// One row of the table of members: which buttons a module's bar has and what they do. The actions that
// are the module's own functions are named here and supplied by the window (BarActions).
struct BarMember {
    const char* module;
    BarKind kind;
    const char* buttons;      // "R X A M B S G P C": Reporte, Excel, Agregar, Modifcar, Borrar, Buscar,
                              // Gráfico, Imp.Pant., Salir
    bool reportPopup;         // "Reporte" opens REPORTMENU instead of printing at once
    const char* reportAction; // the module's template print ("IMPSBCO"), or "" when it has none
    const char* simpleTitle;  // the popup's "Reporte Simple" title; "" when the window gives it
    const char* chartTitle;   // "Gráfico": the title PRINTG prints
};
// What "Salir" closes is not the bar's: the window definition declares it (closes, afterExit).

std::span<const BarMember> barMembers();
const BarMember* findBarMember(const QString& module, BarKind kind);
std::vector<BarButton> memberButtons(const BarMember& member);

// The button's caption, tooltip and bitmap name ("Reporte", "Imprimir Reporte", "REPORT").
QString buttonCaption(BarButton button);
QString buttonTooltip(BarButton button);
QString buttonBitmap(BarButton button);

// The functions of the module that its bar calls. Buttons whose function is missing do nothing.
struct BarActions {
    std::function<void()> report; // the template print (IMPSBCO...)
    std::function<void()> add, edit, remove, search;
    std::function<QString()> simpleTitle;      // when the member's simple title is ""
    std::function<void(gui::GridView&)> excel; // default PAEXCEL
    ChartPreview preview = showChartPreview;   // "Reporte Simple", "Imp.Pant." and "Gráfico"
};

// Builds the module's bar on the window from its row of the table of members; "Salir" ends the window as
// its definition says.
void BRWBTNBAR(gui::ReportWindow& window, const QString& module, BarActions actions);
void BRWBTNBAR2(gui::ReportWindow& window, const QString& module, BarActions actions);
// The definition's bar builder for a module: with the actions, or with actions made for the window once it
// exists (a print that reads the window's grid).
std::function<void(gui::ReportWindow&)> buttonBar(const QString& module, BarKind kind, BarActions actions);
std::function<void(gui::ReportWindow&)>
buttonBarFor(const QString& module, BarKind kind, std::function<BarActions(gui::ReportWindow&)> actionsFor);

// The "Reporte" popup: "Reporte Simple" prints the grid as shown under the title, "Reporte " runs the
// template print.
QMenu* REPORTMENU(gui::GridView& grid, const QString& title, std::function<void()> templatePrint,
                  const ChartPreview& preview, QWidget* parent);

// The grid's own listing: its headings and rows as shown, page after page, under the title.
void printGridListing(gui::GridView& grid, const QString& title, const ChartPreview& preview);
void paintGridListing(gui::GridView& grid, const QString& title, QPrinter& printer);
// An image of the window on one landscape page.
void printWindowImage(QWidget& window, const ChartPreview& preview);

// A template print as the windows' print functions make it: the grid's table goes to its first row, the
// report runs, then the table's kept row and the grid come back and the grid takes the focus.
struct ReportCall {
    ReportCall(QString templateName, QString tablePath, QString title1 = QStringLiteral(" "),
               QString title2 = QStringLiteral(" "), QString title3 = QStringLiteral(" "),
               QString indexFile = {}, int order = 0)
        : templateName(std::move(templateName)), tablePath(std::move(tablePath)), title1(std::move(title1)),
          title2(std::move(title2)), title3(std::move(title3)), indexFile(std::move(indexFile)),
          order(order) {}

    QString templateName;
    QString tablePath;
    QString title1, title2, title3;
    QString indexFile;
    int order;
};
using ReportRunner = std::function<void(const ReportCall&)>;
void printThroughTemplate(gui::GridView& grid, const ReportCall& call, const ReportRunner& runner);
// The runner that prints through REPORTE.
inline ReportRunner reporteRunner() {
    return [](const ReportCall& c) {
        REPORTE(c.templateName, c.tablePath, c.title1, c.title2, c.title3, c.indexFile, c.order);
    };
}

} // namespace tandoril::output
