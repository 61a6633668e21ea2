/*
 * Builds the button bar of a report window from a fixed table and carries out the printing its
 * buttons ask for. The module and the kind pick a table row, the row's letters pick the buttons,
 * and each click runs a caller's action or a built-in routine. Printing prepares a QPrinter and a
 * paint function and hands both to a preview callback, which decides when to paint. The click
 * handlers hold references to the window and its grid, so both must live as long as the buttons.
 */
#include "output/brwbtnbar.h"

#include "appstate/appstate.h"
#include "output/paexcel.h"
#include "platform/gui/gridmodel.h"
#include "platform/gui/gridview.h"
#include "platform/gui/keyboard.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/reportwindow.h"
#include "platform/xbase/workarea.h"
#include "platform/xbase/workspace.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <array>

namespace tandoril::output {

namespace {

using enum BarKind;

// The table of members: every module's bar.
constexpr std::array kMembers{
    BarMember{"a_cc", Main, "R X A M B S C", false, "LISTCC", "", ""},
    BarMember{"p_mcar", Main, "X P C", false, "", "", ""},
    BarMember{"p_mcc", Main, "X C", false, "", "", ""},
    BarMember{"p_cajae", Main, "R X A M B P C", true, "IMPCAJA", "", ""},
    BarMember{"r_lc2", Main, "R X G P C", false, "LISTLC", "", "INFORME DE COMPRAS"},
    BarMember{"r_lv2", Main, "R X G P C", false, "IMPLV2", "", "INFORME DE VENTAS"},
    BarMember{"a_pcc", Main, "R X P C", false, "LISTPCC", "", ""},
    BarMember{"c_bal2", Main, "R X G P C", true, "IMPACC2", "ORIGENES", "GASTOS POR UNIDADES DE NEGOCIO"},
    BarMember{"c_bal2", Detail, "R X P C", true, "IMPCCD2", "Gastos por Unidad de Negocio", ""},
    BarMember{"c_clac", Main, "R X G P C", true, "IMPACLA2", "ORIGENES", "SALDO POR CUENTAS"},
    BarMember{"c_scc", Main, "R X G P C", false, "IMPCC2", "", "SALDO POR UNIDAD DE NEGCIO"},
    BarMember{"c_epg", Main, "R X G P C", false, "IMPEPG2", "", "BALANCE"},
    BarMember{"r_ad", Main, "R X G P C", false, "IMPAG", "", "CUENTAS VENCIDAS Y VIGENTES"},
    BarMember{"c_fluj", Main, "R X G P C", false, "IMPFC", "", "FLUJO DE CAJA"},
    BarMember{"c_car", Main, "R X G P C", false, "IMPECAR", "", "ESTADO DE CUENTA"},
    BarMember{"c_car", Detail, "R X P C", false, "IMPECAR", "", ""},
    BarMember{"c_crd", Main, "R X P C", true, "IMPADP", "", ""},
    BarMember{"c_cta", Main, "R X G P C", false, "IMPCTAC", "", "CUENTAS CORRIENTES PROVEEDORES CLIENTES"},
    BarMember{"c_cta", Detail, "R X C", false, "IMPCTAD", "", ""},
    BarMember{"c_bal", Main, "R X G P C", false, "IMPACC", "", "RESULTADO OPERACIONAL"},
    BarMember{"c_bal", Detail, "R X P C", false, "IMPCCD", "", ""},
    BarMember{"u_ruta", Main, "R X A M B S C", true, "LISTEMP", "EMPRESAS", ""},
    BarMember{"r_sbco", Main, "R X G P C", false, "IMPSBCO", "", "SALDO  DE  BANCOS"},
    BarMember{"a_icg", Main, "R X A M B C", false, "LISTICG", "", ""},
    BarMember{"u_epg", Main, "R X A M B C", false, "LISTEPG", "", ""},
    BarMember{"c_tavin", Main, "R X G P C", false, "IMPACCX", "", "RESULTADO OPERACIONAL MENSUAL"},
    BarMember{"c_tavin", Detail, "R X P C", false, "IMPCCDX", "", ""},
};

// `code` is the letter that BarMember::buttons uses for this button, and `bitmap` also becomes the
// tool button's object name. `theme` is tried first for the icon, then `fallback`. Captions and
// tooltips hold UTF-8; the bitmap and theme names are read as Latin-1.
struct ButtonText {
    BarButton button;
    char code;
    const char* bitmap;
    const char* tooltip;
    const char* caption;
    const char* theme;
    QStyle::StandardPixmap fallback;
};

// The order here does two jobs. It is the order of the buttons on a bar, and it must equal the
// numeric order of BarButton, because textOf uses the enum value as an index.
const std::array<ButtonText, 9>& buttonTexts() {
    static const std::array<ButtonText, 9> texts{{
        {BarButton::Reporte, 'R', "REPORT", "Imprimir Reporte", "Reporte", "document-print",
         QStyle::SP_FileDialogDetailedView},
        {BarButton::Excel, 'X', "EXCEL", "Exporta a Excel", "Excel", "x-office-spreadsheet",
         QStyle::SP_FileDialogListView},
        {BarButton::Agregar, 'A', "dlg", "Agregar Registro", "Agregar", "list-add", QStyle::SP_FileIcon},
        {BarButton::Modificar, 'M', "edit", "Modificar Registro", "Modifcar", "document-edit",
         QStyle::SP_FileDialogContentsView},
        {BarButton::Borrar, 'B', "del", "Borrar Registro", "Borrar", "edit-delete", QStyle::SP_TrashIcon},
        {BarButton::Buscar, 'S', "search", "Buscar Registro", "Buscar", "edit-find",
         QStyle::SP_FileDialogContentsView},
        {BarButton::Grafico, 'G', "pie", "Imprimir Grafico", "Gráfico", "x-office-presentation",
         QStyle::SP_ComputerIcon},
        {BarButton::ImpPant, 'P', "pantalla", "Imprimir Pantalla", "Imp.Pant.", "video-display",
         QStyle::SP_DesktopIcon},
        {BarButton::Salir, 'C', "CLOSE", "Salir", "Salir", "application-exit", QStyle::SP_DialogCloseButton},
    }};
    return texts;
}

const ButtonText& textOf(BarButton button) {
    return buttonTexts()[static_cast<std::size_t>(button)];
}

QIcon buttonIcon(const ButtonText& text) {
    // fromTheme gives a null icon when the desktop's theme lacks the name, or when there is no
    // theme; the widget style's own icon then stands in.
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(text.theme));
    return themed.isNull() ? QApplication::style()->standardIcon(text.fallback) : themed;
}

// Calling an empty std::function throws, so the test turns a button whose action was not supplied
// into one that does nothing when clicked.
void run(const std::function<void()>& action) {
    if (action)
        action();
}

// A window that waits for PROCESAR has nothing to print yet: the user is told so instead of nothing
// happening. True when the window has been computed (or needs no PROCESAR).
bool readyToPrint(const gui::ReportWindow& window, const QString& what) {
    if (window.procesar() == nullptr || window.hasComputed())
        return true;
    gui::MsgInfo(
        QStringLiteral("Todavía no hay %1: presione PROCESAR para calcularlo y luego imprímalo.").arg(what),
        QStringLiteral("Atención"));
    return false;
}

// Clicks arrive long after this function has returned, so each handler copies the actions it
// needs. The tool button is also the context object of its connections, which ends them when it is
// destroyed.
void buildBar(gui::ReportWindow& window, const BarMember* member, BarActions actions) {
    QToolBar& bar = window.buttonBar();
    // A module without a row of this kind is accepted and gets an empty bar.
    if (member == nullptr)
        return;
    gui::GridView& grid = window.grid();
    const QString chartTitle = QString::fromUtf8(member->chartTitle);
    for (BarButton button : memberButtons(*member)) {
        const ButtonText& text = textOf(button);
        auto* tool = new QToolButton(&bar);
        tool->setObjectName(QString::fromLatin1(text.bitmap));
        tool->setText(QString::fromUtf8(text.caption));
        tool->setIcon(buttonIcon(text));
        tool->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tool->setFixedSize(56, 64);
        QFont small = tool->font();
        small.setPixelSize(11); // "Imp.Pant." fits the 56 pixels
        tool->setFont(small);
        const QString tooltip = QString::fromUtf8(text.tooltip);
        // These two show the caption in bold above the explanation, as rich text: "Excel" over
        // "Exporta a Excel".
        if (button == BarButton::Reporte || button == BarButton::Excel)
            tool->setToolTip(QStringLiteral("<b>%1</b><br>%2").arg(tool->text(), tooltip));
        else
            tool->setToolTip(tooltip);
        bar.addWidget(tool);

        switch (button) {
        case BarButton::Reporte:
            // Members with reportPopup offer a choice between the plain grid listing and the
            // caller's own report; the others run the caller's report at once.
            if (member->reportPopup) {
                const QString fixed = QString::fromUtf8(member->simpleTitle);
                // The title is settled at each click: the table's text first, then the caller's
                // function, then the window's current title. c_bal2's main bar always prints
                // "ORIGENES", while p_cajae has no fixed text and asks the caller or the window.
                const auto title = [fixed, simple = actions.simpleTitle, &window] {
                    if (!fixed.isEmpty())
                        return fixed;
                    return simple ? simple() : window.windowTitle();
                };
                tool->setStatusTip(QStringLiteral("Imprime el contenido de la pantalla"));
                // `window` and `grid` are references, so capturing them by reference binds the
                // objects themselves and not variables of buildBar.
                QObject::connect(tool, &QToolButton::clicked, tool, [tool, &window, &grid, title, actions] {
                    if (!readyToPrint(window, QStringLiteral("un reporte")))
                        return;
                    // Chosen from the keyboard, the popup's print gives the focus back to the button.
                    const auto print = [tool, report = actions.report] {
                        // The focus is tested when the menu entry runs, not when the popup opens.
                        // `back` is a local so that it spans the whole report and ends after it.
                        const gui::FocusReturn back(tool->hasFocus() ? tool : nullptr);
                        run(report);
                    };
                    const ChartPreview preview =
                        [tool, show = actions.preview](QPrinter& printer,
                                                       const std::function<void(QPrinter&)>& paintPage) {
                            const gui::FocusReturn back(tool->hasFocus() ? tool : nullptr);
                            // Called without a test, unlike the actions that go through run(), so
                            // a member with the popup needs a preview among its actions.
                            show(printer, paintPage);
                        };
                    QMenu* menu = REPORTMENU(grid, title(), print, preview, tool);
                    // Each click creates a new menu. Without this attribute the closed ones would
                    // pile up as children of the button until the window goes.
                    menu->setAttribute(Qt::WA_DeleteOnClose);
                    // popup() returns at once instead of waiting for a choice, which is why the
                    // menu's entries hold copies of the title and callbacks. The point is the
                    // button's lower left corner.
                    menu->popup(tool->mapToGlobal(QPoint(0, tool->height())));
                });
            } else {
                QObject::connect(tool, &QToolButton::clicked, tool, [&window, report = actions.report] {
                    if (readyToPrint(window, QStringLiteral("un reporte")))
                        run(report);
                });
            }
            break;
        case BarButton::Excel:
            // A caller's export replaces the general PAEXCEL; it is not called in addition.
            QObject::connect(tool, &QToolButton::clicked, tool, [&grid, excel = actions.excel] {
                if (excel)
                    excel(grid);
                else
                    PAEXCEL(grid);
            });
            break;
        case BarButton::Agregar:
            QObject::connect(tool, &QToolButton::clicked, tool, [f = actions.add] { run(f); });
            break;
        case BarButton::Modificar:
            QObject::connect(tool, &QToolButton::clicked, tool, [f = actions.edit] { run(f); });
            break;
        case BarButton::Borrar:
            QObject::connect(tool, &QToolButton::clicked, tool, [f = actions.remove] { run(f); });
            break;
        case BarButton::Buscar:
            QObject::connect(tool, &QToolButton::clicked, tool, [f = actions.search] { run(f); });
            break;
        case BarButton::Grafico:
            QObject::connect(
                tool, &QToolButton::clicked, tool, [&window, chartTitle, preview = actions.preview] {
                    if (!readyToPrint(window, QStringLiteral("un gráfico")))
                        return;
                    // The chart is looked up at each click, after the readiness test, so a window
                    // still waiting for PROCESAR is told to calculate and not that it has no
                    // chart.
                    if (windowChart(&window) == nullptr) {
                        gui::MsgInfo(QStringLiteral("Esta consulta no tiene gráfico que imprimir."),
                                     QStringLiteral("Atención"));
                        return;
                    }
                    PRINTG(&window, chartTitle, preview);
                });
            break;
        case BarButton::ImpPant:
            QObject::connect(tool, &QToolButton::clicked, tool,
                             [&window, preview = actions.preview] { printWindowImage(window, preview); });
            break;
        case BarButton::Salir:
            QObject::connect(tool, &QToolButton::clicked, tool, [&window] { window.salir(); });
            break;
        }
    }
}

// Either sign of the height means pixels here: -13 and 13 both give 13. A height of 0 leaves Qt's
// default size, since a pixel size must be positive.
QFont fontOf(const FontSpec& spec) {
    QFont font(spec.family);
    if (spec.height < 0)
        font.setPixelSize(-spec.height);
    else if (spec.height > 0)
        font.setPixelSize(spec.height);
    font.setBold(spec.bold);
    return font;
}

} // namespace

// Returns a copy made from the state at the time of the call; later changes to the colours or
// fonts do not reach it. The window and its grid share the text colour WCOLOR1 and the font
// OFONTL.
gui::WindowStyle windowStyle() {
    const AppState& state = appState();
    gui::WindowStyle style;
    style.text = state.WCOLOR1;
    style.background = state.WCOLOR2;
    style.font = fontOf(state.OFONTL);
    style.titleFont = fontOf(state.OFONTT);
    style.grid.text = state.WCOLOR1;
    style.grid.background = state.WCOLOR4;
    style.grid.rowText = state.WCOLOR5;
    style.grid.evenRow = state.WCOLOR6;
    style.grid.oddRow = state.WCOLOR7;
    style.grid.font = fontOf(state.OFONTL);
    return style;
}

std::span<const BarMember> barMembers() {
    return kMembers;
}

// Compares the whole name without regard to case, so "C_BAL" finds c_bal but not c_bal2. The first
// matching row wins, so a second row for the same module and kind would have no effect. The
// pointer leads into the constant table and stays valid.
const BarMember* findBarMember(const QString& module, BarKind kind) {
    for (const BarMember& member : kMembers)
        if (member.kind == kind && module.compare(QLatin1String(member.module), Qt::CaseInsensitive) == 0)
            return &member;
    return nullptr;
}

// Walking the buttons outside and the letters inside sorts the result: "C X R" would give Reporte,
// Excel, Salir. Blanks and unknown letters match nothing, and a letter listed twice gives its
// button twice.
std::vector<BarButton> memberButtons(const BarMember& member) {
    std::vector<BarButton> buttons;
    for (const ButtonText& text : buttonTexts()) // the fixed order, whatever the member lists
        for (const char* c = member.buttons; *c != '\0'; ++c)
            if (*c == text.code)
                buttons.push_back(text.button);
    return buttons;
}

QString buttonCaption(BarButton button) {
    // Captions such as "Gráfico" hold accented letters, which a Latin-1 reading would split into
    // two wrong characters.
    return QString::fromUtf8(textOf(button).caption);
}

QString buttonTooltip(BarButton button) {
    return QString::fromUtf8(textOf(button).tooltip);
}

QString buttonBitmap(BarButton button) {
    return QString::fromLatin1(textOf(button).bitmap);
}

// Fills the bar immediately, so the window must already exist; buttonBar and buttonBarFor serve
// callers that have to describe the bar before there is a window.
void BRWBTNBAR(gui::ReportWindow& window, const QString& module, BarActions actions) {
    buildBar(window, findBarMember(module, BarKind::Main), std::move(actions));
}

void BRWBTNBAR2(gui::ReportWindow& window, const QString& module, BarActions actions) {
    buildBar(window, findBarMember(module, BarKind::Detail), std::move(actions));
}

std::function<void(gui::ReportWindow&)> buttonBar(const QString& module, BarKind kind, BarActions actions) {
    // The module and the actions are stored in the returned function, which may therefore outlive
    // the caller's variables. Each window it is applied to gets its own copy of the actions.
    return [module, kind, actions = std::move(actions)](gui::ReportWindow& window) {
        buildBar(window, findBarMember(module, kind), actions);
    };
}

std::function<void(gui::ReportWindow&)>
buttonBarFor(const QString& module, BarKind kind, std::function<BarActions(gui::ReportWindow&)> actionsFor) {
    return [module, kind, actionsFor = std::move(actionsFor)](gui::ReportWindow& window) {
        // The actions are made only now, with the window at hand, so they can refer to it.
        // actionsFor is called even when the module has no row in the table, and it must not be
        // empty.
        buildBar(window, findBarMember(module, kind), actionsFor(window));
    };
}

QMenu* REPORTMENU(gui::GridView& grid, const QString& title, std::function<void()> templatePrint,
                  const ChartPreview& preview, QWidget* parent) {
    // The parent owns the menu; showing it, and deleting it earlier, is left to the caller.
    auto* menu = new QMenu(parent);
    // The grid is held by reference and must outlive the menu, while the title and the preview are
    // copied.
    menu->addAction(QStringLiteral("Reporte Simple"), menu,
                    [&grid, title, preview] { printGridListing(grid, title, preview); });
    menu->addAction(QStringLiteral("Reporte "), menu, [templatePrint] { run(templatePrint); });
    return menu;
}

void paintGridListing(gui::GridView& grid, const QString& title, QPrinter& printer) {
    QPainter painter(&printer);
    const gui::GridModel& model = grid.model();
    // The paint rectangle is measured in the printer's own pixels. Only its size is used, because
    // the painter's origin already lies at the corner of the printable area.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect area(0, 0, page.width(), page.height());
    QFont font = grid.table().font();
    font.setPointSizeF(9);
    // Each letter its own glyph: a ligature's letters would be lost from the PDF's text.
    font.setStyleStrategy(QFont::PreferNoShaping);
    painter.setFont(font);
    // Measured against the printer: metrics for the screen would be far too small at print
    // resolution and the lines would overlap.
    const QFontMetrics metrics(font, &printer);
    const int line = metrics.height() + metrics.height() / 4;

    // Columns share the page in the grid's proportions.
    int gridWidth = 0;
    for (int c = 0; c < model.columnCount(); ++c)
        gridWidth += grid.table().columnWidth(c);
    std::vector<int> widths;
    // Multiplying before dividing keeps the proportion in whole numbers: a column of 100 in a grid
    // of 600 on a page of 3000 gets 500, where 100 / 600 first would give 0. Rounding down means
    // the columns never exceed the page. A grid of no width gives zeros instead of a division by
    // zero.
    for (int c = 0; c < model.columnCount(); ++c)
        widths.push_back(gridWidth > 0 ? area.width() * grid.table().columnWidth(c) / gridWidth : 0);

    int pageNumber = 1;
    int y = 0;
    // Starts a page and sets `y` for the rows that follow. With a line of 100, the title is at 0,
    // the headings at 200, and the rule and first row at 300. It puts the normal font back, since
    // the rows are drawn without setting one.
    const auto header = [&] {
        QFont bold = font;
        bold.setBold(true);
        painter.setFont(bold);
        painter.drawText(QRect(0, 0, area.width(), line), Qt::AlignCenter, title.trimmed());
        painter.drawText(QRect(0, 0, area.width(), line), Qt::AlignRight,
                         QStringLiteral("Pág. %1").arg(pageNumber));
        y = line * 2;
        int x = 0;
        for (int c = 0; c < model.columnCount(); ++c) {
            // The heading band is one line high, so a heading of several lines is joined with
            // blanks.
            const QString heading =
                model.headerData(c, Qt::Horizontal).toString().replace(QLatin1Char('\n'), QLatin1Char(' '));
            // Two pixels stay free on each side, which keeps a right-aligned number from touching
            // the left-aligned text of the next column.
            painter.drawText(QRect(x + 2, y, widths[static_cast<std::size_t>(c)] - 4, line),
                             Qt::AlignVCenter | (model.isNumeric(c) ? Qt::AlignRight : Qt::AlignLeft),
                             heading);
            x += widths[static_cast<std::size_t>(c)];
        }
        y += line;
        painter.drawLine(0, y, area.width(), y);
        painter.setFont(font);
    };
    header();
    for (int row = 0; row < model.rowCount(); ++row) {
        // Tested before drawing, so a row is never cut. With a line of 100 and a height of 1050,
        // the row at 900 fits, while the next at 1000 would reach 1100 and opens a new page.
        if (y + line > area.height()) {
            printer.newPage();
            ++pageNumber;
            header();
        }
        int x = 0;
        for (int c = 0; c < model.columnCount(); ++c) {
            const QString text = model.data(model.index(row, c)).toString();
            painter.drawText(QRect(x + 2, y, widths[static_cast<std::size_t>(c)] - 4, line),
                             Qt::AlignVCenter | (model.isNumeric(c) ? Qt::AlignRight : Qt::AlignLeft),
                             text.trimmed());
            x += widths[static_cast<std::size_t>(c)];
        }
        y += line;
    }
    // The footers close the listing.
    int x = 0;
    painter.drawLine(0, y, area.width(), y);
    // Uses the same widths and alignment as the rows, so each footer stands under its column. A
    // grid without rows still prints the headings and these.
    for (int c = 0; c < model.columnCount(); ++c) {
        painter.drawText(QRect(x + 2, y, widths[static_cast<std::size_t>(c)] - 4, line),
                         Qt::AlignVCenter | (model.isNumeric(c) ? Qt::AlignRight : Qt::AlignLeft),
                         grid.footer(c));
        x += widths[static_cast<std::size_t>(c)];
    }
}

void printGridListing(gui::GridView& grid, const QString& title, const ChartPreview& preview) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(title.trimmed());
    // The paint function draws on the printer it is handed and can be run more than once.
    // `printer` ends with this function, so the preview must be done with it when it returns.
    preview(printer, [&grid, title](QPrinter& target) { paintGridListing(grid, title, target); });
}

void printWindowImage(QWidget& window, const ChartPreview& preview) {
    // The picture is taken before the preview opens, so repeated painting shows the window as it
    // was at the click.
    const QPixmap image = window.grab();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(window.windowTitle());
    preview(printer, [image](QPrinter& target) {
        QPainter painter(&target);
        const QRect page = target.pageLayout().paintRectPixels(target.resolution());
        // Fills the page as far as the proportions allow: an image of 1000 by 500 on a page of
        // 3000 by 2000 becomes 3000 by 1500, the smaller of the two factors. It sits at the upper
        // left corner.
        const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
        painter.drawPixmap(QRect(QPoint(0, 0), size), image);
    });
}

// Runs a report over the grid's work area and then puts the user back on the record that was
// current before.
void printThroughTemplate(gui::GridView& grid, const ReportCall& call, const ReportRunner& runner) {
    xbase::WorkArea* area = grid.area();
    // The record number is kept only when the area stands on a record; 0 means there is no place
    // to return to.
    const std::uint32_t kept = area != nullptr && !area->eof() ? area->recNo() : 0;
    // The report is to begin at the first record, wherever the user stood in the grid.
    if (area != nullptr)
        area->goTop();
    if (runner)
        runner(call);
    // The area is looked up again by its alias, so the pointer taken before the report is not
    // relied on afterwards. If the alias is no longer found, the repositioning is skipped.
    if (xbase::WorkArea* after = grid.model().workspace().select(grid.alias())) {
        if (kept != 0)
            after->goTo(kept);
    }
    // Runs whether or not there was a work area or a runner, and after the repositioning, so the
    // grid is refreshed with the restored record in place.
    grid.refresh();
    grid.setFocus();
}

} // namespace tandoril::output
