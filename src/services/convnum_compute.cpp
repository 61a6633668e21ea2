/*
 * Spells an amount in Spanish words, with the hundredths as a fraction. The words come from a
 * memory file decoded by readMemoryFile, and loading succeeds only when every number in
 * numberWordKeys has its word. amountInWords rounds, cuts the number into groups of three digits
 * and joins the words of each group. It does not look at ok(), so the caller must: a missing word
 * reads as empty text.
 */
#include "services/convnum_compute.h"

namespace tandoril::services {

namespace {

// The words of one group of three digits (0 to 999).
QString groupWords(int group, const NumberWords& words) {
    // Zero gives an empty text. The hundreds word leaves a blank behind it, hence the double blank
    // in "CIENTO  MIL".
    QString text;
    const int hundreds = group / 100;
    const int tensAndUnits = group % 100;
    if (hundreds > 0)
        text += words.word(hundreds * 100) + QLatin1Char(' ');
    const int tens = tensAndUnits / 10;
    const int units = tensAndUnits % 10;
    // 16 and 40 have their own word, while 47 is word(40), " Y " and word(7). Taking the round
    // tens here keeps units above 0 in the next two branches, as 0 has no word.
    if (tensAndUnits >= 10 && (tensAndUnits < 20 || units == 0))
        text += words.word(tensAndUnits);
    else if (tensAndUnits > 20 && tensAndUnits < 30)
        text += QStringLiteral(" VEINTI") + words.word(units);
    else if (tensAndUnits > 20)
        text += words.word(tens * 10) + QStringLiteral(" Y ") + words.word(units);
    else if (tensAndUnits > 0)
        text += words.word(units);
    return text;
}

} // namespace

QList<int> numberWordKeys() {
    QList<int> keys;
    for (int n = 1; n <= 19; ++n)
        keys << n;
    for (int n = 20; n <= 90; n += 10)
        keys << n;
    for (int n = 100; n <= 900; n += 100)
        keys << n;
    return keys;
}

NumberWords NumberWords::fromMemoryFile(const QByteArray& bytes) {
    NumberWords words;
    const MemoryFile file = readMemoryFile(bytes);
    if (!file.ok()) {
        words.m_error = file.error;
        return words;
    }
    for (const int number : numberWordKeys()) {
        const QString name = QStringLiteral("U%1").arg(number);
        const auto found = file.variables.constFind(name);
        // A variable of another type counts as missing, and the words found so far are dropped.
        if (found == file.variables.cend() || !std::holds_alternative<QString>(*found)) {
            words.m_words.clear();
            words.m_error =
                QStringLiteral("El archivo de palabras de números no tiene la palabra %1").arg(name);
            return words;
        }
        words.m_words.insert(number, std::get<QString>(*found).trimmed());
    }
    return words;
}

std::optional<QString> amountInWords(const Decimal& amount, const NumberWords& words) {
    const Decimal cents = amount.rounded(2);
    // The bound keeps millions at 999 or less, the range groupWords needs.
    if (cents.isNegative() || cents > Decimal::fromString(QStringLiteral("999999999.99")))
        return std::nullopt;
    const long long integer = cents.toLongLong();
    const long long hundredths = ((cents - Decimal(integer)) * Decimal(100)).toLongLong();
    const long long millions = integer / 1000000;
    const long long belowMillion = integer % 1000000;

    QString text(1, QLatin1Char(' '));
    if (millions > 0) {
        text += groupWords(static_cast<int>(millions), words) + QStringLiteral(" MILLONES ");
        if (text.startsWith(QLatin1String(" UNO MILLONES")))
            text = QStringLiteral("UN MILLON ");
    }
    text += groupWords(static_cast<int>(belowMillion / 1000), words);
    if (belowMillion >= 1000) {
        // 1250.50 arrives as " UNO" and becomes " UNO MIL ", which is then replaced by " MIL ".
        text += QStringLiteral(" MIL ");
        if (text.startsWith(QLatin1String(" UNO MIL")))
            text = QStringLiteral(" MIL ");
        else if (text.startsWith(QLatin1String(" CIENTO  MIL")))
            text = QStringLiteral("CIEN MIL ");
    }
    text += belowMillion == 100 ? QStringLiteral(" CIEN ")
                                : groupWords(static_cast<int>(belowMillion % 1000), words);
    if (belowMillion > 0)
        text += QStringLiteral(" CON ");
    text += QStringLiteral("%1/100").arg(hundredths, 2, 10, QLatin1Char('0'));
    return text;
}

} // namespace tandoril::services
