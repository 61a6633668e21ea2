#pragma once

// The small utilities over the application state: the amount in words, the combo lists, the month end of
// the working year, the split of a document number, the record-count dialog, and three functions that do
// nothing.

#include "platform/text/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace tandoril::services {

// The amount in words from the number words of the installation's memory file, also left in NUMPAL2.
// A missing or damaged file, or an amount outside 0 to 999,999,999.99, shows why and gives an empty text.
QString CONVNUM(const text::Decimal& amount);

// The bank and cash accounts (bd "3", cta "B") of the chart-of-accounts mirror, in code order.
QStringList LLENABCO();
// The balance-sheet format lines of zep_fb into X_FB; the local copy zep_fb is emptied and left open.
void LLENABG();
// The voucher origins of the user (XORIGEN), or every origin when the user has none.
QStringList LLENATO();
// The users of zep_acc1; the local copy zep_acc1 is emptied and left open.
QStringList LLENAUSER();

// The last day of the month in the working year NOMCIA4.
QDate FMES(const QString& month);
// Splits a document number at its first dash into W_SERIE and W_NUMERO.
void GUION(const QString& number);
// The modal dialog "Registros" that shows WAA until its "&Cancel" is pressed.
void CONTADORX();

// They do nothing.
void BORRA3();
void BACKUP();

} // namespace tandoril::services
