/*
 * Decodes a memory file held in bytes into a map of typed values. One loop walks the buffer
 * variable by variable, checking that the header and then the value fit before reading them. The
 * first problem ends the reading through damaged().
 */
#include "services/memfile_compute.h"

#include "platform/text/cp1252.h"

#include <cstring>

namespace tandoril::services {

namespace {

constexpr qsizetype kHeaderSize = 32;
constexpr qsizetype kNameSize = 11;
constexpr char kEndOfFile = 0x1A;

// Builds a new result, so the variables read before the damage are not returned.
MemoryFile damaged(qsizetype offset, const QString& why) {
    MemoryFile file;
    file.error = QStringLiteral("El archivo de variables está dañado (byte %1): %2").arg(offset).arg(why);
    return file;
}

// Copies the bytes because a value may start at any offset, not one aligned for a double.
double doubleAt(const char* bytes) {
    double value = 0;
    std::memcpy(&value, bytes, sizeof value); // little-endian, as dBASE wrote it on the PC
    return value;
}

} // namespace

MemoryFile readMemoryFile(const QByteArray& bytes) {
    MemoryFile file;
    qsizetype at = 0;
    while (at < bytes.size() && bytes.at(at) != kEndOfFile) {
        if (bytes.size() - at < kHeaderSize)
            return damaged(at, QStringLiteral("la cabecera de una variable está incompleta"));
        const char* header = bytes.constData() + at;
        // A result of 11 means there is no NUL in the field, so a valid name has 1 to 10 bytes.
        const qsizetype nameLength = qstrnlen(header, kNameSize);
        if (nameLength == 0 || nameLength == kNameSize)
            return damaged(at, QStringLiteral("el nombre de una variable no es válido"));
        const QString name = text::fromCp1252(header, nameLength).toUpper();
        const char type = static_cast<char>(static_cast<unsigned char>(header[11]) & 0x7F);
        // Low byte first: the bytes 44 and 1 give 44 + 256 = 300. The casts keep bytes above 127
        // from counting as negative.
        const qsizetype length =
            static_cast<unsigned char>(header[16]) + 256 * static_cast<unsigned char>(header[17]);
        const qsizetype valueAt = at + kHeaderSize;
        const qsizetype valueSize = type == 'C' ? length : type == 'L' ? 1 : 8;
        if (type != 'C' && type != 'N' && type != 'D' && type != 'L')
            return damaged(at, QStringLiteral("la variable %1 tiene un tipo desconocido").arg(name));
        if (type == 'C' && length == 0)
            return damaged(at, QStringLiteral("la variable %1 no tiene largo").arg(name));
        if (bytes.size() - valueAt < valueSize)
            return damaged(valueAt, QStringLiteral("el valor de la variable %1 está incompleto").arg(name));
        const char* value = bytes.constData() + valueAt;
        switch (type) {
        case 'C':
            // The text stops at its first NUL. In every case a repeated name replaces the earlier
            // value.
            file.variables.insert(name, text::fromCp1252(value, qstrnlen(value, length)));
            break;
        case 'N':
            file.variables.insert(name, doubleAt(value));
            break;
        case 'D': {
            const double day = doubleAt(value);
            // Day 2451545 is 1 January 2000. Zero, negative, huge or NaN values give a null date,
            // and the range test must precede the cast, which is undefined for a double that does
            // not fit.
            file.variables.insert(name, day > 0 && day < 1e8 ? QDate::fromJulianDay(static_cast<qint64>(day))
                                                             : QDate());
            break;
        }
        default:
            file.variables.insert(name, value[0] == 'T' || value[0] == 't' || value[0] == 1);
            break;
        }
        at = valueAt + valueSize;
    }
    return file;
}

} // namespace tandoril::services
