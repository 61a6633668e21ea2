#pragma once

#include <QByteArray>
#include <QString>

namespace tandoril::text {

// Windows-1252, the character set of every local table and of the company list.
// Characters that Windows-1252 cannot hold become '?'.
char toCp1252(char32_t unicode);
char32_t fromCp1252(unsigned char byte);

QByteArray toCp1252(const QString& text);
// Encodes into `out`, at most `capacity` bytes; returns the number of bytes written.
qsizetype toCp1252(QStringView text, char* out, qsizetype capacity);
QString fromCp1252(const QByteArray& bytes);
QString fromCp1252(const char* bytes, qsizetype length);

} // namespace tandoril::text
