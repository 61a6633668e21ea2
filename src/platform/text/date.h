#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

namespace tandoril::text {

// Dates of the system: shown and typed as "dd/mm/yyyy"; the empty date is a null QDate and shows as
// "  /  /    ". Two-digit years are read from 1970: "69" is 2069, "70" is 1970.
inline constexpr int kEpochYear = 1970;

QString dateToText(const QDate& date);      // "dd/mm/yyyy", or "  /  /    " for the empty date
QDate textToDate(const QString& text);      // "dd/mm/yyyy" or "dd/mm/yy"; anything else gives the empty date
int expandYear(int twoDigitYear);           // 0..99 -> 1970..2069

// A date as typed into a date field: day, month and year parted by "/", blanks around each part left out;
// the day and month of one or two digits, the year of four or of two (read from 1970). A date that does
// not exist ("31/02/2026") or whose year lies outside the years the books can hold is refused, never
// moved to a neighbouring day.
inline constexpr int kFirstTypedYear = 1900;
inline constexpr int kLastTypedYear = 2099;
enum class TypedDateStatus {
    Valid,
    Empty,      // nothing typed
    Incomplete, // a part missing, a year of one or three digits, a character that is not a digit
    Impossible, // no such day ("31/02/2026", month 13)
    OutOfRange, // the year is outside kFirstTypedYear..kLastTypedYear
};
struct TypedDate {
    TypedDateStatus status = TypedDateStatus::Empty;
    QDate date; // valid only with TypedDateStatus::Valid
};
TypedDate readTypedDate(QStringView text);
// Why a typed date is refused, for the user: empty for a valid date.
QString typedDateRefusal(const TypedDate& date, QStringView typed);

QString dateToKey(const QDate& date);       // "yyyymmdd", or eight blanks for the empty date
QDate keyToDate(const QString& key);        // inverse of dateToKey; blanks or junk give the empty date

} // namespace tandoril::text
