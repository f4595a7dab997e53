/*
 * Does exact decimal arithmetic on an integer count of units and a scale, the number of decimal
 * places: 1.25 is 125 units at scale 2. Operations bring operands to a common scale or work out
 * the result's scale, and round half away from zero where places are cut, while parse() truncates.
 * Results are held to kMaxUnits in magnitude; arithmetic beyond that throws through overflow(),
 * whereas parse() answers nullopt. Multiplication and division work on unsigned magnitudes and put
 * the sign back at the end.
 */
#include "Decimal.h"

#include "Failure.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace cofferly {
namespace {

using Units = Decimal::Units;
__extension__ typedef unsigned __int128 UWide;

// The table runs to 10^(kMaxDigits + 1), one power past the largest value. It is built at compile
// time, where a power too large for Units would not compile.
constexpr std::array<Units, Decimal::kMaxDigits + 2> makePowers() {
    std::array<Units, Decimal::kMaxDigits + 2> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i)
        p[i] = p[i - 1] * 10;
    return p;
}
constexpr auto kPow10 = makePowers();
constexpr Units kMaxUnits = Decimal::kMaxUnits;
static_assert(kMaxUnits == kPow10[Decimal::kMaxDigits] - 1);

[[noreturn]] void overflow() {
    throw Failure(err::kNumericOverflow, "Numeric overflow. Data was lost.");
}

Units magnitude(Units u) {
    return u < 0 ? -u : u;
}

// The range is the same on both sides of zero, so a valid value can be negated without leaving it.
Units checked(Units u) {
    if (u > kMaxUnits || u < -kMaxUnits)
        overflow();
    return u;
}

Units mulChecked(Units a, Units b) {
    Units r;
    // The builtin catches a product that Units cannot hold; checked() then catches one that Units
    // holds but that has too many digits.
    if (__builtin_mul_overflow(a, b, &r))
        overflow();
    return checked(r);
}

// a / 10^n rounded half away from zero.
Units divRound(Units a, int n) {
    if (n <= 0)
        return a;
    // A value within kMaxUnits is less than a tenth of such a divisor, so it rounds to 0. The test
    // also keeps the index inside kPow10.
    if (n > Decimal::kMaxDigits)
        return 0;
    const Units p = kPow10[static_cast<std::size_t>(n)];
    Units q = a / p, r = a % p;
    // 25 with n = 1 gives q = 2, r = 5 and so 3. The sign comes from a because q may be 0: -6
    // gives q = 0, r = -6 and so -1.
    if (magnitude(r) * 2 >= p)
        q += (a < 0 ? -1 : 1);
    return q;
}

// Brings both operands to the larger scale.
void align(const Decimal& a, const Decimal& b, Units& ua, Units& ub, int& scale) {
    scale = std::max(a.scale(), b.scale());
    // 1.5 and 0.25 become 150 and 25 at scale 2. Widening can throw even when both operands are
    // valid.
    ua = mulChecked(a.units(), kPow10[static_cast<std::size_t>(scale - a.scale())]);
    ub = mulChecked(b.units(), kPow10[static_cast<std::size_t>(scale - b.scale())]);
}

// An unsigned 256-bit product, four 64-bit limbs, least significant first.
struct Wide256 {
    std::uint64_t limb[4] = {0, 0, 0, 0};

    static Wide256 product(UWide a, UWide b) {
        const std::uint64_t a0 = static_cast<std::uint64_t>(a),
                            a1 = static_cast<std::uint64_t>(a >> 64);
        const std::uint64_t b0 = static_cast<std::uint64_t>(b),
                            b1 = static_cast<std::uint64_t>(b >> 64);
        Wide256 r;
        // Adds v at limb `at`: the low 64 bits go into the limb, and the high bits plus the carry
        // move on to the next until nothing is left.
        auto add = [&](UWide v, int at) {
            for (int i = at; i < 4 && v != 0; ++i) {
                const UWide sum = static_cast<UWide>(r.limb[i]) + static_cast<std::uint64_t>(v);
                r.limb[i] = static_cast<std::uint64_t>(sum);
                v = (v >> 64) + (sum >> 64);
            }
        };
        add(static_cast<UWide>(a0) * b0, 0);
        // Both cross products weigh 2^64, so they start at limb 1, and the product of the high
        // halves at limb 2.
        add(static_cast<UWide>(a0) * b1, 1);
        add(static_cast<UWide>(a1) * b0, 1);
        add(static_cast<UWide>(a1) * b1, 2);
        return r;
    }
    // Divides by 10 in place; the remainder.
    unsigned divTen() {
        // Long division from the top limb down. The remainder stays below 10, so each partial
        // quotient fits its limb.
        UWide rem = 0;
        for (int i = 3; i >= 0; --i) {
            const UWide cur = (rem << 64) | limb[i];
            limb[i] = static_cast<std::uint64_t>(cur / 10);
            rem = cur % 10;
        }
        return static_cast<unsigned>(rem);
    }
    bool fits() const {
        return limb[2] == 0 && limb[3] == 0 && low() <= static_cast<UWide>(kMaxUnits);
    }
    UWide low() const { return (static_cast<UWide>(limb[1]) << 64) | limb[0]; }
};

std::string digitsOf(UWide v) {
    // From the last digit back, in a buffer for the largest value (39
    // digits); the wide division only while the value needs 128 bits.
    char buf[40];
    char* end = buf + sizeof buf;
    char* p = end;
    while (v > UWide(~std::uint64_t(0))) {
        *--p = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    }
    auto n = static_cast<std::uint64_t>(v);
    // The body runs at least once, so that zero gives "0" and not an empty text.
    do {
        *--p = static_cast<char>('0' + static_cast<int>(n % 10));
        n /= 10;
    } while (n != 0);
    return std::string(p, end);
}

} // namespace

void Decimal::overflow() {
    cofferly::overflow();
}

std::optional<Decimal> Decimal::parse(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\0'))
        t.remove_suffix(1);
    // Blank text counts as zero, but a sign or a point without any digit is refused at the end.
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
    Units units = 0;
    int scale = 0, digits = 0;
    bool dot = false, any = false;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (c >= '0' && c <= '9') {
            any = true;
            if (units == 0 && c == '0' && !dot)
                continue;
            if (digits >= kMaxDigits) {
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
            // Digits count from the first one that is not zero: 0.0012 has scale 4 but uses two
            // digits of the limit.
            if (units != 0)
                ++digits;
        } else if (c == '.' && !dot) {
            dot = true;
        } else if ((c == 'e' || c == 'E') && any) {
            int exp = 0;
            auto res = std::from_chars(t.data() + i + 1 + (t.size() > i + 1 && t[i + 1] == '+'),
                                       t.data() + t.size(), exp);
            // The exponent must reach the end of the text: "1e" and "1e5x" are refused.
            if (res.ec != std::errc() || res.ptr != t.data() + t.size())
                return std::nullopt;
            // A positive exponent uses up decimal places first and multiplies only then: 1.5e3
            // goes from 15 at scale 1 to 15 at scale 0, then 150 and 1500. Testing the limit at
            // each step keeps units from overflowing.
            while (exp > 0) {
                if (scale > 0)
                    --scale;
                else {
                    units *= 10;
                    if (units > kMaxUnits)
                        return std::nullopt;
                }
                --exp;
            }
            // A negative exponent adds places: 5e-2 is 5 at scale 2. Once kMaxScale is reached,
            // digits are cut off without rounding.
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
    if (!any || units > kMaxUnits)
        return std::nullopt;
    return fromUnits(neg ? -units : units, scale);
}

std::optional<Decimal> Decimal::fromDouble(double v, int maxScale) {
    if (!std::isfinite(v))
        return std::nullopt;
    // Shortest text that reads back as the same double, then exact parsing:
    // 0.1 becomes 0.1, not 0.1000000000000000055511151231257827.
    char buf[64];
    // The text may come with an exponent, as in "1e+22", which parse() accepts. A double too large
    // for the digit limit ends as nullopt.
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    auto d = parse(std::string_view(buf, res.ptr - buf));
    if (!d)
        return std::nullopt;
    if (d->scale() > maxScale)
        return d->rescaled(maxScale);
    return d;
}

double Decimal::toDouble() const {
    // Exact division by a power of ten as long as the mantissa fits a double
    // exactly; the text round trip keeps wider mantissas correctly rounded.
    if (magnitude(m_units) < (Units(1) << 53))
        return static_cast<double>(m_units) /
               static_cast<double>(kPow10[static_cast<std::size_t>(m_scale)]);
    return std::strtod(toString().c_str(), nullptr);
}

std::int64_t Decimal::toIntSlow() const {
    // The division drops the places toward zero: -2.7 gives -2.
    const Units whole = m_units / kPow10[static_cast<std::size_t>(m_scale)];
    if (whole > std::numeric_limits<std::int64_t>::max() ||
        whole < std::numeric_limits<std::int64_t>::min())
        overflow();
    return static_cast<std::int64_t>(whole);
}

std::optional<std::int64_t> Decimal::units64(int scale) const {
    // Rounds to the wanted places first: 1.25 at scale 1 gives 13. Only a result too wide for 64
    // bits answers nullopt; widening past the digit limit throws in rescaled().
    const Units u = rescaled(scale).m_units;
    if (u > std::numeric_limits<std::int64_t>::max() ||
        u < std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return static_cast<std::int64_t>(u);
}

Decimal Decimal::rescaled(int scale) const {
    if (scale < 0)
        scale = 0;
    if (scale > kMaxScale)
        scale = kMaxScale;
    if (scale == m_scale)
        return *this;
    // More places keep the value exact but may overflow; fewer places round, so 1.25 at one place
    // becomes 1.3.
    if (scale > m_scale)
        return fromUnits(mulChecked(m_units, kPow10[static_cast<std::size_t>(scale - m_scale)]),
                         scale);
    return fromUnits(divRound(m_units, m_scale - scale), scale);
}

Decimal Decimal::normalized() const {
    Decimal d = *this;
    // 1.500 becomes 15 at scale 1 and zero ends at scale 0. Zeros before the point stay, as the
    // scale never goes below 0.
    while (d.m_scale > 0 && d.m_units % 10 == 0) {
        d.m_units /= 10;
        --d.m_scale;
    }
    return d;
}

std::string Decimal::toString(int decimals) const {
    Decimal d = decimals < 0 ? *this : rescaled(decimals);
    std::string digits = digitsOf(static_cast<UWide>(magnitude(d.m_units)));
    if (d.m_scale > 0) {
        // Leaves at least one digit before the point: 5 at scale 2 becomes "005" and then "0.05".
        if (static_cast<int>(digits.size()) <= d.m_scale)
            digits.insert(0, static_cast<std::size_t>(d.m_scale) - digits.size() + 1, '0');
        digits.insert(digits.size() - static_cast<std::size_t>(d.m_scale), 1, '.');
    }
    // The sign goes in last so that the padding counts digits alone. It follows the rounded units,
    // so -0.04 at one place is "0.0".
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
    return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

Decimal Decimal::operator-() const {
    return fromUnits(-m_units, m_scale);
}

Decimal Decimal::sumAligned(const Decimal& o) const {
    Units a, b;
    int s;
    align(*this, o, a, b, s);
    // Each aligned value is at most kMaxUnits in magnitude, so the sum of two still fits Units.
    return fromUnits(a + b, s);
}

Decimal Decimal::operator-(const Decimal& o) const {
    return *this + (-o);
}

Decimal Decimal::operator*(const Decimal& o) const {
    // The exact product, then cut to kMaxScale places and kMaxDigits digits,
    // rounded once (half away from zero) on the first digit cut off.
    const bool negative = (m_units < 0) != (o.m_units < 0);
    Wide256 p = Wide256::product(static_cast<UWide>(magnitude(m_units)),
                                 static_cast<UWide>(magnitude(o.m_units)));
    int s = m_scale + o.m_scale;
    unsigned lastCut = 0;
    bool cut = false;
    while (s > kMaxScale || !p.fits()) {
        // With no places left to cut, the whole part itself is too large.
        if (s == 0)
            overflow();
        lastCut = p.divTen();
        cut = true;
        --s;
    }
    UWide q = p.low();
    // Only the last digit removed decides. Cutting 47 removes 7 and then 4, so nothing is added;
    // rounding at every cut would turn 47 into 5 and then wrongly round up.
    if (cut && lastCut >= 5)
        ++q;
    const Units u = static_cast<Units>(q);
    return fromUnits(negative ? -u : u, s);
}

Decimal Decimal::dividedBy(const Decimal& o, int scale) const {
    if (o.m_units == 0)
        throw Failure(err::kDivisionByZero, "Division by zero.");
    if (scale < 0)
        scale = 0;
    if (scale > kMaxScale)
        scale = kMaxScale;
    // (a/10^sa) / (b/10^sb) = a * 10^e / b at `scale` places, e = sb - sa + scale.
    // Worked on magnitudes. A positive e is done as long division (the
    // remainder stays below the divisor, so ten times it fits); a negative
    // one divides the integer quotient by 10^-e, rounding on the digits cut.
    const bool negative = (m_units < 0) != (o.m_units < 0);
    const UWide num = static_cast<UWide>(magnitude(m_units));
    const UWide den = static_cast<UWide>(magnitude(o.m_units));
    int e = o.m_scale - m_scale + scale;
    UWide q = num / den, r = num % den;
    const UWide limit = static_cast<UWide>(kMaxUnits);
    // 12.345 / 5 at one place: e = -2, q = 2469, cutOff = 69, so 24 is rounded up to 25, which is
    // 2.5. The remainder r can be ignored: p is even, and a fraction below one cannot lift cutOff
    // to the half.
    if (e < 0) {
        const UWide p = static_cast<UWide>(kPow10[static_cast<std::size_t>(-e)]);
        const UWide cutOff = q % p;
        q /= p;
        if (cutOff * 2 >= p)
            ++q;
    } else {
        // 2 / 3 at two places: e = 2, q goes 0, 6, 66 with r = 2 left, and 4 >= 3 rounds it to 67,
        // which is 0.67.
        for (; e > 0; --e) {
            r *= 10;
            q = q * 10 + r / den;
            r %= den;
            // Testing at every step keeps q small enough for the next multiplication by ten.
            if (q > limit)
                overflow();
        }
        if (r * 2 >= den)
            ++q;
    }
    // Needed after the loop's own test, since rounding up can take q one past the limit.
    if (q > limit)
        overflow();
    const auto units = static_cast<Units>(q);
    return fromUnits(negative ? -units : units, scale);
}

std::strong_ordering Decimal::compareSlow(const Decimal& o) const {
    if (m_scale == o.m_scale)
        return m_units <=> o.m_units;
    // Both scaled to the larger scale: at most 36 + 15 digits do not fit 128
    // bits, so compare whole parts first and then the places.
    const int s = std::max(m_scale, o.m_scale);
    const Units pa = kPow10[static_cast<std::size_t>(m_scale)],
                pb = kPow10[static_cast<std::size_t>(o.m_scale)];
    const Units wa = m_units / pa, wb = o.m_units / pb;
    if (wa != wb)
        return wa < wb ? std::strong_ordering::less : std::strong_ordering::greater;
    // The remainders keep the sign of their value, so negative numbers order correctly: -1.5 and
    // -1.25 share the whole part -1 and compare as -50 and -25. 1.5 and 1.50 compare equal.
    const Units fa = (m_units % pa) * kPow10[static_cast<std::size_t>(s - m_scale)];
    const Units fb = (o.m_units % pb) * kPow10[static_cast<std::size_t>(s - o.m_scale)];
    return fa < fb ? std::strong_ordering::less
                   : (fa > fb ? std::strong_ordering::greater : std::strong_ordering::equal);
}

} // namespace cofferly
