#pragma once
// AmountSum: the exact sum of many amounts for the one pass over `trans`.

#include "tablestore/Decimal.h"

#include <cstdint>
#include <limits>

namespace cofferly::home {

// An exact sum of many amounts. Those at the amount field's own scale whose
// mantissa fits 64 bits (every amount in the usual form) are added as
// 64-bit integers, which a row can afford; any other amount, and the 64-bit
// sum before it would overflow, go into a Decimal. The total is the same
// Decimal sum, whatever the mix.
class AmountSum {
public:
    [[gnu::always_inline]] void add(const Decimal& v, int scale) {
        const Decimal::Units u = v.units();
        std::int64_t sum;
        if (v.scale() == scale && u >= std::numeric_limits<std::int64_t>::min() &&
            u <= std::numeric_limits<std::int64_t>::max() &&
            !__builtin_add_overflow(m_units, static_cast<std::int64_t>(u), &sum)) [[likely]] {
            m_units = sum;
            m_scale = scale;
            return;
        }
        addSlowly(v, scale);
    }
    Decimal total() const { return m_rest + Decimal(m_units, m_scale); }

private:
    [[gnu::noinline]] void addSlowly(const Decimal& v, int scale) {
        if (v.scale() == scale && v.units() >= std::numeric_limits<std::int64_t>::min() &&
            v.units() <= std::numeric_limits<std::int64_t>::max()) {
            // The 64-bit sum would overflow: it moves into the Decimal first.
            m_rest += Decimal(m_units, m_scale);
            m_units = static_cast<std::int64_t>(v.units());
            m_scale = scale;
            return;
        }
        m_rest += v;
    }

    std::int64_t m_units = 0;
    int m_scale = 0;
    Decimal m_rest;
};

} // namespace cofferly::home
