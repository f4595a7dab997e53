#pragma once
// The one form in which every writer we know puts a number into an N or F
// field: right aligned, blanks, an optional '-', at least one digit, then
// (with decimals) the point in its fixed place and exactly `decimals`
// digits. Reading that form is the inner loop of every pass over a table,
// so it has a reader of its own that decides the whole field at once
// instead of going character by character (whose mispredicted branches and
// chain of multiplications were most of a full scan's time).
//
// The field is read as if right aligned in 16 bytes with blanks before it
// (a field of up to eight bytes in the last eight alone). Where those bytes
// come from and which bits of the masks are the whole part, the point and
// the decimals depends only on the field's place, width and decimals, so a
// pass works it out once per field (FixedForm) and each row costs the loads,
// the tests and the conversion.

#include "tablestore/Decimal.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cofferly::tablestore {

// How the fixed-form reader reads one field of a record.
struct FixedForm {
    // The last eight bytes of the 16: ((load at field + hiAt) & hiKeep)
    // << hiShift | hiFill; the first eight (wide fields only) likewise.
    std::int32_t hiAt = 0;
    std::uint8_t hiShift = 0;
    std::uint8_t loShift = 0;
    bool wide = false;   // more than eight bytes: the first eight are loaded too
    bool copied = false; // a record too short for an 8-byte load: copied first
    std::uint64_t hiKeep = ~std::uint64_t{0};
    std::uint64_t hiFill = 0;
    std::uint64_t loFill = 0;
    // Bit masks over the 16 bytes (over the last eight, bits 0..7, when not
    // wide): the whole part, the decimals, the point's byte.
    std::uint16_t whole = 0;
    std::uint16_t fraction = 0;
    std::uint8_t point = 0; // byte index of the point; past the end without decimals
    std::uint8_t decimals = 0;
    std::uint8_t width = 0;
};

namespace fixed {

inline constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;

inline std::uint64_t load8(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v; // little-endian: byte 0 is the lowest
}

// Eight digit values (0..9 each, byte 0 the most significant) as a number.
[[gnu::always_inline]] inline std::uint64_t eightDigits(std::uint64_t v) {
    v = v * 10 + (v >> 8); // byte 2k: the two digits 2k, 2k+1 (at most 99: nothing carries)
    v = (((v & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
         (((v >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
        32;
    return v;
}

} // namespace fixed

// The plan for the field `rec[offset, offset + width)` of a record of
// `recordLength` bytes with `decimals` places; nullopt when no field of that
// shape can be in the fixed form (wider than 16 bytes, no byte for a digit
// before the point), which leaves every read to the general reader. Every
// load the plan makes lies inside the record: a field narrower than eight
// bytes is read with the record's bytes beside it and those replaced by
// blanks, not copied, since small stores read back as one load wait for
// each other.
constexpr std::optional<FixedForm> fixedFormOf(std::size_t offset, std::size_t width, int decimals,
                                               std::size_t recordLength) {
    using fixed::kBlanks;
    const std::size_t lane = width < 8 ? 8 : width;
    if (width < 1 || lane > 16 || decimals < 0 || static_cast<std::size_t>(decimals) + 1 >= lane ||
        offset + width > recordLength)
        return std::nullopt;
    FixedForm f;
    f.width = static_cast<std::uint8_t>(width);
    f.decimals = static_cast<std::uint8_t>(decimals);
    f.wide = width > 8;
    const unsigned bytes = f.wide ? 16 : 8;
    const unsigned d = f.decimals;
    f.point = static_cast<std::uint8_t>(d > 0 ? bytes - 1 - d : bytes);
    f.whole = static_cast<std::uint16_t>((1u << f.point) - 1);
    f.fraction = static_cast<std::uint16_t>(((1u << bytes) - 1) &
                                            ~((1u << (d > 0 ? f.point + 1u : bytes)) - 1));
    if (f.wide) {
        // Both loads inside the field; (16 - width) blanks shifted in first.
        const unsigned pad = static_cast<unsigned>(16 - width);
        f.hiAt = static_cast<std::int32_t>(width) - 8;
        f.loShift = static_cast<std::uint8_t>(8 * pad);
        f.loFill = kBlanks & ((std::uint64_t{1} << (8 * pad)) - 1);
        return f;
    }
    const unsigned pad = static_cast<unsigned>(8 - width);
    const std::uint64_t below = pad == 0 ? 0 : (std::uint64_t{1} << (8 * pad)) - 1;
    if (offset + width >= 8) {
        f.hiAt = static_cast<std::int32_t>(width) - 8; // the bytes before it, masked
        f.hiKeep = ~below;
    } else if (offset + 8 <= recordLength) {
        f.hiShift = static_cast<std::uint8_t>(8 * pad); // the bytes after it, shifted out
    } else {
        f.copied = true;
    }
    f.hiFill = kBlanks & below;
    return f;
}

#if defined(__SSE2__)

// The value of the field at `field` (its first byte) read by plan `f`;
// nullopt for anything but the fixed form (blank, an exponent, a misplaced
// point, stray characters), which the general reader then decides.
// Inline: it is the inner loop of a pass, and its answer stays in registers.
[[gnu::always_inline]] inline std::optional<Decimal> readFixedForm(const char* field,
                                                                   const FixedForm& f) {
    using fixed::load8;
    std::uint64_t hi;
    if (f.copied) [[unlikely]] {
        char narrow[8];
        std::memset(narrow, ' ', sizeof narrow);
        std::memcpy(narrow + (8 - f.width), field, f.width);
        hi = load8(narrow);
    } else {
        hi = ((load8(field + f.hiAt) & f.hiKeep) << f.hiShift) | f.hiFill;
    }
    const std::uint64_t lo = f.wide ? (load8(field) << f.loShift) | f.loFill : fixed::kBlanks;
    const __m128i v = _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo));
    // Without the first eight bytes (all blanks) the masks are read from the last eight.
    const int lane = f.wide ? 0 : 8;
    const auto mask = [lane](__m128i m) {
        return static_cast<unsigned>(_mm_movemask_epi8(m)) >> lane & 0xFFFFu;
    };

    // Bit i of each mask: byte i is a blank, a '-', a '.', a digit.
    const unsigned blank = mask(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')));
    const unsigned minusAt = mask(_mm_cmpeq_epi8(v, _mm_set1_epi8('-')));
    const unsigned dotAt = mask(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')));
    const __m128i values = _mm_sub_epi8(v, _mm_set1_epi8('0'));
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
    const unsigned digit = mask(isDigit);

    const unsigned blanks = blank & f.whole;
    const unsigned lead = static_cast<unsigned>(std::countr_one(blanks));
    const unsigned minus = minusAt & f.whole;
    const bool fixedForm = ((blanks | minus | digit) & f.whole) == f.whole &&
                           blanks == (1u << lead) - 1 && (minus == 0 || minus == 1u << lead) &&
                           (digit & f.whole) != 0 && (digit & f.fraction) == f.fraction &&
                           (f.decimals == 0 || ((dotAt >> f.point) & 1) != 0);
    if (!fixedForm)
        return std::nullopt;

    // Digit values, 0 in every other byte (blanks and the sign lie before
    // every digit, so as leading zeros they change nothing); the point's
    // byte taken out by moving the whole part up one byte.
    std::int64_t units;
    if (!f.wide) {
        std::uint64_t digits =
            hi & static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_srli_si128(isDigit, 8))) &
            0x0F0F0F0F0F0F0F0FULL;
        if (f.decimals > 0) {
            const std::uint64_t wholeBytes = (std::uint64_t{1} << (8 * f.point)) - 1;
            digits = ((digits & wholeBytes) << 8) | (digits & ~wholeBytes);
        }
        units = static_cast<std::int64_t>(fixed::eightDigits(digits));
    } else {
        __m128i digits = _mm_and_si128(values, isDigit);
        if (f.decimals > 0) {
            const __m128i wholePart =
                _mm_cmplt_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                               _mm_set1_epi8(static_cast<char>(f.point)));
            digits = _mm_or_si128(_mm_slli_si128(_mm_and_si128(digits, wholePart), 1),
                                  _mm_andnot_si128(wholePart, digits));
        }
        // 16 digits, byte 0 the most significant: two times eight.
        const auto first = static_cast<std::uint64_t>(_mm_cvtsi128_si64(digits));
        const auto last = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_srli_si128(digits, 8)));
        units = static_cast<std::int64_t>(fixed::eightDigits(first) * 100000000ULL +
                                          fixed::eightDigits(last));
    }
    return Decimal(minus ? -units : units, f.decimals);
}

#else

// Without SSE2 the general reader serves every field.
inline std::optional<Decimal> readFixedForm(const char*, const FixedForm&) {
    return std::nullopt;
}

#endif

// The value of the field `rec[offset, offset + width)` (`rec` the whole
// record) when it is in the fixed form; nullopt for anything else.
inline std::optional<Decimal> fixedFormNumberAt(std::string_view rec, std::size_t offset,
                                                std::size_t width, int decimals) {
    const std::optional<FixedForm> f = fixedFormOf(offset, width, decimals, rec.size());
    if (!f)
        return std::nullopt;
    return readFixedForm(rec.data() + offset, *f);
}

} // namespace cofferly::tablestore
