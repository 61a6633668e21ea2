#pragma once

#include <QDate>
#include <QString>

namespace tandoril::text {

// Dates of the system: shown and typed as "dd/mm/yyyy"; the empty date is a null QDate and shows as
// "  /  /    ". Two-digit years are read from 1970: "69" is 2069, "70" is 1970.
inline constexpr int kEpochYear = 1970;

QString dateToText(const QDate& date);      // "dd/mm/yyyy", or "  /  /    " for the empty date
QDate textToDate(const QString& text);      // "dd/mm/yyyy" or "dd/mm/yy"; anything else gives the empty date
int expandYear(int twoDigitYear);           // 0..99 -> 1970..2069

QString dateToKey(const QDate& date);       // "yyyymmdd", or eight blanks for the empty date
QDate keyToDate(const QString& key);        // inverse of dateToKey; blanks or junk give the empty date

} // namespace tandoril::text
