#include "Decimal.h"

#include "Failure.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace cofferly {
namespace {

// 128-bit intermediates keep products and rescaled comparisons exact.
__extension__ typedef __int128 Wide;

constexpr std::int64_t kPow10[] = {1LL,
                                   10LL,
                                   100LL,
                                   1000LL,
                                   10000LL,
                                   100000LL,
                                   1000000LL,
                                   10000000LL,
                                   100000000LL,
                                   1000000000LL,
                                   10000000000LL,
                                   100000000000LL,
                                   1000000000000LL,
                                   10000000000000LL,
                                   100000000000000LL,
                                   1000000000000000LL,
                                   10000000000000000LL,
                                   100000000000000000LL,
                                   1000000000000000000LL};

[[noreturn]] void overflow() {
    throw Failure(err::kNumericOverflow, "Numeric overflow. Data was lost.");
}

std::int64_t mulChecked(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    if (__builtin_mul_overflow(a, b, &r))
        overflow();
    return r;
}

// a / 10^n rounded half away from zero.
std::int64_t divRound(std::int64_t a, int n) {
    if (n <= 0)
        return a;
    if (n > 18)
        return 0;
    std::int64_t p = kPow10[n];
    std::int64_t q = a / p, r = a % p;
    if (r >= 0 ? r * 2 >= p : -r * 2 >= p)
        q += (a < 0 ? -1 : 1);
    return q;
}

// Brings both operands to the larger scale.
void align(const Decimal& a, const Decimal& b, std::int64_t& ua, std::int64_t& ub, int& scale) {
    scale = std::max(a.scale(), b.scale());
    ua = mulChecked(a.units(), kPow10[scale - a.scale()]);
    ub = mulChecked(b.units(), kPow10[scale - b.scale()]);
}

} // namespace

std::optional<Decimal> Decimal::parse(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\0'))
        t.remove_suffix(1);
    if (t.empty())
        return Decimal();
    bool neg = false;
    std::size_t i = 0;
    if (t[i] == '+' || t[i] == '-') {
        neg = t[i] == '-';
        ++i;
    }
    // Some writers put blanks between the sign and the digits.
    while (i < t.size() && t[i] == ' ')
        ++i;
    Wide units = 0;
    int scale = 0, digits = 0;
    bool dot = false, any = false;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (c >= '0' && c <= '9') {
            any = true;
            if (units == 0 && c == '0' && !dot)
                continue;
            if (digits >= 18) {
                if (dot)
                    continue; // places beyond what we can hold are dropped (truncation)
                return std::nullopt;
            }
            if (dot) {
                if (scale >= kMaxScale)
                    continue;
                ++scale;
            }
            units = units * 10 + (c - '0');
            if (units != 0)
                ++digits;
        } else if (c == '.' && !dot) {
            dot = true;
        } else if ((c == 'e' || c == 'E') && any) {
            int exp = 0;
            auto res = std::from_chars(t.data() + i + 1 + (t.size() > i + 1 && t[i + 1] == '+'),
                                       t.data() + t.size(), exp);
            if (res.ec != std::errc() || res.ptr != t.data() + t.size())
                return std::nullopt;
            while (exp > 0) {
                if (scale > 0)
                    --scale;
                else {
                    units *= 10;
                    if (units > std::numeric_limits<std::int64_t>::max())
                        return std::nullopt;
                }
                --exp;
            }
            while (exp < 0) {
                if (scale < kMaxScale)
                    ++scale;
                else
                    units /= 10;
                ++exp;
            }
            break;
        } else {
            return std::nullopt;
        }
    }
    if (!any)
        return std::nullopt;
    if (units > std::numeric_limits<std::int64_t>::max())
        return std::nullopt;
    std::int64_t u = static_cast<std::int64_t>(units);
    return Decimal(neg ? -u : u, scale);
}

std::optional<Decimal> Decimal::fromDouble(double v, int maxScale) {
    if (!std::isfinite(v))
        return std::nullopt;
    // Shortest text that reads back as the same double, then exact parsing:
    // 0.1 becomes 0.1, not 0.1000000000000000055511151231257827.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    auto d = parse(std::string_view(buf, res.ptr - buf));
    if (!d)
        return std::nullopt;
    if (d->scale() > maxScale)
        return d->rescaled(maxScale);
    return d;
}

double Decimal::toDouble() const {
    return static_cast<double>(m_units) / static_cast<double>(kPow10[m_scale]);
}

std::int64_t Decimal::toInt() const {
    return m_units / kPow10[m_scale];
}

Decimal Decimal::rescaled(int scale) const {
    if (scale < 0)
        scale = 0;
    if (scale > kMaxScale)
        scale = kMaxScale;
    if (scale == m_scale)
        return *this;
    if (scale > m_scale)
        return Decimal(mulChecked(m_units, kPow10[scale - m_scale]), scale);
    return Decimal(divRound(m_units, m_scale - scale), scale);
}

Decimal Decimal::normalized() const {
    Decimal d = *this;
    while (d.m_scale > 0 && d.m_units % 10 == 0) {
        d.m_units /= 10;
        --d.m_scale;
    }
    return d;
}

std::string Decimal::toString(int decimals) const {
    Decimal d = decimals < 0 ? *this : rescaled(decimals);
    std::uint64_t mag = d.m_units < 0 ? 0ULL - static_cast<std::uint64_t>(d.m_units)
                                      : static_cast<std::uint64_t>(d.m_units);
    std::string digits = std::to_string(mag);
    if (d.m_scale > 0) {
        if (static_cast<int>(digits.size()) <= d.m_scale)
            digits.insert(0, d.m_scale - digits.size() + 1, '0');
        digits.insert(digits.size() - d.m_scale, 1, '.');
    }
    if (d.m_units < 0)
        digits.insert(0, 1, '-');
    return digits;
}

std::string Decimal::toFixed(int width, int decimals) const {
    std::string s = toString(decimals < 0 ? 0 : decimals);
    if (static_cast<int>(s.size()) > width) {
        // The runtime drops decimals before it gives up on a number.
        std::string whole = rescaled(0).toString(0);
        if (static_cast<int>(whole.size()) <= width)
            s = whole;
        else
            return std::string(static_cast<std::size_t>(width), '*');
    }
    return std::string(width - s.size(), ' ') + s;
}

Decimal Decimal::operator-() const {
    if (m_units == std::numeric_limits<std::int64_t>::min())
        overflow();
    return Decimal(-m_units, m_scale);
}

Decimal Decimal::operator+(const Decimal& o) const {
    if (m_scale == o.m_scale) {
        std::int64_t r;
        if (__builtin_add_overflow(m_units, o.m_units, &r))
            overflow();
        return Decimal(r, m_scale);
    }
    std::int64_t a, b, r;
    int s;
    align(*this, o, a, b, s);
    if (__builtin_add_overflow(a, b, &r))
        overflow();
    return Decimal(r, s);
}

Decimal Decimal::operator-(const Decimal& o) const {
    return *this + (-o);
}

Decimal Decimal::operator*(const Decimal& o) const {
    Wide p = static_cast<Wide>(m_units) * o.m_units;
    int s = m_scale + o.m_scale;
    while (s > kMaxScale || p > std::numeric_limits<std::int64_t>::max() ||
           p < std::numeric_limits<std::int64_t>::min()) {
        if (s == 0)
            overflow();
        Wide q = p / 10, r = p % 10;
        if (r >= 5)
            ++q;
        else if (r <= -5)
            --q;
        p = q;
        --s;
    }
    return Decimal(static_cast<std::int64_t>(p), s);
}

Decimal Decimal::dividedBy(const Decimal& o, int scale) const {
    if (o.m_units == 0)
        throw Failure(1307, "Division by zero.");
    if (scale < 0)
        scale = 0;
    if (scale > kMaxScale)
        scale = kMaxScale;
    // (a/10^sa) / (b/10^sb) = a * 10^e / b at `scale` places, e = sb - sa + scale.
    // Worked on magnitudes; a positive e is done as long division so no
    // intermediate outgrows 128 bits, a negative one (at most kMaxScale)
    // scales the divisor, which always fits.
    const bool negative = (m_units < 0) != (o.m_units < 0);
    Wide num = m_units < 0 ? -static_cast<Wide>(m_units) : static_cast<Wide>(m_units);
    Wide den = o.m_units < 0 ? -static_cast<Wide>(o.m_units) : static_cast<Wide>(o.m_units);
    int e = o.m_scale - m_scale + scale;
    for (; e < 0; ++e)
        den *= 10;
    const Wide limit = static_cast<Wide>(std::numeric_limits<std::int64_t>::max());
    Wide q = num / den, r = num % den;
    for (; e > 0; --e) {
        r *= 10;
        q = q * 10 + r / den;
        r %= den;
        if (q > limit)
            overflow();
    }
    if (r * 2 >= den)
        ++q;
    if (q > limit)
        overflow();
    const auto units = static_cast<std::int64_t>(q);
    return Decimal(negative ? -units : units, scale);
}

std::strong_ordering Decimal::operator<=>(const Decimal& o) const {
    if (m_scale == o.m_scale)
        return m_units <=> o.m_units;
    Wide a = m_units, b = o.m_units;
    for (int s = m_scale; s < o.m_scale; ++s)
        a *= 10;
    for (int s = o.m_scale; s < m_scale; ++s)
        b *= 10;
    return a < b ? std::strong_ordering::less
                 : (a > b ? std::strong_ordering::greater : std::strong_ordering::equal);
}

} // namespace cofferly
