#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <QString>

namespace tandoril::text {

namespace detail {
constexpr __int128 powerOfTen(int n) {
    __int128 f = 1;
    for (int i = 0; i < n; ++i)
        f *= 10;
    return f;
}
} // namespace detail

// Exact decimal number for amounts (2 decimals) and rates (7 decimals).
// Held as a 128-bit integer scaled by 10^kScale; every rounding is half away from zero.
class Decimal {
public:
    static constexpr int kScale = 10;
    static constexpr int kAmountPlaces = 2;
    static constexpr int kRatePlaces = 7;

    constexpr Decimal() = default;
    constexpr Decimal(int value) : m_units(static_cast<__int128>(value) * kUnit) {}
    constexpr Decimal(long long value) : m_units(static_cast<__int128>(value) * kUnit) {}

    // "123.45", "-0.5", " 12 ", "1,234.50" is refused (no group separators); empty text is refused.
    static std::optional<Decimal> parse(const QString& text);
    // The same rules for Latin-1 bytes (numbers stored as text in table records).
    static std::optional<Decimal> parseAscii(const char* text, qsizetype length);
    // Parses or gives zero.
    static Decimal fromString(const QString& text);
    // A binary double rounded to `places` decimals first (default 7, the engine's rule for SQLite values).
    static Decimal fromDouble(double value, int places = kRatePlaces);

    Decimal rounded(int places) const;       // half away from zero
    Decimal amount() const { return rounded(kAmountPlaces); }
    Decimal rate() const { return rounded(kRatePlaces); }

    QString toString(int places) const;      // fixed places, '.' as separator, '-' for negatives
    QString toString() const;                // as many places as needed, at least none ("12", "12.5")
    double toDouble() const;
    // Truncated toward zero; beyond the range of long long, the nearest end of it.
    long long toLongLong() const;

    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }
    Decimal abs() const { return m_units < 0 ? -*this : *this; }
    // Number of digits before the point and whether it fits a field of width w with d decimals
    // (the sign takes one place), after rounding to d.
    bool fitsWidth(int width, int decimals) const;
    // Whether a book column of `digits` digits with `decimals` decimals (an SQL DECIMAL(digits, decimals))
    // holds the value as it is: at most digits - decimals digits before the point and no more than
    // `decimals` after it. Nothing is rounded: 0.005 does not fit two decimals.
    bool fitsColumn(int digits, int decimals) const;

    Decimal operator-() const { return fromUnits(-m_units); }
    Decimal& operator+=(const Decimal& o) { m_units += o.m_units; return *this; }
    Decimal& operator-=(const Decimal& o) { m_units -= o.m_units; return *this; }
    friend Decimal operator+(Decimal a, const Decimal& b) { return a += b; }
    friend Decimal operator-(Decimal a, const Decimal& b) { return a -= b; }
    // Products and quotients keep kScale places, rounded half away from zero. Division by zero gives zero.
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    friend Decimal operator/(const Decimal& a, const Decimal& b);
    Decimal& operator*=(const Decimal& o) { return *this = *this * o; }
    Decimal& operator/=(const Decimal& o) { return *this = *this / o; }

    friend bool operator==(const Decimal&, const Decimal&) = default;
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) { return a.m_units <=> b.m_units; }

    __int128 units() const { return m_units; }
    static Decimal fromUnits(__int128 units) { Decimal d; d.m_units = units; return d; }

private:
    // The units of 1 (10^kScale), a constant rather than a loop at each construction.
    static constexpr __int128 kUnit = detail::powerOfTen(kScale);
    __int128 m_units = 0;
};

} // namespace tandoril::text
