#pragma once

#include "platform/text/decimal.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>

// Reading the answers of the exchange-rate and update services. Pure functions: the requests are made in
// tcdia.cpp.
namespace tandoril::rates {

using text::Decimal;

// The number that keeps caches from answering a rate request: a random whole number from 0 to bound - 1,
// right-aligned in 10 characters ("     40213").
QString cacheBreaker(quint64 bound);

// The number at the start of a text, as the system reads numbers out of pages: leading blanks skipped,
// digits with an optional decimal point, anything after them ignored ("3.745</td>" gives 3.745). Only a
// positive number counts as a rate: anything else gives nothing.
std::optional<Decimal> leadingRate(QStringView text);

// The day's rate service answers a JSON array of objects {fecha "yyyy-mm-dd", compra, venta}; a month
// without data is an array of two objects whose first has an `estado` beginning with "0".
enum class DayAnswer {
    Rate,   // `rate` is the `venta` of the last object dated that day
    NoData, // the service's "no data" answer
    NoRate, // no object of that day with a positive `venta`, or not an array at all; `rate` is 1
};
struct DayRate {
    DayAnswer answer = DayAnswer::NoRate;
    Decimal rate = 1;
};
DayRate readDayRate(const QByteArray& answer, const QDate& day);

// The update service answers plain text holding the current version. Tested in this order: longer than 30
// characters (an error page); current (it contains the version, or is the beginning of it, the empty
// answer included); any other answer names a newer version.
enum class VersionAnswer { TooLong, Current, Newer };
VersionAnswer readVersionAnswer(const QString& answer, const QString& version);

// The second rate service answers a JSON object {mensaje, fecha, compra, venta}. Nothing when the answer is
// not an object.
struct SecondRate {
    bool noRate = false;          // `mensaje` begins with "ERROR NO HAY TIPO DE CAMBIO"
    std::optional<Decimal> venta; // a positive `venta`
};
std::optional<SecondRate> readSecondRate(const QByteArray& answer);

struct RatePair {
    Decimal buying;
    Decimal selling;
};

// The month-rate text page: from the date "dd/mm/yyyy" on, the number of 5 characters at the first "3."
// (buying) and at the next "3." (selling). Nothing when the date, either "3." or either number is missing.
std::optional<RatePair> readMonthRatePage(const QString& page, const QDate& date);

// The regulator's page of average rates: from "<strong>" + day without leading zero + "</strong>" on, the
// number in the 20 characters that start 11 characters after the first "tne10" (buying) and in the 10
// characters that start 11 characters after the next "tne10" (selling). Nothing when any part is missing.
std::optional<RatePair> readRegulatorPage(const QString& page, const QDate& date);

} // namespace tandoril::rates
