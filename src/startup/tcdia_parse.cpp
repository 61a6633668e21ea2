/*
 * Turns the raw answers of the rate and update services into typed results, without requests,
 * messages or shared state. JSON answers pass through jsonRate and text pages through leadingRate,
 * and both refuse anything that is not a positive number. The page readers find their place by
 * fixed marks and then cut a short slice for leadingRate, so they depend on the layout of the
 * page. A failed reading comes back as an empty or default result, which leaves the choice of a
 * substitute to the caller.
 */
#include "startup/tcdia_parse.h"

#include "platform/text/date.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace tandoril::rates {
namespace {

constexpr int kRateTextWidth = 10;
constexpr qsizetype kLongestVersionAnswer = 30;

// A rate given as text in a JSON answer: the whole text (blanks around it allowed) must be a positive
// number; it is kept to the seven decimals of a rate.
std::optional<Decimal> jsonRate(const QJsonValue& value) {
    // An unquoted JSON number is refused too: "3.745" in quotes is read, a bare 3.745 is not.
    if (!value.isString())
        return std::nullopt;
    const std::optional<Decimal> number = Decimal::parse(value.toString());
    if (!number || *number <= Decimal(0))
        return std::nullopt;
    const Decimal rate = number->rate();
    // Tested again because bringing the number to seven decimals can turn a tiny positive value
    // such as 0.00000001 into 0.
    if (rate <= Decimal(0))
        return std::nullopt;
    return rate;
}

// A missing or non-text value becomes an empty string, fails the length test and gives an invalid
// date, which equals no valid day.
QDate isoDate(const QJsonValue& value) {
    const QString text = value.toString();
    if (text.size() != 10)
        return {};
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

bool isNoDataAnswer(const QJsonArray& elements) {
    return elements.size() == 2 && elements.at(0).isObject() &&
           elements.at(0).toObject().value(QLatin1String("estado")).toString().startsWith(u'0');
}

std::optional<RatePair> pair(std::optional<Decimal> buying, std::optional<Decimal> selling) {
    if (!buying || !selling)
        return std::nullopt;
    return RatePair{*buying, *selling};
}

} // namespace

QString cacheBreaker(quint64 bound) {
    // A bound of 0 would leave no number to draw from, so it gives 0. Padding does not shorten: a
    // number wider than ten characters would be sent whole.
    const quint64 number = bound > 0 ? QRandomGenerator::global()->bounded(bound) : 0;
    return QString::number(number).rightJustified(kRateTextWidth, u' ');
}

std::optional<Decimal> leadingRate(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    const qsizetype start = i;
    // isDigit also accepts digits of other scripts, hence the extra test for ASCII. A sign ends
    // the scan at once, so "-3.7" leaves an empty slice and not 3.7.
    while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 0x80)
        ++i;
    if (i < text.size() && text.at(i) == u'.') {
        ++i;
        while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 0x80)
            ++i;
    }
    const std::optional<Decimal> number = Decimal::parse(text.mid(start, i - start).toString());
    if (!number || *number <= Decimal(0))
        return std::nullopt;
    return number;
}

DayRate readDayRate(const QByteArray& answer, const QDate& day) {
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    // The day must be valid because objects without a readable date give an invalid one, and two
    // invalid dates would compare equal.
    if (!document.isArray() || !day.isValid())
        return {};
    const QJsonArray elements = document.array();
    if (isNoDataAnswer(elements))
        return {DayAnswer::NoData, 1};
    DayRate result;
    for (const QJsonValue& element : elements) {
        const QJsonObject object = element.toObject();
        if (isoDate(object.value(QLatin1String("fecha"))) != day)
            continue;
        // A later object of the same day replaces an earlier one only if its `venta` is usable;
        // with "3.745" followed by "0" the result stays 3.745.
        if (const std::optional<Decimal> venta = jsonRate(object.value(QLatin1String("venta"))))
            result = {DayAnswer::Rate, *venta};
    }
    return result;
}

VersionAnswer readVersionAnswer(const QString& answer, const QString& version) {
    if (answer.size() > kLongestVersionAnswer)
        return VersionAnswer::TooLong;
    // With version "2.14", the answers "2.14" with a line end and "2.1" are both Current, while
    // "2.15" is Newer. The texts are not compared as numbers.
    if (answer.contains(version) || version.startsWith(answer))
        return VersionAnswer::Current;
    return VersionAnswer::Newer;
}

std::optional<SecondRate> readSecondRate(const QByteArray& answer) {
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    SecondRate result;
    result.noRate = object.value(QLatin1String("mensaje"))
                        .toString()
                        .startsWith(QLatin1String("ERROR NO HAY TIPO DE CAMBIO"));
    result.venta = jsonRate(object.value(QLatin1String("venta")));
    return result;
}

std::optional<RatePair> readMonthRatePage(const QString& page, const QDate& date) {
    if (!date.isValid())
        return std::nullopt;
    const qsizetype at = page.indexOf(text::dateToText(date));
    if (at < 0)
        return std::nullopt;
    const QLatin1StringView mark("3.");
    const qsizetype first = page.indexOf(mark, at);
    if (first < 0)
        return std::nullopt;
    // The search resumes behind the first mark so as not to find it again. In "05/03/2024 3.745
    // 3.752" the marks are at 11 and 17, and the five characters from each give 3.745 and 3.752.
    const qsizetype second = page.indexOf(mark, first + mark.size());
    if (second < 0)
        return std::nullopt;
    return pair(leadingRate(QStringView(page).mid(first, 5)), leadingRate(QStringView(page).mid(second, 5)));
}

std::optional<RatePair> readRegulatorPage(const QString& page, const QDate& date) {
    if (!date.isValid())
        return std::nullopt;
    // The tags on both sides keep day 5 from matching inside 15 or 25.
    const QString day = QStringLiteral("<strong>%1</strong>").arg(date.day());
    const qsizetype at = page.indexOf(day);
    if (at < 0)
        return std::nullopt;
    const QLatin1StringView mark("tne10");
    // Counted from the start of the mark: its own five characters and six more before the slice
    // begins. A slice past the end of the page is empty and gives no rate.
    constexpr qsizetype kOffset = 11;
    const qsizetype first = page.indexOf(mark, at);
    if (first < 0)
        return std::nullopt;
    const qsizetype second = page.indexOf(mark, first + kOffset);
    if (second < 0)
        return std::nullopt;
    return pair(leadingRate(QStringView(page).mid(first + kOffset, 20)),
                leadingRate(QStringView(page).mid(second + kOffset, 10)));
}

} // namespace tandoril::rates
