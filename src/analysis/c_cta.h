#pragma once

// The customer and supplier current accounts "CUENTAS CORRIENTES PROVEEDORES CLIENTES": the partners of
// the type chosen in the filter panel with their stored balances, footers and a bar chart, ordered by
// name on a click of the heading "Razón Social", and the detail "DETALLE DE LA CUENTA CORRIENTE" of a
// partner's lines with a running balance.

#include "analysis/c_cta_compute.h"
#include "output/brwbtnbar.h"

namespace tandoril::gui {
class GridView;
class ReportWindow;
} // namespace tandoril::gui

namespace tandoril::analysis {

// What the window reads from the application state when it opens and keeps for its life: the day's rate,
// the nine type captions, the two accounts the detail leaves out and the currency texts.
struct CtaWindowOptions {
    Decimal rate = 1;
    QStringList captions; // VARC1 .. VARC9
    QString excluded1, excluded2;
    QString currencySign; // CMONEDAS
    QString currencyName; // CMONEDAD
};

// Opens the window and returns at once (it deletes itself when it closes). The grid stays empty, with zero
// footers, until "PROCESAR". Each open window has work tables of its own ("tmpctac", then "tmpctac2"...),
// and so does each detail window. Null when the work table cannot be opened (a message says why).
gui::ReportWindow* C_CTA();

// Fills the window's list for the options (type, level and rate), sets the three footers and draws the
// chart. Returns the figures shown.
CtaList CALCTA(gui::ReportWindow& window, gui::GridView& grid, const CtaOptions& options);

// What a detail window shows: the lines' currency and history, the excluded accounts, the partners (one,
// or every partner of the list) and the balance its "Saldo" footer shows.
struct CtadRequest {
    CtadOptions options;
    std::vector<CtadPartner> partners;
    Decimal footer;
    QString currencyName; // the print's third title
};

// The detail of the list's current partner, in local currency and historic (PANTCTAD with 1, 1, 1).
gui::ReportWindow* DATOS(gui::GridView& grid, const CtaWindowOptions& options);

// The detail request PANTCTAD makes from the list: scope 1 the given partner, its stored balance in the
// currency from the list's current row; any other scope every partner of the list in code order, with the
// list's total in the currency.
CtadRequest ctadRequest(gui::GridView& list, const CtaWindowOptions& options, int currency, int history,
                        int scope, const QString& code, const QString& name);

// Opens the detail window and returns at once. Null when its table cannot be opened.
gui::ReportWindow* PANTCTAD(const CtadRequest& request);

// Fills the detail window's table and sets its footer; returns the rows shown.
std::vector<CtadRow> CALCTAD(gui::ReportWindow& window, gui::GridView& grid, const CtadRequest& request);

// Prints the list in partner-code order through "kvtctacte", the type's caption as the third title.
void IMPCTAC(gui::GridView& grid, const QString& typeCaption,
             const output::ReportRunner& runner = output::reporteRunner());
// Prints the detail through "kvtpcd", the currency's name as the third title.
void IMPCTAD(gui::GridView& grid, const QString& currencyName,
             const output::ReportRunner& runner = output::reporteRunner());

// The list's search: by code (order 1) or by name (order 2), to the first partner at or after the text
// asked for; a cancelled prompt changes only the order.
void SEEKPCTA(gui::GridView& grid);
// The move SEEKPCTA makes once it has the order and the text.
void seekPartner(gui::GridView& grid, bool byCode, const QString& text);

} // namespace tandoril::analysis
