#include "platform/text/picture.h"

#include "platform/text/collation.h"
#include "platform/text/date.h"

#include <algorithm>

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

QString formatNumber(const Decimal& value, QStringView picture, int width, int decimals) {
    const Picture pic = Picture::parse(picture);
    if (!pic.hasDigitPlaces()) {
        if (pic.zeroBlank && value.rounded(decimals).isZero())
            return QString(std::max(width, 0), QLatin1Char(' '));
        return numberText(value, width, decimals);
    }
    const QString& mask = pic.mask;
    const int places = pic.decimals();
    const Decimal rounded = value.rounded(places);
    if (pic.zeroBlank && rounded.isZero())
        return QString(mask.size(), QLatin1Char(' '));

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
        return overflow(mask.size());
    if (negative) {
        // The sign goes into the free place just left of the leading digit.
        const qsizetype at = (leading < 0 ? point : leading) - 1;
        if (at < 0 || out[at] != QLatin1Char(' '))
            return overflow(mask.size());
        out[at] = QLatin1Char('-');
    }
    qsizetype f = 0;
    for (qsizetype i = point + 1; i < mask.size(); ++i)
        if (isDigitSlot(mask[i]))
            out[i] = f < fraction.size() ? fraction[f++] : QLatin1Char('0');
    return out;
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
