#pragma once

#include "platform/sql/value.h"

#include <QString>
#include <QWidget>

namespace tandoril::data {

// Existence checks on book tables. Table and column names come from the program and must be plain names;
// values are bound parameters. The comparison after the query is the system's text equality on trimmed values
// (the database's own comparison ignores case, this one does not). A failed query shows the database's words
// and counts as not found.

// Is there a row of `table` whose `column` equals `value`? The dialog, when given, is disabled and cannot be
// closed while the check runs, and comes back afterwards whatever happens. For a table whose name begins
// with "zep_tc" the value is a date literal of the FECHASQL2 form. Rows go to ODBF4.
bool F_BUSCA(const QString& table, const QString& column, const QString& value, QWidget* dialog = nullptr);

// Is `account` a posting account (bd = '3') of the chart? Rows go to ODBF4. A failure is silent on a MySQL
// company.
bool F_BUSCAP(const QString& account);

// Is there a row of the local table `table` of the work folder (TMPRUTA) whose `column` equals `value`? The
// table is opened shared under the alias "tmp" for the search and closed after; a table that cannot be
// opened counts as not found. The work area current before stays current.
bool F_BUSCA2(const QString& table, const QString& column, const QString& value);

// Seeks `key` in the open local table of that alias, which becomes current (order 1 asks for its first index
// order; any other number keeps the current order). The table stays on the found row, or at its end.
bool F_BUSCA3(const QString& alias, int order, const QString& key);

// Is there a register line (tl not blank) of `table` with the four columns equal to the four values?
// Runs through CSQL: rows go to ODBF.
bool F_BUSCA4(const QString& table, const QString& column1, const QString& column2, const QString& column3,
              const QString& column4, const QString& value1, const QString& value2, const QString& value3,
              const QString& value4);

// The `wanted` column of the first row of `table` whose `keyColumn` equals `keyValue`, as the database gives
// it (NULL included); the empty text when there is no such row. Runs through CSQL3: rows go to ODBF3.
sql::Value F_BUSCADX(const QString& table, const QString& keyColumn, const QString& keyValue,
                     const QString& wanted);

} // namespace tandoril::data
