#include "platform/text/picture.h"

#include "platform/text/collation.h"
#include "platform/text/date.h"

#include <algorithm>
#include <optional>

namespace tandoril::text {

namespace {

bool isDigitSlot(QChar c) {
    return c == QLatin1Char('9') || c == QLatin1Char('#');
}

// Template characters that take a character of a text value.
bool isTextSlot(QChar c) {
    switch (c.unicode()) {
    case '9':
    case '#':
    case 'A':
    case 'N':
    case 'X':
    case 'L':
    case 'Y':
    case '!':
    case 'a':
    case 'n':
    case 'x':
        return true;
    default:
        return false;
    }
}

QString overflow(qsizetype width) {
    return QString(width, QLatin1Char('*'));
}

} // namespace

Picture Picture::parse(QStringView picture) {
    Picture result;
    QStringView rest = picture;
    if (rest.startsWith(QLatin1Char('@'))) {
        const qsizetype blank = rest.indexOf(QLatin1Char(' '));
        const QStringView functions = blank < 0 ? rest.mid(1) : rest.mid(1, blank - 1);
        for (QChar f : functions) {
            if (f.toUpper() == QLatin1Char('Z'))
                result.zeroBlank = true;
            else if (f == QLatin1Char('!'))
                result.upper = true;
        }
        rest = blank < 0 ? QStringView() : rest.mid(blank + 1);
    }
    result.mask = rest.toString();
    return result;
}

int Picture::decimals() const {
    const qsizetype point = mask.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    int places = 0;
    for (qsizetype i = point + 1; i < mask.size(); ++i)
        if (isDigitSlot(mask[i]))
            ++places;
    return places;
}

int Picture::integerPlaces() const {
    const qsizetype point = mask.indexOf(QLatin1Char('.'));
    const qsizetype end = point < 0 ? mask.size() : point;
    return static_cast<int>(std::count_if(mask.begin(), mask.begin() + end, isDigitSlot));
}

bool Picture::hasDigitPlaces() const {
    return std::any_of(mask.begin(), mask.end(), isDigitSlot);
}

QString numberText(const Decimal& value, int width, int decimals) {
    QString text = value.rounded(decimals).toString(decimals);
    if (text.startsWith(QLatin1Char('-')) && value.rounded(decimals).isZero())
        text.remove(0, 1);
    if (width <= 0)
        return text;
    if (text.size() > width)
        return overflow(width);
    return text.rightJustified(width, QLatin1Char(' '));
}

namespace {

// The integer part of a number template: the run of digit places and group commas that ends at the last
// digit place before the point ("999,999,999" in "@Z 999,999,999.99"), and the template's group size (the
// digit places after its last comma; 0 without commas).
struct IntegerRun {
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype group = 0;
};

IntegerRun integerRun(const QString& mask, qsizetype point) {
    IntegerRun run;
    qsizetype last = point - 1;
    while (last >= 0 && !isDigitSlot(mask[last]))
        --last;
    run.begin = run.end = last + 1;
    while (run.begin > 0 && (isDigitSlot(mask[run.begin - 1]) || mask[run.begin - 1] == QLatin1Char(',')))
        --run.begin;
    const qsizetype comma = mask.lastIndexOf(QLatin1Char(','), run.end - 1);
    if (comma >= run.begin)
        for (qsizetype i = comma + 1; i < run.end; ++i)
            run.group += isDigitSlot(mask[i]) ? 1 : 0;
    return run;
}

// The template widened to the left for a number of `digits` integer digits and, when `negative`, its sign:
// the integer run becomes that many digit places grouped as the template groups, one more place in front
// for the sign. "99,999,999.99" for -123456789.12 becomes "9999,999,999.99".
QString widenedMask(const QString& mask, qsizetype point, qsizetype digits, bool negative) {
    const IntegerRun run = integerRun(mask, point);
    QString places;
    for (qsizetype i = 0; i < digits; ++i) {
        if (i > 0 && run.group > 0 && i % run.group == 0)
            places.prepend(QLatin1Char(','));
        places.prepend(QLatin1Char('9'));
    }
    if (negative)
        places.prepend(QLatin1Char('9'));
    return mask.left(run.begin) + places + mask.mid(run.end);
}

// The rounded number placed in a number template, or nothing when it does not fit.
std::optional<QString> placeNumber(const Decimal& rounded, const QString& mask, int places) {
    // Digits of the absolute value: "1234.50" -> integer "1234", fraction "50". The number keeps at most
    // Decimal::kScale places; a template with more shows zeros in the rest.
    const QString digits = rounded.abs().toString(places);
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    const QString integer = dot < 0 ? digits : digits.left(dot);
    const QString fraction = dot < 0 ? QString() : digits.mid(dot + 1);
    const bool negative = rounded.isNegative();

    QString out = mask;
    qsizetype point = mask.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = mask.size();

    // Integer part, right to left.
    qsizetype next = integer.size(); // digits still to place, from the right
    qsizetype leading = -1;          // position of the leftmost digit placed
    for (qsizetype i = point - 1; i >= 0; --i) {
        const QChar c = mask[i];
        if (isDigitSlot(c)) {
            if (next > 0) {
                out[i] = integer[--next];
                leading = i;
            } else {
                out[i] = QLatin1Char(' ');
            }
        } else if (c == QLatin1Char(',')) {
            out[i] = next > 0 ? QLatin1Char(',') : QLatin1Char(' ');
        }
    }
    // A zero integer part without a place before the point is left out (".50").
    const bool zeroLeftOut = next == 1 && integer == QLatin1String("0");
    if (next > 0 && !zeroLeftOut)
        return std::nullopt;
    if (negative) {
        // The sign goes into the free place just left of the leading digit.
        const qsizetype at = (leading < 0 ? point : leading) - 1;
        if (at < 0 || out[at] != QLatin1Char(' '))
            return std::nullopt;
        out[at] = QLatin1Char('-');
    }
    qsizetype f = 0;
    for (qsizetype i = point + 1; i < mask.size(); ++i)
        if (isDigitSlot(mask[i]))
            out[i] = f < fraction.size() ? fraction[f++] : QLatin1Char('0');
    return out;
}

} // namespace

QString formatNumber(const Decimal& value, QStringView picture, int width, int decimals) {
    const Picture pic = Picture::parse(picture);
    if (!pic.hasDigitPlaces()) {
        if (pic.zeroBlank && value.rounded(decimals).isZero())
            return QString(std::max(width, 0), QLatin1Char(' '));
        // A number wider than its field shows whole, never as asterisks.
        const QString text = numberText(value, 0, decimals);
        return text.size() >= width ? text : text.rightJustified(width, QLatin1Char(' '));
    }
    const QString& mask = pic.mask;
    const int places = pic.decimals();
    const Decimal rounded = value.rounded(places);
    if (pic.zeroBlank && rounded.isZero())
        return QString(mask.size(), QLatin1Char(' '));
    if (std::optional<QString> placed = placeNumber(rounded, mask, places))
        return *std::move(placed);
    // Too wide for the template: the template grows to the left as far as the number needs.
    qsizetype point = mask.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = mask.size();
    const QString digits = rounded.abs().toString(places);
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    const QString wide = widenedMask(mask, point, dot < 0 ? digits.size() : dot, rounded.isNegative());
    return placeNumber(rounded, wide, places).value_or(overflow(mask.size()));
}

namespace {

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The integer part as typed: digits alone, or groups of three parted by commas after a first group of one
// to three ("1,234,567"). Gives the digits, or nothing when the commas stand elsewhere.
std::optional<QString> integerDigits(QStringView typed) {
    if (!typed.contains(u','))
        return std::all_of(typed.begin(), typed.end(), isAsciiDigit) ? std::optional(typed.toString())
                                                                     : std::nullopt;
    const QList<QStringView> groups = typed.split(u',');
    QString digits;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QStringView group = groups[i];
        const bool sized = i == 0 ? group.size() >= 1 && group.size() <= 3 : group.size() == 3;
        if (!sized || !std::all_of(group.begin(), group.end(), isAsciiDigit))
            return std::nullopt;
        digits += group;
    }
    return digits;
}

} // namespace

TypedAmount readTypedAmount(QStringView typed, QStringView picture) {
    using Status = TypedAmount::Status;
    QStringView rest = typed.trimmed();
    if (rest.isEmpty())
        return {};
    bool negative = false;
    if (rest.startsWith(u'-') || rest.startsWith(u'+')) {
        negative = rest.front() == u'-';
        rest = rest.mid(1).trimmed();
    }
    const qsizetype point = rest.indexOf(u'.');
    const QStringView fraction = point < 0 ? QStringView() : rest.mid(point + 1);
    const std::optional<QString> integer = integerDigits(point < 0 ? rest : rest.left(point));
    if (!integer || (integer->isEmpty() && fraction.isEmpty()) ||
        !std::all_of(fraction.begin(), fraction.end(), isAsciiDigit))
        return {Status::Malformed, {}};
    const Picture pic = Picture::parse(picture);
    qsizetype first = 0; // leading zeros take no place
    while (first < integer->size() && integer->at(first) == u'0')
        ++first;
    const int places = pic.hasDigitPlaces() ? pic.integerPlaces() : 0;
    if (places > 0 && integer->size() - first > places)
        return {Status::TooWide, {}};
    const QString number = (integer->isEmpty() ? QStringLiteral("0") : *integer) +
                           (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction.toString());
    const std::optional<Decimal> parsed = Decimal::parse(number);
    if (!parsed)
        return {Status::Malformed, {}};
    const Decimal value = parsed->rounded(pic.hasDigitPlaces() ? pic.decimals() : Decimal::kAmountPlaces);
    // Rounding may carry into one place more ("999999999.6" under "999,999,999").
    if (places > 0 && value >= Decimal::fromString(QLatin1Char('1') + QString(places, QLatin1Char('0'))))
        return {Status::RoundsPast, {}};
    return {Status::Ok, negative ? -value : value};
}

QString typedAmountRefusal(const TypedAmount& amount, QStringView typed, QStringView picture) {
    const QString shown = typed.trimmed().toString();
    switch (amount.status) {
    case TypedAmount::Status::Ok:
        return {};
    case TypedAmount::Status::Malformed:
        return QStringLiteral("El monto \"%1\" no es un número: escriba los decimales después de un punto "
                              "y, si quiere, los miles separados por comas (por ejemplo -1,234.50).")
            .arg(shown);
    case TypedAmount::Status::TooWide:
        return QStringLiteral("El monto \"%1\" no cabe en el campo: admite hasta %2 cifras enteras.")
            .arg(shown)
            .arg(Picture::parse(picture).integerPlaces());
    case TypedAmount::Status::RoundsPast:
        return QStringLiteral("El monto \"%1\" redondeado no cabe en el campo: admite hasta %2 cifras "
                              "enteras.")
            .arg(shown)
            .arg(Picture::parse(picture).integerPlaces());
    }
    return {};
}

QString amountFieldText(const Decimal& value, QStringView picture) {
    const Picture pic = Picture::parse(picture);
    if (!pic.hasDigitPlaces())
        return value.toString(Decimal::kAmountPlaces);
    return formatNumber(value, pic.mask).trimmed();
}

QString formatText(const QString& value, QStringView picture) {
    const Picture pic = Picture::parse(picture);
    const QString source = pic.upper ? upper(value) : value;
    if (pic.mask.isEmpty())
        return source;
    QString out;
    out.reserve(pic.mask.size());
    qsizetype next = 0;
    for (QChar c : pic.mask) {
        if (!isTextSlot(c)) {
            out += c;
            continue;
        }
        const QString one = next < source.size() ? QString(source[next]) : QStringLiteral(" ");
        ++next;
        out += c == QLatin1Char('!') ? upper(one) : one;
    }
    return out;
}

QString formatDate(const QDate& value) {
    return dateToText(value);
}

QString formatLogical(bool value) {
    return value ? QStringLiteral("S") : QStringLiteral("N");
}

QString formatValue(const Value& value, QStringView picture, FieldShape field) {
    return std::visit(
        [&](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>)
                return formatText(v, picture);
            else if constexpr (std::is_same_v<T, Decimal>)
                return formatNumber(v, picture, field.width, field.decimals);
            else if constexpr (std::is_same_v<T, QDate>)
                return formatDate(v);
            else
                return formatLogical(v);
        },
        value);
}

} // namespace tandoril::text
