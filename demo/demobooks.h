#pragma once

#include "platform/sql/connection.h"

#include <QString>

namespace tandoril::demo {

// Demo books of a small Peruvian trading company: a chart of accounts with banks and cash in soles and
// dollars, receivable and payable accounts, taxes, income and expense accounts with concepts, statement lines
// and business units; customers, suppliers and fee earners; a year of purchases and sales with IGV, fee
// receipts with withholding, payments and collections, petty cash, exchange differences and the opening
// vouchers of month "00". The chart's month totals and the partners' balances are what the voucher lines add
// up to under the posting rule (each line on its account and its two-character parent; dollar lines at their
// own rate; a rate of 0 gives 0 in dollars), and every settled document's lines carry their settlement month.
// The same options give the same books.
struct Options {
    quint64 seed = 1;
    int year = 2024;
    qint64 lines = 2500; // voucher lines, about
    QString company = QStringLiteral("COMERCIAL ANDINA DEMO S.A.C.");
};

struct Summary {
    qint64 lines = 0;
    int accounts = 0;
    int partners = 0;
    int documents = 0;
};

// Writes the books into `connection`, whose book tables exist and are empty (schema::createBooks without
// the base rows), in one transaction. The lines are made on a thread of the generator's own while the
// calling thread, the only one that uses the connection, stores them.
bool writeDemoBooks(sql::Connection& connection, const Options& options, sql::Error* error = nullptr,
                    Summary* summary = nullptr);

// Creates the book tables and writes the demo books in one go.
bool createDemoBooks(sql::Connection& connection, const Options& options, sql::Error* error = nullptr,
                     Summary* summary = nullptr);

} // namespace tandoril::demo
