#pragma once

#include "platform/xbase/dbfformat.h"
#include "platform/xbase/field.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// Index key expressions: a field, upper(field), dtos(datefield), str(numfield[, len[, dec]]) and text terms
// joined with "+". A single numeric field gives a numeric key ordered by value; every other key is text,
// ordered by the ESWIN collation of its bytes. Keys are computed from the record bytes when compared.
namespace tandoril::xbase::detail {

// A seek or scope key ready for comparison: collated bytes of a text key, or the value of a numeric key.
struct Probe {
    QByteArray collated;
    __int128 value = 0;
};

class KeyExpression {
public:
    enum class Kind { Text, Numeric, Date };

    // Throws Error naming `tablePath` when the text is not an expression over these fields.
    static KeyExpression parse(const QString& text, const std::vector<Field>& fields,
                               const QString& tablePath);

    const QString& text() const { return m_text; }
    Kind kind() const { return m_kind; }
    int length() const { return m_length; }
    bool dependsOn(int fieldIndex) const;

    // Order of the keys of two records: <0, 0, >0.
    int compare(const char* a, const char* b) const;
    // Order of a record's key against a probe; a text probe compares with as many leading key bytes as it
    // has, so that a shorter probe matches every key that begins with it.
    int compare(const char* record, const Probe& probe) const;
    // A probe from a seek value; no value when the value's type does not suit the key.
    std::optional<Probe> probe(const FieldValue& value) const;

    // 16 collated key bytes from `offset` (or, for a numeric key, its biased value) as two numbers that
    // order like the keys; keys that tie on them differ, if at all, from offset + 16 on.
    void sortPrefix(const char* record, int offset, std::uint64_t& high, std::uint64_t& low) const;
    bool hasKeyBytesFrom(int offset) const { return m_kind != Kind::Numeric && offset < m_length; }

    // The key as bytes that compare like keys with memcmp (collated text, or the biased numeric value),
    // and a probe in the same form.
    // The span of record bytes the key is read from.
    int firstByteOffset() const;
    int lastByteOffset() const;
    int comparableLength() const { return m_kind == Kind::Numeric ? 16 : m_length; }
    void comparable(const char* record, unsigned char* out) const;
    QByteArray comparable(const Probe& probe) const;
    // A comparable key against a comparable probe, with the prefix rule of compare().
    int compareComparable(const unsigned char* key, const QByteArray& probe) const;

    struct Segment {
        enum class Transform { Raw, Upper, Number };
        int offset = 0;
        int length = 0;
        Transform transform = Transform::Raw;
        int fieldWidth = 0; // Number: the field read
        int decimals = 0;   // Number: decimals written
    };

private:
    void collate(const char* record, unsigned char* out, int from, int count) const;
    __int128 numericValue(const char* record) const;

    QString m_text;
    Kind m_kind = Kind::Text;
    int m_length = 0;
    std::vector<Segment> m_segments;
    std::vector<int> m_fields;
};

} // namespace tandoril::xbase::detail
