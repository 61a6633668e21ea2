#pragma once

// Small pieces of text and date arithmetic that forms and fills share: the month end of the working year,
// the split of a document number at its dash, and the entries of the combo boxes.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <utility>
#include <vector>

namespace tandoril::services {

// The last day of `month` ("01" to "12") in `year`: 31 for 01, 03, 05, 07, 08, 10, 12; 28 for 02 in every
// year; 30 for the other months. Anything that is not a month gives the empty date.
QDate FMES(const QString& month, int year);

struct DocumentNumber {
    QString serie;
    QString numero;
    bool operator==(const DocumentNumber&) const = default;
};

// A document number split at its first "-" within its first `within` characters: the series before it,
// the number after it (up to that length). Without a dash the series is empty and the number is the text
// trimmed on both sides. `within` < 0: the number's length without trailing blanks.
DocumentNumber splitDocumentNumber(const QString& number, int within = -1);

// A combo box's entries: "Sin Datos" behind the code's width plus four blanks, then "code name" per row.
QStringList comboList(int codeWidth, const std::vector<std::pair<QString, QString>>& rows);

// Whether the voucher origin `tov` is one of the user's: any origin when the first two characters of
// `userOrigins` (XORIGEN) are blank, otherwise only those equal to its characters 1-2, 3-4 or 5-6.
bool originOfUser(const QString& tov, const QString& userOrigins);

// Whether the text holds a control character (Unicode's category Cc), which no name or record taken from a
// file may carry.
bool hasControlCharacter(QStringView text);

} // namespace tandoril::services
