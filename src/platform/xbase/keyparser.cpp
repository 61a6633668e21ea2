/*
 * Turns the text of an index expression into the segments that keys are read from, by recursive
 * descent. parseSum() splits at "+", parseTerm() picks a parenthesis, a call or a field, and every
 * level returns a Term whose type tells the caller where it may be used. Reading moves one shared
 * position forward, and the fields met are gathered on the way. Syntax and type failures are
 * thrown as a bare reason, which KeyExpression::parse() wraps into an Error with the expression
 * and the table.
 */
#include "platform/xbase/keyexpression.h"

#include "platform/xbase/error.h"

// Parsing of index key expressions into segments of the record.
namespace tandoril::xbase::detail {

namespace {

enum class ValueType { Text, Number, Date, Logical };

// What a part of the expression yields. A Number term is always one bare field, since sums and
// calls give Text, so str() can rely on its field index.
struct Term {
    ValueType type = ValueType::Text;
    std::vector<KeyExpression::Segment> segments;
    int field = -1; // the field of a bare numeric, date or logical term
};

// Serves one expression only. It keeps references to the text and the field list, so both must
// outlive it.
class Parser {
public:
    Parser(const QString& text, const std::vector<Field>& fields) : m_text(text), m_fields(fields) {}

    // Text left after a complete sum is an error: "nombre ciudad" stops after the first field and
    // is refused instead of silently indexing by it alone.
    Term parseAll() {
        Term term = parseSum();
        skipBlanks();
        if (m_pos != m_text.size())
            fail(QStringLiteral("sobra «%1»").arg(m_text.mid(m_pos)));
        return term;
    }

    // Indexes into the field list, in order of appearance; a field used twice is listed twice.
    std::vector<int> usedFields;

private:
    // Being noreturn, it lets fieldTerm() end without a return value.
    [[noreturn]] void fail(const QString& why) { throw why; }

    void skipBlanks() {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    // Consumes the character only when it matches, so callers can test for an optional one. Blanks
    // before it are skipped either way.
    bool take(QChar c) {
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // Accepts ASCII letters, digits and "_", with a digit allowed in first place, so integer() can
    // use it as well. Reading nothing is an error, told apart as an unexpected character or the
    // end of the text.
    QString identifier() {
        skipBlanks();
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == u'_') &&
               m_text.at(m_pos).unicode() < 128)
            ++m_pos;
        if (start == m_pos)
            fail(m_pos < m_text.size() ? QStringLiteral("no se esperaba «%1»").arg(m_text.at(m_pos))
                                       : QStringLiteral("la expresión está incompleta"));
        return m_text.mid(start, m_pos - start);
    }

    // The limit of 255 keeps str() results within the 256-byte buffers used when keys are
    // collated. Text such as "12a" is read whole and then refused by toInt().
    int integer() {
        const QString digits = identifier();
        bool ok = false;
        const int value = digits.toInt(&ok);
        if (!ok || value < 0 || value > 255)
            fail(QStringLiteral("«%1» no es un número válido").arg(digits));
        return value;
    }

    // A single term passes through with its type unchanged, which is how a bare numeric or date
    // field can become the whole key. Types are checked only once a "+" follows.
    Term parseSum() {
        Term sum = parseTerm();
        while (take(u'+')) {
            Term next = parseTerm();
            if (sum.type != ValueType::Text || next.type != ValueType::Text)
                fail(QStringLiteral("solo se pueden unir textos con «+» (use dtos() o str())"));
            sum.segments.insert(sum.segments.end(), next.segments.begin(), next.segments.end());
        }
        return sum;
    }

    // A name counts as a function only when "(" follows, so a field called "upper" can still be
    // used on its own.
    Term parseTerm() {
        if (take(u'(')) {
            Term inner = parseSum();
            if (!take(u')'))
                fail(QStringLiteral("falta «)»"));
            return inner;
        }
        const QString name = identifier();
        if (take(u'('))
            return parseCall(name.toLower());
        return fieldTerm(name);
    }

    Term fieldTerm(const QString& name) {
        const QByteArray wanted = name.toLatin1().toUpper();
        for (int i = 0; i < static_cast<int>(m_fields.size()); ++i) {
            const Field& field = m_fields[static_cast<size_t>(i)];
            if (field.name.toUpper() != wanted)
                continue;
            usedFields.push_back(i);
            Term term;
            term.field = i;
            // Starts as the stored bytes of the whole field; the enclosing call may change the
            // transform later.
            term.segments.push_back(
                {field.offset, field.width, KeyExpression::Segment::Transform::Raw, 0, 0});
            switch (field.type) {
            case FieldType::Character:
                term.type = ValueType::Text;
                break;
            case FieldType::Numeric:
                term.type = ValueType::Number;
                break;
            case FieldType::Date:
                term.type = ValueType::Date;
                break;
            case FieldType::Logical:
                term.type = ValueType::Logical;
                break;
            }
            return term;
        }
        fail(QStringLiteral("no existe el campo %1").arg(name));
    }

    // The opening parenthesis is already consumed. The argument is a full sum, so upper(a+b) folds
    // the segments of both fields.
    Term parseCall(const QString& function) {
        Term argument = parseSum();
        Term result;
        if (function == u"upper") {
            if (argument.type != ValueType::Text)
                fail(QStringLiteral("upper() necesita un texto"));
            result = argument;
            // Number segments stay as they are, because formatted digits have no case to fold.
            for (auto& segment : result.segments) {
                if (segment.transform == KeyExpression::Segment::Transform::Raw)
                    segment.transform = KeyExpression::Segment::Transform::Upper;
            }
        } else if (function == u"dtos") {
            if (argument.type != ValueType::Date)
                fail(QStringLiteral("dtos() necesita un campo fecha"));
            // A date is stored as yyyymmdd, which is already the text wanted; only the type
            // changes, so that it can be joined with "+".
            result.segments = argument.segments;
        } else if (function == u"str") {
            if (argument.type != ValueType::Number)
                fail(QStringLiteral("str() necesita un campo numérico"));
            const Field& field = m_fields[static_cast<size_t>(argument.field)];
            int length = field.width;
            int decimals = field.decimals;
            if (take(u',')) {
                length = integer();
                // A length without decimals means none, while str() with neither takes both from
                // the field. Decimals need room for a point and one whole digit: length 5 allows
                // at most 3, as in 9.999.
                decimals = take(u',') ? integer() : 0;
            }
            // No more decimals than a number holds: the key is formatted from the stored value.
            if (length < 1 || decimals > text::Decimal::kScale || (decimals > 0 && decimals > length - 2))
                fail(QStringLiteral("str() con largo o decimales no válidos"));
            using T = KeyExpression::Segment::Transform;
            // When the format equals the field's own, the stored bytes serve directly and nothing
            // is decoded per comparison. For a field of width 8 and 2 decimals, str(f,8,2) stays
            // Raw, while str(f,10,2) reads 8 bytes and writes 10.
            if (length == field.width && decimals == field.decimals)
                result.segments = argument.segments;
            else
                result.segments.push_back({field.offset, length, T::Number, field.width, decimals});
        } else {
            fail(QStringLiteral("la función %1() no está disponible").arg(function));
        }
        if (!take(u')'))
            fail(QStringLiteral("falta «)»"));
        result.type = ValueType::Text;
        return result;
    }

    const QString& m_text;
    const std::vector<Field>& m_fields;
    qsizetype m_pos = 0;
};

} // namespace

// The segments and field indexes hold only for records of this field list, since offsets are fixed
// here.
KeyExpression KeyExpression::parse(const QString& text, const std::vector<Field>& fields,
                                   const QString& tablePath) {
    Parser parser(text, fields);
    Term term;
    try {
        term = parser.parseAll();
    } catch (const QString& why) {
        throw Error(QStringLiteral("La expresión de índice «%1» no es válida para la tabla %2: %3.")
                        .arg(text, tablePath, why));
    }
    KeyExpression key;
    key.m_text = text.trimmed();
    key.m_segments = term.segments;
    key.m_fields = parser.usedFields;
    // A bare logical field falls under Text and gives a one-letter key when its width is 1.
    key.m_kind = term.type == ValueType::Number ? Kind::Numeric
                 : term.type == ValueType::Date ? Kind::Date
                                                : Kind::Text;
    // Adds the bytes each segment writes, not those it reads: a 30-wide text joined with
    // str(f,10,2) gives 40, whatever the width of f.
    for (const Segment& segment : key.m_segments)
        key.m_length += segment.length;
    return key;
}

} // namespace tandoril::xbase::detail
