#pragma once
// Decimal: an exact fixed-point number, mantissa * 10^-scale, for every
// numeric field and every amount of money. No binary floating error enters a
// balance, a sum or a comparison. Scale is 0..kMaxScale; the mantissa is a
// 128-bit integer of at most kMaxDigits (36) significant digits, which holds
// every value an N or F field of up to 20 characters can store
// (99999999999999999999 included) and any sum of them. A result that does
// not fit throws Failure 39; no operation gives another number instead.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cofferly {

class Decimal {
public:
    __extension__ typedef __int128 Units;
    static constexpr int kMaxScale = 15;
    static constexpr int kMaxDigits = 36;

    constexpr Decimal() = default;
    constexpr Decimal(std::int64_t units, int scale) : m_units(units), m_scale(scale) {}
    static constexpr Decimal fromInt(std::int64_t v) { return Decimal(v, 0); }
    // units * 10^-scale; Failure 39 when units has more than kMaxDigits digits.
    static Decimal fromUnits(Units units, int scale);
    // Parses "-123.45", "  12", "1e3", ".5"; blanks around are ignored; an
    // empty or blank text is zero. nullopt on anything else.
    static std::optional<Decimal> parse(std::string_view text);
    // The nearest decimal with at most maxScale places (half away from zero);
    // nullopt for NaN, infinity or a value beyond the mantissa's range.
    static std::optional<Decimal> fromDouble(double v, int maxScale = kMaxScale);

    Units units() const { return m_units; }
    int scale() const { return m_scale; }
    bool isZero() const { return m_units == 0; }
    int sign() const { return (m_units > 0) - (m_units < 0); }
    double toDouble() const;
    // Whole part, truncated toward zero; Failure 39 beyond 64 bits.
    std::int64_t toInt() const;
    // The mantissa at `scale` places when it fits 64 bits (currency fields).
    std::optional<std::int64_t> units64(int scale) const;

    // Rounded (half away from zero) or padded to exactly `scale` places.
    Decimal rescaled(int scale) const;
    // Drops trailing zero places.
    Decimal normalized() const;

    // Plain text with exactly `decimals` places, rounded half away from zero:
    // "-12.50". decimals < 0 keeps the value's own scale.
    std::string toString(int decimals = -1) const;
    // Right-aligned in `width` characters with `decimals` places; a value that
    // does not fit gives `width` asterisks, as the runtime's STR() does.
    std::string toFixed(int width, int decimals) const;

    Decimal operator-() const;
    Decimal operator+(const Decimal& o) const;
    Decimal operator-(const Decimal& o) const;
    Decimal operator*(const Decimal& o) const; // exact, then cut to kMaxScale places
    Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
    Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
    // Quotient rounded to `scale` places; division by zero throws Failure.
    Decimal dividedBy(const Decimal& o, int scale) const;

    std::strong_ordering operator<=>(const Decimal& o) const;
    bool operator==(const Decimal& o) const { return (*this <=> o) == 0; }

private:
    Units m_units = 0;
    int m_scale = 0;
};

using Money = Decimal;

} // namespace cofferly
