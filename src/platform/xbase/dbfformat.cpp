/*
 * Turns the header bytes of a dBASE III table into a Layout, and builds such bytes for a new
 * table. Reading checks the fixed part, walks the field descriptors up to the terminator while
 * adding up offsets, and then holds the sum against the declared record length and the file size.
 * Creating goes the other way from field specs, under the same name and width rules. A new header
 * carries zeros for date, record count and language mark until stampHeader fills them in. A bad
 * file throws DamagedTable, a refused spec throws Error.
 */
#include "platform/xbase/dbfformat.h"

#include "platform/text/decimal.h"
#include "platform/xbase/error.h"

#include <QSet>
#include <algorithm>

namespace tandoril::xbase::detail {

namespace {

// The version that makeLayout writes. Under it an 'M' descriptor is refused as an unsupported
// type, since memo fields are accepted only with kVersionWithMemo.
constexpr unsigned char kVersion = 0x03;
// dBASE III with a .dbt memo file, as other programs write it. Its memo fields hold a block number of that
// file as 10 digits (blank when there is no memo).
constexpr unsigned char kVersionWithMemo = 0x83;
constexpr int kMemoWidth = 10;
constexpr int kMaxNameLength = 10;
constexpr int kMaxNumericWidth = 20;
constexpr int kMaxNumericDecimals = text::Decimal::kScale; // more would be lost on the way in and out
constexpr char kWindowsAnsi = 0x03;                        // the language driver mark of Windows-1252 text
// The header stores the record length in two bytes, so a longer record could not be declared.
constexpr int kMaxRecordLength = 65535;

// Low byte first: 0x61 0x01 gives 97 + 256 = 353. The casts matter where char is signed, because a
// byte from 0x80 up would otherwise turn negative and spoil the sum.
unsigned readU16(const char* p) {
    return static_cast<unsigned char>(p[0]) | (static_cast<unsigned>(static_cast<unsigned char>(p[1])) << 8);
}

std::uint32_t readU32(const char* p) {
    return readU16(p) | (static_cast<std::uint32_t>(readU16(p + 2)) << 16);
}

void writeU16(char* p, unsigned value) {
    p[0] = static_cast<char>(value & 0xFF);
    p[1] = static_cast<char>((value >> 8) & 0xFF);
}

void writeU32(char* p, std::uint32_t value) {
    writeU16(p, value & 0xFFFF);
    writeU16(p + 2, value >> 16);
}

// Being noreturn, it lets the checks below go on without a return or an else after a failure.
[[noreturn]] void damaged(const QString& path, const QString& why) {
    throw DamagedTable(
        QStringLiteral("La tabla %1 está dañada o no es una tabla dBASE III: %2.").arg(path, why));
}

bool isNameChar(char c, bool first) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
        return true;
    return !first && c >= '0' && c <= '9';
}

bool isValidName(const QByteArray& name) {
    if (name.isEmpty() || name.size() > kMaxNameLength)
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!isNameChar(name[i], i == 0))
            return false;
    }
    return true;
}

// Width rules shared by files read and tables created; empty text when the field is acceptable.
QString checkWidth(FieldType type, int width, int decimals) {
    switch (type) {
    case FieldType::Character:
        // One byte less than the longest record, because each record starts with its deletion
        // mark.
        return width >= 1 && width <= kMaxRecordLength - 1 ? QString() : QStringLiteral("ancho no válido");
    case FieldType::Numeric:
        if (width < 1 || width > kMaxNumericWidth)
            return QStringLiteral("ancho numérico no válido");
        // Decimals need room for the point and at least one digit before it: width 5 takes 3
        // decimals ("1.234") but not 4.
        if (decimals < 0 || decimals > kMaxNumericDecimals || (decimals > 0 && decimals > width - 2))
            return QStringLiteral("decimales no válidos");
        return {};
    case FieldType::Date:
        return width == 8 ? QString() : QStringLiteral("una fecha ocupa 8 caracteres");
    case FieldType::Logical:
        return width == 1 ? QString() : QStringLiteral("un lógico ocupa 1 carácter");
    }
    return QStringLiteral("tipo no válido");
}

struct Descriptor {
    Field field;
    bool memo = false; // a memo field: its bytes take room in the record but it is not one of the fields
};

// Reads one descriptor: name from byte 0, type at 11, width at 16, decimals at 17. `number` counts
// from 1 and serves only the message about a bad name, when there is no name to show.
Descriptor parseDescriptor(const char* d, const QString& path, int number, bool memosAllowed) {
    int nameLength = 0;
    // Stops at the closing NUL or after 11 bytes without one. A length of 11 therefore means an
    // unterminated name, which is refused below.
    while (nameLength <= kMaxNameLength && d[nameLength] != '\0')
        ++nameLength;
    const QByteArray name(d, nameLength);
    if (nameLength > kMaxNameLength || !isValidName(name))
        damaged(path, QStringLiteral("el nombre del campo %1 no es válido").arg(number));
    Field field;
    field.name = name;
    const char type = d[11];
    if (type == 'M' && memosAllowed) {
        field.width = static_cast<unsigned char>(d[16]);
        if (field.width != kMemoWidth)
            damaged(path, QStringLiteral("el campo %1 tiene un ancho de memo no válido")
                              .arg(QString::fromLatin1(name)));
        // The type of a memo field is left unset; parseHeader uses only its name and width and
        // then drops it.
        return {std::move(field), true};
    }
    const auto length = static_cast<unsigned char>(d[16]);
    const auto decimals = static_cast<unsigned char>(d[17]);
    switch (type) {
    case 'C':
        // Text wider than 255 keeps the high byte of its width in the decimals byte.
        field.type = FieldType::Character;
        // A width of 300 is stored as 44 and 1: 44 + 256 * 1.
        field.width = length + 256 * decimals;
        break;
    case 'N':
    case 'F':
        // 'F' is handled as 'N' from here on; only the kept header bytes still tell them apart.
        field.type = FieldType::Numeric;
        field.width = length;
        field.decimals = decimals;
        break;
    case 'D':
        field.type = FieldType::Date;
        field.width = length;
        break;
    case 'L':
        field.type = FieldType::Logical;
        field.width = length;
        break;
    default:
        damaged(path, QStringLiteral("el campo %1 es de un tipo no admitido (%2)")
                          .arg(QString::fromLatin1(name),
                               type >= 0x20 && type < 0x7F
                                   ? QString(QLatin1Char(type))
                                   : QStringLiteral("0x%1").arg(static_cast<unsigned char>(type), 2, 16,
                                                                QLatin1Char('0'))));
    }
    const QString widthProblem = checkWidth(field.type, field.width, field.decimals);
    if (!widthProblem.isEmpty())
        damaged(path, QStringLiteral("el campo %1 tiene %2").arg(QString::fromLatin1(name), widthProblem));
    return {std::move(field), false};
}

} // namespace

// parseHeader wants a buffer of exactly this length, so a caller can learn from the first bytes
// how much to read.
int declaredHeaderLength(const char* first32) {
    return static_cast<int>(readU16(first32 + 8));
}

Layout parseHeader(const QByteArray& header, std::int64_t fileSize, const QString& path) {
    if (header.size() < kFileHeaderSize)
        damaged(path, QStringLiteral("el archivo es demasiado corto"));
    const char* h = header.constData();
    const auto version = static_cast<unsigned char>(h[0]);
    if (version != kVersion && version != kVersionWithMemo)
        damaged(path, QStringLiteral("versión 0x%1 no admitida").arg(version, 2, 16, QLatin1Char('0')));
    Layout layout;
    layout.count = readU32(h + 4);
    const int headerLength = declaredHeaderLength(h);
    layout.recordLength = static_cast<int>(readU16(h + 10));
    // The smallest header accepted has room for one descriptor and the terminator.
    if (headerLength != header.size() || headerLength < kFileHeaderSize + kDescriptorSize + 1)
        damaged(path, QStringLiteral("la longitud de la cabecera (%1) no es válida").arg(headerLength));

    // Byte 0 of a record is the deletion mark, so the first field starts at 1.
    int offset = 1;
    QSet<QByteArray> names;
    int position = kFileHeaderSize;
    int number = 0;
    for (;;) {
        if (position >= headerLength)
            damaged(path, QStringLiteral("falta el fin de la lista de campos"));
        // Tested before the room for a whole descriptor, since the terminator may be the header's
        // last byte. Bytes after it are not examined.
        if (h[position] == kHeaderTerminator)
            break;
        if (position + kDescriptorSize > headerLength)
            damaged(path, QStringLiteral("falta el fin de la lista de campos"));
        auto [field, memo] = parseDescriptor(h + position, path, ++number, version == kVersionWithMemo);
        // Names differing only in case count as repeated, and memo names take part too.
        if (names.contains(field.name.toUpper()))
            damaged(path, QStringLiteral("el campo %1 está repetido").arg(QString::fromLatin1(field.name)));
        names.insert(field.name.toUpper());
        field.offset = offset;
        // Memo widths count as well, or later fields would be read from the wrong place: widths
        // 10, 10 (memo) and 5 give offsets 1, 11 and 21, and a record length of 26.
        offset += field.width;
        if (!memo)
            layout.fields.push_back(std::move(field));
        position += kDescriptorSize;
    }
    if (layout.fields.empty())
        damaged(path, QStringLiteral("no tiene campos"));
    if (offset != layout.recordLength)
        damaged(path,
                QStringLiteral("la longitud de registro declarada (%1) no es la suma de sus campos (%2)")
                    .arg(layout.recordLength)
                    .arg(offset));
    // Computed in 64 bits because a 32-bit count times the record length can pass 32 bits. A file
    // longer than needed is accepted.
    const std::int64_t needed = static_cast<std::int64_t>(headerLength) +
                                static_cast<std::int64_t>(layout.count) * layout.recordLength;
    if (fileSize < needed)
        damaged(path, QStringLiteral("declara %1 registros pero el archivo tiene solo %2 bytes de %3")
                          .arg(layout.count)
                          .arg(fileSize)
                          .arg(needed));
    // Kept byte for byte, so descriptors of memo fields survive here although `fields` lacks them.
    layout.header = header;
    return layout;
}

Layout makeLayout(const std::vector<FieldSpec>& specs, const QString& path) {
    auto refuse = [&path](const QString& why) {
        throw Error(QStringLiteral("No se puede crear la tabla %1: %2.").arg(path, why));
    };
    if (specs.empty())
        refuse(QStringLiteral("no tiene campos"));
    Layout layout;
    QSet<QByteArray> names;
    int offset = 1;
    for (const FieldSpec& spec : specs) {
        const QByteArray name = spec.name.toLatin1().toUpper();
        // Comparing back with the spec refuses a name that the conversion to Latin-1 altered.
        // Accepted names are stored in upper case.
        if (!isValidName(name) || QString::fromLatin1(name).toUpper() != spec.name.toUpper())
            refuse(QStringLiteral("el nombre de campo «%1» no es válido").arg(spec.name));
        if (names.contains(name))
            refuse(QStringLiteral("el campo %1 está repetido").arg(spec.name));
        names.insert(name);
        const QString widthProblem = checkWidth(spec.type, spec.width, spec.decimals);
        if (!widthProblem.isEmpty())
            refuse(QStringLiteral("el campo %1 tiene %2").arg(spec.name, widthProblem));
        // checkWidth looks at decimals only for numeric fields, so others get 0 here instead of
        // carrying a stray value into the descriptor.
        Field field{name, spec.type, spec.width, spec.type == FieldType::Numeric ? spec.decimals : 0, offset};
        offset += field.width;
        // Checked after each field, which also keeps the running sum far from overflowing.
        if (offset > kMaxRecordLength)
            refuse(QStringLiteral("los registros pasan de %1 bytes").arg(kMaxRecordLength));
        layout.fields.push_back(field);
    }
    layout.recordLength = offset;

    const int headerLength = kFileHeaderSize + kDescriptorSize * static_cast<int>(specs.size()) + 1;
    QByteArray header(headerLength, '\0');
    char* h = header.data();
    h[0] = static_cast<char>(kVersion);
    writeU16(h + 8, static_cast<unsigned>(headerLength));
    writeU16(h + 10, static_cast<unsigned>(layout.recordLength));
    char* d = h + kFileHeaderSize;
    for (const Field& field : layout.fields) {
        // The name is copied without a terminator; the zero fill of the header supplies the NUL
        // that parseDescriptor looks for.
        std::copy(field.name.begin(), field.name.end(), d);
        d[11] = static_cast<char>(field.type);
        if (field.type == FieldType::Character) {
            // The split that parseDescriptor undoes, low byte in the width and high byte in the
            // decimals.
            d[16] = static_cast<char>(field.width & 0xFF);
            d[17] = static_cast<char>(field.width >> 8);
        } else {
            d[16] = static_cast<char>(field.width);
            d[17] = static_cast<char>(field.decimals);
        }
        d += kDescriptorSize;
    }
    *d = kHeaderTerminator;
    layout.header = header;
    return layout;
}

// Changes only the date, count and language bytes, so it suits a header just made as well as one
// read from a file. An invalid date leaves the stored one as it was.
void stampHeader(QByteArray& header, std::uint32_t count, const QDate& today) {
    char* h = header.data();
    if (today.isValid()) {
        // The year is one byte counted from 1900: 2024 is stored as 124, and years outside 1900 to
        // 2155 are held at the nearest end.
        h[1] = static_cast<char>(std::clamp(today.year() - 1900, 0, 255));
        h[2] = static_cast<char>(today.month());
        h[3] = static_cast<char>(today.day());
    }
    writeU32(h + 4, count);
    h[kLanguageDriverOffset] = kWindowsAnsi;
}

} // namespace tandoril::xbase::detail
