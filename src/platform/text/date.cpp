/*
 * Converts dates to and from screen text and eight-character keys, and reads what a user types.
 * The fixed formats are read by position through digitsAt, and unreadable text becomes the empty
 * date; readTypedDate instead splits at the slashes and returns a reason, which typedDateRefusal
 * puts into words.
 */
#include "platform/text/date.h"

#include <algorithm>

namespace tandoril::text {

namespace {

// Value of `count` decimal digits at `from`, or -1 when any of them is not a digit.
int digitsAt(const QString& text, qsizetype from, qsizetype count) {
    // The caller must have checked the length: `from + count` may not pass the end of the text.
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

QString dateToText(const QDate& date) {
    // A year above 9999 would need a fifth digit and break the ten-character width.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return QStringLiteral("  /  /    ");
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QDate textToDate(const QString& text) {
    if (text.size() != 10 && text.size() != 8)
        return {};
    // Both accepted lengths have their slashes here; only the year's width differs. The blank
    // template passes this test and fails in digitsAt.
    if (text.at(2) != u'/' || text.at(5) != u'/')
        return {};
    const int day = digitsAt(text, 0, 2);
    const int month = digitsAt(text, 3, 2);
    int year = digitsAt(text, 6, text.size() - 6);
    if (day < 0 || month < 0 || year < 0)
        return {};
    // The length decides, not the value: "05/03/69" is 2069, while "05/03/0069" stays in the year
    // 69.
    if (text.size() == 8)
        year = expandYear(year);
    const QDate date(year, month, day);
    return date.isValid() ? date : QDate();
}

int expandYear(int twoDigitYear) {
    // The second remainder lifts negative input into 0..99, so -1 becomes 99. Then 70 gives 1900 +
    // 70, and 69 gives 1900 + 100 + 69.
    const int y = ((twoDigitYear % 100) + 100) % 100;
    const int century = kEpochYear - kEpochYear % 100;
    return y >= kEpochYear % 100 ? century + y : century + 100 + y;
}

TypedDate readTypedDate(QStringView text) {
    // The field's template alone ("  /  /    ") is nothing typed.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' ' || c == u'/'; }))
        return {TypedDateStatus::Empty, {}};
    // Empty parts are kept, so "5//2026" has three parts and is refused below for its blank month.
    const QList<QStringView> parts = text.split(u'/');
    if (parts.size() != 3)
        return {TypedDateStatus::Incomplete, {}};
    int values[3] = {};
    for (int i = 0; i < 3; ++i) {
        const QStringView part = parts[i].trimmed();
        const qsizetype most = i == 2 ? 4 : 2;
        if (part.isEmpty() || part.size() > most || (i == 2 && part.size() != 2 && part.size() != 4))
            return {TypedDateStatus::Incomplete, {}};
        for (QChar c : part) {
            if (c < u'0' || c > u'9')
                return {TypedDateStatus::Incomplete, {}};
            values[i] = values[i] * 10 + (c.unicode() - u'0');
        }
    }
    // Counting the typed digits keeps "0026" as the year 26, which is then out of range, instead
    // of reading it as 2026.
    const int year = parts[2].trimmed().size() == 2 ? expandYear(values[2]) : values[2];
    const QDate date(year, values[1], values[0]);
    // Existence is tested before the range, so "31/02/1850" is reported as impossible. A two-digit
    // year lands in 1970..2069, so only a four-digit one can be out of range.
    if (!date.isValid())
        return {TypedDateStatus::Impossible, {}};
    if (year < kFirstTypedYear || year > kLastTypedYear)
        return {TypedDateStatus::OutOfRange, {}};
    return {TypedDateStatus::Valid, date};
}

QString typedDateRefusal(const TypedDate& date, QStringView typed) {
    const QString shown = typed.trimmed().toString();
    switch (date.status) {
    case TypedDateStatus::Valid:
        return {};
    case TypedDateStatus::Empty:
        return QStringLiteral("Debe ingresar una fecha (dd/mm/aaaa).");
    case TypedDateStatus::Incomplete:
        return QStringLiteral("La fecha \"%1\" está incompleta: escríbala como dd/mm/aaaa o dd/mm/aa.")
            .arg(shown);
    case TypedDateStatus::Impossible:
        return QStringLiteral("La fecha \"%1\" no existe: revise el día y el mes.").arg(shown);
    case TypedDateStatus::OutOfRange:
        return QStringLiteral("La fecha \"%1\" no es válida: el año debe estar entre %2 y %3.")
            .arg(shown)
            .arg(kFirstTypedYear)
            .arg(kLastTypedYear);
    }
    return {};
}

// Fixed widths with the year first make keys compare as text in date order: "20240305" comes
// before "20241201", and the blank key before both.
QString dateToKey(const QDate& date) {
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return QString(8, u' ');
    return QStringLiteral("%1%2%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QDate keyToDate(const QString& key) {
    if (key.size() != 8)
        return {};
    const int year = digitsAt(key, 0, 4);
    const int month = digitsAt(key, 4, 2);
    const int day = digitsAt(key, 6, 2);
    if (year < 0 || month < 0 || day < 0)
        return {};
    const QDate date(year, month, day);
    return date.isValid() ? date : QDate();
}

} // namespace tandoril::text
