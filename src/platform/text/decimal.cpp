/*
 * Parses, rounds, prints and calculates decimals held as 128-bit counts of 10^-10. Text and
 * doubles enter through parseUnits; rounding, multiplication and division share divideRounded,
 * which takes no negative numbers, so callers strip the sign and put it back, and halves move away
 * from zero on both sides.
 */
#include "platform/text/decimal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace tandoril::text {

namespace {

using Int = __int128;

// The powers of ten a decimal needs, 10^0 .. 10^38, from a table rather than a loop at each call.
constexpr auto kPowers = [] {
    // 10^38 is the highest power of ten that a signed 128-bit integer holds, its limit being about
    // 1.7 * 10^38.
    std::array<Int, 39> powers{};
    for (int i = 0; i < 39; ++i)
        powers[static_cast<std::size_t>(i)] = detail::powerOfTen(i);
    return powers;
}();

constexpr Int pow10(int n) {
    return n >= 0 && n < 39 ? kPowers[static_cast<std::size_t>(n)] : detail::powerOfTen(n);
}

constexpr Int kFactor = pow10(Decimal::kScale);
constexpr int kMaxIntegerDigits = 27; // keeps every value far from the 128-bit limit

// numerator / denominator, both >= 0 and denominator > 0, rounded half away from zero.
Int divideRounded(Int numerator, Int denominator) {
    // Most amounts fit 64 bits: their division is many times cheaper than the 128-bit one.
    if (numerator <= Int(INT64_MAX) && denominator <= Int(INT64_MAX)) {
        const auto n = static_cast<std::uint64_t>(numerator), d = static_cast<std::uint64_t>(denominator);
        const std::uint64_t quotient = n / d, remainder = n % d;
        // Comparing the remainder with what is missing to the next whole tests for a half without
        // doubling it, which could overflow. 5 / 2 leaves 1 against 1 and gives 3; 7 / 3 leaves 1
        // against 2 and stays 2.
        return Int(remainder >= d - remainder ? quotient + 1 : quotient);
    }
    const Int quotient = numerator / denominator;
    const Int remainder = numerator % denominator;
    return remainder >= denominator - remainder ? quotient + 1 : quotient;
}

int clampPlaces(int places) {
    return places < 0 ? 0 : (places > Decimal::kScale ? Decimal::kScale : places);
}

std::string digitsOf(Int value) { // value >= 0
    if (value == 0)
        return "0";
    std::string digits;
    while (value > 0) {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    }
    return digits;
}

// Parses [blanks][sign]digits[.digits][blanks], rounding half away from zero to `places` decimals.
template <typename Char> std::optional<Int> parseUnits(const Char* text, qsizetype length, int places) {
    // `places` must lie in 0..kScale, because the result is scaled by 10^(kScale - places) at the
    // end.
    qsizetype i = 0;
    auto isBlank = [](Char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < length && isBlank(text[i]))
        ++i;
    while (length > i && isBlank(text[length - 1]))
        --length;
    bool negative = false;
    if (i < length && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    Int integer = 0;
    int integerDigits = 0;
    bool anyDigit = false;
    while (i < length && text[i] >= '0' && text[i] <= '9') {
        integer = integer * 10 + (text[i] - '0');
        // Leading zeros do not count towards the limit; the 28th digit after them refuses the
        // whole text.
        if (integer != 0 && ++integerDigits > kMaxIntegerDigits)
            return std::nullopt;
        anyDigit = true;
        ++i;
    }
    Int fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < length && text[i] == '.') {
        ++i;
        while (i < length && text[i] >= '0' && text[i] <= '9') {
            // The first digit past `places` alone decides the rounding, and later ones are only
            // checked to be digits. With 2 places, 2.675 keeps 67 and the 5 rounds up; with 1
            // place, 0.049 keeps 0 and the 4 does not.
            if (fractionDigits < places) {
                fraction = fraction * 10 + (text[i] - '0');
                ++fractionDigits;
            } else if (fractionDigits == places) {
                roundUp = text[i] >= '5';
                ++fractionDigits;
            }
            anyDigit = true;
            ++i;
        }
    }
    // Refuses a text without digits, such as "-" or ".", and one with something left over, such as
    // a comma or an inner blank. "5." and ".5" are accepted.
    if (!anyDigit || i != length)
        return std::nullopt;
    // A rounding digit leaves fractionDigits at places + 1, hence the cap. "2.675" at 2 places
    // gives 2 * 100 + 67 = 267, rounded up to 268, then 268 * 10^8 units.
    const int kept = fractionDigits < places ? fractionDigits : places;
    Int scaled = integer * pow10(places) + fraction * pow10(places - kept);
    if (roundUp)
        ++scaled;
    Int units = scaled * pow10(Decimal::kScale - places);
    return negative ? -units : units;
}

} // namespace

std::optional<Decimal> Decimal::parse(const QString& text) {
    const auto units = parseUnits(text.utf16(), text.size(), kScale);
    if (!units)
        return std::nullopt;
    return fromUnits(*units);
}

std::optional<Decimal> Decimal::parseAscii(const char* text, qsizetype length) {
    const auto units = parseUnits(text, length, kScale);
    if (!units)
        return std::nullopt;
    return fromUnits(*units);
}

Decimal Decimal::fromString(const QString& text) {
    return parse(text).value_or(Decimal());
}

Decimal Decimal::fromDouble(double value, int places) {
    if (!std::isfinite(value))
        return {};
    // The shortest text that reads back as the same double: 2.675 stays "2.675" and rounds to 2.68.
    char buffer[400];
    // Fixed notation is needed because parseUnits knows no exponent. The buffer holds any double:
    // the largest has 309 digits before the point, the smallest about 324 after it.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return {};
    const auto units = parseUnits(buffer, result.ptr - buffer, clampPlaces(places));
    return units ? fromUnits(*units) : Decimal();
}

Decimal Decimal::rounded(int places) const {
    places = clampPlaces(places);
    if (places == kScale)
        return *this;
    const Int step = pow10(kScale - places);
    // 0.005 to 2 places is 50000000 units against a step of 100000000, exactly half, so it becomes
    // 0.01, and -0.005 becomes -0.01.
    const Int magnitude = m_units < 0 ? -m_units : m_units;
    const Int roundedMagnitude = divideRounded(magnitude, step) * step;
    return fromUnits(m_units < 0 ? -roundedMagnitude : roundedMagnitude);
}

QString Decimal::toString(int places) const {
    places = clampPlaces(places);
    // Taking the sign after rounding keeps -0.001 at 2 places from printing as "-0.00".
    const Int units = rounded(places).m_units;
    const Int magnitude = units < 0 ? -units : units;
    std::string text = units < 0 ? "-" : "";
    text += digitsOf(magnitude / kFactor);
    if (places > 0) {
        // digitsOf gives no leading zeros, so they are put back below: 12.05 at 2 places leaves
        // 500000000 / 10^8 = 5, padded to "05".
        std::string fraction = digitsOf((magnitude % kFactor) / pow10(kScale - places));
        text += '.';
        text += std::string(static_cast<size_t>(places) - fraction.size(), '0');
        text += fraction;
    }
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString Decimal::toString() const {
    int places = kScale;
    // Each trailing zero drops one place: 12.5 is 125000000000 units, divisible by 10^9 but not by
    // 10^10, so one place remains. Zero goes down to no places.
    while (places > 0 && m_units % pow10(kScale - places + 1) == 0)
        --places;
    return toString(places);
}

double Decimal::toDouble() const {
    // The double nearest the decimal. A value below 2^53 units, or in whole cents below 2^53 cents, is the
    // quotient of two exact doubles, which the division rounds to the nearest double just as the text is
    // read; any other value is read from its text.
    static_assert(kScale == 10, "a cent is 10^8 units");
    constexpr Int kUnitsPerCent = 100000000;
    constexpr Int kExact = Int(1) << 53;
    const Int magnitude = m_units < 0 ? -m_units : m_units;
    // Cents are tried first because they reach further: 2^53 cents is about 9 * 10^13, 2^53 units
    // only about 900719. 12.34 becomes 1234 / 100.0.
    if (m_units % kUnitsPerCent == 0 && magnitude / kUnitsPerCent < kExact)
        return static_cast<double>(static_cast<long long>(m_units / kUnitsPerCent)) / 100.0;
    if (magnitude < kExact)
        return static_cast<double>(static_cast<long long>(m_units)) / 1e10;
    const QByteArray text = toString(kScale).toLatin1();
    return std::strtod(text.constData(), nullptr);
}

long long Decimal::toLongLong() const {
    // The limits are tested in 128 bits, since narrowing first would lose the high bits. -2.9
    // gives -2.
    const Int whole = m_units / kFactor;
    if (whole > Int(INT64_MAX))
        return INT64_MAX;
    if (whole < Int(INT64_MIN))
        return INT64_MIN;
    return static_cast<long long>(whole);
}

bool Decimal::fitsWidth(int width, int decimals) const {
    decimals = clampPlaces(decimals);
    // Rounding can add a digit: 9.995 with 2 decimals becomes 10.00 and takes 5 places, not 4.
    const Int units = rounded(decimals).m_units;
    Int integer = (units < 0 ? -units : units) / kFactor;
    // Starts at 1 because a lone zero before the point also takes a place. -12.345 with 2 decimals
    // counts 2 digits, 3 for point and decimals and 1 for the sign, so 6.
    int length = 1;
    while (integer >= 10) {
        integer /= 10;
        ++length;
    }
    if (decimals > 0)
        length += decimals + 1;
    if (units < 0)
        ++length;
    return length <= width;
}

bool Decimal::fitsColumn(int digits, int decimals) const {
    decimals = clampPlaces(decimals);
    if (digits < decimals || rounded(decimals) != *this)
        return false;
    const Int magnitude = m_units < 0 ? -m_units : m_units;
    // DECIMAL(5, 2) leaves 3 digits before the point: 999.99 fits because 999 < 1000, and 1000
    // does not.
    return magnitude / kFactor < pow10(digits - decimals);
}

Decimal operator*(const Decimal& a, const Decimal& b) {
    // The whole part's product is exact, so only the fractional part's is rounded. 2.5 * 1.2 is 2
    // * 12000000000 plus 5000000000 * 12000000000 / 10^10, which makes 30000000000 units, or 3.
    const Int x = a.m_units < 0 ? -a.m_units : a.m_units;
    const Int y = b.m_units < 0 ? -b.m_units : b.m_units;
    // x * y / 10^kScale without overflow for every amount and rate: split x into whole and fractional units.
    const Int product = (x / kFactor) * y + divideRounded((x % kFactor) * y, kFactor);
    return Decimal::fromUnits((a.m_units < 0) != (b.m_units < 0) ? -product : product);
}

Decimal operator/(const Decimal& a, const Decimal& b) {
    if (b.m_units == 0)
        return {};
    const Int x = a.m_units < 0 ? -a.m_units : a.m_units;
    const Int y = b.m_units < 0 ? -b.m_units : b.m_units;
    // The scale cancels out in x / y, so whole part and remainder are each scaled up again. For 2
    // / 3 the whole is 0, and 20000000000 * 10^10 / 30000000000 rounds to 6666666667 units, or
    // 0.6666666667.
    const Int whole = x / y;
    const Int remainder = x % y;
    const Int quotient = whole * kFactor + divideRounded(remainder * kFactor, y);
    return Decimal::fromUnits((a.m_units < 0) != (b.m_units < 0) ? -quotient : quotient);
}

} // namespace tandoril::text
