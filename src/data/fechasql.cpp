/*
 * Turns dates into the literals that go into SQL text, and such literals back into dates. The five
 * FECHASQL functions differ only in the form they hand to dateLiteral, which settles the date
 * first, then the digit layout, then the quotes. They read the company kind and the server switch
 * from the application state at each call, so the same date can give different text after a change
 * of company. dateOfLiteral tells the two layouts apart by length alone.
 */
#include "data/fechasql.h"

#include "appstate/appstate.h"

namespace tandoril::data {
namespace {

const QDate kEmptyDate(1970, 1, 1);

QDate clampRange(const QDate& date) {
    // Both ends are kept: 1 January 2049 passes, 2 January 2049 becomes the empty date.
    return date < kEmptyDate || date > QDate(2049, 1, 1) ? kEmptyDate : date;
}

} // namespace

QString dateLiteral(DateLiteral form, const QDate& input, bool fileCompany, bool wsql2014) {
    QDate date = input.isValid() ? input : kEmptyDate;
    bool quoted = true;
    switch (form) {
    case DateLiteral::Value:
    case DateLiteral::Condition:
        break;
    case DateLiteral::Clamped:
        date = clampRange(date);
        break;
    case DateLiteral::YearClamped:
        // 31 December 1999 becomes the empty date here, though Clamped would keep it; 1 June 2049
        // passes this test and is then caught by clampRange.
        if (date.year() < 2000 || date.year() > 2050)
            date = kEmptyDate;
        date = clampRange(date);
        quoted = fileCompany || !wsql2014;
        break;
    case DateLiteral::Unquoted:
        date = clampRange(date);
        quoted = fileCompany;
        break;
    }
    const QString text =
        date.toString(fileCompany ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyyMMdd"));
    return quoted ? QLatin1Char('\'') + text + QLatin1Char('\'') : text;
}

QString FECHASQL(const QDate& date) {
    return dateLiteral(DateLiteral::Value, date, appState().W_ACCESS2, appState().WSQL2014);
}
QString FECHASQL2(const QDate& date) {
    return dateLiteral(DateLiteral::Condition, date, appState().W_ACCESS2, appState().WSQL2014);
}
QString FECHASQL3(const QDate& date) {
    return dateLiteral(DateLiteral::Clamped, date, appState().W_ACCESS2, appState().WSQL2014);
}
QString FECHASQL4(const QDate& date) {
    return dateLiteral(DateLiteral::YearClamped, date, appState().W_ACCESS2, appState().WSQL2014);
}
QString FECHASQL5(const QDate& date) {
    return dateLiteral(DateLiteral::Unquoted, date, appState().W_ACCESS2, appState().WSQL2014);
}

QDate dateOfLiteral(const QString& literal) {
    QString text = literal.trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        text = text.mid(1, text.size() - 2);
    if (text.size() == 8)
        return QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    if (text.size() == 10)
        return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return QDate();
}

} // namespace tandoril::data
