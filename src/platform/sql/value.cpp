/*
 * Converts a stored database value, a variant whose position tells its type, into text, number,
 * date or QVariant. Each conversion switches on type() and reads the matching position, so the
 * variant's order and the Type enumeration have to stay in step. A type that a conversion does not
 * cover gives an empty or default result instead of an error.
 */
#include "platform/sql/value.h"

#include "platform/text/date.h"

namespace tandoril::sql {

// An invalid date becomes a default-constructed Value, so no Date value made here holds an invalid
// one.
Value Value::date(const QDate& date) {
    if (!date.isValid())
        return {};
    return Value(Storage(std::in_place_index<3>, date));
}

Value Value::dateTime(const QDateTime& dateTime) {
    if (!dateTime.isValid())
        return {};
    return Value(Storage(std::in_place_index<4>, dateTime));
}

QString Value::toString() const {
    switch (type()) {
    case Type::Null:
        return QString();
    case Type::Text:
        return std::get<1>(m_value);
    case Type::Number:
        return std::get<2>(m_value).toString();
    case Type::Date:
        return text::dateToText(std::get<3>(m_value));
    case Type::DateTime:
        // The time of day is dropped; describe() below keeps it.
        return text::dateToText(std::get<4>(m_value).date());
    case Type::Bytes:
        return QString::fromUtf8(std::get<5>(m_value));
    }
    // The switch has no default label, so a compiler that checks enumerations can point out a type
    // added later and not handled.
    return QString();
}

Decimal Value::toDecimal() const {
    switch (type()) {
    case Type::Number:
        return std::get<2>(m_value);
    case Type::Text:
        return Decimal::fromString(std::get<1>(m_value));
    // Dates and bytes are not converted: like NULL, they give a default Decimal.
    default:
        return Decimal();
    }
}

QDate Value::toDate() const {
    switch (type()) {
    case Type::Date:
        return std::get<3>(m_value);
    case Type::DateTime:
        return std::get<4>(m_value).date();
    case Type::Text:
        // Blanks around the date are removed first, since the parser expects the date at the
        // start: " 2024-03-05 " gives 5 March 2024. Text that is no ISO date gives an invalid
        // QDate.
        return QDate::fromString(std::get<1>(m_value).trimmed(), Qt::ISODate);
    default:
        return QDate();
    }
}

QVariant Value::toVariant() const {
    switch (type()) {
    case Type::Null:
        return QVariant();
    case Type::Text:
        return std::get<1>(m_value);
    case Type::Number:
        // Decimal is not one of QVariant's built-in types, so it is wrapped whole; a receiver has
        // to ask for a Decimal to get the exact value.
        return QVariant::fromValue(std::get<2>(m_value));
    case Type::Date:
        return std::get<3>(m_value);
    case Type::DateTime:
        return std::get<4>(m_value);
    case Type::Bytes:
        return std::get<5>(m_value);
    }
    return QVariant();
}

// Shows the type along with the value, so that the text '5' and the number 5 look different.
// Quotes inside a text are not doubled, so the result is for reading, not for use in SQL.
QString describe(const Value& value) {
    switch (value.type()) {
    case Value::Type::Null:
        return QStringLiteral("NULL");
    case Value::Type::Text:
        return QLatin1Char('\'') + value.toString() + QLatin1Char('\'');
    case Value::Type::Number:
        return value.toString();
    case Value::Type::Date:
        return QStringLiteral("date ") + value.toDate().toString(Qt::ISODate);
    case Value::Type::DateTime:
        // Goes through toVariant() because toString() and toDate() would lose the time.
        return QStringLiteral("datetime ") + value.toVariant().toDateTime().toString(Qt::ISODate);
    case Value::Type::Bytes:
        return QStringLiteral("bytes ") + QString::fromLatin1(value.toVariant().toByteArray().toHex());
    }
    return QString();
}

} // namespace tandoril::sql
