#include "platform/text/date.h"

namespace tandoril::text {

namespace {

// Value of `count` decimal digits at `from`, or -1 when any of them is not a digit.
int digitsAt(const QString& text, qsizetype from, qsizetype count) {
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
    if (text.at(2) != u'/' || text.at(5) != u'/')
        return {};
    const int day = digitsAt(text, 0, 2);
    const int month = digitsAt(text, 3, 2);
    int year = digitsAt(text, 6, text.size() - 6);
    if (day < 0 || month < 0 || year < 0)
        return {};
    if (text.size() == 8)
        year = expandYear(year);
    const QDate date(year, month, day);
    return date.isValid() ? date : QDate();
}

int expandYear(int twoDigitYear) {
    const int y = ((twoDigitYear % 100) + 100) % 100;
    const int century = kEpochYear - kEpochYear % 100;
    return y >= kEpochYear % 100 ? century + y : century + 100 + y;
}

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
