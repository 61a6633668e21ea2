#pragma once

#include "platform/text/decimal.h"

#include <QDate>
#include <QString>
#include <QStringView>

namespace tandoril::text {

// Display of values under the system's pictures. A picture is an optional function part ("@" and letters,
// ended by a blank) and a template:
//   "@Z 999,999,999.99"  a number in the template's positions, blank when it rounds to zero;
//   "@!"                 text in upper case;
//   "99", "!!!!"         text placed in the template's positions ("!" in upper case), cut to its length;
//   "99.999", "99999"    numbers without the zero rule.
// In a number template "9" and "#" take digits, "." is the decimal point, "," shows only between digits,
// and any other character stands as it is. Numbers are rounded half away from zero to the template's
// decimals; a number that does not fit shows as asterisks across the template. Dates always show as
// "dd/mm/yyyy" (the empty date as blanks and slashes), whatever the template.
struct Picture {
    bool zeroBlank = false; // @Z
    bool upper = false;     // @!
    QString mask;           // the template; empty when the picture has none

    static Picture parse(QStringView picture);
    int decimals() const; // digit places after the template's point
};

// A number under a picture. Without a template the number takes the field's width and decimals (as
// numberText does); "@Z" still blanks a zero.
QString formatNumber(const Decimal& value, QStringView picture, int width = 10, int decimals = 0);
QString formatText(const QString& value, QStringView picture);
QString formatDate(const QDate& value, QStringView picture = {});
QString formatLogical(bool value, QStringView picture = {});

// The table engine's plain conversion of a number: rounded to `decimals`, '.' as the point, no group
// separators, right-aligned in `width` characters; asterisks when it does not fit.
QString numberText(const Decimal& value, int width, int decimals);

} // namespace tandoril::text
