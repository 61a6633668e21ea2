/*
 * Pure helpers that work on their arguments alone, without application state or widgets, so forms
 * and fills can share them. Bad input is answered with an empty or plain result instead of an
 * error.
 */
#include "services/utilities_compute.h"

#include <algorithm>

namespace tandoril::services {

QDate FMES(const QString& month, int year) {
    bool ok = false;
    const int number = month.trimmed().toInt(&ok);
    // Text that is not a number, or one outside 1 to 12, stops here; otherwise the default branch
    // would take it for a 30-day month.
    if (!ok || number < 1 || number > 12)
        return {};
    switch (number) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return QDate(year, number, 31);
    case 2:
        return QDate(year, 2, 28);
    default:
        return QDate(year, number, 30);
    }
}

DocumentNumber splitDocumentNumber(const QString& number, int within) {
    qsizetype length = number.size();
    if (within < 0) {
        while (length > 0 && number.at(length - 1) == QLatin1Char(' '))
            --length;
    } else {
        length = std::min<qsizetype>(length, within);
    }
    const QString head = number.left(length);
    const qsizetype dash = head.indexOf(QLatin1Char('-'));
    // The whole number is trimmed here, not the head, so `within` does not shorten a number
    // without a dash in that range.
    if (dash < 0)
        return {QString(), number.trimmed()};
    // "E001-57" with `within` 6 has the head "E001-5" and gives "E001" and "5"; later dashes stay
    // in the number.
    return {head.left(dash), head.mid(dash + 1)};
}

QStringList comboList(int codeWidth, const std::vector<std::pair<QString, QString>>& rows) {
    QStringList entries{QString(codeWidth + 4, QLatin1Char(' ')) + QStringLiteral("Sin Datos")};
    for (const auto& [code, name] : rows)
        entries << code + QLatin1Char(' ') + name;
    return entries;
}

bool originOfUser(const QString& tov, const QString& userOrigins) {
    // Padded or cut to exactly six characters, so the three pairs below can be compared whole:
    // "0203" becomes "0203" and two blanks, and matches "02" and "03".
    const QString origins = userOrigins.leftJustified(6, QLatin1Char(' '), true);
    if (origins.left(2).trimmed().isEmpty())
        return true;
    const QString code = tov.leftJustified(2, QLatin1Char(' '), true);
    return code == origins.mid(0, 2) || code == origins.mid(2, 2) || code == origins.mid(4, 2);
}

bool hasControlCharacter(QStringView text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace tandoril::services
