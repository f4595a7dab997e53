#pragma once
// The one form in which every writer we know puts a number into an N or F
// field: right aligned, blanks, an optional '-', at least one digit, then
// (with decimals) the point in its fixed place and exactly `decimals`
// digits. Reading that form is the inner loop of every pass over a table,
// so it has a reader of its own that decides the whole field at once
// instead of going character by character (whose mispredicted branches and
// chain of multiplications were most of a full scan's time).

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

#if defined(__SSE2__)

namespace fixed {

inline std::uint64_t load8(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v; // little-endian: byte 0 is the lowest
}

} // namespace fixed

// The field's value when `bytes` (the whole field) is in the fixed form and
// at most 16 bytes wide; nullopt for anything else (blank, an exponent, a
// misplaced point, stray characters, other widths), which the general
// reader then decides.
// Inline: it is the inner loop of a pass, and its answer stays in registers.
[[gnu::always_inline]] inline std::optional<Decimal> fixedFormNumber(std::string_view s,
                                                                     int decimals) {
    using fixed::load8;
    // A narrower field is read as the same bytes right aligned in eight:
    // leading blanks change nothing in this form, and a field the form
    // refuses is refused the same way.
    char narrow[8];
    if (s.size() < 8 && !s.empty()) {
        std::memset(narrow, ' ', sizeof narrow);
        std::memcpy(narrow + (8 - s.size()), s.data(), s.size());
        s = std::string_view(narrow, sizeof narrow);
    }
    const std::size_t w = s.size();
    if (w < 8 || w > 16 || decimals < 0 || static_cast<std::size_t>(decimals) + 1 >= w)
        return std::nullopt;
    const auto d = static_cast<unsigned>(decimals);
    // The field as 16 bytes, right aligned: (16 - w) blanks, then its bytes.
    // Two 8-byte loads, both inside the field.
    constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
    const unsigned pad = static_cast<unsigned>(16 - w);
    const std::uint64_t hi = load8(s.data() + w - 8);
    const std::uint64_t lo = pad == 8 ? kBlanks
                                      : (load8(s.data()) << (8 * pad)) |
                                            (kBlanks & ((std::uint64_t{1} << (8 * pad)) - 1));
    const __m128i v = _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo));

    // Bit i of each mask: byte i is a blank, a '-', a digit.
    const auto mask = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
    const unsigned blank = mask(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')));
    const unsigned minusAt = mask(_mm_cmpeq_epi8(v, _mm_set1_epi8('-')));
    const __m128i values = _mm_sub_epi8(v, _mm_set1_epi8('0'));
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
    const unsigned digit = mask(isDigit);

    // Bytes 0..point-1 are the whole part, the point (with decimals) is
    // byte 15 - d, the decimals follow it.
    const unsigned point = d > 0 ? 15 - d : 16;
    const unsigned wholeMask = (1u << point) - 1;
    const unsigned fractionMask = 0xFFFFu & ~((1u << (d > 0 ? point + 1 : 16)) - 1);
    const unsigned blanks = blank & wholeMask;
    const unsigned lead = static_cast<unsigned>(std::countr_one(blanks));
    const unsigned minus = minusAt & wholeMask;
    const bool fixedForm = ((blanks | minus | digit) & wholeMask) == wholeMask &&
                           blanks == (1u << lead) - 1 && (minus == 0 || minus == 1u << lead) &&
                           (digit & wholeMask) != 0 && (digit & fractionMask) == fractionMask &&
                           (d == 0 || s[w - d - 1] == '.');
    if (!fixedForm)
        return std::nullopt;

    // Digit values, 0 in every other byte (blanks and the sign lie before
    // every digit, so as leading zeros they change nothing); the point's
    // byte taken out by moving the whole part up one byte.
    __m128i digits = _mm_and_si128(values, isDigit);
    if (d > 0) {
        const __m128i wholePart =
            _mm_cmplt_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                           _mm_set1_epi8(static_cast<char>(point)));
        digits = _mm_or_si128(_mm_slli_si128(_mm_and_si128(digits, wholePart), 1),
                              _mm_andnot_si128(wholePart, digits));
    }
    // 16 digits, byte 0 the most significant: pairs, fours, eights.
    const __m128i zero = _mm_setzero_si128();
    const __m128i by10 = _mm_set_epi16(1, 10, 1, 10, 1, 10, 1, 10);
    const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(digits, zero), by10),
                                          _mm_madd_epi16(_mm_unpackhi_epi8(digits, zero), by10));
    const __m128i fours = _mm_madd_epi16(pairs, _mm_set_epi16(1, 100, 1, 100, 1, 100, 1, 100));
    const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours),
                                          _mm_set_epi16(1, 10000, 1, 10000, 1, 10000, 1, 10000));
    const auto high = static_cast<std::uint32_t>(_mm_cvtsi128_si32(eights));
    const auto low = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(eights, 4)));
    const auto units = static_cast<std::int64_t>(std::uint64_t{high} * 100000000ULL + low);
    return Decimal(minus ? -units : units, decimals);
}

#else

// Without SSE2 the general reader serves every field.
inline std::optional<Decimal> fixedFormNumber(std::string_view, int) {
    return std::nullopt;
}

#endif

} // namespace cofferly::tablestore
