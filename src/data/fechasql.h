#pragma once

#include <QDate>
#include <QString>

namespace tandoril::data {

// The SQL date literals of the company's kind. Every form first writes an empty date as 1 January 1970.
// SQL Server and MySQL take 'yyyymmdd'; the file company (SQLite) takes its own literal 'yyyy-mm-dd' where
// the Access engine took 'dd/mm/yyyy' or #mm/dd/yyyy#.
enum class DateLiteral {
    Value,       // FECHASQL: inserted and updated values
    Condition,   // FECHASQL2: conditions
    Clamped,     // FECHASQL3: dates before 1970 or after 1 January 2049 become 1 January 1970
    YearClamped, // FECHASQL4: also years below 2000 or above 2050; unquoted on the servers when WSQL2014
    Unquoted,    // FECHASQL5: as FECHASQL3, without quotes on the servers
};

QString dateLiteral(DateLiteral form, const QDate& date, bool fileCompany, bool wsql2014 = false);

// The same for the current company (W_ACCESS2, WSQL2014 of the application state).
QString FECHASQL(const QDate& date);
QString FECHASQL2(const QDate& date);
QString FECHASQL3(const QDate& date);
QString FECHASQL4(const QDate& date);
QString FECHASQL5(const QDate& date);

// The date a literal of any of these forms stands for (the empty date for anything else).
QDate dateOfLiteral(const QString& literal);

} // namespace tandoril::data
