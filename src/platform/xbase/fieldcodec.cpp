/*
 * Converts single field values to and from fixed-width record bytes and keeps no state between
 * calls. The number, date and logical decoders have no way to report bad bytes: they fall back to
 * zero, the null date or false. Encoders fill the field's whole width and add no terminating zero,
 * so the caller's buffer must hold that many bytes. Number and date text is built from the last
 * digit back to the first.
 */
#include "platform/xbase/fieldcodec.h"

#include "platform/text/cp1252.h"

#include <cstdint>
#include <cstring>
#include <iterator>

namespace tandoril::xbase::detail {

QString decodeText(const char* bytes, int width) {
    return text::fromCp1252(bytes, width);
}

text::Decimal decodeNumber(const char* bytes, int width) {
    return text::Decimal::parseAscii(bytes, width).value_or(text::Decimal());
}

// Reads up to 8 bytes. The first one that is not a digit ends the attempt with a null date, so a
// blank field returns at once.
QDate decodeDate(const char* bytes) {
    int parts[3] = {0, 0, 0};
    const int lengths[3] = {4, 2, 2};
    const char* p = bytes;
    for (int part = 0; part < 3; ++part) {
        for (int i = 0; i < lengths[part]; ++i, ++p) {
            if (*p < '0' || *p > '9')
                return {};
            parts[part] = parts[part] * 10 + (*p - '0');
        }
    }
    // Eight digits are not enough: 20230230 splits into 2023, 2 and 30, which is no calendar day,
    // and gives the null date.
    const QDate date(parts[0], parts[1], parts[2]);
    return date.isValid() ? date : QDate();
}

// Whatever else the byte holds, a blank included, reads as false.
bool decodeLogical(char byte) {
    return byte == 'T' || byte == 't' || byte == 'Y' || byte == 'y';
}

void encodeText(QStringView text, char* out, int width) {
    const qsizetype written = text::toCp1252(text, out, width);
    // Needs written <= width; a negative difference would turn into a huge size.
    std::memset(out + written, ' ', static_cast<std::size_t>(width - written));
}

bool encodeUtf8Text(std::string_view utf8, char* out, int width) {
    const auto* at = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = at + utf8.size();
    int written = 0;
    // Each character becomes one output byte, so the width limits characters, not UTF-8 bytes.
    while (at != end && written < width) {
        const unsigned char lead = *at;
        if (lead < 0x80) {
            out[written++] = static_cast<char>(lead);
            ++at;
            continue;
        }
        int length = 0;
        char32_t unicode = 0;
        unsigned char low = 0x80, high = 0xBF; // the second byte's range: no overlong form, no surrogate
        // 0xC0 and 0xC1 could only start overlong forms, so two-byte leads begin at 0xC2. For
        // example C3 B1 gives 0x03 << 6 | 0x31 = 0xF1.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            unicode = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            unicode = lead & 0x0F;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            unicode = lead & 0x07;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // The length is tested first, so a sequence cut off by the end of the text is rejected
        // before at[1] is read.
        if (end - at < length || at[1] < low || at[1] > high)
            return false;
        for (int i = 1; i < length; ++i) {
            if ((at[i] & 0xC0) != 0x80)
                return false;
            unicode = (unicode << 6) | (at[i] & 0x3F);
        }
        if (unicode == 0xFEFF)
            return false;
        out[written++] = text::toCp1252(unicode);
        at += length;
    }
    std::memset(out + written, ' ', static_cast<std::size_t>(width - written));
    return true;
}

// Works on integers throughout. 2.345 with two decimals is 23450000000 units; a step of 10^8
// leaves 234 and remainder 50000000, which rounds up to 235 and is written as 2.35.
bool encodeNumber(const text::Decimal& value, int width, int decimals, char* out) {
    // The value rounded half away from zero to `decimals`, as a whole number of those units.
    static constexpr std::uint64_t kPowers[] = {1,       10,       100,       1000,       10000,      100000,
                                                1000000, 10000000, 100000000, 1000000000, 10000000000};
    static_assert(std::size(kPowers) == text::Decimal::kScale + 1);
    if (decimals < 0 || decimals > text::Decimal::kScale || width < 1)
        return false;
    const __int128 units = value.units();
    const bool negative = units < 0;
    const auto magnitude = static_cast<unsigned __int128>(negative ? -units : units);
    const std::uint64_t step = kPowers[text::Decimal::kScale - decimals];
    unsigned __int128 scaled;
    std::uint64_t remainder;
    // Both branches give the same quotient and remainder; the first only spares the slower 128-bit
    // division.
    if (magnitude >> 64 == 0) {
        const auto small = static_cast<std::uint64_t>(magnitude);
        scaled = small / step;
        remainder = small % step;
    } else {
        scaled = magnitude / step;
        remainder = static_cast<std::uint64_t>(magnitude % step);
    }
    // True from exactly half a step upwards. The magnitude carries no sign, so negative values
    // also round away from zero.
    if (remainder >= step - remainder)
        ++scaled;
    if (scaled >> 64 != 0)
        return false;
    std::uint64_t digits = static_cast<std::uint64_t>(scaled);
    // Decided after rounding and before the loop below uses up the digits: -0.001 with two
    // decimals is written 0.00, without a minus.
    const bool showSign = negative && digits != 0;

    char text[24];
    int length = 0;
    // Stores the lowest digit first and pads with zeros: 0.05 with two decimals yields 5, 0, 0.
    do {
        text[length++] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    } while (digits > 0 || length < decimals + 1); // at least one whole digit
    const int needed = length + (decimals > 0 ? 1 : 0) + (showSign ? 1 : 0);
    // Nothing has been written to out yet, so a number that is too wide leaves it untouched.
    if (needed > width)
        return false;
    // Written from the right: decimals, point, whole digits, sign, blanks.
    int position = width - 1;
    for (int i = 0; i < length; ++i) {
        if (i == decimals && decimals > 0)
            out[position--] = '.';
        out[position--] = text[i];
    }
    if (showSign)
        out[position--] = '-';
    while (position >= 0)
        out[position--] = ' ';
    return true;
}

bool encodeDate(const QDate& date, char* out) {
    if (!date.isValid()) {
        std::memset(out, ' ', 8);
        return true;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    // QDate also holds years outside this range, which the four year digits cannot show.
    if (year < 1 || year > 9999)
        return false;
    const int values[3] = {year, month, day};
    const int lengths[3] = {4, 2, 2};
    // Filling backwards gives the leading zeros without extra work: year 987 becomes 0987.
    char* p = out + 8;
    for (int part = 2; part >= 0; --part) {
        int v = values[part];
        for (int i = 0; i < lengths[part]; ++i) {
            *--p = static_cast<char>('0' + v % 10);
            v /= 10;
        }
    }
    return true;
}

char encodeLogical(bool value) {
    return value ? 'T' : 'F';
}

} // namespace tandoril::xbase::detail
