#pragma once

#include "appstate/appstate.h"
#include "platform/text/decimal.h"
#include "startup/tcdia_parse.h"

#include <QDate>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// The exchange rates of the program and the update check. The services are asked over platform/net with
// the hosts of the application state (WWEB, WWEB2) and of the installation settings, and its time-out and
// trusted certificate; an empty host means the request cannot be sent.
namespace tandoril {

using text::Decimal;

// Opens an address in the desktop's browser; false when it could not.
using UrlOpener = std::function<bool(const QUrl&)>;

// The selling rate of the date from the day's rate service; 1 when there is none (no answer, no object of
// that day, a `venta` that is not a positive number). A month without data shows "No se encontraron datos".
Decimal TCDIA(const QDate& date);
// The same, nothing when the service gave no rate (no host set, no answer, no rate of that day).
std::optional<Decimal> serviceDayRate(const QDate& date);

// The day's rate in use once the company is open: the service's rate when start-up got one; otherwise the
// selling rate of the day in the local rate table (TCDIAC's lookup), or 1 when that has none either (a rate
// of 0 or less is none). Sets WX_TC and WX_TC_SOURCE; run again at each company opening, so that a rate of
// the books is the open company's.
void takeDayRateFromBooks(const QDate& today);

// What the status bar says of the day's rate WX_TC and where it came from.
QString dayRateStatus(const Decimal& rate, DayRateSource source);

// The update check; with no services host set nothing is asked and nothing is shown. True when the program
// must end: the update service answered with more than 30 characters (after "No hay conexión al servidor de
// Veramix"), or a newer version was announced and the user chose "Descargar", which opens the installer on
// the download host. False to go on, also after "No hay conexión a Internet" or when the installer could not
// be opened (after a message saying so).
bool NVERSION(const QString& version, const UrlOpener& openUrl);

// The rate of a date from the local rate table zep_tc of the work folder (RUTA), looked up through its
// compound index on `fecha` when one exists: kind "V" the selling rate `tv`, any other kind the buying
// rate `tc`; 1 when the date is absent, its rate is 0 or less, there is no index to seek in, or the table
// cannot be opened. Sets
// NTC and MTC1 (selling) and MTC2 (buying); the selected table, its order and row come back afterwards.
Decimal TCDIAC(const QDate& date, const QString& kind);
// TCDIAC's lookup alone: the rates of the date in the local rate table, nothing when it has none. Changes
// no rate field.
std::optional<rates::RatePair> localRates(const QDate& date);

// The selling rate of the day before the date from the second rate service, also kept in WX_TC (CTC and
// CTV become 0). Dates before 01/01/2020 are refused with "No se puede buscar datos para esta fecha"; the
// service's "no rate" answer shows "No hay datos para esta fecha" and gives 1. Without an answer (or with
// one that is not a JSON object) the result is 1 and nothing changes.
Decimal TCAMBIOSBS(const QDate& date);

// CTC and CTV (buying and selling) from the month-rate text page for the date; unchanged when the page has
// no rates of that date. Shows the date first, as a progress note.
void TCMES(const QDate& date);

// CTC and CTV from the regulator's page of average rates for the date's day; 1 when it has none.
void TCMES2(const QDate& date);

// Stores the rates of the working month's days up to today in the book table zep_tc, each day's row
// replaced in one transaction; a day without rates on the page takes those of the last day found.
void TCMENSUAL_OLD();

} // namespace tandoril
