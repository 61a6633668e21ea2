#pragma once

#include "platform/text/decimal.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <variant>

namespace tandoril::sql {

using text::Decimal;

// One column value of a record set, as the database gave it. NULL is a value of its own: it is neither the
// empty text nor zero, and every reader that can meet it says what it stands for (valueOr, textOr, ...).
// Numbers of every kind (integers, decimals, SQLite floats rounded to 7 places) are exact decimals.
class Value {
public:
    enum class Type { Null, Text, Number, Date, DateTime, Bytes };

    Value() = default;
    static Value text(QString text) { return Value(Storage(std::in_place_index<1>, std::move(text))); }
    static Value number(const Decimal& number) { return Value(Storage(std::in_place_index<2>, number)); }
    static Value date(const QDate& date);
    static Value dateTime(const QDateTime& dateTime);
    static Value bytes(QByteArray bytes) { return Value(Storage(std::in_place_index<5>, std::move(bytes))); }

    Type type() const { return static_cast<Type>(m_value.index()); }
    bool isNull() const { return m_value.index() == 0; }

    // Text as stored; a number in plain decimal notation ("12.5"); a date as "dd/mm/yyyy"; NULL as "".
    QString toString() const;
    // A number; a text that holds a number; anything else (NULL included) is 0.
    Decimal toDecimal() const;
    long long toLongLong() const { return toDecimal().toLongLong(); }
    // A date, the date of a date-time, or a text in the form "yyyy-mm-dd"; anything else is the empty date.
    QDate toDate() const;
    QVariant toVariant() const;

    // The value, or `fallback` when it is NULL.
    QString textOr(const QString& fallback) const { return isNull() ? fallback : toString(); }
    Decimal numberOr(const Decimal& fallback) const { return isNull() ? fallback : toDecimal(); }

    // Same type and same value (numbers by value: 12.30 equals 12.3).
    friend bool operator==(const Value& a, const Value& b) { return a.m_value == b.m_value; }

private:
    using Storage = std::variant<std::monostate, QString, Decimal, QDate, QDateTime, QByteArray>;
    explicit Value(Storage value) : m_value(std::move(value)) {}
    Storage m_value;
};

// Debugging and test output: "NULL", 'text', 12.5, date 2024-03-05.
QString describe(const Value& value);

} // namespace tandoril::sql
