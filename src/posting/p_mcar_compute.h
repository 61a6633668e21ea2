#pragma once

// The portfolio maintenance of posted lines: the open lines of one receivable or payable account, and the
// update of one line's portfolio status, due date and description, addressed by its key alone.

#include "platform/sql/recordset.h"
#include "platform/sql/statement.h"
#include "platform/text/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tandoril::xbase {
class WorkArea;
}

namespace tandoril::posting {

using text::Decimal;

struct PortfolioOptions {
    bool receivables = true; // kind "8"; any other kind the payables
    QString account;         // blank lists nothing
    QString partner;         // blank: every partner of the account
    int order = 1;           // 1 due date, 2 document, 3 partner and document
};

// The window's title by kind, with its trailing blank.
QString portfolioTitle(bool receivables);

// The portfolio status list; the stored value is the entry's first character.
QStringList portfolioStates();
// The list a line's edit offers: the status list, headed by the line's own status when no entry begins
// with it (a blank one as an empty entry), so that such a line keeps its status unless another is picked.
QStringList portfolioChoices(const QString& status);
// The entry of portfolioChoices (from 1) the edit opens on: the one that begins with the line's status,
// else the line's own status heading the list.
int portfolioStateEntry(const QString& status);

// The open lines (settlement month blank, rate not 0) of the account, of the partner when one is given.
// None for a blank account.
std::optional<sql::Statement> portfolioQuery(const PortfolioOptions& options);

// Writes the lines into the open table vou (open exclusively), emptied first.
void writePortfolio(xbase::WorkArea& table, const sql::RecordSet& lines);

// The amount a row shows: debit minus credit for receivables, the other way round for payables.
Decimal portfolioAmount(const Decimal& debe, const Decimal& haber, bool receivables);

// The update of one line: status, due date and description where the key is the line's. None for a
// blank key.
std::optional<sql::Statement> portfolioUpdate(const QString& mtv, const QString& status, const QDate& due,
                                              const QString& description);

} // namespace tandoril::posting
