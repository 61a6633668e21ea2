#pragma once

#include <QByteArray>
#include <QString>

namespace tandoril::text {

// The "ESWIN" collation: Spanish order of Windows-1252. Accented vowels sort beside their plain vowel,
// Ü with U, Ñ right after N; upper-casing keeps the accent (á -> Á).
// Every text comparison, upper-casing and local index order goes through these functions.

// Sort weight of one Windows-1252 byte (256-entry table).
unsigned short eswinWeight(unsigned char byte);
// Upper case of one Windows-1252 byte (256-entry table).
unsigned char eswinUpper(unsigned char byte);

// <0, 0, >0 as a sorts before, equal to, after b. Shorter text that is a prefix of the longer sorts first.
// Bytes of equal weight are told apart by their byte value, so that only identical texts compare equal.
int compareCp1252(const char* a, qsizetype aLength, const char* b, qsizetype bLength);
int compareCp1252(const QByteArray& a, const QByteArray& b);
int compare(const QString& a, const QString& b);

// The books' text order (the file company's ESWIN_CI): by the weight of each upper-cased byte, trailing
// blanks left out, so that texts equal but for case and trailing blanks compare equal.
int compareUpper(unsigned char a, unsigned char b); // one character each
// A character in a sort key compared byte by byte in that order: 1 to 255, equal for characters that
// compare equal, 0 left for the blanks after a text, which sort first.
unsigned char sortKeyByte(unsigned char byte);
int compareCp1252NoCase(const char* a, qsizetype aLength, const char* b, qsizetype bLength);
// Codes and texts compared as the books compare them (the order above): "ab01" is "AB01  ".
bool sameText(const QString& a, const QString& b);
// Whether `value` begins with `prefix` in that comparison ("AB01" begins with "ab").
bool beginsWithText(const QString& value, const QString& prefix);

// The text without its trailing blanks, as the databases' text comparisons take it.
QString withoutTrailingBlanks(const QString& text);

QByteArray upperCp1252(const QByteArray& bytes);
QString upper(const QString& text);

// The system's text equality: `value` equals `test` when it begins with it; an empty test text matches
// everything. With `exact`, the two must be identical. Trailing blanks count in both forms.
bool textEquals(const QString& value, const QString& test, bool exact = false);

} // namespace tandoril::text
