#pragma once

// The amount in words of the cheques and receipts: " MIL DOSCIENTOS CINCUENTA CON 50/100" for 1250.50,
// built from the number words of the memory file NUMPAL (U1 to U19, U20 to U90 by tens, U100 to U900 by
// hundreds). The texts keep the blanks and the forms the printed documents have always had ("CIENTO  MIL"
// becomes "CIEN MIL ", 21 reads " VEINTIUNO" after the leading blank).

#include "platform/text/decimal.h"
#include "services/memfile_compute.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

namespace tandoril::services {

using text::Decimal;

// The memory file of the number words, in the installation folder.
inline constexpr const char* kNumberWordsFile = "numpal.mem";

class NumberWords {
public:
    // The words of a memory file's bytes; an error when the file is damaged or lacks a word (every one of
    // the 36 variables must be a text).
    static NumberWords fromMemoryFile(const QByteArray& bytes);

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    // The word of 1-19, 20-90 by tens or 100-900 by hundreds.
    QString word(int number) const { return m_words.value(number); }

private:
    QMap<int, QString> m_words;
    QString m_error;
};

// The numbers that have a word, in the order of the memory file's variables.
QList<int> numberWordKeys();

// The amount in words, for amounts from 0 to 999,999,999.99 (rounded to cents first); nullopt outside.
std::optional<QString> amountInWords(const Decimal& amount, const NumberWords& words);

} // namespace tandoril::services
