#pragma once

#include "lookups/lookupfield.h"

#include <QDate>
#include <QString>
#include <QWidget>

namespace tandoril::lookups {

// The customer and supplier lookups over the book table zep_pc on the company connection. The code is
// upper-cased; a code shorter than XXLARGO characters (after trimming) is refused without a list. A partner
// whose code equals the typed code is written into W_RUT and R_TEXTO and accepted; otherwise the list shows
// the partners whose code (when the first or second character is a digit) or business name begins with the
// typed text, searchable by code or by upper-cased name, and the answer is false. The typed text reaches
// the database only as a bound value, its LIKE wildcards taken literally.
bool HELPRUC(const QString& code, LookupLabel* label = nullptr);
// As HELPRUC with the new-partner code "*", which clears W_RUT and R_TEXTO and keeps the focus.
bool HELPRUCN(const QString& code, LookupLabel* label = nullptr);
// As HELPRUC, accepting only an exact code, and writing the partner's bank account W_BCOCTA and the due
// date WFECHAV = WFECHAD plus the partner's credit days; `dueDate` is redrawn after the label.
bool HELPRUCM(const QString& code, LookupLabel* label, QWidget* dueDate);

// The credit days that the first `digits` characters of `ciudad` spell (leading blanks skipped, digits read
// up to the first other character; 0 when they spell none).
int creditDays(const QString& ciudad, int digits = 2);

} // namespace tandoril::lookups
