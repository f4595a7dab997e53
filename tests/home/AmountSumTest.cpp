// The one pass's sum of amounts: 64-bit while it can, exact whatever comes.

#include "home/model/AmountSum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace cofferly::testing {
namespace {

using home::AmountSum;

// Used for values that are easier to give as text, such as one with many digits. The text must be
// a valid number, since the result is taken without a check.
Decimal parsed(const char* text) {
    return *Decimal::parse(text);
}

// A plain Decimal sum is the yardstick. The unusual amount mostly stands in the middle, so adding
// has to go on correctly after it. In the overflow case kMax - 5 plus 10 already passes the 64-bit
// range. No amounts give zero.
TEST(AmountSum, EqualsTheDecimalSumOfEveryMix) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* name;
        std::vector<Decimal> amounts;
    } cases[] = {
        {"usual amounts", {Decimal(1250, 2), Decimal(99, 2), Decimal(0, 2), Decimal(-300, 2)}},
        {"another scale between", {Decimal(1250, 2), parsed("1.234"), Decimal(5, 2)}},
        {"beyond 64 bits", {Decimal(1, 2), parsed("123456789012345678901234.56"), Decimal(7, 2)}},
        {"the 64-bit sum overflows", {Decimal(kMax - 5, 2), Decimal(10, 2), Decimal(kMax, 2)}},
        {"and below", {Decimal(-kMax, 2), Decimal(-kMax, 2), Decimal(3, 2)}},
        {"none", {}},
    };
    for (const Case& c : cases) {
        AmountSum sum;
        Decimal expected;
        for (const Decimal& a : c.amounts) {
            // The scale stays 2 even for 1.234, whose third decimal must not be lost.
            sum.add(a, 2);
            expected += a;
        }
        EXPECT_EQ(sum.total(), expected)
            << c.name << ": " << sum.total().toString() << " vs " << expected.toString();
    }
}

} // namespace
} // namespace cofferly::testing
