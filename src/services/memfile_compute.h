#pragma once

// The reader of dBASE memory-variable files (".mem"), as RESTORE FROM reads them. A file is a run of
// variables, each a 32-byte header (the name in 11 bytes ending in NUL, the type letter with its high bit
// set, four unused bytes, the length in two bytes, fourteen unused bytes) followed by its value: text of
// that many bytes including the closing NUL (Windows-1252), a number or a date as an 8-byte IEEE double
// (the date as its Julian day), a logical as one byte. The file ends with 0x1A or at its end.

#include "platform/text/decimal.h"

#include <QByteArray>
#include <QDate>
#include <QMap>
#include <QString>
#include <variant>

namespace tandoril::services {

using MemoryValue = std::variant<QString, double, QDate, bool>;

struct MemoryFile {
    QMap<QString, MemoryValue> variables; // by upper-cased name
    QString error;                        // why the file could not be read; empty when it was
    bool ok() const { return error.isEmpty(); }
};

// Reads the variables of a memory file held in `bytes`. A damaged file (a header or value cut short, a
// name without its NUL, an unknown type, a length that does not fit) gives no variables and an error in
// Spanish naming the byte where it went wrong.
MemoryFile readMemoryFile(const QByteArray& bytes);

} // namespace tandoril::services
