#pragma once

#include "platform/xbase/field.h"

#include <QByteArray>
#include <QDate>
#include <cstdint>
#include <vector>

// The dBASE III table file: a 32-byte header (version 0x03, last update YYMMDD, record count, header length,
// record length, and at byte 29 the language driver, 0x03 for Windows-1252), one 32-byte descriptor per
// field, the terminator 0x0D, then the fixed-length records, each beginning with its deletion flag (' ' or
// '*'), and the end-of-file byte 0x1A. Text is Windows-1252 whatever the language driver says.
//
// Tables of version 0x83 (dBASE III with a .dbt memo file) are read too. Their memo fields are left out of
// the fields; the .dbt is never opened. Their bytes stay in the records as they were, so a rewritten table
// keeps its version and every memo block number, and other programs still find their memos; rows appended
// here have blank memo fields (no memo).
namespace tandoril::xbase::detail {

inline constexpr int kFileHeaderSize = 32;
inline constexpr int kDescriptorSize = 32;
inline constexpr char kHeaderTerminator = 0x0D;
inline constexpr char kEndOfFile = 0x1A;
inline constexpr char kDeletedFlag = '*';
inline constexpr char kLiveFlag = ' ';
inline constexpr int kLanguageDriverOffset = 29; // the header byte that names the code page

struct Field {
    QByteArray name; // as the file holds it (upper case when this engine wrote it)
    FieldType type = FieldType::Character;
    int width = 0;
    int decimals = 0;
    int offset = 0; // within the record; the deletion flag is byte 0

    FieldSpec spec() const { return {QString::fromLatin1(name), type, width, decimals}; }
};

struct Layout {
    QByteArray header;         // every header byte as on disk, descriptors and terminator included
    std::vector<Field> fields; // memo fields left out
    int recordLength = 0;
    std::uint32_t count = 0;
};

// Header length declared by the first 32 bytes of a file.
int declaredHeaderLength(const char* first32);

// Checks a whole header read from a file of `fileSize` bytes; throws Error naming `path` when the header
// lies about its sizes or holds descriptors this engine cannot read.
Layout parseHeader(const QByteArray& header, std::int64_t fileSize, const QString& path);

// Header of a new empty table; throws Error for field lists that dBASE cannot hold.
Layout makeLayout(const std::vector<FieldSpec>& specs, const QString& path);

// Writes the record count, the date of the last update and the Windows-1252 language driver into a header.
void stampHeader(QByteArray& header, std::uint32_t count, const QDate& today);

} // namespace tandoril::xbase::detail
