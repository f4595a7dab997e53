// Key encodings (byte order = sort order; table in KeyExpression.h) and the
// key of a record.
#include "ExpressionTree.h"

#include <algorithm>
#include <bit>
#include <climits>

namespace cofferly::tablestore {

namespace {

std::uint64_t doubleBits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

// Most significant byte first, so comparing the bytes from left to right as unsigned values gives
// the same order as comparing the integers.
void putBe64(std::string& out, std::uint64_t v) {
    for (int i = 7; i >= 0; --i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Exact decimal -> nearest double: both parts are exact doubles while the
// mantissa stays below 2^53, so the one division rounds correctly.
double decimalToDouble(const Decimal& d) {
    // Powers of ten up to 1e15 are exact as doubles, which the single division depends on. 12.34
    // is held as 1234 with scale 2 and becomes 1234 / 100.
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const Decimal::Units u = d.units();
    if (u >= (Decimal::Units(1) << 53) || u <= -(Decimal::Units(1) << 53))
        return d.toDouble(); // correctly rounded from the exact text
    int s = std::clamp(d.scale(), 0, 15);
    return static_cast<double>(u) / kPow10[s];
}

} // namespace

const char* keyKindName(KeyKind kind) {
    switch (kind) {
    case KeyKind::Character:
        return "character";
    case KeyKind::Numeric:
        return "numeric";
    case KeyKind::Date:
        return "date";
    case KeyKind::DateTime:
        return "datetime";
    case KeyKind::Logical:
        return "logical";
    case KeyKind::Integer:
        return "integer";
    case KeyKind::Currency:
        return "currency";
    }
    return "?";
}

std::string encodeDoubleKey(double v) {
    if (v == 0.0)
        v = 0.0; // -0 sorts with +0
    std::uint64_t b = doubleBits(v);
    // Non-negative values get the sign bit set, which puts them above the negatives. Negative
    // values are inverted completely, because their raw bits grow with the magnitude. 1.0 becomes
    // BFF0 followed by zeros, -1.0 becomes 400F followed by all F, and -2.0 becomes 3FFF followed
    // by all F, so they sort as -2, -1, 1.
    b = (b & (std::uint64_t(1) << 63)) ? ~b : (b | (std::uint64_t(1) << 63));
    std::string out;
    putBe64(out, b);
    return out;
}

std::string encodeDecimalKey(const Decimal& v) {
    return encodeDoubleKey(decimalToDouble(v));
}

std::string encodeIntegerKey(std::int32_t v) {
    // Flipping the sign bit moves the signed range onto the unsigned one in order: -1 becomes
    // 7FFFFFFF, 0 becomes 80000000 and 1 becomes 80000001.
    std::uint32_t u = static_cast<std::uint32_t>(v) ^ 0x80000000u;
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<char>((u >> (8 * (3 - i))) & 0xFF);
    return out;
}

std::string encodeCurrencyKey(const Decimal& v) {
    // Works on whole units of four decimals, so no rounding through a double takes place: 1.5 is
    // 15000 units and ends in the bytes 3A 98. A value without a 64-bit form throws.
    const auto units = v.units64(4);
    if (!units)
        throw Failure(err::kNumericOverflow, "Numeric overflow. Data was lost.");
    std::uint64_t u = static_cast<std::uint64_t>(*units) ^ (std::uint64_t(1) << 63);
    std::string out;
    putBe64(out, u);
    return out;
}

std::string encodeDateKey(const cofferly::Date& d) {
    return encodeDoubleKey(static_cast<double>(d.julian()));
}

std::string encodeDateTimeKey(const cofferly::DateTime& t) {
    // An empty value is encoded as zero without consulting its date or time parts.
    if (t.isEmpty())
        return encodeDoubleKey(0.0);
    // The day number is the whole part and the time the fraction of a day, so 06:00, which is
    // 21600000 ms, adds 0.25.
    return encodeDoubleKey(static_cast<double>(t.date().julian()) +
                           static_cast<double>(t.msOfDay()) / 86400000.0);
}

namespace {

// Shared by stored keys and seek keys. With pad, a character value is filled with blanks to
// valueLength; without it, a short value stays short. The result excludes the NULL marker byte,
// which both callers add themselves.
std::string encodeValue(KeyKind kind, int valueLength, const FieldValue& v, bool pad) {
    auto mismatch = [&]() -> Failure {
        return Failure(err::kTypeMismatch,
                       std::string("Key value does not match a ") + keyKindName(kind) + " key");
    };
    switch (kind) {
    case KeyKind::Character: {
        const auto* s = std::get_if<std::string>(&v);
        if (!s)
            throw mismatch();
        std::string k = s->substr(0, static_cast<std::size_t>(valueLength));
        // The subtraction cannot wrap around, because substr() has already limited k to
        // valueLength.
        if (pad)
            k.append(static_cast<std::size_t>(valueLength) - k.size(), ' ');
        return k;
    }
    case KeyKind::Numeric: {
        if (const auto* d = std::get_if<Decimal>(&v))
            return encodeDecimalKey(*d);
        throw mismatch();
    }
    case KeyKind::Integer: {
        if (const auto* d = std::get_if<Decimal>(&v)) {
            std::int64_t i = d->toInt();
            // Values outside the 32-bit range are held at its ends, so 3000000000 is encoded as
            // 2147483647 and does not wrap to a negative key.
            return encodeIntegerKey(
                static_cast<std::int32_t>(std::clamp<std::int64_t>(i, INT32_MIN, INT32_MAX)));
        }
        throw mismatch();
    }
    case KeyKind::Currency: {
        if (const auto* d = std::get_if<Decimal>(&v))
            return encodeCurrencyKey(*d);
        throw mismatch();
    }
    case KeyKind::Date: {
        if (const auto* d = std::get_if<cofferly::Date>(&v))
            return encodeDateKey(*d);
        // A DateTime is accepted for a date key and loses its time; in the other direction, a Date
        // becomes midnight of that day.
        if (const auto* t = std::get_if<cofferly::DateTime>(&v))
            return encodeDateKey(t->date());
        throw mismatch();
    }
    case KeyKind::DateTime: {
        if (const auto* t = std::get_if<cofferly::DateTime>(&v))
            return encodeDateTimeKey(*t);
        if (const auto* d = std::get_if<cofferly::Date>(&v))
            return encodeDateTimeKey(cofferly::DateTime::fromParts(*d, 0));
        throw mismatch();
    }
    case KeyKind::Logical: {
        // "F" is below "T" in byte order, so false sorts before true.
        if (const auto* b = std::get_if<bool>(&v))
            return *b ? "T" : "F";
        throw mismatch();
    }
    }
    throw mismatch();
}

} // namespace

std::string KeyExpression::key(const RecordView& record) const {
    FieldValue v = m_root->eval(record);
    if (std::holds_alternative<Null>(v)) {
        // All zero bytes sort before any non-NULL key of the same tag, since those begin with
        // 0x80.
        if (m_nullable)
            return std::string(static_cast<std::size_t>(keyLength()), '\0');
        // A NULL in a tag without the NULL option: the blank value of the kind.
        switch (m_kind) {
        case KeyKind::Character:
            v = std::string();
            break;
        case KeyKind::Date:
            v = cofferly::Date();
            break;
        case KeyKind::DateTime:
            v = cofferly::DateTime();
            break;
        case KeyKind::Logical:
            v = false;
            break;
        default:
            v = Decimal();
            break;
        }
    }
    std::string k = encodeValue(m_kind, m_keyLength, v, true);
    // Added after encoding, because the value itself is padded to m_keyLength and the marker comes
    // on top of that.
    if (m_nullable)
        k.insert(k.begin(), '\x80');
    return k;
}

std::string encodeSeekKey(KeyKind kind, int keyLength, const FieldValue& value, bool nullable) {
    // keyLength includes the marker byte of a nullable tag: with 11 bytes in total, 10 remain for
    // the value.
    int valueLength = keyLength - (nullable ? 1 : 0);
    if (std::holds_alternative<Null>(value)) {
        if (nullable)
            return std::string(static_cast<std::size_t>(keyLength), '\0');
        throw Failure(err::kTypeMismatch, "A NULL key cannot be sought in this tag");
    }
    // Encoded without padding, so a short character value yields a key shorter than the stored
    // ones.
    std::string k = encodeValue(kind, valueLength, value, false);
    if (nullable)
        k.insert(k.begin(), '\x80');
    return k;
}

} // namespace cofferly::tablestore
