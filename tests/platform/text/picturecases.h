#pragma once

// Values under the grids' pictures as every output shows them: the grid's cells (and so its printed
// listing), the report engine's formatted items and the grid's text export. Each value sits in a field of
// its kind: text C(20), number N(17,2), date, logical.
#include "platform/text/picture.h"

#include <vector>

namespace tandoril::testing {

struct PictureCase {
    text::Value value; // text without the blanks that fill its field
    const char* picture;
    const char* shown;    // the grid's cell; a report prints it without the blanks that place it
    const char* exported; // the CSV export, which leaves the pictures aside; null: as shown
};

constexpr int kCaseTextWidth = 20;
constexpr text::FieldShape kCaseNumberField{17, 2};

// The value as its field holds it: text filled with blanks to the field's width.
inline text::Value heldValue(const PictureCase& c) {
    if (const auto* text = std::get_if<QString>(&c.value))
        return text->leftJustified(kCaseTextWidth, QLatin1Char(' '));
    return c.value;
}

inline const std::vector<PictureCase>& pictureCases() {
    const auto dec = [](const char* v) { return text::Decimal::fromString(QString::fromLatin1(v)); };
    static const std::vector<PictureCase> cases{
        {dec("1234567.89"), "@Z 999,999,999.99", "  1,234,567.89", "       1234567.89"},
        {dec("0"), "@Z 999,999,999.99", "              ", "             0.00"},
        {dec("-1234.5"), "@Z 999,999,999.99", "     -1,234.50", "         -1234.50"},
        {dec("0.5"), ".99", ".50", "             0.50"},
        {dec("0.5"), "999.99", "  0.50", "             0.50"},
        {dec("-0.5"), ".99", "-0.50", "            -0.50"},
        {dec("999.5"), "@Z 999,999,999", "      1,000", "           999.50"},
        {dec("-123"), "9,999", " -123", "          -123.00"},
        {dec("1000000000"), "@Z 999,999,999.99", "1,000,000,000.00", "    1000000000.00"},
        {dec("-123456789.12"), "@Z 99,999,999.99", "-123,456,789.12", "    -123456789.12"},
        {dec("42"), "99999", "   42", "            42.00"},
        {dec("12.5"), "999999999999999.99999999999999999999", "             12.50000000000000000000",
         "            12.50"},
        {dec("2250"), "", "          2250.00", nullptr},
        {dec("0"), "@Z", "                 ", "             0.00"},
        {QStringLiteral("caña ñandú µß ÿ"), "@!", "CAÑA ÑANDÚ µß Ÿ     ", "caña ñandú µß ÿ     "},
        {QStringLiteral("abcdef"), "!!!!", "ABCD", "abcdef              "},
        {QStringLiteral("0712"), "99/99", "07/12", "0712                "},
        {QStringLiteral("Caja"), "", "Caja                ", nullptr},
        {QDate(2024, 6, 30), "99/99/99", "30/06/2024", nullptr},
        {true, "", "S", nullptr},
        {false, "L", "N", nullptr},
    };
    return cases;
}

} // namespace tandoril::testing
