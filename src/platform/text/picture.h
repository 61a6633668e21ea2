#pragma once

#include "platform/text/decimal.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <variant>

namespace tandoril::text {

// Display of values under the system's pictures: the one formatter behind the grids, their printed listing,
// the report engine's formatted items and the text export of a grid. A picture is an optional function
// part ("@" and letters, ended by a blank) and a template:
//   "@Z 999,999,999.99"  a number in the template's positions, blank when it rounds to zero;
//   "@!"                 text in upper case (the Windows-1252 upper-casing of the collation);
//   "99", "!!!!"         text placed in the template's positions ("!" in upper case), cut to its length;
//   "99.999", ".99"      numbers without the zero rule.
// In a number template "9" and "#" take digits, "." is the decimal point, "," shows only between digits,
// and any other character stands as it is. Numbers are rounded half away from zero to the template's
// decimals; a zero integer part shows as "0" when the template has a digit place before the point and as
// nothing when it has none (0.5 under ".99" is ".50"). An amount is never hidden: a number that does not
// fit takes a template widened to the left, its grouping and decimals kept ("@Z 99,999,999.99" shows
// -123456789.12 as "-123,456,789.12"), and a number without a template that is wider than its field shows
// whole. Dates always show as "dd/mm/yyyy" (the empty date as blanks and slashes), whatever the template,
// and logicals as "S" or "N".
struct Picture {
    bool zeroBlank = false; // @Z
    bool upper = false;     // @!
    QString mask;           // the template; empty when the picture has none

    static Picture parse(QStringView picture);
    int decimals() const;        // digit places after the template's point
    int integerPlaces() const;   // digit places before the template's point
    bool hasDigitPlaces() const; // whether the template can take a number
};

// A value as a table field or a report data set holds it (text with its trailing blanks).
using Value = std::variant<QString, Decimal, QDate, bool>;

// The field a value comes from. A number under a picture without a number template takes the field's
// width and decimals; a width of 0 leaves it as wide as it needs.
struct FieldShape {
    int width = 0;
    int decimals = 0;
};

// Any value under a picture.
QString formatValue(const Value& value, QStringView picture, FieldShape field = {});

// The parts of formatValue. Without a number template a number takes `width` and `decimals` (as
// numberText does, but whole when it is wider); "@Z" still blanks a zero.
QString formatNumber(const Decimal& value, QStringView picture, int width = 10, int decimals = 0);
QString formatText(const QString& value, QStringView picture);
QString formatDate(const QDate& value);
QString formatLogical(bool value);

// An amount as typed into a numeric field of the picture. What may be typed: a sign in front ("9" places
// take the sign of a number), the integer digits, with or without commas between groups of three, and a
// point followed by the decimals. More decimals than the template has are rounded half away from zero
// (under "999,999,999" "-500.75" is -501); a blank field is 0. Digits are never joined: "1.234,5" (the
// comma as the decimal mark) or "12,34" is refused, as is a number with more integer digits than the
// template's places (TooWide) or one that rounding carries past them (RoundsPast: "999999999.6" under
// "999,999,999").
struct TypedAmount {
    enum class Status { Ok, Malformed, TooWide, RoundsPast };
    Status status = Status::Ok;
    Decimal value;
};
TypedAmount readTypedAmount(QStringView typed, QStringView picture);
// Why a typed amount is refused, for the user: empty when it is taken.
QString typedAmountRefusal(const TypedAmount& amount, QStringView typed, QStringView picture);
// An amount as the field shows it once typed: the picture's template without its "@Z" rule, trimmed
// ("-501", "1,234.50").
QString amountFieldText(const Decimal& value, QStringView picture);

// The table engine's plain conversion of a number: rounded to `decimals`, '.' as the point, no group
// separators, right-aligned in `width` characters; asterisks when it does not fit. A width of 0: as wide
// as the number needs.
QString numberText(const Decimal& value, int width, int decimals);

} // namespace tandoril::text
