#pragma once

// What the petty-cash book's window keeps of its own, shared by the book and its entry dialog.

#include "data/windowtable.h"
#include "posting/p_cajae_compute.h"

#include <QObject>
#include <optional>

class QWidget;

namespace tandoril::posting {

// The window's own state: its table, the company's parameters and the working period as it opened, and
// the book of its last fill.
class PettyCashSession final : public QObject {
public:
    explicit PettyCashSession(data::WindowTable table) : table(std::move(table)) {}

    data::WindowTable table;
    PettyCashSettings settings;
    QString month;            // W_MMES
    bool monthClosed = false; // FLAGMES or the month's flag of FLAGXMES was "S" as the window opened
    Decimal dayRate = 1;      // WX_TC as the window opened: the rate of new vouchers
    QString account;          // the account of the last fill (the default cash account before the first)
    std::optional<PettyCashBook> book;
};

// The session of the window that holds the widget; null for any other widget.
PettyCashSession* pettyCashSession(const QWidget* widget);

} // namespace tandoril::posting
