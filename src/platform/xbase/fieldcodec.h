#pragma once

#include "platform/text/decimal.h"

#include <QDate>
#include <QString>
#include <string_view>

// Field values to and from the bytes of a record.
namespace tandoril::xbase::detail {

QString decodeText(const char* bytes, int width);
// Blanks, and text that is not a number, read as zero.
text::Decimal decodeNumber(const char* bytes, int width);
QDate decodeDate(const char* bytes);
bool decodeLogical(char byte);

// Cut or blank-padded to the width.
void encodeText(QStringView text, char* out, int width);
// The same for UTF-8 text, without making a QString; false (nothing written) for malformed UTF-8 or a byte
// order mark, which the caller encodes through QString as Qt reads them.
bool encodeUtf8Text(std::string_view utf8, char* out, int width);
// Right-aligned with the given decimals, rounded half away from zero; false when it does not fit the width.
bool encodeNumber(const text::Decimal& value, int width, int decimals, char* out);
// yyyymmdd, eight blanks for the null date; false for years that do not have four digits.
bool encodeDate(const QDate& date, char* out);
char encodeLogical(bool value);

} // namespace tandoril::xbase::detail
