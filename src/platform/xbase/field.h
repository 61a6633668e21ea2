#pragma once

#include "platform/text/decimal.h"

#include <QAnyStringView>
#include <QDate>
#include <QString>
#include <variant>

namespace tandoril::xbase {

enum class FieldType : char {
    Character = 'C', // text, Windows-1252, blank-padded
    Numeric = 'N',   // number written as right-aligned text with fixed decimals
    Date = 'D',      // yyyymmdd, blanks for the empty date
    Logical = 'L',   // 'T' / 'F'
};

struct FieldSpec {
    QString name; // up to 10 characters; compared without case
    FieldType type = FieldType::Character;
    int width = 0;
    int decimals = 0;

    friend bool operator==(const FieldSpec&, const FieldSpec&) = default;
};

// A field value of any type: text (C), number (N), date (D, null = empty), logical (L). Also the type of
// seek and scope keys: text for text keys, a number for a numeric key, a date for a date key.
using FieldValue = std::variant<QString, text::Decimal, QDate, bool>;

// A field named without case ("cuenta", "CUENTA") or given by its 1-based position.
class FieldRef {
public:
    FieldRef(int position) : m_position(position) {}
    FieldRef(const char* name) : m_name(name) {}
    FieldRef(const QString& name) : m_name(name) {}
    FieldRef(QStringView name) : m_name(name) {}
    FieldRef(QLatin1StringView name) : m_name(name) {}

    bool isPosition() const { return m_position > 0 || m_name.isNull(); }
    int position() const { return m_position; }
    QAnyStringView name() const { return m_name; }

private:
    int m_position = 0;
    QAnyStringView m_name;
};

} // namespace tandoril::xbase
