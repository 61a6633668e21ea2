#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace tandoril {

// The name of a month code ("00" opening, "01".."12", "13" closing) as the report headers print it, nine
// characters; nullopt for any other code.
std::optional<QString> monthName(const QString& code);

// MES := the name of the month code; any other code leaves MES as it is.
void NMES(const QString& code);

// The next voucher key of a user in a month: the user, the month and a six-digit counter one above the
// highest the books hold for them, from 200000 on. `highest` is that counter as the books give it (empty
// when there is none). nullopt once the counter has reached 999999: no key is left to hand out.
std::optional<QString> nextVoucherKey(const QString& user, const QString& month, const QString& highest);

// Reads the highest counter of the user's keys in the month from the books and sets ZEP_MTV; when the
// month has no key left, ZEP_MTV is blank and the user is told.
void loadNextVoucherKey();

// Makes `month` (0..13) the working month: W_MMES, W_MES, MES, FLAGMES and the next voucher key.
void setWorkingMonth(int month);

// The dialog that changes the working month ("CambioMes"). True when a month was chosen.
bool U_TRAB(QWidget* parent = nullptr);

} // namespace tandoril
