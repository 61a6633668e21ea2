/*
 * Gets exchange rates from web services or from the local table zep_tc, keeps them in the
 * application state, and checks for a newer program version. Requests go out through ask and their
 * answers are read by the functions in rates, which leaves the choice of request, the messages and
 * the state changes here. serviceDayRate and localRates return a rate without setting a rate
 * field; their callers decide what replaces a missing one. The monthly run, TCMENSUAL_OLD, takes a
 * CTC of 1 as "no rate yet" and depends on TCMES leaving CTC and CTV alone when a page gives
 * nothing.
 */
#include "startup/tcdia.h"

#include "appstate/appstate.h"
#include "data/csql.h"
#include "data/fechasql.h"
#include "platform/gui/alert.h"
#include "platform/gui/msgbox.h"
#include "platform/net/httpget.h"
#include "platform/shell/clock.h"
#include "platform/text/date.h"
#include "platform/xbase/workspace.h"
#include "startup/settings.h"
#include "startup/tcdia_parse.h"

#include <QDir>

namespace tandoril {
namespace {

constexpr quint64 kDayRateBound = 65536;          // dato2: 0 to 65535
constexpr quint64 kMonthPageBound = 10000000000u; // otro: up to ten digits

net::RequestOptions requestOptions() {
    const InstallSettings& settings = installSettings();
    net::RequestOptions options;
    options.timeoutSeconds = settings.requestTimeoutSeconds;
    options.trustedCertificate = settings.trustedCertificate;
    return options;
}

// The requests made here share this path, so the installation's time-out and certificate apply to
// each of them. The installer download is not one of them: NVERSION hands its address to the
// browser instead.
net::Reply ask(const QString& scheme, const QString& host, const QString& path,
               const net::QueryItems& query) {
    return net::get(net::serviceUrl(scheme, host, path, query), requestOptions());
}

// A rate as the book table's statements write it: four decimals.
QVariant fourDecimals(const Decimal& rate) {
    return QVariant::fromValue(rate.rounded(4));
}

// Replaces the rates of one day in zep_tc. The delete and the insert go together: when the insert fails the
// day keeps its old row.
void storeDayRates(const QDate& day, const Decimal& buying, const Decimal& selling) {
    // The connection may be null, so it is tested before begin. Commit or rollback follows only
    // when begin succeeded, because otherwise there is no transaction of this function to end.
    const std::shared_ptr<sql::Connection> connection = data::companyConnection();
    const bool transaction = connection && connection->begin();
    const bool stored =
        data::CSQL(QStringLiteral("delete from zep_tc where fecha=") + data::FECHASQL2(day)) &&
        data::CSQL(QStringLiteral("insert into zep_tc(fecha,tc,tv) values(") + data::FECHASQL(day) +
                       QStringLiteral(",?,?)"),
                   {fourDecimals(buying), fourDecimals(selling)});
    if (!transaction)
        return;
    if (stored)
        connection->commit();
    else
        connection->rollback();
}

// A rate field of the local rate table holding a text that is no number (the table written by another
// program) is read as 0, no rate: each such column is named once for the open company, as the damaged
// columns of the books are.
void reportDamagedRates(const xbase::WorkArea& tc, const QString& table) {
    // The list lives in the application state, so a column already named stays silent on later
    // lookups. The key joins table path and column, which lets the same column of another
    // company's table be reported separately.
    QStringList& reported = appState().damagedColumnsReported;
    for (const char* column : {"tc", "tv"}) {
        const QString stored = tc.text(column).trimmed();
        const QString key = QDir::toNativeSeparators(table) + u'.' + QLatin1String(column);
        // An empty field is not damage, it simply holds no rate. The key is added before the
        // message is shown.
        if (stored.isEmpty() || Decimal::parse(stored) || reported.contains(key))
            continue;
        reported << key;
        gui::MsgAlert(
            QStringLiteral("La columna %1 de la tabla local de tipos de cambio %2 tiene un valor que "
                           "no es un número; se lee como vacío (0). Vuelva a abrir la empresa para "
                           "cargar la tabla de nuevo desde los libros.")
                .arg(QLatin1String(column), QDir::toNativeSeparators(table)));
    }
}

} // namespace

std::optional<Decimal> serviceDayRate(const QDate& date) {
    if (!date.isValid())
        return std::nullopt;
    // The service is asked for a whole month: "05/03/2024" from position 3 gives "03/2024".
    // readDayRate then picks the wanted day out of the answer.
    const QString month = text::dateToText(date).mid(3, 7); // "mm/yyyy"
    const net::Reply reply = ask(
        QStringLiteral("http"), appState().WWEB, QStringLiteral("/wslz/tcambio/wstcambio.php"),
        {{QStringLiteral("fecha"), month}, {QStringLiteral("dato2"), rates::cacheBreaker(kDayRateBound)}});
    if (!reply.succeeded())
        return std::nullopt;
    const rates::DayRate rate = rates::readDayRate(reply.body, date);
    if (rate.answer == rates::DayAnswer::NoData)
        gui::MsgAlert(QStringLiteral("No se encontraron datos"));
    // NoData and NoRate both end here without a rate, but only NoData has shown a message. Callers
    // that need a number choose their own substitute, as TCDIA does with 1.
    if (rate.answer != rates::DayAnswer::Rate)
        return std::nullopt;
    return rate.rate;
}

Decimal TCDIA(const QDate& date) {
    return serviceDayRate(date).value_or(Decimal(1));
}

void takeDayRateFromBooks(const QDate& today) {
    AppState& state = appState();
    // A rate from the service is kept whichever company is opened. One taken from a local table is
    // looked up again, since it belongs to the company that was open then.
    if (state.WX_TC_SOURCE == DayRateSource::Service)
        return;
    // A rate of 0 or less (a damaged row, or a value that was no number) is no rate.
    if (const std::optional<rates::RatePair> local = localRates(today); local && local->selling > Decimal()) {
        state.WX_TC = local->selling;
        state.WX_TC_SOURCE = DayRateSource::LocalTable;
        return;
    }
    // The source is set together with the rate, because a WX_TC of 1 alone would not tell a
    // substitute from a real rate; dayRateStatus words its text by the source.
    state.WX_TC = 1;
    state.WX_TC_SOURCE = DayRateSource::None;
}

QString dayRateStatus(const Decimal& rate, DayRateSource source) {
    switch (source) {
    case DayRateSource::Service:
        return QStringLiteral(" T.C. del día: %1 (servicio de tipo de cambio) ").arg(rate.toString());
    case DayRateSource::LocalTable:
        return QStringLiteral(" T.C. del día: %1 (tabla de tipos de cambio de la empresa) ")
            .arg(rate.toString());
    case DayRateSource::None:
        break;
    }
    return QStringLiteral(" T.C. del día no disponible: se usa %1 ").arg(rate.toString());
}

bool NVERSION(const QString& version, const UrlOpener& openUrl) {
    // No services host is an installation without the update service, not a missing connection.
    if (appState().WWEB.trimmed().isEmpty())
        return false;
    const net::Reply reply =
        ask(QStringLiteral("https"), appState().WWEB, QStringLiteral("/api/programa/version23.php"), {});
    // Only a request that got no answer stops here. An answer that was reached but reports a
    // failure still goes to the length test below, where a long error page counts as TooLong.
    if (!reply.reached()) {
        gui::MsgInfo(QStringLiteral("No hay conexión a Internet"));
        return false;
    }
    // A reply cut off for its size has no text worth comparing, so it is classed with the answers
    // of more than 30 characters without being read.
    const rates::VersionAnswer answer = reply.outcome == net::Outcome::TooLarge
                                            ? rates::VersionAnswer::TooLong
                                            : rates::readVersionAnswer(reply.text(), version);
    switch (answer) {
    case rates::VersionAnswer::TooLong:
        gui::MsgInfo(QStringLiteral("No hay conexión al servidor de Veramix"));
        return true;
    case rates::VersionAnswer::Current:
        return false;
    case rates::VersionAnswer::Newer:
        break;
    }
    const int chosen = gui::ALERT(QStringLiteral("Tenemos una nueva actualización  "),
                                  {QStringLiteral("Descargar"), QStringLiteral("Cancelar")}, version, 1);
    if (chosen != 1)
        return false;
    const QUrl installer = net::serviceUrl(QStringLiteral("https"), appState().WWEB2,
                                           QStringLiteral("/programa/tandorial_i.exe"));
    // The tests run in this order because calling an empty openUrl would throw. The program may
    // end only after the opener has returned true.
    if (installer.isEmpty() || !openUrl || !openUrl(installer)) {
        // Ending now would leave the user without the program and without the installer.
        gui::MsgInfo(QStringLiteral("No se pudo abrir la descarga de la nueva versión."));
        return false;
    }
    return true;
}

std::optional<rates::RatePair> localRates(const QDate& date) {
    const AppState& state = appState();
    if (state.RUTA.trimmed().isEmpty())
        return std::nullopt;
    xbase::Workspace& workspace = xbase::Workspace::instance();
    // Declared before the table is opened, so that the caller's table, order and row come back on
    // each way out, including an exception.
    const xbase::SavedArea saved(workspace);
    const QString alias = QStringLiteral("tc");
    std::optional<rates::RatePair> found;
    try {
        // The alias must be free before use can open the table under it, so one left open under
        // "tc" is closed first.
        workspace.close(alias);
        const QString table = QDir(state.RUTA).filePath(QStringLiteral("zep_tc"));
        const QString index = table + QStringLiteral(".cdx");
        const xbase::OpenOptions options =
            workspace.indexExists(index) ? xbase::OpenOptions::withIndexes({index}) : xbase::OpenOptions();
        xbase::WorkArea& tc = workspace.use(table, alias, options);
        // Each test guards the next: without an order there is nothing to seek in, and the date is
        // sought only once the first order is active. The row is read only after a successful
        // seek.
        if (tc.orderCount() > 0 && tc.setOrder(1) && tc.seek(date)) {
            found = rates::RatePair{tc.number("tc"), tc.number("tv")};
            reportDamagedRates(tc, table);
        }
        workspace.close(alias);
    } catch (const xbase::Error&) {
        // A missing or damaged table: no rate.
        found.reset();
        try {
            workspace.close(alias);
        } catch (const xbase::Error&) {
        }
    }
    return found;
}

Decimal TCDIAC(const QDate& date, const QString& kind) {
    AppState& state = appState();
    const std::optional<rates::RatePair> found = localRates(date);
    // A rate of 0 or less is no rate, as an absent one.
    const auto rateOr1 = [](const Decimal& rate) { return rate > Decimal() ? rate : Decimal(1); };
    state.MTC1 = found ? rateOr1(found->selling) : Decimal(1);
    state.MTC2 = found ? rateOr1(found->buying) : Decimal(1);
    // NTC follows the selling rate whatever kind was asked for; kind only selects the value
    // returned.
    state.NTC = state.MTC1;
    return kind == QLatin1String("V") ? state.MTC1 : state.MTC2;
}

Decimal TCAMBIOSBS(const QDate& date) {
    // The limit applies to the date passed in, not to the one requested: 01/01/2020 is accepted
    // and asks for 31/12/2019.
    if (!date.isValid() || date < QDate(2020, 1, 1)) {
        gui::MsgAlert(QStringLiteral("No se puede buscar datos para esta fecha"));
        return 1;
    }
    const net::Reply reply = ask(QStringLiteral("https"), installSettings().secondRateHost,
                                 QStringLiteral("/api/tc2/tipo-cambio.php"),
                                 {{QStringLiteral("fecha"), text::dateToText(date.addDays(-1))},
                                  {QStringLiteral("dato2"), rates::cacheBreaker(kDayRateBound)}});
    if (!reply.succeeded())
        return 1;
    const std::optional<rates::SecondRate> rate = rates::readSecondRate(reply.body);
    if (!rate)
        return 1;
    // State is touched only from here on, after the answer has proved readable, so the earlier
    // returns leave the previous rates in place.
    AppState& state = appState();
    state.CTC = 0;
    state.CTV = 0;
    state.WX_TC = rate->venta.value_or(Decimal(1));
    // The service's "no rate" message outweighs a `venta` in the same answer: WX_TC goes back to 1
    // even if a number was read above.
    if (rate->noRate) {
        gui::MsgAlert(QStringLiteral("No hay datos para esta fecha"));
        state.WX_TC = 1;
    }
    return state.WX_TC;
}

void TCMES(const QDate& date) {
    const QString day = text::dateToText(date);
    gui::MsgAlert(day);
    const net::Reply reply =
        ask(QStringLiteral("https"), installSettings().monthRateHost, QStringLiteral("/api/tcambio2.php"),
            {{QStringLiteral("fecha"), day}, {QStringLiteral("otro"), rates::cacheBreaker(kMonthPageBound)}});
    if (!reply.reached()) {
        gui::MsgInfo(QStringLiteral("No hay conexión a Internet"));
        return;
    }
    // A server that answered with a failure is passed over without a message; only a missing
    // connection is announced. CTC and CTV keep their values in both cases.
    if (!reply.succeeded())
        return;
    if (const std::optional<rates::RatePair> rates = rates::readMonthRatePage(reply.text(), date)) {
        appState().CTC = rates->buying;
        appState().CTV = rates->selling;
    }
}

void TCMES2(const QDate& date) {
    AppState& state = appState();
    // Set before the request, so that each early return below leaves 1 in both fields. TCMES, by
    // contrast, leaves the earlier values standing.
    state.CTC = 1;
    state.CTV = 1;
    const net::Reply reply =
        ask(QStringLiteral("https"), installSettings().regulatorHost,
            QStringLiteral("/app/pp/SISTIP_PORTAL/Paginas/Publicacion/TipoCambioPromedio.aspx"), {});
    if (!reply.reached()) {
        gui::MsgInfo(QStringLiteral("No hay conexión a Internet "));
        return;
    }
    if (!reply.succeeded())
        return;
    if (const std::optional<rates::RatePair> rates = rates::readRegulatorPage(reply.text(), date)) {
        state.CTC = rates->buying;
        state.CTV = rates->selling;
    }
}

void TCMENSUAL_OLD() {
    AppState& state = appState();
    // The opening and closing months ("00", "13") have no days: nothing to store.
    const QDate first = text::textToDate(QStringLiteral("01/") + state.W_MMES + u'/' + state.NOMCIA4);
    if (first.isValid()) {
        // Seed with the last rate before the month: up to six days back.
        TCMES(first.addDays(-1));
        // At most five more days are tried, and the first one that leaves CTC other than 1 ends
        // the search. The rate found becomes the starting value for days at the head of the month
        // without rates.
        for (int back = 2; back <= 6 && state.CTC == Decimal(1); ++back)
            TCMES(first.addDays(-back));
        const QDate today = shell::today();
        // The month test ends the loop when addDays crosses into the next month, so no month
        // length is needed. For a month still to come the first day is already past today and
        // nothing is stored.
        for (QDate day = first; day.month() == first.month() && day <= today; day = day.addDays(1)) {
            TCMES(day);
            // When the page has nothing for this day, TCMES has left CTC and CTV as they were, so
            // a Saturday without rates is stored with Friday's. While CTC is still 1 the day is
            // skipped and its row stays untouched.
            if (state.CTC != Decimal(1))
                storeDayRates(day, state.CTC, state.CTV);
        }
    }
    gui::MsgAlert(QStringLiteral("Proceso terminado"));
}

} // namespace tandoril
