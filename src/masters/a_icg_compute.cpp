/*
 * Holds the rules that tie a concept's code to its group: the first character of the code is the
 * group digit, and the digit picks a word from a fixed list. The dialog turns a word into a
 * position, and the row builder turns the position back into digit and word.
 */
#include "masters/a_icg_compute.h"

#include "platform/text/collation.h"

namespace tandoril::masters {

BookTable conceptBookTable() {
    return {QStringLiteral("zep_icg"),
            QStringLiteral("icg"),
            {QStringLiteral("icg"), QStringLiteral("nombre")},
            {QStringLiteral("nombre")}};
}

const QStringList& conceptGroupWords() {
    static const QStringList words = {
        QStringLiteral("FondFijo"), QStringLiteral("Bancos  "), QStringLiteral("InvFinan"),
        QStringLiteral("InvNoFin"), QStringLiteral("CxCobrar"), QStringLiteral("CxPagar "),
        QStringLiteral("Ingresos"), QStringLiteral("Gastos  "),
    };
    return words;
}

// "3A1" gives digit 3 and the word at index 2, "InvFinan". An empty code, a letter, 0, 8 or 9 all
// give index 7.
QString conceptGroupWord(const QString& code) {
    const int digit = code.isEmpty() ? 0 : code.at(0).digitValue();
    return conceptGroupWords().at(digit >= 1 && digit <= 7 ? digit - 1 : 7);
}

// The word is padded or cut to eight characters first, so "Bancos" with its blanks trimmed still
// matches and gives 2.
int conceptGroupIndex(const QString& word) {
    const qsizetype index = conceptGroupWords().indexOf(word.leftJustified(8, QLatin1Char(' '), true));
    return index < 0 ? 1 : static_cast<int>(index) + 1;
}

MasterRow conceptRow(int group, const QString& characters, const QString& name, bool adding) {
    MasterRow row{{QStringLiteral("nombre"), name}};
    if (!adding)
        return row;
    const int digit = group >= 1 && group <= 8 ? group : 1;
    const QString chars = text::upper(characters).trimmed();
    // Group 2 with "a1b" gives "2A1B". Blank characters give an empty key instead of a bare "2",
    // which lets the frame treat the code as missing.
    row.insert(QStringLiteral("icg"), chars.isEmpty() ? QString() : QString::number(digit) + chars);
    row.insert(QStringLiteral("ticg"), conceptGroupWords().at(digit - 1));
    return row;
}

} // namespace tandoril::masters
